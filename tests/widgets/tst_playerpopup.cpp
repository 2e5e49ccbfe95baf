/*
 * Exercises the popup widgets through Qt Test: their size, fades, closing, answers, keys and
 * placement. Data functions fill tables of expected behaviour per popup kind, and the test of the
 * same name fetches one row at a time. A test usually builds its own PlainHost, opens a popup on
 * the host's content area or main window, then drives it with simulated input, timers or direct
 * calls. QPointer is the common thread: it turns null when a popup deletes itself, so tests can
 * tell a popup that is gone from one that is merely hidden.
 */
#include "animpicture.h"
#include "fader.h"
#include "label.h"
#include "plainhost.h"
#include "playerpopup.h"
#include "popupskin.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace
{
// fromRgba keeps the alpha channel; constructing a QColor straight from the pixel value would
// force it opaque and could hide a transparent background.
QColor pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}
} // namespace

class tst_PlayerPopup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the skin is loaded before a popup
    // is built or a colour is compared.
    void initTestCase() { PopupSkin::load(); }

    void kinds_data();
    void kinds();
    void closesItselfAfterThreeSeconds();
    void answers();
    void removeButtons();
    void askAnswersOnce_data();
    void askAnswersOnce();
    void keys_data();
    void keys();
    void placement();
    void keepsClearOfTheWizard_data();
    void keepsClearOfTheWizard();
    void big_data();
    void big();
    void emptyListNotice_data();
    void emptyListNotice();
};

void tst_PlayerPopup::kinds_data()
{
    // The column deleted is the expected Qt::WA_DeleteOnClose flag. closeFades describes
    // closePopup() only: a mouse press hides the popup at once even in rows where it is true.
    // Kinds 4 and 5 outlive their closing, so whoever opened them can still read chosenAnswer.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("autoClose");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("fadesIn");
    QTest::addColumn<bool>("closeFades");
    QTest::addColumn<bool>("pressCloses");
    const QSize normal(330, 140), big(350, 160);
    QTest::newRow("0 notice") << 0 << normal << true << true << true << true << true;
    QTest::newRow("1 big notice") << 1 << big << true << true << true << true << true;
    QTest::newRow("2 quick notice") << 2 << normal << true << true << false << false << true;
    QTest::newRow("3 waiting notice") << 3 << normal << false << true << true << true << false;
    QTest::newRow("4 question") << 4 << normal << true << false << false << false << true;
    QTest::newRow("5 big question") << 5 << big << true << false << true << true << true;
}

void tst_PlayerPopup::kinds()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    QFETCH(bool, autoClose);
    QFETCH(bool, deleted);
    QFETCH(bool, fadesIn);
    QFETCH(bool, closeFades);
    QFETCH(bool, pressCloses);
    PlainHost host;

    // Shown at once, on its background, fading in or not.
    QPointer<PlayerPopup> popup = new PlayerPopup("Title", "Text", kind, host.content);
    QVERIFY(popup->isVisible());
    QVERIFY(popup->isWindow());
    QCOMPARE(popup->size(), size);
    // Read before the event loop runs again, so a fading kind is still at its starting opacity of
    // 0.
    QCOMPARE(popup->windowOpacity(), fadesIn ? 0.0 : 1.0);
    QCOMPARE(popup->testAttribute(Qt::WA_DeleteOnClose), deleted);
    QCOMPARE(popup->autoCloseTimer() != nullptr, autoClose);
    if (autoClose) {
        QCOMPARE(popup->autoCloseTimer()->interval(), 3000);
        QVERIFY(popup->autoCloseTimer()->isActive());
    }
    const QImage image = popup->grab().toImage();
    QCOMPARE(pixel(image, 1, 1), PopupSkin::colour(popup->hasBigBackground() ? 170 : 169));

    // A mouse press on a popup without answers.
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(5, 5));
    // No waiting here: the press must have hidden the popup by the time mousePress returns. Kind 3
    // is the one that ignores it, and kinds 4 and 5 close too, because no answers have been added.
    QCOMPARE(popup->isVisible(), !pressCloses);
    // Closing only schedules the deletion, so the event loop has to run before the pointer turns
    // null.
    if (deleted && pressCloses)
        QTRY_VERIFY(!popup);
    // Covers three outcomes: already deleted (deleting null does nothing), hidden but alive (kinds
    // 4 and 5), and still open (kind 3).
    delete popup;

    // closePopup (what the auto-close timer calls): at once or after the fade-out.
    popup = new PlayerPopup("Title", "Text", kind, host.content);
    // Lets a fade-in finish first, so that the closing below starts from a fully visible popup.
    QTRY_COMPARE(popup->windowOpacity(), 1.0);
    if (autoClose)
        popup->autoCloseTimer()->start(1); // the countdown runs out now
    else
        popup->closePopup();
    if (closeFades) {
        // Polled because the restarted timer fires from the event loop. The popup must stay
        // visible during the fade and is hidden only when it ends.
        QTRY_VERIFY(popup->fader()->isFadingOut());
        QVERIFY(popup && popup->isVisible());
    }
    // Either condition counts as closed: kinds with the delete flag may already be null, the
    // others are merely hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!popup || !popup->isVisible(), 3000);
    if (deleted) {
        QTRY_VERIFY(!popup);
    } else {
        QTest::qWait(50); // nothing happens: the popup stays
        QVERIFY(popup);
        delete popup;
    }
}

void tst_PlayerPopup::closesItselfAfterThreeSeconds()
{
    PlainHost host;
    QElapsedTimer clock;
    clock.start();
    QPointer<PlayerPopup> popup = new PlayerPopup("Title", "Text", 0, host.content);
    QTRY_VERIFY_WITH_TIMEOUT(!popup, 10000);
    // The limit lies above the 3000 ms countdown on purpose: a popup that vanished as soon as the
    // timer fired would fail, so the fade-out has to add its share.
    QVERIFY(clock.elapsed() >= 3300); // coarse timers may fire 5 % early
}

void tst_PlayerPopup::answers()
{
    PlainHost host;
    QPointer<PlayerPopup> popup = new PlayerPopup("Question", "Text", 5, host.content);
    Label* yes = popup->addButton(1, "Yes");
    Label* no = popup->addButton(2, "No");
    // Kind 5 starts with a running countdown, as kinds() checks; adding an answer stops it, so a
    // question waits for the user.
    QVERIFY(!popup->autoCloseTimer()->isActive());
    QCOMPARE(popup->answers(), (QList<Label*>{yes, no}));
    QCOMPARE(yes->id, 1);
    QCOMPARE(yes->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // stretch, first answer, disabled separator, second answer
    QLayout* row = popup->answerRow()->layout();
    // The separator is a Label too, but it is not in answers(). It is disabled so that it cannot
    // be taken for an answer.
    QCOMPARE(row->count(), 4);
    QVERIFY(row->itemAt(0)->spacerItem());
    QCOMPARE(row->itemAt(1)->widget(), yes);
    auto* separator = qobject_cast<Label*>(row->itemAt(2)->widget());
    QVERIFY(separator);
    QCOMPARE(separator->text(), QString("TEXT_EXTRA_TRENNER"));
    QVERIFY(!separator->isEnabled());
    QVERIFY(separator->isVisible());
    QCOMPARE(row->itemAt(3)->widget(), no);
    // The row keeps 12 px free on both sides: 350 - 24 = 326 px wide.
    QCOMPARE(popup->answerRow()->geometry(), QRect(12, 92, 350 - 24, 35));

    // A press beside the answers does nothing; an answer closes at once, without a fade.
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(popup->isVisible());
    // Waiting for full opacity ends the fade-in, so the check after the click concerns the closing
    // alone. Kind 5 does fade out through closePopup(), which shows that an answer takes a
    // different path.
    QTRY_COMPARE(popup->windowOpacity(), 1.0);
    QTest::mouseClick(no, Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    QVERIFY(!popup->fader()->isFadingOut());
    // Readable after closing because kind 5 is not deleted on close.
    QCOMPARE(popup->chosenAnswer, 2);
    delete popup;
}

void tst_PlayerPopup::removeButtons()
{
    PlainHost host;
    QPointer<PlayerPopup> popup = new PlayerPopup("Title", "Text", 4, host.content);
    Label* answer = popup->addButton(1, "Yes");
    QVERIFY(!popup->autoCloseTimer()->isActive());
    popup->removeButtons();
    QVERIFY(popup->autoCloseTimer()->isActive());
    // More than 2500 ms left means the countdown began again from about its full 3000 ms.
    QCOMPARE(popup->autoCloseTimer()->remainingTime() > 2500, true);
    QCOMPARE(popup->answerRow()->layout()->indexOf(answer), -1);
    // Removal takes the label out of the layout and hides it, but answers() still lists it and the
    // label itself stays alive.
    QCOMPARE(popup->answers(), QList<Label*>{answer});
    QVERIFY(!answer->isVisible());
    delete popup;
}

void tst_PlayerPopup::askAnswersOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    // The answer is the value the callback should receive: the id of the clicked label, 0 for
    // closing without a choice, or -1 when the callback must not run at all.
    QTest::newRow("answer of a question") << 4 << "answer" << 7;
    QTest::newRow("question closed") << 4 << "close" << 0;
    QTest::newRow("big question faded out") << 5 << "closePopup" << 0;
    QTest::newRow("answer of a notice deleted on close") << 0 << "answer" << 7;
    QTest::newRow("question deleted before an answer") << 4 << "delete" << -1;
    QTest::newRow("question closed before it was asked") << 4 << "closed first" << 0;
}

void tst_PlayerPopup::askAnswersOnce()
{
    QFETCH(int, kind);
    QFETCH(QString, how);
    QFETCH(int, answer);
    PlainHost host;
    QPointer<PlayerPopup> popup = new PlayerPopup("Title", "Text", kind, host.mainWindow());
    popup->addButton(3, "Other");
    Label* seven = popup->addButton(7, "Seven");
    // Kind 4 survives close(), so ask() can still be called on the hidden popup and has to report
    // 0 later.
    if (how == "closed first")
        popup->close();

    QList<int> answers;
    QObject context;
    // The list records each call, so a second callback would show up as an extra entry. After
    // ask() the popup also disposes of itself: kinds 4 and 5 normally survive closing, yet the
    // wait below expects them to go without a delete here.
    popup->ask(&context, [&answers](int chosen) { answers.append(chosen); });
    // The caller goes on at once; the answer comes later.
    QVERIFY(answers.isEmpty());
    // With the popup as context, the timer call is dropped if the popup is already gone, as can
    // happen in the row that closes it first.
    QTimer::singleShot(50, popup, [&] {
        if (how == "answer")
            QTest::mouseClick(seven, Qt::LeftButton);
        else if (how == "close")
            popup->close();
        else if (how == "closePopup")
            popup->closePopup();
        else if (how == "delete")
            popup->deleteLater();
    });
    // The popup goes once it has answered (or was deleted).
    QTRY_VERIFY_WITH_TIMEOUT(!popup, 5000);
    QCOMPARE(answers, answer < 0 ? QList<int>() : QList<int>{answer});
}

void tst_PlayerPopup::keys_data()
{
    // Answer ids in order; the answer focused first (-1: none); the key; the answer taken
    // (-1: closed without one; -2: still open).
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("ids");
    // An index into ids, not an id. With ids {1, 0}, focused 1 is the answer with id 0, so Space
    // takes 0; focused 0 is the answer with id 1, and Esc still takes 0.
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("taken");
    const QList<int> yesNo{1, 0};
    QTest::newRow("Enter gives the first answer") << 4 << yesNo << -1 << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter too") << 4 << yesNo << -1 << int(Qt::Key_Enter) << 1;
    QTest::newRow("Space gives the focused answer") << 4 << yesNo << 1 << int(Qt::Key_Space) << 0;
    QTest::newRow("Enter gives the focused answer") << 4 << yesNo << 1 << int(Qt::Key_Return) << 0;
    QTest::newRow("Esc gives the answer with id 0") << 4 << yesNo << 0 << int(Qt::Key_Escape) << 0;
    QTest::newRow("Esc gives the only answer")
        << 0 << QList<int>{1} << -1 << int(Qt::Key_Escape) << 1;
    QTest::newRow("Esc without a cancel closes")
        << 5 << QList<int>{2, 3} << -1 << int(Qt::Key_Escape) << -1;
    QTest::newRow("Enter closes a notice") << 2 << QList<int>{} << -1 << int(Qt::Key_Return) << -1;
    QTest::newRow("Esc closes a notice") << 2 << QList<int>{} << -1 << int(Qt::Key_Escape) << -1;
    QTest::newRow("a waiting notice stays") << 3 << QList<int>{} << -1 << int(Qt::Key_Escape) << -2;
    QTest::newRow("other keys do nothing") << 4 << yesNo << -1 << int(Qt::Key_A) << -2;
}

void tst_PlayerPopup::keys()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, ids);
    QFETCH(int, focused);
    QFETCH(int, key);
    QFETCH(int, taken);
    PlainHost host;
    QPointer<PlayerPopup> popup = new PlayerPopup("Title", "Text", kind, host.content);
    QList<Label*> answers;
    // Needed besides chosenAnswer, which is 0 both for the answer with id 0 and for closing
    // without one; clicked stays -1 in the second case.
    int clicked = -1; // the callers' own connections run as on a click
    for (int id : ids) {
        answers.append(popup->addButton(id, QString::number(id)));
        connect(answers.last(), &Label::clicked, this, [&clicked, id] { clicked = id; });
    }
    // The first answer has the focus; a popup without answers takes it itself.
    if (!answers.isEmpty())
        QCOMPARE(popup->focusWidget(), answers.first());
    QVERIFY(popup->focusPolicy() & Qt::TabFocus);
    QCOMPARE(popup->textLabel()->focusPolicy(), Qt::NoFocus);
    if (focused >= 0)
        answers.at(focused)->setFocus();
    // The key goes to the widget holding the popup's focus, or to the popup itself when there is
    // none.
    QWidget* receiver = popup->focusWidget() ? popup->focusWidget() : popup.data();
    QTest::keyClick(receiver, Qt::Key(key));
    if (taken == -2) {
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(clicked, -1);
        delete popup;
        return;
    }
    QVERIFY(!popup || !popup->isVisible());
    QCOMPARE(clicked, taken);
    // Kind 0 is deleted on close, so the popup may be gone already. Closing without an answer
    // leaves 0, hence -1 is raised to 0.
    if (popup)
        QCOMPARE(popup->chosenAnswer, qMax(taken, 0));
    delete popup;
}

void tst_PlayerPopup::placement()
{
    PlainHost host;
    // Centred on the content area; on the main window 140 px higher.
    QPointer<PlayerPopup> onContent = new PlayerPopup("T", "X", 4, host.content);
    const QPoint content = host.content->mapToGlobal(QPoint());
    // The content area is 560 x 520 and the popup 330 x 140, which gives an offset of (115, 190).
    QCOMPARE(onContent->pos(), content + QPoint((560 - 330) / 2, (520 - 140) / 2));
    QPointer<PlayerPopup> onWindow = new PlayerPopup("T", "X", 4, host.mainWindow());
    // Centring gives 230 px down, less 140 is 90; with the window at (100, 80) the popup lands at
    // (335, 170).
    QCOMPARE(onWindow->pos(), QPoint(100, 80) + QPoint((800 - 330) / 2, (600 - 140) / 2 - 140));

    // After the main window moves, both sit 15 px below the centre of their parent.
    host.moveWindow(QPoint(150, 90));
    // The 30 added before halving is the 15 px shift: (600 - 140 + 30) / 2 = 245 instead of 230.
    // The 140 px lift no longer applies after a move.
    QCOMPARE(onWindow->pos(), host.mainWindow()->mapToGlobal(QPoint()) +
                                  QPoint((800 - 330) / 2, (600 - 140 + 30) / 2));
    QCOMPARE(onContent->pos(),
             host.content->mapToGlobal(QPoint()) + QPoint((560 - 330) / 2, (520 - 140 + 30) / 2));
    delete onContent;
    delete onWindow;
}

void tst_PlayerPopup::keepsClearOfTheWizard_data()
{
    // A notice over the main window and the taller wait notice over the content area, with a
    // wizard in the window's middle (global coordinates: the window lies at 100,80).
    QTest::addColumn<bool>("big");
    QTest::addColumn<QRect>("wizard");
    QTest::addColumn<bool>("above");
    QTest::newRow("notice above the wizard") << false << QRect(250, 200, 500, 300) << true;
    QTest::newRow("wait notice above the wizard") << true << QRect(250, 200, 500, 300) << true;
    // This wizard covers y 20 to 319. A popup 140 px high does not fit in the 20 px above it, so
    // it has to go below.
    QTest::newRow("below a wizard at the screen's top")
        << false << QRect(250, 20, 500, 300) << false;
}

void tst_PlayerPopup::keepsClearOfTheWizard()
{
    QFETCH(bool, big);
    QFETCH(QRect, wizard);
    QFETCH(bool, above);
    struct WizardHost : PlainHost {
        // Set before the popup is built, because the test reads the position straight after
        // construction.
        QRect wizard;
        QRect keptClear() const override { return wizard; }
    } host;
    host.wizard = wizard;
    QPointer<PlayerPopup> popup = big ? new PlayerPopupBig("T", "X", 3, host.content)
                                      : new PlayerPopup("T", "X", 0, host.mainWindow());
    const QRect placed = popup->geometry();
    QVERIFY2(!placed.intersects(wizard), qPrintable(QString("%1,%2 %3x%4")
                                                        .arg(placed.x())
                                                        .arg(placed.y())
                                                        .arg(placed.width())
                                                        .arg(placed.height())));
    QCOMPARE(placed.bottom() < wizard.top(), above);
    // Still clear after the window moved.
    host.moveWindow(QPoint(120, 90));
    // The wizard's rectangle is global and stays put while the window moves, so the popup has to
    // avoid it again from its new starting point.
    QVERIFY(!popup->geometry().intersects(wizard));
    // The wizard gone, the popup goes back over its parent's middle.
    host.wizard = QRect();
    // Assigning the field notifies nobody; the signal tells the popup to place itself again.
    emit host.keptClearChanged();
    QWidget* parent = big ? host.content : host.mainWindow();
    const QPoint centre = parent->mapToGlobal(QPoint(parent->width() / 2, parent->height() / 2));
    // One pixel of tolerance for integer rounding: a popup 330 px wide placed at 235 in the 800 px
    // window has its centre at 235 + 164 = 399, not 400.
    QVERIFY(qAbs(popup->geometry().center().x() - centre.x()) <= 1);
    QVERIFY(popup->geometry().center().y() <= centre.y() + 1);
    // The local rectangle still holds the wizard's old place, unlike host.wizard, so overlapping
    // it proves that the popup moved back.
    QVERIFY(popup->geometry().intersects(wizard));
    delete popup;
}

void tst_PlayerPopup::big_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("middle");
    QTest::addColumn<int>("bottom");
    QTest::newRow("normal background") << 4 << 171 << 173 << 172;
    QTest::newRow("big background") << 5 << 174 << 176 << 175;
}

void tst_PlayerPopup::big()
{
    QFETCH(int, kind);
    QFETCH(int, top);
    QFETCH(int, middle);
    QFETCH(int, bottom);
    PlainHost host;
    auto* popup = new PlayerPopupBig("Fetching", "Please wait", kind, host.content);
    const QSize base = kind == 5 ? QSize(350, 160) : QSize(330, 140);
    // The big variant is 40 px taller than its kind: 330 x 180 or 350 x 200.
    QCOMPARE(popup->size(), base + QSize(0, 40));
    // Placed at the base size, grown downwards.
    const QPoint content = host.content->mapToGlobal(QPoint());
    // Uses the base height, so the extra 40 px hang below the centred position. For kind 5 the
    // offset is (105, 180).
    QCOMPARE(popup->pos(), content + QPoint((560 - base.width()) / 2, (520 - base.height()) / 2));
    QCOMPARE(popup->answerRow()->y(), 132);
    QCOMPARE(popup->textLabel()->geometry(), QRect(22, 63, base.width() - 40, 75));

    popup->setAnimation(193);
    auto* animation = popup->findChild<animPicture*>();
    QVERIFY(animation);
    QCOMPARE(animation->pos(), QPoint(21, 65));
    QCOMPARE(animation->interval(), 120);
    // Setting an animation moves the text right to x 50 and narrows it to 231 px, the same for
    // both kinds, whereas before it depended on the base width.
    QCOMPARE(popup->textLabel()->geometry(), QRect(24 + 26, 64, 255 - 24, 30));

    const QImage image = popup->grab().toImage();
    QCOMPARE(pixel(image, 1, 1), PopupSkin::colour(top));
    QCOMPARE(pixel(image, 1, image.height() - 1), PopupSkin::colour(bottom));
    // The middle part is sampled at the right edge, in row 52 for the normal background and row 62
    // for the big one.
    QCOMPARE(pixel(image, image.width() - 1, (kind == 5 ? 60 : 50) + 2), PopupSkin::colour(middle));
    delete popup;
}

void tst_PlayerPopup::emptyListNotice_data()
{
    QTest::addColumn<int>("listKind");
    QTest::addColumn<QString>("text");
    QTest::newRow("8") << 8 << "TEXT_LISTEMPTY_SENDUNGEN_MY";
    QTest::newRow("10") << 10 << "TEXT_LISTEMPTY_SENDUNGEN_NOW";
    QTest::newRow("11") << 11 << "TEXT_LISTEMPTY_SENDUNGEN_WISHLIST";
    QTest::newRow("15") << 15 << "TEXT_LISTEMPTY_RECORD_NEW";
    QTest::newRow("16") << 16 << "TEXT_LISTEMPTY_RECORD_OVERLAP";
    // Kind 12 lies between listed kinds yet gets the default text, so the choice goes by exact
    // value, not by range.
    QTest::newRow("12") << 12 << "TEXT_LISTEMPTY_DEFAULT";
    QTest::newRow("0") << 0 << "TEXT_LISTEMPTY_DEFAULT";
}

void tst_PlayerPopup::emptyListNotice()
{
    QFETCH(int, listKind);
    QFETCH(QString, text);
    QWidget list;
    auto* notice = new LeereListPopup(listKind, &list);
    QCOMPARE(notice->label()->text(), text);
    QCOMPARE(notice->label()->alignment(), Qt::AlignCenter);
    // The side margins differ, 25 left and 40 right, so the centred text sits slightly left of the
    // notice's middle.
    QCOMPARE(notice->layout()->contentsMargins(), QMargins(25, 0, 40, 0));
}

QL_TEST_WIDGETS_MAIN(tst_PlayerPopup)
#include "tst_playerpopup.moc"
