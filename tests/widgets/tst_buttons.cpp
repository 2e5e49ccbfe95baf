/*
 * Sends mouse, key, focus and hover events to skinned buttons and checks which picture frame they
 * show, what they report and how their parts are placed. The skin loaded in initTestCase paints
 * its frames in solid colours, so one pixel is enough to tell picture and frame; shownFrame reads
 * that pair back from a point of the widget. The loaded atlas is shared by the tests, while the
 * buttons are made afresh in each of them, so no button state passes from one test to the next.
 */
#include "button.h"
#include "colourskin.h"
#include "skinatlas.h"
#include "stretchbutton.h"
#include "testenv.h"
#include "textbutton.h"
#include "widgetevents.h"

#include <QFontMetrics>
#include <QSignalSpy>

using namespace ColourSkin;
using namespace WidgetEvents;

// Qt Test runs initTestCase once before the other slots. A slot with a partner ending in _data
// runs once for each row that partner adds.
class ButtonTest : public QObject
{
    Q_OBJECT

    static int frameOf(Button& button)
    {
        // Samples the middle of the bottom row, because extra height is added above the picture
        // and the bottom row still belongs to it. If another picture shows there, the result is
        // -1, which no row expects.
        const QPair<int, int> shown = shownFrame(button, button.width() / 2, button.height() - 1);
        return shown.first == button.id() ? shown.second : -1;
    }

private slots:
    void initTestCase() { ColourSkin::load(); }

    // Each step: e enter, l leave, p press, r release, f focus in, o focus out, d disable,
    // n enable, s5 setState(5), k/K key press/release. The frame after the last step.
    void framesFollowState_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("frame");
        // The expected frame is 1 for hover plus 2 for checked; disabled is 4 whatever else is
        // set. "ep" gives 1 + 2 = 3, since the press itself checks the button.
        QTest::newRow("new button") << false << "" << 0;
        QTest::newRow("hover") << false << "e" << 1;
        QTest::newRow("push held") << false << "ep" << 3;
        QTest::newRow("push released") << false << "epr" << 1;
        // The press checks the button, the leave takes off the hover (frame 2), and the release
        // then unchecks it, which ends at 0.
        QTest::newRow("push released outside") << false << "eplr" << 0;
        QTest::newRow("toggle on") << true << "epr" << 3;
        // The first press and release leave the toggle checked, the second pair unchecks it. The
        // pointer is still over it, so 1 remains.
        QTest::newRow("toggle off") << true << "eprpr" << 1;
        QTest::newRow("toggle on, left") << true << "eprl" << 2;
        // Keyboard focus gives the same look as the pointer.
        QTest::newRow("focus only") << false << "f" << 1;
        QTest::newRow("focus lost") << false << "fo" << 0;
        QTest::newRow("state 5") << false << "5" << 4;
        // Disabling wins over checked and also clears it, as the isChecked comparison at the end
        // of the test shows.
        QTest::newRow("disabled while checked") << true << "eprd" << 4;
        QTest::newRow("disabled ignores hover") << false << "dle" << 4;
        // A toggle that was on when it was disabled comes back unchecked and without hover.
        QTest::newRow("enabled again") << true << "prdn" << 0;
        QTest::newRow("enabled again, hovered") << true << "prdne" << 1;
        // A held key checks the button but gives no hover, so this is 2 where the mouse row above
        // has 3.
        QTest::newRow("space held") << false << "k" << 2;
        QTest::newRow("space released") << false << "kK" << 0;
        QTest::newRow("space on toggle") << true << "kK" << 2;
    }
    void framesFollowState()
    {
        QFETCH(bool, toggle);
        QFETCH(QString, steps);
        QFETCH(int, frame);
        Button button(Strip);
        button.setToggle(toggle);
        for (QChar step : steps) {
            switch (step.toLatin1()) {
            case 'e':
                enter(button);
                break;
            case 'l':
                leave(button);
                break;
            case 'p':
                QTest::mousePress(&button, Qt::LeftButton);
                break;
            case 'r':
                QTest::mouseRelease(&button, Qt::LeftButton);
                break;
            case 'f':
                focus(button, true);
                break;
            case 'o':
                focus(button, false);
                break;
            case 'd':
                button.setEnabled(false);
                break;
            case 'n':
                button.setEnabled(true);
                break;
            case '5':
                button.setState(5);
                break;
            case 'k':
                QTest::keyPress(&button, Qt::Key_Space);
                break;
            case 'K':
                QTest::keyRelease(&button, Qt::Key_Space);
                break;
            }
        }
        QCOMPARE(frameOf(button), frame);
        // Checked and frame must agree: frames 2 and 3 are the checked ones, so the rows need no
        // column for it. Frame 4 counts as unchecked.
        QCOMPARE(button.isChecked(), frame == 2 || frame == 3);
    }

    void sizeFollowsPicture()
    {
        Button button(Strip);
        QCOMPARE(button.size(), QSize(20, 10));
        button.setExtraHeight(6);
        QCOMPARE(button.size(), QSize(20, 16));
        // Setting the picture again must keep the extra height: 10 + 6 stays 16, neither falling
        // back to 10 nor growing to 22.
        button.setImageIndex(Strip);
        QCOMPARE(button.size(), QSize(20, 16));
        // The picture is drawn below the extra height.
        QCOMPARE(shownFrame(button, 10, 3).first, -1);
        // The extra height takes rows 0 to 5, so row 6 is the first row of the picture.
        QCOMPARE(shownFrame(button, 10, 6), qMakePair(int(Strip), 0));
    }

    void clickIsReportedOnPress()
    {
        Button button(Strip);
        // qOverload picks the clicked signal that carries the id. For a plain Button the id is its
        // picture index.
        QSignalSpy withId(&button, qOverload<int>(&Button::clicked));
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(withId.count(), 1);
        QCOMPARE(withId.at(0).at(0).toInt(), int(Strip));
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(withId.count(), 1);

        // A button that only looks disabled still reports presses, and keeps its look.
        button.setState(Button::Disabled);
        // setState(Disabled) leaves the widget enabled for Qt, so the press still arrives; after
        // setEnabled(false) it would not.
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(withId.count(), 2);
        QCOMPARE(button.state(), int(Button::Disabled));
        // Reports a press without a mouse event, under the same rule: the signal is sent and the
        // disabled look stays.
        button.firePressedEvent();
        QCOMPARE(withId.count(), 3);
        QCOMPARE(button.state(), int(Button::Disabled));

        button.setState(0);
        // From the normal state the call also checks the button, and as no release follows it
        // stays checked.
        button.firePressedEvent();
        QCOMPARE(withId.count(), 4);
        QVERIFY(button.isChecked());
    }

    void activationKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("clicks");
        QTest::newRow("space") << int(Qt::Key_Space) << 1;
        QTest::newRow("return") << int(Qt::Key_Return) << 1;
        QTest::newRow("enter") << int(Qt::Key_Enter) << 1;
        QTest::newRow("other key") << int(Qt::Key_A) << 0;
    }
    void activationKeys()
    {
        QFETCH(int, key);
        QFETCH(int, clicks);
        Button button(Strip);
        QSignalSpy spy(&button, qOverload<int>(&Button::clicked));
        QTest::keyPress(&button, Qt::Key(key));
        QCOMPARE(spy.count(), clicks);
        // The button is no toggle, so it is checked just while the key is down. For the other key
        // both checks expect unchecked.
        QCOMPARE(button.isChecked(), clicks == 1);
        QTest::keyRelease(&button, Qt::Key(key));
        QVERIFY(!button.isChecked());
    }

    void hoverActionsWaitForThePointer()
    {
        Button button(Strip);
        QSignalSpy starts(&button, &Button::hoverActionStart);
        QSignalSpy ends(&button, &Button::hoverActionEnd);
        QSignalSpy leaves(&button, &Button::leaveSignal);

        enter(button);
        // The start signal is delayed, so nothing may have come right after the enter.
        // QTRY_COMPARE then polls until it arrives.
        QCOMPARE(starts.count(), 0);
        QTRY_COMPARE(starts.count(), 1);

        // Out and back in before the delay ends: no end, no second start.
        leave(button);
        // leaveSignal is sent at once, unlike hoverActionEnd, which waits for its delay.
        QCOMPARE(leaves.count(), 1);
        enter(button);
        // The wait has to be longer than the button's hover delay, or the missing signal would
        // prove nothing.
        QTest::qWait(800); // nothing happens: no end while over the button
        QCOMPARE(ends.count(), 0);
        QCOMPARE(starts.count(), 1);

        leave(button);
        QTRY_COMPARE(ends.count(), 1);

        // A short pass over the button starts nothing.
        enter(button);
        leave(button);
        QTest::qWait(800); // nothing happens: no start
        QCOMPARE(starts.count(), 1);
        QCOMPARE(ends.count(), 1);
    }

    void accessibleNameTellsChecked()
    {
        Button button(Strip);
        button.setAccessibleText("Play");
        QCOMPARE(button.accessibleName(), QString("Play"));
        button.setState(Button::Checked | Button::Hover);
        // The word for the checked state is joined to the text without a space, and it goes again
        // when Checked is cleared.
        QCOMPARE(button.accessibleName(), QString("PlayAusgewählt"));
        button.setState(Button::Hover);
        QCOMPARE(button.accessibleName(), QString("Play"));
    }

    void textButtonReportsItsOwnId()
    {
        // The id 77 differs from the picture index, so a button that reported its picture would
        // fail here.
        TextButton button(77, PresetButton);
        QSignalSpy spy(&button, qOverload<int>(&Button::clicked));
        QTest::mousePress(&button, Qt::LeftButton);
        // The mouse button is still down at this point; the key press is reported all the same, as
        // a second click.
        QTest::keyPress(&button, Qt::Key_Return);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), 77);
        QCOMPARE(spy.at(1).at(0).toInt(), 77);
    }

    void textButtonCentresItsCaption()
    {
        TextButton button(1, PresetButton);
        button.setFontIndex(15);
        button.setCaption("OK");
        const QImage image = grab(button);
        // The bounds start inside out, so an image without a caption leaves right at -1 and fails
        // the check below. A pixel that differs from the colour of frame 0 counts as caption.
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != skinColourCode(PresetButton, 0)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY(right >= 0);
        // Two pixels of play allow for rounding and the glyphs' side bearings. In an image 80
        // wide, a span of 30 to 48 has its middle at 39, one off 40.
        QVERIFY2(qAbs((left + right) / 2 - image.width() / 2) <= 2,
                 qPrintable(QString("caption spans %1..%2").arg(left).arg(right)));
    }

    void textButtonKeepsTheElidedCaption()
    {
        TextButton button(1, PresetButton);
        button.setFontIndex(15);
        const QString caption("A caption far too wide for eighty pixels");
        button.setCaption(caption);
        grab(button);
        const QFontMetrics metrics(*SkinAtlas::instance()->font(15));
        const QString elided = metrics.elidedText(caption, Qt::ElideRight, button.width());
        QVERIFY(elided != caption);
        QCOMPARE(button.caption(), elided);
        QVERIFY(metrics.horizontalAdvance(button.caption()) <= button.width());
        // Painting again must not shorten the text further: the elided caption already fits the
        // width.
        grab(button);
        QCOMPARE(button.caption(), elided);
    }

    void stretchButtonPieces_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("frame");
        QTest::newRow("normal") << false << 0;
        // Frame 2 and not 3, because the press is sent without an enter event and the button has
        // no hover.
        QTest::newRow("checked") << true << 2;
    }
    void stretchButtonPieces()
    {
        QFETCH(bool, checked);
        QFETCH(int, frame);
        StretchButton button;
        // A StretchButton is a toggle from the start, so the press and release below leave it
        // checked.
        QVERIFY(button.isToggle());
        button.setPictures(CapLeft, CapMiddle, CapRight, CapIcon);
        button.setFixedSize(100, 20);
        if (checked) {
            QTest::mousePress(&button, Qt::LeftButton);
            QTest::mouseRelease(&button, Qt::LeftButton);
        }
        const auto at = [&](int x, int y) { return shownFrame(button, x, y); };
        // Ends of 8 x 20, the middle stretched between them.
        QCOMPARE(at(0, 0), qMakePair(int(CapLeft), frame));
        QCOMPARE(at(7, 19), qMakePair(int(CapLeft), frame));
        // At a width of 100 the ends take 0 to 7 and 92 to 99, which leaves 84 pixels for the
        // middle. The checks sit on both sides of each seam, so a shift by one pixel fails.
        QCOMPARE(at(8, 0), qMakePair(int(CapMiddle), frame));
        QCOMPARE(at(91, 19), qMakePair(int(CapMiddle), frame));
        QCOMPARE(at(92, 0), qMakePair(int(CapRight), frame));
        QCOMPARE(at(99, 19), qMakePair(int(CapRight), frame));
        // The 16 x 16 icon sits in the middle: columns 42..57, rows 2..17.
        QCOMPARE(at(42, 2), qMakePair(int(CapIcon), frame));
        QCOMPARE(at(57, 17), qMakePair(int(CapIcon), frame));
        // The icon starts at (100 - 16) / 2 = 42 and (20 - 16) / 2 = 2. One pixel outside it the
        // middle piece must show again.
        QCOMPARE(at(41, 2).first, int(CapMiddle));
        QCOMPARE(at(58, 17).first, int(CapMiddle));
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file,
// and moc's code needs the full class before it.
QL_TEST_WIDGETS_MAIN(ButtonTest)
#include "tst_buttons.moc"
