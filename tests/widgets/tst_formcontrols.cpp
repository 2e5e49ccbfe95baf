/*
 * Checks the skinned combo box, text fields and radio button by what can be seen of them: style
 * sheets, palettes, fonts and grabbed pixels. initTestCase loads the skin first, and entry() then
 * reads expected colours, sizes and weights from the same atlas the widgets use. Font entries in
 * that atlas are shared and carry a state, so what one widget does to an entry can reach another.
 * The tests of focus and of the open list show a real window and wait for it, since Qt gives
 * keyboard focus just within an active window.
 */
#include "colourskin.h"
#include "combobox.h"
#include "lineedit.h"
#include "multitextedit.h"
#include "proxystyle.h"
#include "radiobutton.h"
#include "skinatlas.h"
#include "skinwidgethelpers.h"
#include "testenv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QShortcut>
#include <QTextEdit>

using namespace ColourSkin;

class FormControlTest : public QObject
{
    Q_OBJECT

    // Skin fonts: secondary text (normal and disabled colours differ), field text, radio texts.
    static const int TextFont = 37;
    static const int FieldFont = 34;
    // The entry a radio button changes to when highlighted. The tests pass FieldFont to the
    // button; it finds this one by itself.
    static const int RadioHighlighted = 35;

    // Whether some pixel is the hint colour (99, 102, 105) blended over white with at least
    // half coverage: antialiased glyphs rarely cover a pixel fully.
    static bool showsHint(QWidget& widget)
    {
        const QImage image = grab(widget);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // The coverage worked out from red: 255 gives 0, 99 gives 1, and 177 gives 78 /
                // 156 = 0.5.
                const double a = (255 - p.red()) / double(255 - 99);
                // Fainter pixels are too close to white to tell colours apart. The upper limit
                // leaves room for rounding and drops darker text: black would give 255 / 156,
                // about 1.63.
                if (a < 0.5 || a > 1.02)
                    continue;
                // Green and blue must fit the same coverage within 2, which tells the hint from
                // neutral gray. At 0.5 blue should be 180, so a gray of 177 is 3 off and does not
                // count.
                if (qAbs(p.green() - (255 - a * (255 - 102))) <= 2 &&
                    qAbs(p.blue() - (255 - a * (255 - 105))) <= 2)
                    return true;
            }
        return false;
    }
    static FontDescription entry(int index)
    {
        return SkinAtlas::instance()->font(index)->description();
    }

private slots:
    void initTestCase() { ColourSkin::load(); }

    void comboBoxStyleFollowsEnabledState()
    {
        const QString base = resourceText(":/combobox_style");
        // An empty base would let the comparisons below pass without the resource text, so it is
        // ruled out first.
        QVERIFY(!base.isEmpty());
        const QString normal = entry(TextFont).colorNormal.name();
        const QString disabled = entry(TextFont).colorDisabled.name();
        // If the two colours were the same, the checks below could not tell enabled from disabled.
        QVERIFY(normal != disabled);
        ComboBox box(TextFont);
        // The sheets are compared as whole strings, so spaces count. The one set at construction
        // is spaced differently from those set by setEnabled.
        QCOMPARE(box.styleSheet(), base +
                                       "QComboBox { border: 1px solid gray; padding-left: 5px; }"
                                       "QAbstractItemView { color: " +
                                       normal + "; border: 1px solid gray; background: white; }");
        QCOMPARE(box.palette().color(QPalette::Text).name(), normal);

        box.setEnabled(false);
        QVERIFY(!box.isEnabled());
        // Disabling also moves the box's skin font to state 4, and enabling brings it back to 0.
        QCOMPARE(box.skinFont()->state(), 4);
        QCOMPARE(box.styleSheet(), base + "QComboBox { border: 1px solid " + disabled +
                                       ";  padding-left: 5px;}QAbstractItemView { color: " +
                                       disabled + "; border: 1px solid gray; background: white; }");
        QCOMPARE(box.palette().color(QPalette::WindowText).name(), disabled);

        // Enabled again, the list text is gray rather than the skin colour.
        box.setEnabled(true);
        QCOMPARE(box.skinFont()->state(), 0);
        QCOMPARE(box.styleSheet(),
                 base + "QComboBox { border: 1px solid gray;  padding-left: 5px;}"
                        "QAbstractItemView { color: gray; border: 1px solid gray; background: "
                        "white; }");
        // The palette returns to the skin colour, although the list's style sheet now says gray.
        QCOMPARE(box.palette().color(QPalette::Text).name(), normal);
    }

    void comboBoxListShowsEveryLine()
    {
        // As in the program: the proxy style over the whole application.
        QApplication::setStyle(new ProxyStyle(ProxyStyle::baseStyleName()));
        // The application owns the style set above and keeps it, so it also applies to the tests
        // that run after this one.
        QWidget window;
        window.resize(300, 200);
        auto* box = new ComboBox(TextFont, &window);
        box->addItems({"Bitte wählen", "Hörspiel", "Magazin"});
        box->move(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QAbstractItemView* list = box->view();
        // Polls, since the list may need some passes of the event loop before it is visible.
        QTRY_VERIFY(list->isVisible());
        // Every line is there, the chosen first one included, and none needs scrolling.
        const QImage shown = list->viewport()->grab().toImage();
        for (int row = 0; row < box->count(); ++row) {
            // visualRect is in viewport coordinates, the same as the grabbed image, so the
            // rectangle can index its pixels directly.
            const QRect line = list->visualRect(list->model()->index(row, 0));
            QVERIFY2(list->viewport()->rect().contains(line), qPrintable(QString::number(row)));
            // Taken afresh for each line as its background, because the current line can be
            // painted on another colour. Two pixels in keeps clear of a frame at the edge.
            const QColor first = shown.pixelColor(line.topLeft() + QPoint(2, 2));
            int ink = 0;
            for (int y = line.top(); y <= line.bottom(); ++y)
                for (int x = line.left(); x <= line.right(); ++x)
                    ink += shown.pixelColor(x, y) != first ? 1 : 0;
            // More than 20 differing pixels are asked for, so that a few stray edge pixels do not
            // pass for text.
            QVERIFY2(ink > 20, qPrintable(QString("line %1 shows nothing").arg(row)));
        }
        box->hidePopup();
    }

    // Esc in the open list closes the list and leaves the window's own Esc alone (the main
    // window closes its options panel by Esc).
    void escClosesOnlyTheOpenList()
    {
        QWidget window;
        window.resize(300, 200);
        int windowEscapes = 0;
        // Stands for the window's own use of Esc. The counter goes up when the key gets past the
        // combo box.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        connect(escape, &QShortcut::activated, [&] { ++windowEscapes; });
        auto* box = new ComboBox(TextFont, &window);
        box->addItems({"Bitte wählen", "Hörspiel", "Magazin"});
        window.show();
        window.activateWindow();
        // Shortcuts and keyboard focus work just in an active window, so the test waits for that
        // before it sends keys.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        // Sent to the widget that has the focus, as a real key would be, since the open list can
        // take the focus from the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(windowEscapes, 0);
        // With the list closed, Esc is the window's again.
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(windowEscapes, 1);
    }

    void multiTextEditResetsTheSharedEntry()
    {
        Font* shared = SkinAtlas::instance()->font(TextFont);
        // Puts the shared entry in the disabled state, as another widget could have left it. The
        // constructor has to set it back to 0, or the edit would start in the disabled colour.
        shared->setState(4);
        MultiTextEdit edit(TextFont, "some text");
        QCOMPARE(shared->state(), 0);
        // The size is cut to whole pixels, as Font does with its description.
        QCOMPARE(edit.font().pixelSize(), int(entry(TextFont).sizeNormal));
        QCOMPARE(edit.palette().color(QPalette::Text), entry(TextFont).colorNormal);
        QCOMPARE(edit.toPlainText(), QString("some text"));
        const QString base = resourceText(":/channel_scrollbar");
        QVERIFY(!base.isEmpty());
        QCOMPARE(edit.styleSheet(),
                 base + "QTextEdit{ border: 1px solid gray; background: white }");
    }

    void lineEditHint()
    {
        QWidget window;
        // Declared after the window, so the fields are destroyed first and take themselves out of
        // it; in the reverse order the window would delete objects that live on the stack.
        LineEdit edit(FieldFont, QString(), &window);
        QLineEdit other(&window);
        edit.setGeometry(0, 0, 160, 24);
        other.setGeometry(0, 30, 160, 24);
        edit.setHintText("Search");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Moves the focus away on purpose, because activating the window may have given it to the
        // field under test, which hides the hint.
        other.setFocus();

        QVERIFY(showsHint(edit));
        edit.setFocus();
        QVERIFY(edit.hasFocus());
        QVERIFY(!showsHint(edit));
        other.setFocus();
        QVERIFY(showsHint(edit));
        edit.setText("x");
        // The field still has no focus here, so it is the text alone that hides the hint.
        QVERIFY(!showsHint(edit));
    }

    void lineEditErrorBorder()
    {
        const QString gray("QLineEdit{ border: 1px solid gray; }");
        const QString red("QLineEdit{ border: 1px solid #cc0000; }");
        LineEdit edit(TextFont, "typed");
        QCOMPARE(edit.styleSheet(), gray);
        edit.setErrorStyle(true);
        QCOMPARE(edit.styleSheet(), red);
        edit.setErrorStyle(false);
        QCOMPARE(edit.styleSheet(), gray);

        // Puts the given text back and turns the border red for a while. Text and border are
        // checked at once; QTRY_COMPARE then waits for the border to turn gray without a further
        // call.
        edit.slotBack("before");
        QCOMPARE(edit.text(), QString("before"));
        QCOMPARE(edit.styleSheet(), red);
        QTRY_COMPARE(edit.styleSheet(), gray);

        edit.setEnabled(false);
        const QColor disabled = entry(TextFont).colorDisabled;
        // Disabled, the border takes the skin's disabled colour and not the fixed gray, so the
        // expected string is built from the entry.
        QCOMPARE(edit.styleSheet(), "QLineEdit{ border: 1px solid " + disabled.name() + "; }");
        QCOMPARE(edit.palette().color(QPalette::Text), disabled);
        edit.setEnabled(true);
        QCOMPARE(edit.styleSheet(), gray);
        QCOMPARE(edit.palette().color(QPalette::Text), entry(TextFont).colorNormal);
    }

    void radioButtonIndicators_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("inside");
        QTest::newRow("unchecked") << false << true << QColor("#ffffff");
        QTest::newRow("checked") << true << true << QColor("#e3a21a");
        QTest::newRow("unchecked, disabled") << false << false << QColor("#f4efe1");
    }
    void radioButtonIndicators()
    {
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(QColor, inside);
        RadioButton radio(FieldFont, "Choice");
        radio.setChecked(checked);
        radio.setEnabled(enabled);
        // The button is not shown or laid out, so it gets its size by hand before the grab.
        radio.resize(radio.sizeHint());
        // The indicator's centre pixel comes from the program's own picture.
        const QImage image = grab(radio);
        bool found = false;
        // Looks for the colour in the first 20 columns, where the indicator sits. A pixel counts
        // if its right and lower neighbours match too, so a single blended edge pixel is not
        // enough.
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < 20 && !found; ++x)
                found = image.pixelColor(x, y) == inside && image.pixelColor(x + 1, y) == inside &&
                        image.pixelColor(x, y + 1) == inside;
        QVERIFY(found);
    }

    void radioButtonFonts()
    {
        RadioButton radio(FieldFont, "Choice");
        const FontDescription plain = entry(FieldFont);
        const FontDescription highlighted = entry(RadioHighlighted);
        // The weight is what tells the two fonts apart below, so the skin must give them different
        // ones.
        QVERIFY(plain.weight != highlighted.weight);
        QCOMPARE(radio.palette().color(QPalette::WindowText), plain.colorNormal);
        radio.setHighlighted(true);
        QCOMPARE(radio.palette().color(QPalette::WindowText), highlighted.colorNormal);
        QCOMPARE(int(radio.font().weight()), highlighted.weight);
        radio.setHighlighted(false);
        QCOMPARE(int(radio.font().weight()), plain.weight);
        // Grayed changes just the look: the text takes the disabled colour while the button stays
        // enabled and can still be chosen.
        radio.setGrayed(true);
        QCOMPARE(radio.palette().color(QPalette::WindowText), plain.colorDisabled);
        QVERIFY(radio.isEnabled());
        radio.setGrayed(false);
        QCOMPARE(radio.palette().color(QPalette::WindowText), plain.colorNormal);
    }
};

QL_TEST_WIDGETS_MAIN(FormControlTest)
#include "tst_formcontrols.moc"
