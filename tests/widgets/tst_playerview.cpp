/*
 * Builds the player panel from a loaded skin and checks what the skin's setup leaves on it:
 * buttons, display lines, level meter, time bar, volume slider and the option hover panel. The
 * skin has to be loaded before makePanel() runs, since that takes its entry points from the
 * current SkinAtlas. The panel then lives in the main window of a host that is new for each test,
 * and the host's control notes presses and volume changes in lists the tests compare. The stored
 * volume sits in the DbCore singleton and outlasts a host, so init() has to clear it.
 */
#include "button.h"
#include "colourskin.h"
#include "dbcore.h"
#include "followwindow.h"
#include "hoverwidget.h"
#include "label.h"
#include "panelhost.h"
#include "playerview.h"
#include "qlsizegrip.h"
#include "scrolllabel.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "spectrumanalyzer.h"
#include "testenv.h"
#include "timebar.h"
#include "volume.h"

#include <QApplication>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace
{
// Ids that must each have a button with a non-empty text, and that the open option panel must
// leave uncovered. 177 is not among them: its button exists too, but has no text and would fail
// the tooltip check.
const int MainButtons[] = {1, 2, 3, 145, 178, 179, 181, 182, 183, 184};
}

class TestPlayerView : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelHost> host;

    // A panel inside the host's main window, laid out by the loaded skin.
    PlayerView* makePanel()
    {
        // With the main window as parent, a panel left behind when a failed check returns early is
        // deleted together with that window.
        auto* view = new PlayerView(host->main.get());
        host->control.listen(view);
        view->move(10, 20);
        view->adjustToBackground();
        SkinAtlas::instance()->entryPoints()->SetupElements(view);
        return view;
    }

private slots:
    void init()
    {
        host = std::make_unique<PanelHost>();
        // A null string counts as no stored volume and gives 70. Without this line, a volume left
        // by an earlier test, such as the 33 of volumeFromTheStoredSetting(), would be the start
        // value here.
        DbCore::instance()->setSysVal(QStringLiteral("lastVolume"), QString(), true);
    }
    void cleanup() { host.reset(); }

    void setupElementsBuildsThePanel_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("default") << "default";
        QTest::newRow("colour-coded") << "colour";
    }
    void setupElementsBuildsThePanel()
    {
        QFETCH(QString, variant);
        SkinAtlas* atlas = SkinFixture::load(variant);
        PlayerView* view = makePanel();

        QCOMPARE(view->size(), QSize(atlas->width(40), atlas->height(40)));
        QVERIFY(!view->size().isEmpty());
        QCOMPARE(host->main->minimumSize(), QSize(780, 560));
        QCOMPARE(host->main->maximumSize(), QSize(1920, 1440));

        for (int id : MainButtons) {
            Button* button = view->playerButton(id);
            QVERIFY2(button, qPrintable(QString::number(id)));
            QCOMPARE(button->id(), id);
            QCOMPARE(button->parentWidget(), view);
            QVERIFY(!button->toolTip().isEmpty());
            // Tooltip, accessible name and buttonText() must agree; the check above keeps two
            // empty strings from passing as equal.
            QCOMPARE(button->toolTip(), PlayerView::buttonText(id));
            QCOMPARE(button->accessibleName(), button->toolTip());
        }
        QCOMPARE(view->playerButton(177)->focusPolicy(), Qt::NoFocus);
        QVERIFY(PlayerView::buttonText(177).isEmpty());
        // The button that shows or hides the browse screen tells what it does.
        QVERIFY(!PlayerView::buttonText(338).isEmpty());

        // A press is sent on with the element id of the button.
        QTest::mouseClick(view->playerButton(2), Qt::LeftButton);
        QTest::mouseClick(view->playerButton(1), Qt::LeftButton);
        // Clicked against the order of the ids and compared as a whole list, which proves both the
        // order and that one click sends exactly one press.
        QCOMPARE(host->control.pressed, QList<int>({2, 1}));

        for (int line = 0; line <= 4; ++line) {
            Label* label = view->displayWidget(line);
            QVERIFY(label);
            QCOMPARE(label->id, line);
            QVERIFY(label->skinFont());
            QVERIFY(label->text().isEmpty());
            const bool floating = line <= 1;
            QCOMPARE(qobject_cast<ScrollLabel*>(label) != nullptr, floating);
            // Every line lies inside the main window; the scrolling ones float above the panel.
            QCOMPARE(label->window(), host->main.get());
            if (floating) {
                QVERIFY(qobject_cast<followWindow*>(label->parentWidget()));
            } else {
                QCOMPARE(label->focusPolicy(), Qt::NoFocus);
            }
        }
        QVERIFY(!view->displayWidget(5));

        SpectrumAnalyzer* meter = view->spectrum();
        QVERIFY(meter);
        QVERIFY(!meter->isWindow());
        QCOMPARE(meter->size(), meter->sizeHint());
        QVERIFY(!meter->size().isEmpty());

        Timebar* bar = view->timebar();
        QVERIFY(bar);
        QCOMPARE(view->button(PlayerView::TimebarId), bar);
        QVERIFY(!bar->isEnabled());
        QCOMPARE(bar->size(), QSize(atlas->width(187), atlas->height(187)));

        QVERIFY(view->volume());
        QCOMPARE(view->volume()->value(), 70);
        QCOMPARE(view->getSkinValue("MAIN-OptionButtonPos"), QString("746,76"));
        QCOMPARE(view->getSkinValue("no such key"), QString());
        delete view;
    }

    // A second button under a used id takes over the table entry without deleting the first, which
    // stays a child of the panel and lives on with it. A used key in setValue() is simply
    // overwritten.
    void duplicateIdReplacesTheTableEntry()
    {
        SkinFixture::load("default");
        PlayerView view;
        view.addButton(1, 10, 10, 0, false);
        QPointer<QWidget> first = view.button(1);
        view.addButton(1, 50, 10, 0, true);
        QVERIFY(view.button(1) != first);
        QVERIFY(view.playerButton(1)->isToggle());
        QVERIFY(first); // the older button stays on the panel
        QCOMPARE(first->parentWidget(), &view);
        view.setValue("k", "a");
        view.setValue("k", "b");
        QCOMPARE(view.getSkinValue("k"), QString("b"));
    }

    void displayTextNamesThePlayButton()
    {
        SkinFixture::load("default");
        PlayerView* view = makePanel();
        view->setDisplayText(1, "Radio Nord");
        QCOMPARE(qobject_cast<ScrollLabel*>(view->displayWidget(1))->text(), QString("Radio Nord"));
        QCOMPARE(view->displayWidget(1)->accessibleName(), QString("Radio Nord"));
        QCOMPARE(view->playerButton(1)->accessibleName(),
                 "Radio Nord " + PlayerView::buttonText(1));
        view->setDisplayText(2, "00:01:05");
        QCOMPARE(view->displayWidget(2)->text(), QString("00:01:05"));
        view->setDisplayText(9, "nowhere"); // no such line: nothing happens
        delete view;
    }

    // Three cases of the stored string: null gives the default 70, a number is taken as it is, and
    // text that is not a number gives 0 rather than the default.
    void volumeFromTheStoredSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << QString() << 70;
        QTest::newRow("number") << "55" << 55;
        QTest::newRow("not a number") << "loud" << 0;
    }
    void volumeFromTheStoredSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        SkinFixture::load("default");
        // Has to come after init(), which clears the setting, and before makePanel(), because the
        // slider gets its start value while the panel is built.
        DbCore::instance()->setSysVal("lastVolume", stored, true);
        PlayerView* view = makePanel();
        QCOMPARE(view->volume()->value(), expected);
        view->volume()->setValue(33);
        QCOMPARE(host->control.volumes.last(), 33);
        delete view;
        QCOMPARE(DbCore::instance()->getSysVal("lastVolume", true), QString("33"));
    }

    void floatingPartsAreChildrenOfThePanel()
    {
        // The scrolling lines and the level meter lie inside the panel above its other parts,
        // the option hover panel on the panel's window: no window of their own, so they show,
        // hide and minimise with the main window.
        SkinFixture::load("default");
        QWidget window;
        PlayerView* view = makePanel();
        view->setParent(&window);
        // Comes after setParent(), because the hover panel is placed on the window the player
        // panel lies in at that moment.
        view->initHoverWidget(42, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<QWidget*> floating{view->displayWidget(0)->parentWidget(),
                                       view->displayWidget(1)->parentWidget(), view->spectrum()};
        for (QWidget* part : floating) {
            QVERIFY(!part->isWindow());
            QCOMPARE(part->parentWidget(), view);
            QCOMPARE(part->window(), &window);
            QVERIFY(part->isVisible());
            QVERIFY(view->rect().contains(part->geometry()));
            // Above every sibling it overlaps.
            const QObjectList siblings = view->children();
            // Qt keeps child widgets in stacking order, the last one on top. Siblings after this
            // part are therefore drawn over it, and one that is visible and overlaps must itself
            // be a floating part. Children that are not widgets give a null cast and cover
            // nothing.
            for (qsizetype i = siblings.indexOf(part) + 1; i < siblings.size(); ++i) {
                auto* later = qobject_cast<QWidget*>(siblings.at(i));
                QVERIFY(!later || !later->isVisible() ||
                        !later->geometry().intersects(part->geometry()) ||
                        floating.contains(later));
            }
        }
        QCOMPARE(view->displayWidget(0)->parentWidget()->geometry(), QRect(22, 35, 330, 18));
        QWidget* hover = view->hoverWidget()->parentWidget();
        QVERIFY(!hover->isWindow());
        QCOMPARE(hover->parentWidget(), &window);
        QVERIFY(hover->isVisible());
        QCOMPARE(window.children().last(), hover);
        window.hide();
        for (QWidget* part : floating)
            QVERIFY(!part->isVisible());
        QVERIFY(!hover->isVisible());
    }

    // The offset runs from the window's bottom right corner to the grip's top left: 300 - 20 = 280
    // and 200 - 16 = 184, and after the resize 500 - 20 = 480 and 400 - 16 = 384.
    void sizeGripKeepsItsCornerDistance()
    {
        ColourSkin::load();
        const SkinAtlas* atlas = SkinAtlas::instance();
        QWidget window;
        window.resize(300, 200);
        qlSizeGrip grip(&window);
        QCOMPARE(grip.size(), QSize(atlas->width(141) / 5, atlas->height(141)));
        grip.setOffset(20, 16);
        grip.updatePosition();
        QCOMPARE(grip.pos(), QPoint(280, 184));
        window.resize(500, 400);
        grip.updatePosition();
        QCOMPARE(grip.pos(), QPoint(480, 384));
        QCOMPARE(ColourSkin::shownFrame(grip, 1, 1), qMakePair(141, 0));
        grip.setAttribute(Qt::WA_UnderMouse, true);
        QCOMPARE(ColourSkin::shownFrame(grip, 1, 1), qMakePair(141, 1));
    }

    // The option panel beside the volume slider takes the mouse only where it is drawn: a click
    // on the slider or the speaker reaches them, closed and open. Its rows open downward below
    // its button, out of the panel: no player button above or beside it is covered. A keyboard
    // opening closes when the focus leaves.
    void optionPanelLeavesTheSliderToTheMouse()
    {
        SkinFixture::load("default");
        host->hoverRows = 3;
        PlayerView* view = makePanel();
        view->move(0, 0);
        host->main->resize(780, 560);
        host->main->show();
        host->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host->main.get()));
        view->initHoverWidget(42, 0);
        HoverWidget* panel = view->hoverWidget();
        QWidget* window = panel->parentWidget();
        Volume* volume = view->volume();
        Button* mute = view->playerButton(145);
        // Clicks go to the native window, not to a widget. QTest::mouseClick() on a widget would
        // hand the event straight to it, even from under the option panel; through the QWindow, Qt
        // picks the topmost widget at the point and respects masks.
        QWindow* screen = host->main->windowHandle();
        const auto clickAt = [&](QWidget* widget, QPoint point) {
            QTest::mouseClick(screen, Qt::LeftButton, {}, widget->mapTo(host->main.get(), point));
        };
        // Clicks a quarter of the way along the slider, expecting volume 25, then the centre of
        // button 145. The lists are cleared first so that older entries do not count, and the
        // volume goes back to 70 so the next run does not start at the 25 it looks for.
        const auto checkReach = [&](const char* when) {
            host->control.volumes.clear();
            host->control.pressed.clear();
            clickAt(volume, QPoint(volume->width() / 4, volume->height() / 2));
            QVERIFY2(host->control.volumes.contains(25), when);
            QCOMPARE(volume->value(), 25);
            clickAt(mute, mute->rect().center());
            QVERIFY2(host->control.pressed.contains(145), when);
            volume->setValue(70);
        };
        checkReach("closed");

        // Closed, its button shows at the option button's place.
        const QRect option(
            view->mapTo(host->main.get(), QPoint(746, 76)),
            QSize(SkinAtlas::instance()->width(188) / 5, SkinAtlas::instance()->height(188)));
        // The panel's geometry is relative to its parent, which lies in the main window; adding
        // the parent's position gives the coordinates that option uses.
        QCOMPARE(panel->geometry().translated(window->pos()), option);
        QVERIFY(QRegion(panel->mask()).contains(QRect(QPoint(), option.size()).center()));

        // Open, every row shows inside the panel, below the option button's row, and the
        // panel covers no button of the player.
        view->openHoverWidget();
        QTRY_VERIFY(!panel->isOpening());
        QCOMPARE(panel->geometry(), panel->openRect());
        QVERIFY(host->main->rect().contains(window->geometry()));
        QCOMPARE(window->geometry().topRight(), option.topRight());
        for (Label* icon : panel->icons()) {
            const QRect shown = icon->geometry().translated(panel->pos() + window->pos());
            QVERIFY(window->geometry().contains(shown));
            QVERIFY(window->mask().contains(icon->geometry().center() + panel->pos()));
            QVERIFY(shown.top() > option.bottom());
        }
        // Parts of the rectangle that the mask cuts away take no mouse, so just the masked region
        // is held against the buttons.
        const QRegion taken = QRegion(window->mask()).translated(window->pos());
        for (int id : MainButtons) {
            QWidget* button = view->button(id);
            const QRect place(button->mapTo(host->main.get(), QPoint()), button->size());
            QVERIFY2(!taken.intersects(place), qPrintable(QString::number(id)));
        }
        QVERIFY(panel->icons().first()->hasFocus());
        checkReach("open");

        // The focus elsewhere closes a panel opened from the keyboard.
        view->openHoverWidget();
        QTRY_VERIFY(!panel->isOpening());
        volume->setFocus(Qt::TabFocusReason);
        // Closing may already be over at the first poll, so a running and a finished closing both
        // pass.
        QTRY_VERIFY(panel->isClosing() || panel->geometry() == panel->closedRect());
        delete view;
    }

    void optionHoverPanelByPlayType()
    {
        SkinAtlas* atlas = SkinFixture::load("default");
        PlayerView* view = makePanel();
        // Picture 188 holds five frames side by side, and the closed button is one frame large.
        const int w = atlas->width(188) / 5;
        const int h = atlas->height(188);

        view->initHoverWidget(42, 0);
        QPointer<HoverWidget> first = view->hoverWidget();
        QVERIFY(first);
        // The host notes the two arguments the other way round: initHoverWidget(42, 0) arrives as
        // (0, 42).
        QCOMPARE(host->hoverRequests.last(), qMakePair(0, 42));
        QCOMPARE(first->parentWidget()->size(), QSize(210, h));
        QVERIFY(!first->parentWidget()->isWindow());
        // Closed, the panel is the rightmost frame of a container 210 wide: with a frame 30 wide
        // it would start at 180. Open, it fills the container.
        QCOMPARE(first->closedRect(), QRect(210 - w, 0, w, h));
        QCOMPARE(first->openRect(), QRect(0, 0, 210, h));
        QVERIFY(first->isPlayerOptionWidget());
        // Shaped by picture 235: the closed button stays visible.
        QCOMPARE(QRegion(first->mask()).boundingRect(),
                 QRect(QPoint(), first->closedRect().size()));
        QCOMPARE(host->window.tabOrderUpdates, 1);

        view->openHoverWidget();
        QVERIFY(first->isOpening());

        // A new item replaces the panel; a type without a panel leaves none.
        view->initHoverWidget(7, 3);
        // Null without any wait, so the old panel is deleted inside the call.
        QVERIFY(!first);
        QVERIFY(view->hoverWidget());
        // Type 2 gets no panel, and the one of the previous item has to go all the same.
        view->initHoverWidget(5, 2);
        QVERIFY(!view->hoverWidget());
        view->openHoverWidget(); // nothing to open
        delete view;
    }
};

QL_TEST_MAIN_IMPL(QApplication, TestPlayerView)
#include "moc_panelhost.cpp"
#include "tst_playerview.moc"
