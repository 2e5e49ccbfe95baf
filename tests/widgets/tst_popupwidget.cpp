/*
 * Opens a minimal dialog in a small host window and checks the frame PopupWidget gives it, from
 * geometry and painted edges to the ways it closes. open() constructs, builds and shows the
 * dialog, which then sits as the child of a veil over the host's content area and fades in.
 * Closing fades out first and deletes dialog and veil at the end, so tests that close one hold it
 * in a QPointer and poll until that turns null. Deleting the host's content takes the dialog down
 * without a fade. The last test runs a Fader alone on a plain window.
 */
#include "button.h"
#include "darkendisplay.h"
#include "fader.h"
#include "label.h"
#include "plainhost.h"
#include "playerpopup.h"
#include "popupskin.h"
#include "popupwidget.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QtTest>

namespace
{

// The smallest dialog the frame can show: fixed texts, content that is at most a new size, and a
// counter for OK.
class TestDialog : public PopupWidget
{
public:
    TestDialog(QWidget* host, const QString& title, int contentWidth = 0)
        : PopupWidget(host), m_title(title), m_contentWidth(contentWidth)
    {
    }
    QString titleText() const override { return m_title; }
    QString buttonText() const override { return "Save"; }
    void buildContent(QWidget*) override
    {
        // Resizing while the content is built sets the size of the whole dialog; header, footer
        // and close button must follow it, as frame() checks with 500 x 300. Width 0 keeps the
        // default 367 x 269.
        if (m_contentWidth)
            resize(m_contentWidth, 300);
    }
    void onOk() override
    {
        // Counted before the base class closes the dialog, so the tests can tell an OK from a
        // plain close.
        ++okCalls;
        PopupWidget::onOk();
    }
    int okCalls = 0;

private:
    QString m_title;
    int m_contentWidth;
};

// Opens a dialog as an opener does.
TestDialog* open(PlainHost& host, const QString& title = "Title", int contentWidth = 0)
{
    auto* dialog = new TestDialog(host.content, title, contentWidth);
    // A step of its own after construction: while the base constructor runs, virtual calls do not
    // yet reach the overrides of TestDialog.
    dialog->buildFrame();
    dialog->show();
    return dialog;
}

QColor pixel(const QImage& image, int x, int y)
{
    // fromRgba() keeps the alpha value, which veilShape() compares; a QColor made straight from
    // the QRgb would be opaque.
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace

class tst_PopupWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PopupSkin::load(); }

    void frame_data();
    void frame();
    void background();
    void title_data();
    void title();
    void closing_data();
    void closing();
    void fades();
    void ownersGoFirst_data();
    void ownersGoFirst();
    void veilFollowsItsHost();
    void dialogAlwaysFits_data();
    void dialogAlwaysFits();
    void keysReachTheDialogDespiteWindowShortcuts();
    void veilShape();
    void faderInOutClosesTarget();
    void noNoticeCoversADialogOpenedAfterIt();
};

// Notices and messages over the window close as a dialog opens there (top-level popups would lie
// over it); a question waits for its answer, and a popup over another window stays.
void tst_PopupWidget::noNoticeCoversADialogOpenedAfterIt()
{
    PlainHost host;
    QWidget other;
    other.setGeometry(300, 300, 200, 200);
    other.show();
    // The four popups differ in kind and place: a message and a question on the window itself, a
    // notice on its content, and a message over another window.
    QPointer<PlayerPopup> message = new PlayerPopup("Message", "Told", 0, host.window.get());
    message->addButton(1, "OK");
    QPointer<PlayerPopup> notice = new PlayerPopup("Notice", "Done", 2, host.content);
    QPointer<PlayerPopup> question = new PlayerPopup("Question", "Which?", 4, host.window.get());
    question->addButton(1, "This");
    QPointer<PlayerPopup> elsewhere = new PlayerPopup("Elsewhere", "Told", 0, &other);
    elsewhere->addButton(1, "OK");
    // These two are expected to outlive the dialog, so the test deletes them. The guard also
    // covers an early return by a failed check, and being declared after host and other it runs
    // before they are destroyed.
    const auto cleanUp = qScopeGuard([&] {
        delete question.data();
        delete elsewhere.data();
    });
    QVERIFY(message->isVisible() && notice->isVisible() && question->isVisible());

    QPointer<TestDialog> dialog = open(host);
    QVERIFY(dialog->isVisible());
    // Null, not merely hidden: the popups must be deleted, though not necessarily within open().
    QTRY_VERIFY_WITH_TIMEOUT(message.isNull(), 1500);
    QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), 1500);
    QVERIFY(question->isVisible());
    QCOMPARE(question->chosenAnswer, 0);
    QVERIFY(elsewhere->isVisible());
}

void tst_PopupWidget::frame_data()
{
    QTest::addColumn<int>("contentWidth");
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << 0 << QSize(367, 269);
    QTest::newRow("wider content") << 500 << QSize(500, 300);
}

void tst_PopupWidget::frame()
{
    QFETCH(int, contentWidth);
    QFETCH(QSize, size);
    PlainHost host;
    QPointer<TestDialog> dialog = open(host, "Title", contentWidth);

    QCOMPARE(dialog->size(), size);
    QCOMPARE(dialog->header()->geometry(), QRect(0, 0, size.width(), 48));
    QCOMPARE(dialog->footer()->size(), QSize(size.width(), 48));
    QVERIFY(dialog->footer()->geometry().bottom() < size.height());
    QCOMPARE(dialog->content()->contentsMargins(), QMargins(32, 0, 35, 0));
    QCOMPARE(dialog->footer()->layout()->contentsMargins(), QMargins(32, 0, 35, 0));
    // The close button keeps 11 px to the right edge at both widths: 367 - 22 - 11 = 334, and 467
    // in the wide dialog. The title keeps its 309 px and ends at 18 + 309 = 327, left of the
    // button.
    QCOMPARE(dialog->closeButton()->geometry(), QRect(size.width() - 22 - 11, 9, 22, 22));
    QCOMPARE(dialog->titleLabel()->geometry(), QRect(18, 4, 309, 30));
    QCOMPARE(dialog->okLabel()->text(), QString("Save"));
    QVERIFY(dialog->okLabel()->alignment() & Qt::AlignRight);
    QVERIFY(dialog->okLabel()->isClickable());

    // The veil covers the host inside the main window; the dialog sits in its middle.
    DarkenDisplay* veil = dialog->veil();
    QCOMPARE(veil->parentWidget(), host.window.get());
    QVERIFY(!veil->isWindow());
    QVERIFY(!veil->coversWindow());
    QCOMPARE(veil->geometry(), host.content->geometry());
    QCOMPARE(dialog->parentWidget(), veil);
    // Relative to the veil, which is 560 x 520: the default dialog lands at (96, 125), the wide
    // one at (30, 110).
    QCOMPARE(dialog->pos(), QPoint((560 - size.width()) / 2, (520 - size.height()) / 2));
    QCOMPARE(dialog->focusWidget(), dialog->titleLabel());
    delete host.content;
    QVERIFY(!dialog);
}

void tst_PopupWidget::background()
{
    PlainHost host;
    TestDialog* dialog = open(host);
    const QImage image = PopupSkin::paintedImage(dialog);
    const int W = image.width(), H = image.height();
    // PopupSkin::colour() gives one colour per picture, so a pixel tells which picture was drawn
    // there. The points are the four corners and the middles of the four edges.
    const struct {
        QPoint at;
        int picture;
    } pieces[] = {{{0, 0}, 161},         {{W - 1, 0}, 160},     {{W / 2, 0}, 162},
                  {{0, H / 2}, 167},     {{W - 1, H / 2}, 166}, {{0, H - 1}, 164},
                  {{W - 1, H - 1}, 163}, {{W / 2, H - 1}, 165}};
    for (const auto& piece : pieces)
        QCOMPARE(pixel(image, piece.at.x(), piece.at.y()), PopupSkin::colour(piece.picture));
    // The left edge is as wide as its picture; the middle takes the content colour.
    QCOMPARE(pixel(image, 9, H / 2), PopupSkin::colour(167));
    // The left edge takes columns 0 to 9, so 10 is the first of the content. The other three
    // points bound the remaining edges: at most 12 px on the right, 16 at the top and 14 at the
    // bottom.
    QCOMPARE(pixel(image, 10, H / 2), QColor(0xfd, 0xf9, 0xed));
    QCOMPARE(pixel(image, W - 13, H / 2), QColor(0xfd, 0xf9, 0xed));
    QCOMPARE(pixel(image, W / 2, 16), QColor(0xfd, 0xf9, 0xed));
    QCOMPARE(pixel(image, W / 2, H - 15), QColor(0xfd, 0xf9, 0xed));
    delete host.content;
}

// A title too long for one line goes on in a second line of the header; only what two lines
// cannot hold ends in an ellipsis.
void tst_PopupWidget::title_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << "Recording" << 1 << false;
    QTest::newRow("two lines")
        << "A title far too long to fit into the header of this dialog frame at all" << 2 << false;
    QTest::newRow("too long") << "A title far too long to fit into the header of this dialog "
                                 "frame at all, not even in two lines of it, as it goes on"
                              << 2 << true;
}

void tst_PopupWidget::title()
{
    QFETCH(QString, title);
    QFETCH(int, lines);
    QFETCH(bool, elided);
    PlainHost host;
    TestDialog* dialog = open(host, title);
    Label* label = dialog->titleLabel();
    const QStringList shown = label->text().split('\n');
    QCOMPARE(shown.size(), lines);
    // The accessible name keeps the full title, without line break or ellipsis.
    QCOMPARE(label->accessibleName(), title);
    const QFontMetrics metrics(*label->skinFont());
    for (const QString& line : shown)
        QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                 qPrintable(line));
    QVERIFY(label->width() >= PopupWidget::TitleWidth);
    QVERIFY(!label->geometry().intersects(dialog->closeButton()->geometry()));
    QVERIFY(label->height() >= lines * metrics.height());
    QVERIFY(QRect(QPoint(), dialog->header()->size()).contains(label->geometry()));
    if (elided) {
        QVERIFY(shown.last().endsWith(QChar(0x2026)));
        // Undoes the layout: the break becomes the space it replaced, and the ellipsis is chopped
        // off. What remains must be the beginning of the title, so nothing got lost between the
        // lines.
        QVERIFY(title.startsWith(shown.join(' ').chopped(1)));
    } else {
        QCOMPARE(shown.join(' '), title);
    }
    delete host.content;
}

// Five ways to close, two of which confirm. Enter counts as OK just like the label, while Escape,
// the close button and a click in the navigation leave onOk() uncalled.
void tst_PopupWidget::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("okCalls");
    QTest::newRow("escape") << "escape" << 0;
    QTest::newRow("close button") << "close button" << 0;
    QTest::newRow("navigation click") << "navigation" << 0;
    QTest::newRow("ok label") << "ok" << 1;
    QTest::newRow("enter") << "enter" << 1;
}

void tst_PopupWidget::closing()
{
    QFETCH(QString, how);
    QFETCH(int, okCalls);
    PlainHost host;
    QPointer<TestDialog> dialog = open(host);
    QPointer<DarkenDisplay> veil = dialog->veil();
    if (how == "escape") {
        host.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.window.get()));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    } else if (how == "enter") {
        host.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.window.get()));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    } else if (how == "close button") {
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    } else if (how == "navigation") {
        emit host.tree->itemClicked(host.tree->topLevelItem(0), 0);
    } else {
        QTest::mouseClick(dialog->okLabel(), Qt::LeftButton);
    }
    // It fades out first, then dialog and veil are gone.
    QVERIFY(dialog);
    // Can be read because the dialog still exists while it fades; after the poll below it is gone.
    QCOMPARE(dialog->okCalls, okCalls);
    QVERIFY(dialog->fader()->isFadingOut());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog && !veil, 5000);
}

void tst_PopupWidget::fades()
{
    PlainHost host;
    QPointer<TestDialog> dialog = open(host);
    Fader* fader = dialog->fader();
    QCOMPARE(fader->opacity(), 0.0);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(fader->opacity(), 1.0, 5000);
    QVERIFY(clock.elapsed() >= 400);

    QSignalSpy finished(dialog->fader(), &Fader::FadeOutFinished);
    clock.restart();
    dialog->onClose();
    dialog->onClose(); // a second close keeps the running fade
    QTRY_VERIFY_WITH_TIMEOUT(fader->opacity() < 1.0, 5000);
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000);
    QVERIFY(clock.elapsed() >= 400);
    // One signal for two onClose() calls: a second fade would have sent another. The spy stays
    // readable after the fader is deleted.
    QCOMPARE(finished.count(), 1);
}

// Whichever of host content, dialog or veil goes first, dialog and veil must both be gone
// afterwards, even when a fade was running.
void tst_PopupWidget::ownersGoFirst_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("host deleted while open") << "host";
    QTest::newRow("host deleted while fading out") << "host fading";
    QTest::newRow("dialog deleted") << "dialog";
    QTest::newRow("veil closed") << "veil";
}

void tst_PopupWidget::ownersGoFirst()
{
    QFETCH(QString, what);
    PlainHost host;
    QPointer<TestDialog> dialog = open(host);
    QPointer<DarkenDisplay> veil = dialog->veil();
    if (what == "host fading")
        dialog->onClose();
    if (what.startsWith("host"))
        delete host.content;
    else if (what == "dialog")
        delete dialog;
    else
        veil->close();
    QTRY_VERIFY(!dialog && !veil);
    if (what == "host fading")
        QTest::qWait(700); // the fade that was running has nothing left to finish
}

void tst_PopupWidget::veilFollowsItsHost()
{
    PlainHost host;
    TestDialog* dialog = open(host);
    host.moveWindow(QPoint(300, 250));
    // The veil is placed in window coordinates, so moving the window leaves its geometry alone.
    // The new content geometry must reach it without any waiting, and the dialog is centred again,
    // at (86, 115).
    host.content->setGeometry(220, 30, 540, 500);
    QCOMPARE(dialog->veil()->geometry(), host.content->geometry());
    QCOMPARE(dialog->pos(), QPoint((540 - 367) / 2, (500 - 269) / 2));
    delete host.content;
}

void tst_PopupWidget::dialogAlwaysFits_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("content");
    QTest::addColumn<bool>("coversWindow");
    QTest::addColumn<QSize>("grownTo");
    // Fits the content area; the content area is too low (a short window with the web panel
    // open) so the veil takes the whole window; the window itself is too small and grows.
    QTest::newRow("host") << QSize(800, 600) << QRect(200, 40, 560, 520) << false << QSize();
    // Content 154 px high cannot hold the dialog of 269 px, but the window with its 560 px can, so
    // nothing grows.
    QTest::newRow("window") << QSize(780, 560) << QRect(0, 112, 780, 154) << true << QSize();
    QTest::newRow("grown") << QSize(300, 200) << QRect(0, 100, 300, 100) << true
                           << QSize(367 + 16, 269 + 16);
}

void tst_PopupWidget::dialogAlwaysFits()
{
    QFETCH(QSize, window);
    QFETCH(QRect, content);
    QFETCH(bool, coversWindow);
    QFETCH(QSize, grownTo);
    PlainHost host;
    host.window->resize(window);
    host.content->setGeometry(content);
    QPointer<TestDialog> dialog = open(host);
    QPointer<DarkenDisplay> veil = dialog->veil();
    QCOMPARE(veil->coversWindow(), coversWindow);
    const QSize shown = grownTo.isValid() ? grownTo : window;
    QCOMPARE(host.window->size(), shown);
    // Title, close button and OK label lie inside the window.
    for (QWidget* part :
         {static_cast<QWidget*>(dialog->titleLabel()), static_cast<QWidget*>(dialog->closeButton()),
          static_cast<QWidget*>(dialog->okLabel())}) {
        const QRect inWindow(part->mapTo(host.window.get(), QPoint()), part->size());
        QVERIFY2(host.window->rect().contains(inWindow), qPrintable(part->objectName()));
    }
    dialog->onClose();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog && !veil, 5000);
    // A window that grew for the dialog returns to its size.
    QCOMPARE(host.window->size(), window);
}

void tst_PopupWidget::keysReachTheDialogDespiteWindowShortcuts()
{
    PlainHost host;
    int windowEscapes = 0;
    // QTest offers a key to shortcuts before the widget gets it, so this one would fire and be
    // counted unless the dialog claims Escape first. The count of 0 below shows that it does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), host.window.get());
    connect(escape, &QShortcut::activated, [&] { ++windowEscapes; });
    host.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.window.get()));
    QPointer<TestDialog> dialog = open(host);
    // Key_Enter is the key on the number pad; closing() uses Key_Return.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Enter);
    QCOMPARE(dialog->okCalls, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000);
    dialog = open(host);
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    QCOMPARE(windowEscapes, 0);
    QCOMPARE(dialog->okCalls, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000);
    delete host.content;
}

void tst_PopupWidget::veilShape()
{
    PlainHost host;
    TestDialog* dialog = open(host);
    const QPixmap veil = dialog->veil()->veil();
    QCOMPARE(veil.size(), QSize(560, 520));
    // ARGB32 holds colours that are not multiplied by their alpha, so the half transparent white
    // compares as (255, 255, 255, 130).
    const QImage image = veil.toImage().convertToFormat(QImage::Format_ARGB32);
    const int W = image.width(), H = image.height();
    // The transparent 4 x 4 of each corner picture is cut out; the rest is the veil colour.
    const QPoint cut[] = {{0, 0}, {3, 3}, {W - 1, 0}, {W - 4, 3}, {0, H - 1}, {W - 1, H - 1}};
    for (const QPoint& p : cut)
        QCOMPARE(pixel(image, p.x(), p.y()).alpha(), 0);
    // Points right beside the cuts: x = 3 is still transparent and x = 4 already veil; from the
    // right, W - 4 is cut and W - 5 kept.
    const QPoint kept[] = {{4, 0}, {0, 4}, {W - 5, 0}, {W / 2, H / 2}, {W - 1, H - 5}};
    for (const QPoint& p : kept)
        QCOMPARE(pixel(image, p.x(), p.y()), QColor(255, 255, 255, 130));
    delete host.content;
}

void tst_PopupWidget::faderInOutClosesTarget()
{
    QWidget target;
    target.show();
    // The target is a window on the stack, so the fader may close it but must not delete it. The
    // fader itself is deleted at the end, hence the QPointer.
    QPointer<Fader> fader = new Fader(&target, &target);
    QSignalSpy finished(fader.data(), &Fader::FadeOutFinished);
    fader->fadeInOut();
    QCOMPARE(target.windowOpacity(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(!fader, 5000);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!target.isVisible());
    QCOMPARE(target.windowOpacity(), 0.0);
}

QL_TEST_WIDGETS_MAIN(tst_PopupWidget)
#include "tst_popupwidget.moc"
