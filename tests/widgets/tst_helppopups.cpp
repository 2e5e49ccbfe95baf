/*
 * Builds bubble, first-steps and tooltip popups as live widgets and checks their texts, geometry,
 * painted pieces and lifetimes. The setup in initTestCase() runs once and is shared by the tests:
 * it loads the skin, sets the program folder and installs the translator that the first-steps
 * texts pass through. Painted results are judged by comparing single pixels with the colour
 * PopupSkin gives for a picture number. Delayed moves, shows and deletes are polled while the
 * event loop runs.
 */
#include "apppaths.h"
#include "bubblepopup.h"
#include "firsthelppopup.h"
#include "label.h"
#include "plainhost.h"
#include "popupskin.h"
#include "testenv.h"
#include "tooltippopup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace
{

QColor pixel(const QImage& image, int x, int y)
{
    // fromRgba() keeps the alpha; the plain QColor(QRgb) constructor drops it, and a transparent
    // pixel would pass for an opaque one.
    return QColor::fromRgba(image.pixel(x, y));
}

// Texts of the first-steps help that name the player.
class HelpTexts : public QTranslator
{
public:
    // With no file loaded the base class calls itself empty, and installTranslator() returns false
    // for an empty translator without announcing a language change.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* key, const char*, int) const override
    {
        // A null string means no translation: Qt falls back to the key itself, which is why
        // firstHelp_data() expects bare keys such as TEXT_FIRSTSTEPS_FAV.
        if (qstrcmp(context, "FirstHelpPopup") != 0)
            return QString();
        // The placeholder stands twice in this text, so replacing just its first occurrence would
        // fail the podcast rows.
        if (qstrcmp(key, "TEXT_FIRSTSTEPS_PODCASTS") == 0)
            return "Podcasts in ##player##, with ##player##";
        if (qstrcmp(key, "TEXT_FIRSTSTEPS_RECORD_ALL") == 0)
            return "Recordings of ##player##";
        return QString();
    }
};

} // namespace

class tst_HelpPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void bubble_data();
    void bubble();
    void bubbleFollowsMainWindow();
    void firstHelp_data();
    void firstHelp();
    void firstHelpMadeBeforeItsParentHasASize();
    void firstHelpFollowsResize();
    void tooltip();
    void tooltipClosedEarly();

private:
    // installTranslator() takes no ownership, so the translator has to live as long as the tests
    // that use it.
    HelpTexts m_texts;
};

void tst_HelpPopups::initTestCase()
{
    PopupSkin::load();
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("Quillbox"));
    QCoreApplication::installTranslator(&m_texts);
}

void tst_HelpPopups::bubble_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("fontIndex");
    // Each set takes nine consecutive picture numbers from here: 217 to 225 for the wide set, 226
    // to 234 for the compact one.
    QTest::addColumn<int>("firstPicture");
    QTest::newRow("compact 240") << true << 240 << 39 << 226;
    QTest::newRow("compact 480") << true << 480 << 39 << 226;
    QTest::newRow("wide set") << false << 240 << 38 << 217;
}

void tst_HelpPopups::bubble()
{
    QFETCH(bool, compact);
    QFETCH(int, width);
    QFETCH(int, fontIndex);
    QFETCH(int, firstPicture);
    QWidget page;
    QPointer<BubblePopup> bubble = new BubblePopup(
        compact, "Help with <b>bold</b> words and enough text to need a second line at least",
        &page, width);
    // The page is never shown, so the bubble can be visible only as a window of its own.
    QVERIFY(bubble->isVisible());
    QVERIFY(bubble->isWindow());
    QCOMPARE(bubble->parentWidget(), &page);
    QCOMPARE(bubble->html(), QString("<html><body>Help with <b>bold</b> words and enough text to "
                                     "need a second line at least</body></html>"));
    Label* label = bubble->label();
    QCOMPARE(label->textFormat(), Qt::RichText);
    QCOMPARE(label->width(), width - 22);
    QCOMPARE(label->skinFont()->color(), PopupSkin::fontColour(fontIndex, 0));
    // The height follows the wrapped text: at width 240 the label gets 218 px, at 480 it gets 458,
    // and its size hint plus 30 is the bubble's height.
    QCOMPARE(bubble->size(), QSize(width, label->sizeHint().height() + 30));

    // The nine pieces, in the set's order: TL, BL, TR, BR, left, right, top, bottom, middle.
    const QImage image = bubble->background().toImage();
    const int W = image.width(), H = image.height();
    const struct {
        QPoint at;
        int offset;
    } pieces[] = {{{0, 0}, 0},         {{0, H - 1}, 1},     {{W - 1, 0}, 2},
                  {{W - 1, H - 1}, 3}, {{0, H / 2}, 4},     {{W - 1, H / 2}, 5},
                  {{W / 2, 0}, 6},     {{W / 2, H - 1}, 7}, {{W / 2, H / 2}, 8}};
    for (const auto& piece : pieces)
        QCOMPARE(pixel(image, piece.at.x(), piece.at.y()),
                 PopupSkin::colour(firstPicture + piece.offset));

    // The bubble must still exist when the call returns and go away only once the event loop runs,
    // which QTRY_VERIFY lets it do.
    bubble->slotClosePopup();
    QVERIFY(bubble);
    QTRY_VERIFY(!bubble);
}

void tst_HelpPopups::bubbleFollowsMainWindow()
{
    PlainHost host;
    auto* bubble = new BubblePopup(true, "Help", host.mainWindow(), 240);
    bubble->move(400, 300);
    const QPoint before = host.mainWindow()->pos();
    host.moveWindow(before + QPoint(30, -20));
    QCOMPARE(bubble->pos(), QPoint(430, 280));
    delete bubble;
}

void tst_HelpPopups::firstHelp_data()
{
    QTest::addColumn<int>("listKind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("picture");
    QTest::newRow("3") << 3 << "TEXT_FIRSTSTEPS_FAV" << 283;
    QTest::newRow("8") << 8 << "TEXT_FIRSTSTEPS_SENDUNGEN_MY" << 320;
    QTest::newRow("10") << 10 << "TEXT_FIRSTSTEPS_SENDUNGEN_NOW" << 320;
    QTest::newRow("11") << 11 << "TEXT_FIRSTSTEPS_SENDUNGEN_WISHLIST" << 321;
    QTest::newRow("12") << 12 << "Podcasts in Quillbox, with Quillbox" << 322;
    QTest::newRow("17") << 17 << "Podcasts in Quillbox, with Quillbox" << 322;
    QTest::newRow("19") << 19 << "Podcasts in Quillbox, with Quillbox" << 322;
    QTest::newRow("20") << 20 << "Podcasts in Quillbox, with Quillbox" << 322;
    QTest::newRow("14") << 14 << "Recordings of Quillbox" << 318;
    QTest::newRow("15") << 15 << "TEXT_FIRSTSTEPS_RECORD_NEW" << 318;
    QTest::newRow("16") << 16 << "TEXT_FIRSTSTEPS_RECORD_TIMER" << 319;
    // Kinds without help still get a card, with an empty text; picture 0 means none and switches
    // firstHelp() to its other text width and pixel check.
    QTest::newRow("1 none") << 1 << "" << 0;
    QTest::newRow("13 none") << 13 << "" << 0;
}

void tst_HelpPopups::firstHelp()
{
    QFETCH(int, listKind);
    QFETCH(QString, text);
    QFETCH(int, picture);
    QWidget area;
    area.resize(600, 400);
    auto* help = new FirstHelpPopup(listKind, &area);
    QCOMPARE(help->text(), text);
    QCOMPARE(help->pictureId(), picture);
    QCOMPARE(help->size(), QSize(416, 266));
    // Centred, then 10 px lower: x = (600 - 416) / 2 = 92 and y = 67 + 10 = 77.
    QCOMPARE(help->pos(), QPoint((600 - 416) / 2, (400 - 266) / 2 + 10));
    QCOMPARE(help->titleLabel()->text(), QString("TEXT_FIRSTSTEPS_TITEL"));
    const int titleHeight = help->titleLabel()->textHeight();
    QCOMPARE(help->titleLabel()->geometry(), QRect(19, 14, 416 - 40, titleHeight));
    const int pictureWidth = picture ? PopupSkin::rect(picture).width() : 0;
    // A picture 100 px wide would leave 416 - 100 - 60 = 256 px for the text; without a picture it
    // is a fixed 236.
    const int textWidth = picture ? 416 - pictureWidth - 60 : 416 - 180;
    QCOMPARE(help->textLabel()->geometry(),
             QRect(22, titleHeight + 24, textWidth, 266 - titleHeight - 24));
    QVERIFY(help->textLabel()->wordWrap());

    // Frame and picture: the picture's top left at (W - its width - 30, 68).
    const QImage image = PopupSkin::paintedImage(help);
    QCOMPARE(pixel(image, 0, 0), PopupSkin::colour(242));
    QCOMPARE(pixel(image, 415, 265), PopupSkin::colour(246));
    QCOMPARE(pixel(image, 415, 100), PopupSkin::colour(247));
    if (picture)
        QCOMPARE(pixel(image, 416 - pictureWidth - 30, 68), PopupSkin::colour(picture));
    else
        QCOMPARE(pixel(image, 416 - 60 - 30, 68), PopupSkin::colour(250));
}

void tst_HelpPopups::firstHelpMadeBeforeItsParentHasASize()
{
    // A first start: the card is made while the content area is still without its size.
    PlainHost host;
    host.content->resize(0, 0);
    auto* help = new FirstHelpPopup(3, host.content);
    // No contentResized() is emitted and nothing waits, so the card has to take up its parent's
    // first real size by itself, landing at (72, 137). Later resizes are delayed, as
    // firstHelpFollowsResize() shows.
    host.content->resize(560, 520);
    QCOMPARE(help->pos(), QPoint((560 - 416) / 2, (520 - 266) / 2 + 10));
}

void tst_HelpPopups::firstHelpFollowsResize()
{
    PlainHost host;
    auto* help = new FirstHelpPopup(3, host.content);
    QCOMPARE(help->pos(), QPoint((560 - 416) / 2, (520 - 266) / 2 + 10));
    host.content->resize(700, 600);
    QElapsedTimer clock;
    // Started before the signal, the clock can only overstate the wait, so the lower bound of 400
    // ms holds on a slow machine too.
    clock.start();
    emit host.contentResized();
    QCOMPARE(help->pos(), QPoint((560 - 416) / 2, (520 - 266) / 2 + 10));
    const QPoint centred((700 - 416) / 2, (600 - 266) / 2 + 10);
    QTRY_COMPARE(help->pos(), centred);
    QVERIFY(clock.elapsed() >= 400);
    // Above an open web panel the area is lower and may be narrower than the card: its title
    // stays inside.
    host.content->resize(400, 135);
    emit host.contentResized();
    // Plain centring would give (-8, -55) here; both coordinates are held at 0.
    QTRY_COMPARE(help->pos(), QPoint(0, 0));
}

void tst_HelpPopups::tooltip()
{
    QWidget panel;
    panel.resize(400, 200);
    panel.show();
    QPointer<TooltipPopup> tip = new TooltipPopup(120, 40, 27, "00:03:25", &panel);
    QSignalSpy visible(tip.data(), &TooltipPopup::visible);
    const QRect bounds = QFontMetrics(*SkinAtlas::instance()->font(27)).boundingRect("00:03:25");
    // The tip starts 5 px left of the given x, 120 - 5 = 115, and its size comes from the text's
    // bounding box in font 27.
    QCOMPARE(tip->geometry(), QRect(115, 40, bounds.width() + 20, bounds.height() - 1));
    QVERIFY(!tip->isVisible());

    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE(visible.count(), 1);
    QVERIFY(clock.elapsed() >= 400);
    QVERIFY(tip->isVisible());

    tip->slotMoved(QPoint(300, 7));
    // Only x follows the point, 60 px to its left: 300 - 60 = 240. The y of 7 is ignored and the
    // tip stays at 40.
    QCOMPARE(tip->pos(), QPoint(240, 40));
    const QImage image = tip->grab().toImage();
    QCOMPARE(pixel(image, 0, image.height() / 2), QColor(92, 92, 92));
    QCOMPARE(pixel(image, 4, image.height() / 2), QColor(92, 92, 92));

    tip->slotCloseToolTip();
    QTRY_VERIFY(!tip);
    QCOMPARE(visible.count(), 1);
}

void tst_HelpPopups::tooltipClosedEarly()
{
    QWidget panel;
    panel.show();
    QPointer<TooltipPopup> tip = new TooltipPopup(10, 10, 27, "4 votes", &panel);
    QSignalSpy visible(tip.data(), &TooltipPopup::visible);
    // The event loop has not run yet, so the show still pending must be dropped together with the
    // tip.
    tip->slotCloseToolTip();
    QTRY_VERIFY(!tip);
    QCOMPARE(visible.count(), 0);
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it, or
// the metaobject would be missing at link time.
QL_TEST_WIDGETS_MAIN(tst_HelpPopups)
#include "tst_helppopups.moc"
