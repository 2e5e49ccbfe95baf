// The main window's surface and events: the composed background, resizing, minimising, the
// keyboard slots and the binding of the main channel player.

#include "playerfixture.h"

#include "button.h"
#include "cchannelplayer.h"
#include "dbcore.h"
#include "label.h"
#include "player.h"
#include "playercontrol.h"
#include "playeroptionbrowser.h"
#include "playerpanelhost.h"
#include "playerprogram.h"
#include "playerview.h"
#include "skinapi.h"
#include "skinatlas.h"
#include "spectrumanalyzer.h"
#include "testenv.h"
#include "windowframehandler.h"
#include "windowhost.h"

#include "agent.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace
{
int channelDistance(const QColor& a, const QColor& b)
{
    return qMax(qMax(qAbs(a.red() - b.red()), qAbs(a.green() - b.green())),
                qMax(qAbs(a.blue() - b.blue()), qAbs(a.alpha() - b.alpha())));
}
} // namespace

class TestPlayerWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlayerProgram> m_program;
    Player* m_window = nullptr;

    PlayerView* view() const { return m_window->playerView(); }
    // A point inside the main panel's shape, in window coordinates.
    QPoint insideMainPanel() const { return view()->geometry().center(); }
    QColor backgroundAt(const QPoint& p) const
    {
        return m_window->backgroundPixmap().toImage().pixelColor(p);
    }

private slots:
    void initTestCase()
    {
        PlayerFixture::prepare();
        m_program = std::make_unique<PlayerProgram>();
        m_window = m_program->window();
        PlayerFixture::buildPanels(m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        view()->setValue(QStringLiteral("RGBA_COLOR_LAYER"), QStringLiteral("255,255,255,150"));
        m_window->contentArea()->show();
        Player::setTrayProbe({});
        DbCore::instance()->setSysVal("CFG_General_Player_in_SystemTray", "0", false);
        m_window->showNormal();
        m_window->createBackgroundImage();
    }

    void backgroundColour_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("colour");
        const QColor fallback(255, 255, 255, 255);
        QTest::newRow("four parts, opaque black") << "0,0,0,255" << QColor(0, 0, 0, 255);
        // Without a compositor (offscreen) the layer is painted opaque.
        QTest::newRow("four parts, translucent") << "10,200,30,128" << QColor(10, 200, 30, 255);
        QTest::newRow("three parts") << "0,0,0" << fallback;
        QTest::newRow("five parts") << "0,0,0,255,1" << fallback;
        QTest::newRow("missing") << "" << fallback;
    }
    void backgroundColour()
    {
        QFETCH(QString, value);
        QFETCH(QColor, colour);
        view()->setValue(QStringLiteral("RGBA_COLOR_LAYER"), value);
        m_window->createBackgroundImage();
        const QColor painted = backgroundAt(insideMainPanel());
        QVERIFY2(channelDistance(painted, colour) <= 2, qPrintable(painted.name(QColor::HexArgb)));
        QVERIFY(m_window->mask().contains(insideMainPanel()));
    }

    void maskIsTheUnionOfTheShownPanels()
    {
        // A point of the content area's own shape (its widget mask, when it has one).
        const QWidget* content = m_window->contentArea();
        const QRegion shape = content->mask();
        const QPoint inContent =
            content->pos() + (shape.isEmpty() ? content->rect().center() : shape.begin()->center());
        m_window->createBackgroundImage();
        QVERIFY(backgroundAt(inContent).alpha() > 0);
        QVERIFY(m_window->mask().contains(inContent));

        // A hidden content area keeps its place painted: the window shows no hole there.
        m_window->contentArea()->hide();
        m_window->createBackgroundImage();
        QVERIFY(backgroundAt(inContent).alpha() > 0);
        QVERIFY(m_window->mask().contains(inContent));
        // The options panel is drawn at its bottom edge.
        const QWidget* options = m_window->optionBrowser();
        const QPoint inOptions(options->geometry().center().x(), options->geometry().bottom() - 2);
        QVERIFY(m_window->mask().contains(inOptions));
        QVERIFY(backgroundAt(inOptions).alpha() > 0);
    }

    void optionPanelShapeChangesRebuildTheBackground()
    {
        PlayerOptionBrowser* options = m_window->optionBrowser();
        // The content area's place belongs to the window, shown or not: out of the way, only the
        // options panel's shape counts below the main panel.
        QWidget* content = m_window->contentArea();
        const QPoint place = content->pos();
        content->hide();
        content->move(place.x(), m_window->height());
        options->setCollapsed(true);
        m_window->createBackgroundImage();
        const QPoint lowInOpenPanel(options->geometry().center().x(),
                                    options->expandedTop() + options->height() - 40);
        QVERIFY(!m_window->mask().contains(lowInOpenPanel));
        options->setCollapsed(false);
        QVERIFY(m_window->mask().contains(lowInOpenPanel));
        options->setCollapsed(true);
        content->move(place);
    }

    // A size taken while the window was hidden (from the tray) comes without the old one: the
    // parts are laid out from the size they were last laid out for.
    void resizeWithoutOldSizeLaysOutFromTheLastSize()
    {
        QWidget* content = m_window->contentArea();
        const QSize contentSize = content->size();
        const QSize windowSize = m_window->size();
        QResizeEvent grown(windowSize + QSize(50, 50), QSize(-1, -1));
        QCoreApplication::sendEvent(m_window, &grown);
        QCOMPARE(content->size(), contentSize + QSize(50, 50));
        QResizeEvent back(windowSize, QSize(-1, -1));
        QCoreApplication::sendEvent(m_window, &back);
        QCOMPARE(content->size(), contentSize);
    }

    void resizeMovesTheContentAreaAndRebuilds()
    {
        QWidget* content = m_window->contentArea();
        const QSize contentSize = content->size();
        const QSize windowSize = m_window->size();
        m_window->resize(windowSize + QSize(40, 30));
        QCOMPARE(content->size(), contentSize + QSize(40, 30));
        QCOMPARE(m_window->backgroundPixmap().size(), windowSize + QSize(40, 30));
        const QPoint grip = m_window->sizeGrip()->pos();
        QCOMPARE(grip, QPoint(m_window->width() - m_window->sizeGrip()->offsetX(),
                              m_window->height() - m_window->sizeGrip()->offsetY()));
        m_window->resize(windowSize);
        QCOMPARE(content->size(), contentSize);
    }

    // A wider window (the size grip dragged to the right): the main panel and the options panel
    // below it span it, painted and in the window's shape to the right edge; the window's
    // buttons and the transport keep their distance to that edge, the display its place.
    void aWiderWindowSpansItsTopPart()
    {
        constexpr int kWider = 200;
        PlayerView* panel = view();
        PlayerOptionBrowser* options = m_window->optionBrowser();
        const QSize windowSize = m_window->size();
        const QImage picture = SkinAtlas::instance()->picture(SkinPicture::MainBackground);
        QCOMPARE(panel->width(), picture.width());
        const QList<int> right{SkinPicture::HelpButton, SkinPicture::MinimiseButton,
                               SkinPicture::CloseButton, SkinPicture::PlayButton,
                               SkinPicture::RecordButton};
        QHash<int, QPoint> places;
        for (const int id : right + QList<int>{SkinPicture::LogoButton})
            places.insert(id, panel->button(id)->pos());
        const QPoint line = panel->displayWidget(1)->parentWidget()->pos();

        m_window->resize(windowSize + QSize(kWider, 0));
        const auto back = qScopeGuard([&] { m_window->resize(windowSize); });
        QCOMPARE(panel->geometry(),
                 QRect(QPoint(0, 0), QSize(m_window->width(), picture.height())));
        QCOMPARE(options->width(), m_window->width());
        QVERIFY(qAbs(options->optionButton()->geometry().center().x() - m_window->width() / 2) <=
                1);
        for (const int id : right)
            QCOMPARE(panel->button(id)->pos(), places.value(id) + QPoint(kWider, 0));
        QCOMPARE(panel->button(SkinPicture::LogoButton)->pos(),
                 places.value(SkinPicture::LogoButton));
        QCOMPARE(panel->displayWidget(1)->parentWidget()->pos(), line);

        // The panel's surface widens at the skin's stretch column and keeps its right border.
        const QImage painted = panel->grab().toImage();
        const int column = panel->getSkinValue(QStringLiteral("MAIN-StretchColumn")).toInt();
        const int edge = m_window->width() - 1;
        for (const int y : {2, picture.height() / 2, picture.height() - 2}) {
            QCOMPARE(painted.pixelColor(column + kWider / 2, y), picture.pixelColor(column, y));
            QCOMPARE(painted.pixelColor(edge - 1, y), picture.pixelColor(picture.width() - 2, y));
        }
        // The window's shape covers the whole width down to the options panel's strip, which
        // the options panel paints.
        const int strip = options->geometry().bottom() - 2;
        QVERIFY(options->mask().contains(QPoint(edge - 8, options->height() - 3)));
        for (const QPoint at : {QPoint(edge - 8, 3), QPoint(edge - 3, picture.height() / 2),
                                QPoint(edge - 8, strip), QPoint(picture.width() + 20, 3)}) {
            QVERIFY2(m_window->mask().contains(at),
                     qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
            QCOMPARE(backgroundAt(at).alpha(), 255);
        }
    }

    void minimise_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("toTray");
        QTest::addColumn<bool>("byWindowManager");
        for (bool manager : {false, true}) {
            const char* by = manager ? "window manager: " : "button: ";
            QTest::addRow("%stray flag off", by) << "0" << true << false << manager;
            QTest::addRow("%son with a tray", by) << "1" << true << true << manager;
            QTest::addRow("%son without a tray", by) << "1" << false << false << manager;
        }
    }
    void minimise()
    {
        QFETCH(QString, flag);
        QFETCH(bool, trayAvailable);
        QFETCH(bool, toTray);
        QFETCH(bool, byWindowManager);
        // The platform's reports of the last row's restore arrive first.
        QTRY_VERIFY(m_window->isVisible() && !m_window->isMinimized());
        QCoreApplication::processEvents();
        DbCore::instance()->setSysVal("CFG_General_Player_in_SystemTray", flag, false);
        Player::setTrayProbe([trayAvailable] { return trayAvailable; });
        int iconRequests = 0;
        const QMetaObject::Connection provider = connect(m_window, &Player::trayIconRequested, this,
                                                         [&iconRequests] { ++iconRequests; });

        if (byWindowManager)
            m_window->showMinimized(); // as the platform reports an iconified window
        else
            m_window->Minimize();
        if (toTray) {
            QTRY_VERIFY(!m_window->isVisible());
            QCOMPARE(iconRequests, 1);
        } else {
            if (!byWindowManager)
                QVERIFY(!m_window->isMinimized()); // only after 20 ms
            QTRY_VERIFY(m_window->isMinimized());
            QVERIFY(m_window->isVisible());
            QCOMPARE(iconRequests, 0);
        }
        disconnect(provider);
        m_window->showNormal();
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isMinimized());
    }

    // Back from the tray, the window manager may report the minimised state of before once more
    // until it has put the window on the screen: the window stays, and a later minimise takes
    // it to the tray again.
    void aStaleMinimisedReportLeavesTheRestoredWindow()
    {
        QTRY_VERIFY(m_window->isVisible() && !m_window->isMinimized());
        QCoreApplication::processEvents();
        DbCore::instance()->setSysVal("CFG_General_Player_in_SystemTray", "1", false);
        Player::setTrayProbe([] { return true; });
        m_window->showMinimized();
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(m_window->trayAgent());

        m_window->trayAgent()->restoreAction()->trigger();
        QVERIFY(m_window->isVisible());
        QVERIFY2(!m_window->windowHandle()->isExposed(), "shown at once: nothing to try");
        // The report as the toolkit hands it on.
        const Qt::WindowStates before = m_window->windowState();
        m_window->overrideWindowState(before | Qt::WindowMinimized);
        QWindowStateChangeEvent report(before);
        QCoreApplication::sendEvent(m_window, &report);
        QTest::qWait(50);
        QVERIFY(m_window->isVisible());
        QTRY_VERIFY(m_window->windowHandle()->isExposed());
        // The window manager tells it is shown.
        m_window->overrideWindowState(before);
        QWindowStateChangeEvent shown(before | Qt::WindowMinimized);
        QCoreApplication::sendEvent(m_window, &shown);
        QTest::qWait(100);
        QVERIFY(m_window->isVisible());

        m_window->showNormal();
        QTRY_VERIFY(m_window->windowHandle()->isExposed());
        m_window->showMinimized();
        QTRY_VERIFY(!m_window->isVisible());
        m_window->showNormal();
        QTRY_VERIFY(m_window->isVisible() && !m_window->isMinimized());
        DbCore::instance()->setSysVal("CFG_General_Player_in_SystemTray", "0", false);
        Player::setTrayProbe({});
    }

    void onlyRealPopupsAreWindows()
    {
        // Every panel of the main window, the floating display lines and the level meter
        // included, is a child of it: the only window is the main window.
        for (QWidget* widget : m_window->findChildren<QWidget*>())
            QVERIFY2(!widget->isWindow() || !widget->isVisible(),
                     widget->metaObject()->className());
        QVERIFY(view()->displayWidget(0)->isVisible());
        QVERIFY(view()->spectrum()->isVisible());
    }

    void windowShapeIsTheUnionOfThePanels()
    {
        // Without a compositor (as offscreen) the layer behind the panels is opaque and the
        // window's mask gives the shape.
        QVERIFY(!m_window->testAttribute(Qt::WA_TranslucentBackground));
        m_window->createBackgroundImage();
        QVERIFY(m_window->mask().contains(insideMainPanel()));
        QCOMPARE(backgroundAt(insideMainPanel()).alpha(), 255);
    }

    void aClickNeverLeavesTheWindowFollowingThePointer()
    {
        auto* handler = m_window->findChild<WindowFrameHandler*>();
        QVERIFY(handler);
        const QPoint inside(m_window->width() / 2,
                            m_window->height() - 3 * WindowFrameHandler::kBorder);
        const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, m_window->mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(m_window, &event);
        };
        // A tap: press and release together.
        send(QEvent::MouseButtonPress, inside, Qt::LeftButton);
        QVERIFY(handler->isArmed());
        send(QEvent::MouseButtonRelease, inside, Qt::NoButton);
        QVERIFY(!handler->isArmed());
        // A press whose release went elsewhere: losing the window ends it.
        send(QEvent::MouseButtonPress, inside, Qt::LeftButton);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(m_window, &deactivate);
        QVERIFY(!handler->isArmed());
        // A small jitter with the button held does not move the window yet; a drag hands over
        // to the window system.
        send(QEvent::MouseButtonPress, inside, Qt::LeftButton);
        send(QEvent::MouseMove, inside + QPoint(1, 0), Qt::LeftButton);
        QVERIFY(handler->isArmed());
        send(QEvent::MouseMove, inside + QPoint(40, 0), Qt::LeftButton);
        QVERIFY(!handler->isArmed());
        send(QEvent::MouseButtonRelease, inside + QPoint(40, 0), Qt::NoButton);
    }

    void keyboardSlotsPressTheButtons_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("presses");
        QTest::newRow("P plays") << QByteArray("OnKeyP") << 1 << 1;
        QTest::newRow("S stops twice") << QByteArray("OnKeyS") << 2 << 2;
        QTest::newRow("R records") << QByteArray("OnKeyR") << 3 << 1;
        QTest::newRow("M mutes") << QByteArray("OnKeyM") << 145 << 1;
    }
    void keyboardSlotsPressTheButtons()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, button);
        QFETCH(int, presses);
        QHash<int, int> pressed;
        QList<QMetaObject::Connection> connections;
        for (int id : {1, 2, 3, 145})
            connections << connect(view()->playerButton(id), &Button::clicked, this,
                                   [&pressed, id] { ++pressed[id]; });
        QVERIFY(QMetaObject::invokeMethod(m_window, slot.constData()));
        for (const auto& connection : connections)
            disconnect(connection);
        QCOMPARE(pressed.value(button), presses);
        QCOMPARE(pressed.size(), 1);
        // Mute is an on/off button: the second press restores it.
        if (button == 145)
            view()->playerButton(145)->firePressedEvent();
    }

    void escapeClosesOnlyAnOpenOptionsPanel()
    {
        PlayerOptionBrowser* options = m_window->optionBrowser();
        QSignalSpy presses(options->optionButton(), &Button::clicked);
        options->setCollapsed(true);
        m_window->OnKeyEscape();
        QCOMPARE(presses.count(), 0);
        QVERIFY(options->isCollapsed());

        options->setCollapsed(false);
        QVERIFY(options->optionButton()->isChecked());
        m_window->OnKeyEscape();
        QCOMPARE(presses.count(), 1);
        QVERIFY(options->isCollapsed());
        QVERIFY(!options->optionButton()->isChecked());
    }

    void theControllerBindsItsNewMainPlayerOnce()
    {
        PlayerControl* control = m_window->playerControl();
        QCOMPARE(control, PlayerControl::instance());
        QList<cChannelPlayer*> bound;
        const QMetaObject::Connection tell =
            connect(control, &PlayerControl::mainPlayerChanged, this,
                    [&bound](cChannelPlayer* player) { bound.append(player); });

        // A new main player: the controller tells it, and its reports arrive once.
        cChannelPlayer* previous = control->replaceChannelPlayer();
        cChannelPlayer* current = control->mainPlayer();
        QVERIFY(current != previous);
        disconnect(tell);
        QCOMPARE(bound, QList<cChannelPlayer*>{current});
        QVERIFY(disconnect(current, &cChannelPlayer::TimeChanged, control,
                           &PlayerControl::OnTimeChanged));
        QVERIFY(!disconnect(current, &cChannelPlayer::TimeChanged, control,
                            &PlayerControl::OnTimeChanged));
        QVERIFY(!disconnect(previous, &cChannelPlayer::TitleChanged, control, nullptr));
        control->deleteChannelPlayer(previous);
        // Bind the time back as it was.
        connect(current, &cChannelPlayer::TimeChanged, control, &PlayerControl::OnTimeChanged,
                Qt::DirectConnection);
    }

    void movingTellsThePopups()
    {
        QSignalSpy popupMoved(WindowHost::instance(), &WindowHost::windowMoved);
        m_window->move(m_window->pos() + QPoint(7, 5));
        QTRY_VERIFY(!popupMoved.isEmpty());
        QCOMPARE(popupMoved.last().first().toPoint(), m_window->pos());
    }
};

QL_TEST_WIDGETS_MAIN(TestPlayerWindow)
#include "tst_playerwindow.moc"
