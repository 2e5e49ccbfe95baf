#include "button.h"
#include "contactform.h"
#include "impressum.h"
#include "navigationview.h"
#include "playeroptionbrowser.h"
#include "preferencewidget.h"
#include "settingschannel.h"
#include "settingsequilizer.h"
#include "settingsfixture.h"
#include "settingsgeneral.h"
#include "settingsinternet.h"
#include "settingspodcasts.h"
#include "settingsrecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeWidgetItem>
#include <QtTest>

using namespace SettingsFixture;

namespace
{
// The skin's places of the default skin: panel height, top when out, rows in view when in,
// option button's distance from the lower edge.
constexpr int kHeight = 360;
constexpr int kExpandedTop = 96;
constexpr int kVisible = 16;
constexpr int kButtonOffset = 16;

const char* className(const QWidget* page)
{
    return page ? page->metaObject()->className() : "none";
}

QTreeWidgetItem* itemWithId(QTreeWidget* tree, int id)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == id)
            return *it;
    return nullptr;
}
} // namespace

class TestOptionsPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUp(m_window));
        OptionsHost::setInstance(&m_host);
    }

    void init()
    {
        takeNotices(m_window);
        forget({"NavigationViewOption"});
        m_panel = new PlayerOptionBrowser(&m_window);
        m_panel->setPlacement(780, kHeight, kExpandedTop, kVisible, kButtonOffset);
    }

    void cleanup() { delete m_panel; }

    void restsCollapsedBehindTheMainPanel()
    {
        QVERIFY(m_panel->isCollapsed());
        QCOMPARE(m_panel->geometry(), QRect(0, kExpandedTop + kVisible - kHeight, 780, kHeight));
        QCOMPARE(m_panel->optionButton()->pos().y(), kHeight - kButtonOffset);
        QCOMPARE(m_panel->maskPixmap().height(), kVisible);
        QVERIFY(!m_panel->preferenceWidget()->isVisibleTo(m_panel));
        // Nothing of the panel takes the mouse above the line it comes out at.
        QCOMPARE(m_panel->mask().boundingRect().top(), kHeight - kVisible);
    }

    // The panel paints itself opaque below its top line, so nothing behind it shows through.
    void expandedPanelIsOpaque()
    {
        m_panel->setCollapsed(false);
        QCOMPARE(m_panel->geometry().top(), kExpandedTop);
        QCOMPARE(m_panel->maskPixmap().height(), kHeight);
        QImage grabbed(m_panel->size(), QImage::Format_ARGB32);
        grabbed.fill(Qt::transparent);
        m_panel->render(&grabbed, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        for (const QPoint& at : {QPoint(390, 40), QPoint(390, 200), QPoint(50, 300)})
            QCOMPARE(grabbed.pixelColor(at).alpha(), 255);
    }

    // At rest collapsed only the strip in view is kept; it matches the lower rows of the whole
    // panel, before and after a trip out and back.
    void collapsedStripIsTheOpenPanelsLowerRows()
    {
        const QImage strip = m_panel->maskPixmap().toImage();
        m_panel->setCollapsed(false);
        const QImage whole = m_panel->maskPixmap().toImage();
        const QImage lowerRows = whole.copy(0, kHeight - kVisible, 780, kVisible);
        QCOMPARE(whole.height(), kHeight);
        QCOMPARE(strip, lowerRows);

        m_panel->setCollapsed(true);
        QCOMPARE(m_panel->maskPixmap().toImage(), lowerRows);
        // Sliding out shows the rows above the strip at once.
        m_panel->optionButton()->firePressedEvent();
        QTRY_VERIFY(m_panel->maskPixmap().height() > kVisible + 40);
        const QImage sliding = m_panel->maskPixmap().toImage();
        QCOMPARE(sliding, whole.copy(0, kHeight - sliding.height(), 780, sliding.height()));
        m_panel->setCollapsed(true);
    }

    void slideTakes600msAndHidesThePagesEarlyOnCollapse()
    {
        QElapsedTimer clock;
        clock.start();
        m_panel->optionButton()->firePressedEvent();
        QVERIFY(!m_panel->isCollapsed());
        QVERIFY(m_panel->geometry().top() < kExpandedTop);
        // The slide is an animation of the panel's geometry over SlideMs. (Its wall time is not
        // asked: on a starved machine Qt's animation clock may jump ahead.)
        const auto* slide = m_panel->findChild<QPropertyAnimation*>();
        QVERIFY(slide);
        QCOMPARE(slide->propertyName(), QByteArray("geometry"));
        QCOMPARE(slide->duration(), PlayerOptionBrowser::SlideMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_panel->geometry().top(), kExpandedTop, 5000);
        QTRY_VERIFY(m_panel->preferenceWidget()->isVisibleTo(m_panel));
        QCOMPARE(m_panel->optionButton()->toolTip(), QString("Optionen schließen"));
        QVERIFY(m_panel->navigation()->isVisibleTo(m_panel));

        clock.restart();
        m_panel->optionButton()->firePressedEvent();
        QVERIFY(m_panel->isCollapsed());
        QTRY_VERIFY_WITH_TIMEOUT(!m_panel->preferenceWidget()->isVisibleTo(m_panel), 5000);
        const qint64 hiddenAfter = clock.elapsed();
        QVERIFY(hiddenAfter >= PlayerOptionBrowser::EarlyHideMs - 20);
        // Hidden before the panel has slid back (unless the machine was too busy to tell).
        if (hiddenAfter < PlayerOptionBrowser::SlideMs - 100)
            QVERIFY(m_panel->geometry() != m_panel->collapsedRect());
        QTRY_COMPARE_WITH_TIMEOUT(m_panel->geometry(), m_panel->collapsedRect(), 5000);
        QCOMPARE(m_panel->optionButton()->toolTip(), QString("Optionen öffnen"));
    }

    // Esc with the focus on a control of a page (the main window's Esc presses the open panel's
    // button): the panel slides back whole, and the focus goes to its button instead of
    // wandering through the hidden pages to some other widget of the window.
    void escapeFromAPageClosesThePanelWhole_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("equaliser") << 20;
        QTest::newRow("general") << 23;
        QTest::newRow("station") << 24;
        QTest::newRow("record") << 25;
        QTest::newRow("podcasts") << 26;
        QTest::newRow("internet") << 27;
    }

    void escapeFromAPageClosesThePanelWhole()
    {
        QFETCH(int, page);
        const std::unique_ptr<QShortcut> escape(escapeShortcut());
        m_window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        m_panel->setCollapsed(false);
        PreferenceWidget* stack = m_panel->preferenceWidget();
        stack->showPage(page);
        QWidget* control = firstControlOf(stack->currentPage());
        QVERIFY(control);
        control->setFocus(Qt::MouseFocusReason);
        QVERIFY(control->hasFocus());

        QTest::keyClick(control, Qt::Key_Escape);
        QVERIFY(m_panel->isCollapsed());
        QCOMPARE(QApplication::focusWidget(), m_panel->optionButton());
        QTRY_COMPARE_WITH_TIMEOUT(m_panel->geometry(), m_panel->collapsedRect(), 5000);
        QVERIFY(!stack->isVisibleTo(m_panel));
        QVERIFY(!m_panel->navigation()->isVisibleTo(m_panel));
        QCOMPARE(QApplication::focusWidget(), m_panel->optionButton());
    }

    // A page chosen in the tree leaves the keyboard focus on the tree, also when it is made.
    void choosingAPageKeepsTheFocusOnTheTree()
    {
        m_window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        m_panel->setCollapsed(false);
        NavigationView* tree = m_panel->navigation();
        tree->setFocus(Qt::MouseFocusReason);
        for (int id : {20, 23, 24, 25, 26, 27, 29, 33}) {
            QTreeWidgetItem* item = itemWithId(tree, id);
            QVERIFY(item);
            emit tree->itemClicked(item, 0);
            QCOMPARE(m_panel->preferenceWidget()->currentPageId(), id);
            QCOMPARE(QApplication::focusWidget(), tree);
        }
    }

    // Esc while the panel is still sliding out sends it back from where it is; it stays closed
    // after the time the opening slide would have ended.
    void escapeDuringTheOpeningSlideClosesThePanelWhole()
    {
        const std::unique_ptr<QShortcut> escape(escapeShortcut());
        m_window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        m_panel->optionButton()->firePressedEvent();
        QVERIFY(!m_panel->isCollapsed());
        QTest::qWait(PlayerOptionBrowser::SlideMs / 4);
        const QRect partWay = m_panel->geometry();
        QTest::keyClick(&m_window, Qt::Key_Escape);
        QVERIFY(m_panel->isCollapsed());
        // Unless the machine was too busy to catch the slide under way.
        if (partWay != m_panel->expandedRect())
            QVERIFY(m_panel->geometry().top() <= partWay.top());
        QTRY_COMPARE_WITH_TIMEOUT(m_panel->geometry(), m_panel->collapsedRect(), 5000);
        QTest::qWait(PlayerOptionBrowser::SlideMs);
        QCOMPARE(m_panel->geometry(), m_panel->collapsedRect());
        QVERIFY(!m_panel->preferenceWidget()->isVisibleTo(m_panel));
        QVERIFY(!m_panel->navigation()->isVisibleTo(m_panel));
        QCOMPARE(m_panel->optionButton()->toolTip(), QString("Optionen öffnen"));
    }

    // Without a stored place the general settings page opens; a stored place with one part
    // only is ignored.
    void navigationOpensTheStoredPage_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("current");
        QTest::newRow("nothing stored") << QString() << "SettingsGeneral" << 23;
        QTest::newRow("one part") << "25"
                                  << "SettingsGeneral" << 23;
        QTest::newRow("record page") << "22|25"
                                     << "SettingsRecord" << 25;
        QTest::newRow("imprint") << "33|33"
                                 << "Impressum" << 33;
    }
    void navigationOpensTheStoredPage()
    {
        QFETCH(QString, position);
        QFETCH(QString, page);
        QFETCH(int, current);
        if (!position.isEmpty())
            Database::instance()->setSysVal("NavigationViewOption", position, true);
        m_panel->setCollapsed(false);
        QVERIFY(m_panel->navigation());
        QCOMPARE(className(m_panel->preferenceWidget()->currentPage()),
                 page.toLatin1().constData());
        QCOMPARE(m_panel->preferenceWidget()->currentPageId(), current);
        if (current == 23)
            QCOMPARE(m_panel->navigation()->currentItem()->data(0, Qt::UserRole).toInt(), 23);
    }

    void pageIdsShowTheirPages_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("page");
        QTest::newRow("20") << 20 << "SettingsEquilizer";
        QTest::newRow("22") << 22 << "SettingsGeneral";
        QTest::newRow("23") << 23 << "SettingsGeneral";
        QTest::newRow("24") << 24 << "SettingsChannel";
        QTest::newRow("25") << 25 << "SettingsRecord";
        QTest::newRow("26") << 26 << "SettingsPodcasts";
        QTest::newRow("27") << 27 << "SettingsInternet";
        QTest::newRow("29") << 29 << "ContactForm";
        QTest::newRow("30") << 30 << "ContactForm";
        QTest::newRow("33") << 33 << "Impressum";
    }
    void pageIdsShowTheirPages()
    {
        QFETCH(int, id);
        QFETCH(QString, page);
        PreferenceWidget* stack = m_panel->preferenceWidget();
        stack->showPage(id);
        QCOMPARE(className(stack->currentPage()), page.toLatin1().constData());
        QCOMPARE(stack->currentPageId(), id);
    }

    // Each page is made once; the settings pages read the store again on every show.
    void pagesAreMadeOnceAndReloadedOnShow()
    {
        PreferenceWidget* stack = m_panel->preferenceWidget();
        stack->showPage(22);
        QWidget* general = stack->currentPage();
        stack->showPage(23);
        QCOMPARE(stack->currentPage(), general);
        stack->showPage(29);
        QWidget* contact = stack->currentPage();
        stack->showPage(30);
        QCOMPARE(stack->currentPage(), contact);

        Database::instance()->setSysValBool("CFG_Channel_Use_Big_Cache", false);
        stack->showPage(24);
        auto* station = qobject_cast<SettingsChannel*>(stack->currentPage());
        QVERIFY(station);
        QVERIFY(!station->bigCacheCheck()->isChecked());
        stack->showPage(20);
        Database::instance()->setSysValBool("CFG_Channel_Use_Big_Cache", true);
        stack->showPage(24);
        QCOMPARE(stack->currentPage(), station);
        QVERIFY(station->bigCacheCheck()->isChecked());
        QCOMPARE(stack->stack()->count(), 4); // general, contact, station, equaliser

        // The wizard stored a choice: Refresh shows it on the visible page.
        Database::instance()->setSysValBool("CFG_Channel_Use_Big_Cache", false);
        stack->Refresh();
        QVERIFY(!station->bigCacheCheck()->isChecked());
    }

    void emptyRowsChangeNothingOnScreen()
    {
        m_panel->setCollapsed(false);
        PreferenceWidget* stack = m_panel->preferenceWidget();
        QWidget* shown = stack->currentPage();
        QTreeWidgetItem* empty = itemWithId(m_panel->navigation(), NavigationView::LastRowId);
        QVERIFY(empty);
        stack->slotNavigationItem(empty, 0);
        QCOMPARE(stack->currentPage(), shown);
        stack->slotNavigationItem(nullptr, 0);
        QCOMPARE(stack->currentPage(), shown);
        // A click on a row shows its page.
        emit m_panel->navigation()->itemClicked(itemWithId(m_panel->navigation(), 27), 0);
        QCOMPARE(className(stack->currentPage()), "SettingsInternet");
    }

    // The tree and the pages' controls follow the option button in the tab order.
    void tabOrderRunsThroughThePages()
    {
        m_panel->setCollapsed(false);
        PreferenceWidget* stack = m_panel->preferenceWidget();
        stack->showPage(24);
        auto* station = qobject_cast<SettingsChannel*>(stack->currentPage());
        QCOMPARE(m_panel->optionButton()->nextInFocusChain(), m_panel->navigation());
        QList<QWidget*> chain;
        for (QWidget* w = m_panel->optionButton()->nextInFocusChain();
             w && w != m_panel->optionButton() && chain.size() < 2000; w = w->nextInFocusChain())
            chain.append(w);
        const int first = chain.indexOf(station->playLastChannelCheck());
        const int second = chain.indexOf(station->bigCacheCheck());
        const int third = chain.indexOf(station->httpStreamCheck());
        QVERIFY(first > 0);
        QVERIFY(first < second);
        QVERIFY(second < third);
    }

    void recorderPlayerHasNoEqualiserPage()
    {
        QWidget window;
        QVERIFY(setUp(window, "wyvane-Recorder"));
        PreferenceWidget stack;
        stack.showPage(24);
        QWidget* shown = stack.currentPage();
        stack.showPage(20);
        QCOMPARE(stack.currentPage(), shown);
        QVERIFY(!stack.findChild<SettingsEquilizer*>());
        QVERIFY(setUp(window));
    }

private:
    // The main window's Esc: presses the open panel's option button.
    QShortcut* escapeShortcut()
    {
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &m_window);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (!m_panel->isCollapsed())
                m_panel->optionButton()->firePressedEvent();
        });
        return shortcut;
    }

    // The first control of a page in the tab order.
    QWidget* firstControlOf(const QWidget* page) const
    {
        for (QWidget* widget : m_panel->preferenceWidget()->tabWidgets())
            if (page->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::ClickFocus))
                return widget;
        return nullptr;
    }

    QWidget m_window;
    Host m_host;
    QPointer<PlayerOptionBrowser> m_panel;
};

QL_TEST_WIDGETS_MAIN(TestOptionsPanel)
#include "tst_optionspanel.moc"
