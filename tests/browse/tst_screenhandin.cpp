#include "browsescreen.h"
#include "button.h"
#include "catalogfixture.h"
#include "detailpageactions.h"
#include "detailview.h"
#include "detailviewfactory.h"
#include "playercontrol.h"
#include "rowhoverpanels.h"
#include "rowhoverwidget.h"
#include "skinfixture.h"

#include <QTest>

#include <memory>

namespace
{
// A browse screen that records what the parts made for it ask of it.
class ScreenDouble : public BrowseScreen
{
public:
    QWidget widget;
    QWidget* host = new QWidget(&widget);
    QWidget* area = new QWidget(&widget);
    int listShown = 0;
    PlayerControl* control = nullptr;

    QWidget* screenWidget() override { return &widget; }
    QWidget* hostArea() const override { return host; }
    QWidget* detailArea() const override { return area; }
    NavigationView* navigation() const override { return nullptr; }
    AbstractListView* currentListView() const override { return nullptr; }
    AbstractListView* listView(int) const override { return nullptr; }
    DetailView* currentDetailView() const override { return nullptr; }
    AbstractViewDelegate* delegateOfKind(int) override { return nullptr; }
    void showListView() override { ++listShown; }
    void showCoveredContent() override {}
    void hideFirstHelp() override {}
    PlayerControl* playerControl() const override { return control; }
};
} // namespace

// The detail pages and row panels reach the screen they were made for (and its controller), and
// only that one; made without one they keep to their own window.
class TestScreenHandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        SkinFixture::load(QStringLiteral("default"));
    }

    void detailPagesUseTheirScreen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withScreen");
        for (int kind : {0, 1, 3}) {
            QTest::addRow("kind %d on a screen", kind) << kind << true;
            QTest::addRow("kind %d alone", kind) << kind << false;
        }
    }

    void detailPagesUseTheirScreen()
    {
        QFETCH(int, kind);
        QFETCH(bool, withScreen);
        ScreenDouble screen;
        PlayerControl control;
        screen.control = &control;
        ScreenDouble other; // a second screen the page must not reach
        QWidget window;
        window.resize(600, 400);
        std::unique_ptr<DetailView> page(
            createDetailView(kind, &window, withScreen ? &screen : nullptr));
        QVERIFY(page);
        page->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The page's listen actions play through its screen's controller, or not at all.
        QCOMPARE(page->playerControl(), withScreen ? &control : nullptr);
        QWidget* expectedHost = withScreen ? screen.host : &window;
        QCOMPARE(DetailPageActions::popupHost(page.get()), expectedHost);
        QCOMPARE(page->upArrow()->parentWidget(), withScreen ? screen.host : page.get());
        QTest::keyClick(page.get(), Qt::Key_Escape);
        QCOMPARE(screen.listShown, withScreen ? 1 : 0);
        QCOMPARE(other.listShown, 0);
    }

    void rowPanelsUseTheirScreen_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<bool>("withScreen");
        for (auto panel : {ListScreenHost::Panel::Channel, ListScreenHost::Panel::Broadcast,
                           ListScreenHost::Panel::Podcast}) {
            QTest::addRow("panel %d on a screen", int(panel)) << int(panel) << true;
            QTest::addRow("panel %d alone", int(panel)) << int(panel) << false;
        }
    }

    void rowPanelsUseTheirScreen()
    {
        QFETCH(int, panel);
        QFETCH(bool, withScreen);
        ScreenDouble screen;
        QWidget parent;
        std::unique_ptr<HoverWidget> made(RowHoverPanels::create(
            ListScreenHost::Panel(panel), &parent, withScreen ? &screen : nullptr));
        auto* row = qobject_cast<RowHoverWidget*>(made.get());
        QVERIFY(row);
        QCOMPARE(row->browseScreen(), withScreen ? &screen : nullptr);
        // Without a screen (and without a registered window) there is nowhere to open on.
        QCOMPARE(row->popupHost(), withScreen ? screen.host : nullptr);
    }

    // The main panel's option panel does not lie on the screen and may outlive it.
    void rowPanelOutlivingItsScreenDoesWithout()
    {
        auto screen = std::make_unique<ScreenDouble>();
        QWidget parent;
        std::unique_ptr<HoverWidget> made(
            RowHoverPanels::createForPlayType(0, &parent, screen.get()));
        auto* row = qobject_cast<RowHoverWidget*>(made.get());
        QVERIFY(row);
        QCOMPARE(row->popupHost(), screen->host);
        screen.reset();
        QCOMPARE(row->browseScreen(), nullptr);
        QCOMPARE(row->popupHost(), nullptr);
    }
};

QL_TEST_WIDGETS_MAIN(TestScreenHandIn)
#include "tst_screenhandin.moc"
