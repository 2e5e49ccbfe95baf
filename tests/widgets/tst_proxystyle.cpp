/*
 * Checks which style requests ProxyStyle answers itself and which it passes on to its base style.
 * The table-driven test puts a RecordingStyle underneath: drawing calls that get through are
 * logged with their element number, while metrics and hints come back as marker values. calls_data
 * describes one request per row together with its expected fate, and calls() replays it. Two
 * further tests work without the recorder: one renders a list widget and reads its pixels, the
 * other builds the style from an unknown name.
 */
#include "plainhost.h"
#include "proxystyle.h"
#include "testenv.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

namespace
{

// Base style that records what reaches it and answers metrics and hints with marker values.
class RecordingStyle : public QProxyStyle
{
public:
    RecordingStyle() : QProxyStyle(QStyleFactory::create("windows")) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption*, QPainter*,
                       const QWidget*) const override
    {
        calls << QString("primitive %1").arg(element);
    }
    void drawControl(ControlElement element, const QStyleOption*, QPainter*,
                     const QWidget*) const override
    {
        calls << QString("control %1").arg(element);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption*, const QWidget*) const override
    {
        // The offsets, 1000 here and 5000 for hints, keep a forwarded answer apart from the 0 or
        // -1 the table expects when ProxyStyle answers itself. PM_ButtonMargin, for example, is
        // number 0 in the enum and comes back as 1000.
        return 1000 + metric;
    }
    int styleHint(StyleHint hint, const QStyleOption*, const QWidget*,
                  QStyleHintReturn*) const override
    {
        return 5000 + hint;
    }

    // Mutable because the overridden draw methods are const. Entries stay in call order, so a
    // request forwarded twice would also fail the comparison.
    mutable QStringList calls;
};

enum class Op { Primitive, Control, Metric, Hint };
enum class Target { None, NavigationTree, OtherTree };

} // namespace

// QTest columns need these enums known to the meta-type system, and the macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Target)

class tst_ProxyStyle : public QObject
{
    Q_OBJECT

private slots:
    void calls_data();
    void calls();
    void selectedRowIsLeftToTheDelegate();
    void unknownNameStillStyles();
};

void tst_ProxyStyle::calls_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("state");
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("forwarded");
    QTest::addColumn<int>("value"); // metric or hint result when not forwarded

    // The columns are int and QTest insists that the streamed type matches, hence the int here and
    // the casts around the Qt enums.
    const int none = QStyle::State_None;
    QTest::newRow("focus rect") << Op::Primitive << int(QStyle::PE_FrameFocusRect) << none
                                << Target::None << false << 0;
    QTest::newRow("branch lines") << Op::Primitive << int(QStyle::PE_IndicatorBranch)
                                  << int(QStyle::State_Children) << Target::None << false << 0;
    QTest::newRow("tip panel at border")
        << Op::Primitive << int(QStyle::PE_PanelTipLabel) << int(QStyle::State_FocusAtBorder)
        << Target::None << false << 0;
    // Same element as the row above without State_FocusAtBorder: the state, not the element alone,
    // decides whether the panel is held back.
    QTest::newRow("tip panel plain")
        << Op::Primitive << int(QStyle::PE_PanelTipLabel) << none << Target::None << true << 0;
    QTest::newRow("line edit frame") << Op::Primitive << int(QStyle::PE_FrameLineEdit)
                                     << int(QStyle::State_HasFocus) << Target::None << true << 0;
    QTest::newRow("selected row") << Op::Control << int(QStyle::CE_ItemViewItem)
                                  << int(QStyle::State_Selected) << Target::None << false << 0;
    QTest::newRow("plain row") << Op::Control << int(QStyle::CE_ItemViewItem)
                               << int(QStyle::State_MouseOver) << Target::None << true << 0;
    // Guards against testing the state alone: State_Selected holds back an item view row but not a
    // button.
    QTest::newRow("selected push button")
        << Op::Control << int(QStyle::CE_PushButton) << int(QStyle::State_Selected) << Target::None
        << true << 0;
    QTest::newRow("tooltip frame width") << Op::Metric << int(QStyle::PM_ToolTipLabelFrameWidth)
                                         << none << Target::OtherTree << false << 0;
    // The expected answer is -1 here, and the next two rows ask for the same metric with another
    // tree and with no widget, where it must reach the base.
    QTest::newRow("focus margin of navigation") << Op::Metric << int(QStyle::PM_FocusFrameHMargin)
                                                << none << Target::NavigationTree << false << -1;
    QTest::newRow("focus margin of another tree") << Op::Metric << int(QStyle::PM_FocusFrameHMargin)
                                                  << none << Target::OtherTree << true << 0;
    QTest::newRow("focus margin without widget")
        << Op::Metric << int(QStyle::PM_FocusFrameHMargin) << none << Target::None << true << 0;
    QTest::newRow("button margin") << Op::Metric << int(QStyle::PM_ButtonMargin) << none
                                   << Target::NavigationTree << true << 0;
    QTest::newRow("combo popup frame") << Op::Hint << int(QStyle::SH_ComboBox_PopupFrameStyle)
                                       << none << Target::None << false << 0;
    QTest::newRow("tooltip mask") << Op::Hint << int(QStyle::SH_ToolTip_Mask)
                                  << int(QStyle::State_Enabled) << Target::OtherTree << false << 0;
    QTest::newRow("tool button style")
        << Op::Hint << int(QStyle::SH_ToolButtonStyle) << none << Target::None << true << 0;
}

void tst_ProxyStyle::calls()
{
    QFETCH(Op, op);
    QFETCH(int, element);
    QFETCH(int, state);
    QFETCH(Target, target);
    QFETCH(bool, forwarded);
    QFETCH(int, value);

    PlainHost host;
    QTreeWidget otherTree;
    ProxyStyle style(ProxyStyle::baseStyleName());
    auto* recorder = new RecordingStyle;
    // The proxy takes ownership of the recorder, so it is not deleted here and the pointer stays
    // good as long as style lives.
    style.setBaseStyle(recorder);

    const QWidget* widget = target == Target::NavigationTree ? host.tree
                            : target == Target::OtherTree    ? &otherTree
                                                             : nullptr;
    QStyleOption option;
    option.state = QStyle::State(state);
    QImage canvas(20, 20, QImage::Format_ARGB32);
    QPainter painter(&canvas);

    switch (op) {
    case Op::Primitive:
        style.drawPrimitive(QStyle::PrimitiveElement(element), &option, &painter, widget);
        // An empty list proves the call was swallowed; a forwarded one must leave exactly one
        // entry with the right number.
        QCOMPARE(recorder->calls,
                 forwarded ? QStringList{QString("primitive %1").arg(element)} : QStringList{});
        break;
    case Op::Control:
        style.drawControl(QStyle::ControlElement(element), &option, &painter, widget);
        QCOMPARE(recorder->calls,
                 forwarded ? QStringList{QString("control %1").arg(element)} : QStringList{});
        break;
    case Op::Metric:
        QCOMPARE(style.pixelMetric(QStyle::PixelMetric(element), &option, widget),
                 forwarded ? 1000 + element : value);
        break;
    case Op::Hint: {
        QStyleHintReturnMask mask;
        QCOMPARE(style.styleHint(QStyle::StyleHint(element), &option, widget, &mask),
                 forwarded ? 5000 + element : value);
        break;
    }
    }
}

void tst_ProxyStyle::selectedRowIsLeftToTheDelegate()
{
    // Declared before the list because setStyle() does not take ownership: the list is destroyed
    // first and never outlives its style.
    ProxyStyle style(ProxyStyle::baseStyleName());
    QListWidget list;
    list.setStyle(&style);
    QPalette palette = list.palette();
    palette.setColor(QPalette::Highlight, Qt::red);
    // A white base under a red highlight and black text makes any non-white pixel proof that
    // something was painted.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    list.setPalette(palette);
    list.addItems({"selected row", "plain row"});
    list.resize(200, 100);
    list.setCurrentRow(0);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The viewport is grabbed rather than the list because visualItemRect() gives viewport
    // coordinates.
    const QImage image = list.viewport()->grab().toImage();
    const QRect selected = list.visualItemRect(list.item(0));
    const QRect plain = list.visualItemRect(list.item(1));
    auto count = [&](const QRect& rect, auto test) {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += test(QColor(image.pixel(x, y))) ? 1 : 0;
        return n;
    };
    auto notWhite = [](const QColor& c) { return c != Qt::white; };
    // The selected row must show neither highlight nor text. The plain row must show some,
    // otherwise a blank rendering would pass as well.
    QCOMPARE(count(selected, notWhite), 0);
    QVERIFY(count(plain, notWhite) > 0);
}

void tst_ProxyStyle::unknownNameStillStyles()
{
    ProxyStyle style("no-such-style");
    QVERIFY(style.baseStyle());
    // The first metric is one ProxyStyle answers itself, the second has to come from whatever base
    // style it ended up with.
    QCOMPARE(style.pixelMetric(QStyle::PM_ToolTipLabelFrameWidth), 0);
    QVERIFY(style.pixelMetric(QStyle::PM_ButtonMargin) >= 0);
}

QL_TEST_WIDGETS_MAIN(tst_ProxyStyle)
#include "tst_proxystyle.moc"
