#include "colourskin.h"
#include "combobox.h"
#include "lineedit.h"
#include "multitextedit.h"
#include "radiobutton.h"
#include "skinatlas.h"
#include "skinwidgethelpers.h"
#include "testenv.h"

#include <QApplication>
#include <QTextEdit>

using namespace ColourSkin;

class FormControlTest : public QObject
{
    Q_OBJECT

    static const QColor hint() { return QColor(99, 102, 105); }

private slots:
    void initTestCase() { ColourSkin::load(); }

    void comboBoxStyleFollowsEnabledState()
    {
        const QString base = resourceText(":/combobox_style");
        QVERIFY(!base.isEmpty());
        ComboBox box(RedFont);
        QVERIFY(box.styleSheet().startsWith(base));
        QVERIFY(box.styleSheet().endsWith(
            "QAbstractItemView { color: #ff0000; border: 1px solid gray; background: white; }"));
        QCOMPARE(box.palette().color(QPalette::Text), QColor(255, 0, 0));

        box.setEnabled(false);
        QVERIFY(!box.isEnabled());
        QCOMPARE(box.skinFont()->state(), 4);
        QCOMPARE(box.styleSheet(),
                 base + "QComboBox { border: 1px solid #00aa00;  padding-left: 5px;}"
                        "QAbstractItemView { color: #00aa00; border: 1px solid gray; background: "
                        "white; }");
        QCOMPARE(box.palette().color(QPalette::WindowText), QColor(0x00, 0xaa, 0x00));

        // Enabled again, the list text is gray rather than the skin colour.
        box.setEnabled(true);
        QCOMPARE(box.skinFont()->state(), 0);
        QCOMPARE(box.styleSheet(),
                 base + "QComboBox { border: 1px solid gray;  padding-left: 5px;}"
                        "QAbstractItemView { color: gray; border: 1px solid gray; background: "
                        "white; }");
        QCOMPARE(box.palette().color(QPalette::Text), QColor(255, 0, 0));
    }

    void multiTextEditResetsTheSharedEntry()
    {
        Font* shared = SkinAtlas::instance()->font(PlainFont);
        shared->setState(2);
        MultiTextEdit edit(PlainFont, "some text");
        QCOMPARE(shared->state(), 0);
        QCOMPARE(edit.font().pixelSize(), 12);
        QCOMPARE(edit.toPlainText(), QString("some text"));
        const QString base = resourceText(":/channel_scrollbar");
        QVERIFY(!base.isEmpty());
        QCOMPARE(edit.styleSheet(),
                 base + "QTextEdit{ border: 1px solid gray; background: white }");
    }

    void lineEditHint()
    {
        QWidget window;
        LineEdit edit(PlainFont, QString(), &window);
        QLineEdit other(&window);
        edit.setGeometry(0, 0, 160, 24);
        other.setGeometry(0, 30, 160, 24);
        edit.setHintText("Search");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other.setFocus();

        QVERIFY(contains(grab(edit), hint()));
        edit.setFocus();
        QVERIFY(edit.hasFocus());
        QVERIFY(!contains(grab(edit), hint()));
        other.setFocus();
        QVERIFY(contains(grab(edit), hint()));
        edit.setText("x");
        QVERIFY(!contains(grab(edit), hint()));
    }

    void lineEditErrorBorder()
    {
        const QString gray("QLineEdit{ border: 1px solid gray; }");
        const QString red("QLineEdit{ border: 1px solid #cc0000; }");
        LineEdit edit(PlainFont, "typed");
        QCOMPARE(edit.styleSheet(), gray);
        edit.setErrorStyle(true);
        QCOMPARE(edit.styleSheet(), red);
        edit.setErrorStyle(false);
        QCOMPARE(edit.styleSheet(), gray);

        edit.slotBack("before");
        QCOMPARE(edit.text(), QString("before"));
        QCOMPARE(edit.styleSheet(), red);
        QTRY_COMPARE(edit.styleSheet(), gray);

        edit.setEnabled(false);
        QCOMPARE(edit.styleSheet(), QString("QLineEdit{ border: 1px solid #506070; }"));
        QCOMPARE(edit.palette().color(QPalette::Text), QColor(0x50, 0x60, 0x70));
        edit.setEnabled(true);
        QCOMPARE(edit.styleSheet(), gray);
        QCOMPARE(edit.palette().color(QPalette::Text), QColor(0x20, 0x30, 0x40));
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
        RadioButton radio(RadioPlain, "Choice");
        radio.setChecked(checked);
        radio.setEnabled(enabled);
        radio.resize(radio.sizeHint());
        // The indicator's centre pixel comes from the program's own picture.
        const QImage image = grab(radio);
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < 20 && !found; ++x)
                found = image.pixelColor(x, y) == inside && image.pixelColor(x + 1, y) == inside &&
                        image.pixelColor(x, y + 1) == inside;
        QVERIFY(found);
    }

    void radioButtonFonts()
    {
        RadioButton radio(RadioPlain, "Choice");
        QCOMPARE(radio.palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
        radio.setHighlighted(true);
        QCOMPARE(radio.palette().color(QPalette::WindowText), QColor(0xab, 0xcd, 0xef));
        QCOMPARE(radio.font().weight(), QFont::Bold);
        radio.setHighlighted(false);
        QCOMPARE(radio.font().weight(), QFont::Normal);
        radio.setGrayed(true);
        QCOMPARE(radio.palette().color(QPalette::WindowText), QColor(0x65, 0x43, 0x21));
        QVERIFY(radio.isEnabled());
        radio.setGrayed(false);
        QCOMPARE(radio.palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    }
};

QL_TEST_WIDGETS_MAIN(FormControlTest)
#include "tst_formcontrols.moc"
