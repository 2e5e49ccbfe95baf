#include "button.h"
#include "hoverwidget.h"
#include "label.h"
#include "panelhost.h"
#include "playerview.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "testenv.h"
#include "timebar.h"
#include "tooltippopup.h"
#include "tooltipwakeup.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace
{
// Longer than Qt's tool-tip delay (700 ms) with room for a busy machine.
constexpr int kPastTheDelayMs = 1500;

// The label of the tool tip on show; null when none shows.
QLabel* shownTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return static_cast<QLabel*>(widget);
    return nullptr;
}

// Counts the tool-tip requests a widget receives.
class TipRequests : public QObject
{
public:
    explicit TipRequests(QWidget* widget) { watch(widget); }
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++count;
        return false;
    }
};
} // namespace

class TestTooltipWakeUp : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelHost> host;
    std::unique_ptr<TooltipWakeUp> wakeUp;
    PlayerView* view = nullptr;

    QWidget* main() const { return host->main.get(); }

    // The pointer arrives at the widget's middle as the window system brings it when it jumps
    // there in one move: an enter on the window and no mouse move.
    void enterWithoutMove(QWidget* widget)
    {
        const QPoint at = widget->mapTo(main(), widget->rect().center());
        QEnterEvent enter(at, at, main()->mapToGlobal(at));
        QCoreApplication::sendEvent(main()->windowHandle(), &enter);
    }

    void leaveWindow()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(main()->windowHandle(), &leave);
    }

    // Line 3 as it stands with two recordings, the record button, and an icon of a row's
    // panel, each with its tool tip.
    QWidget* widgetNamed(const QString& name)
    {
        if (name == QLatin1String("line 3")) {
            Label* line = view->displayWidget(3);
            line->setToolTip(QStringLiteral("Radio Eins 00:01:05\nRadio Zwei 00:00:12"));
            return line;
        }
        if (name == QLatin1String("record button"))
            return view->playerButton(3);
        auto* panel = new HoverWidget(main());
        auto* icon = new Label(panel);
        panel->addOptionIcon(icon, 29, 5, QStringLiteral("Zu den Favoriten"), 0, 0);
        panel->setGeometry(500, 400, 200, 60);
        panel->show();
        icon->resize(80, 16);
        return icon;
    }

private slots:
    void init()
    {
        SkinFixture::load("default");
        host = std::make_unique<PanelHost>();
        wakeUp = std::make_unique<TooltipWakeUp>();
        view = new PlayerView(main());
        host->control.listen(view);
        view->adjustToBackground();
        SkinAtlas::instance()->entryPoints()->SetupElements(view);
        main()->resize(780, 560);
        main()->show();
        main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main()));
    }
    void cleanup()
    {
        QToolTip::hideText();
        QTRY_VERIFY(!shownTip());
        leaveWindow();
        wakeUp.reset();
        host.reset();
    }

    void aRestingPointerGetsTheTipHoweverItCame_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("line 3") << "line 3";
        QTest::newRow("record button") << "record button";
        QTest::newRow("row panel icon") << "row panel icon";
    }
    void aRestingPointerGetsTheTipHoweverItCame()
    {
        QFETCH(QString, widget);
        QWidget* target = widgetNamed(widget);
        target->show();
        QVERIFY(!target->toolTip().isEmpty());
        TipRequests requests(target);

        enterWithoutMove(target);
        QVERIFY(target->underMouse());
        QVERIFY(!shownTip());
        QTRY_VERIFY_WITH_TIMEOUT(shownTip(), 5000);
        QCOMPARE(shownTip()->text(), target->toolTip());
        QCOMPARE(requests.count, 1);
    }

    // Line 3 with one recording, as after the question whether to go on recording: the active
    // window changes under the resting pointer, or another window stays active. Qt ends its
    // delay at a change of the active window and shows no tip in an inactive one.
    void theTipComesWhateverWindowIsActive_data()
    {
        QTest::addColumn<QString>("arrival");
        QTest::addColumn<QString>("windows");
        QTest::newRow("enter, the window inactive") << "enter"
                                                    << "inactive";
        QTest::newRow("move, the window inactive") << "move"
                                                   << "inactive";
        QTest::newRow("enter, another window taking the focus") << "enter"
                                                                << "change";
        QTest::newRow("move, another window taking the focus") << "move"
                                                               << "change";
        QTest::newRow("move, the window taking the focus back") << "move"
                                                                << "back";
    }
    void theTipComesWhateverWindowIsActive()
    {
        QFETCH(QString, arrival);
        QFETCH(QString, windows);
        Label* line = view->displayWidget(3);
        line->show();
        line->setToolTip(QStringLiteral("Radio Eins 00:01:05"));
        QWidget other;
        other.setGeometry(900, 0, 100, 100);
        other.show();
        if (windows != QLatin1String("change")) {
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }

        // With a move the window system brings the enter and then the move.
        enterWithoutMove(line);
        if (arrival == QLatin1String("move"))
            QTest::mouseMove(main()->windowHandle(),
                             line->mapTo(main(), line->rect().center() + QPoint(1, 0)));
        QVERIFY(line->underMouse());
        if (windows == QLatin1String("change")) {
            QTest::qWait(300);
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else if (windows == QLatin1String("back")) {
            QTest::qWait(300);
            main()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(shownTip(), 5000);
        QCOMPARE(shownTip()->text(), line->toolTip());
    }

    // A move after the enter leaves the tip to Qt's own delay: one tip, not two.
    void aMoveAfterTheEnterBringsOneTip()
    {
        Button* record = view->playerButton(3);
        TipRequests requests(record);
        enterWithoutMove(record);
        QTest::mouseMove(main()->windowHandle(),
                         record->mapTo(main(), record->rect().center() + QPoint(1, 0)));
        QVERIFY(!wakeUp->isWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(shownTip(), 5000);
        QTest::qWait(kPastTheDelayMs);
        QCOMPARE(requests.count, 1);
    }

    // Where Qt's delay shows nothing, the enter's shows nothing either.
    void noTipWithoutARest_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("leaves before the delay") << "leave";
        QTest::newRow("a click after the enter") << "click";
        QTest::newRow("a key after the enter") << "key";
        QTest::newRow("a widget coming under the pointer after a click") << "click, enter";
        QTest::newRow("a popup menu open") << "menu";
    }
    void noTipWithoutARest()
    {
        QFETCH(QString, what);
        Label* line = view->displayWidget(3);
        line->show();
        line->setToolTip(QStringLiteral("Radio Eins 00:01:05"));
        TipRequests requests(line);
        QMenu menu;
        menu.addAction(QStringLiteral("Eins"));
        if (what == QLatin1String("menu")) {
            menu.popup(main()->mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
        }

        enterWithoutMove(line);
        const QPoint at = line->mapTo(main(), line->rect().center());
        if (what == QLatin1String("leave")) {
            QTest::qWait(200);
            leaveWindow();
        } else if (what.startsWith(QLatin1String("click"))) {
            QTest::mousePress(main()->windowHandle(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(main()->windowHandle(), Qt::LeftButton, {}, at);
            if (what.endsWith(QLatin1String("enter"))) {
                Button* record = view->playerButton(3);
                requests.watch(record);
                enterWithoutMove(record);
            }
        } else if (what == QLatin1String("key")) {
            QTest::keyClick(main(), Qt::Key_Shift);
        }
        QTest::qWait(kPastTheDelayMs);
        QVERIFY(!shownTip());
        QCOMPARE(requests.count, 0);
    }

    // The time bar's own tooltip starts from the enter too, and ends with the leave.
    void theTimeBarsTipStartsFromTheEnter()
    {
        Timebar* bar = view->timebar();
        bar->OnTimeChanged(0, 7450);
        QVERIFY(bar->isEnabled());
        enterWithoutMove(bar);
        QPointer<TooltipPopup> tip = bar->tooltip();
        QVERIFY(tip);
        QTRY_VERIFY_WITH_TIMEOUT(tip->isVisible(), 5000);
        QCOMPARE(tip->text(), Timebar::timeText(bar->secondsAt(bar->rect().center().x())));
        leaveWindow();
        QTRY_VERIFY(!tip);
    }
};

QL_TEST_MAIN_IMPL(QApplication, TestTooltipWakeUp)
#include "moc_panelhost.cpp"
#include "tst_tooltipwakeup.moc"
