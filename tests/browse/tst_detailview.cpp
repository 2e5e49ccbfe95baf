/*
 * Tests the detail page by itself in a bare window, without the screen that normally surrounds it:
 * reloading, keys and arrows, zooming and the painted background. The skin is loaded once, then
 * init builds a new window and page for every slot and data row, so the slots do not depend on
 * their order. Signal spies count the steps the page asks for, and a recording subclass logs its
 * loads. As nobody answers those signals here, the page stays where it is.
 */
#include "detailview.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace
{

// A page that records how it is asked to load its item.
class RecordingPage : public DetailView
{
public:
    using DetailView::DetailView;
    // The base class runs first, so id() and second() are set as on a real page; the log is an
    // addition. A reload that went round this virtual method would leave no entry.
    void SetId(int id, int second) override
    {
        DetailView::SetId(id, second);
        loads.append(qMakePair(id, second));
    }
    QList<QPair<int, int>> loads;
};

// The images match up to rounding of translucent pixels.
bool sameImage(const QImage& a, const QImage& b)
{
    // Alpha may differ by 2 and each colour channel by 8. Colours count just where the first
    // image's alpha exceeds 32, since a nearly transparent pixel keeps few colour steps once its
    // channels are multiplied by alpha. At alpha 200, red 100 against 108 passes and 100 against
    // 109 fails.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (qAbs(p.alpha() - q.alpha()) > 2)
                return false;
            if (p.alpha() > 32 && (qAbs(p.red() - q.red()) > 8 || qAbs(p.green() - q.green()) > 8 ||
                                   qAbs(p.blue() - q.blue()) > 8))
                return false;
        }
    return true;
}

} // namespace

class DetailViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child. After cleanup the pointer dangles until the next init sets
    // it.
    RecordingPage* m_page = nullptr;

private slots:
    void initTestCase() { SkinFixture::load(QStringLiteral("default")); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        m_page = new RecordingPage(m_window.get());
        // The scroll area and arrows are built before the window is shown, and the window must be
        // active for the page to take the keyboard focus.
        m_page->buildWidgets();
        m_page->setGeometry(0, 0, 400, 300);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void refreshReloadsTheStoredItem()
    {
        m_page->SetId(42, 7);
        // SetId has just logged its own call. With the log emptied, the one entry expected below
        // can come from refresh alone.
        m_page->loads.clear();
        m_page->refresh();
        QCOMPARE(m_page->loads, (QList<QPair<int, int>>{{42, 7}}));
        QCOMPARE(m_page->id(), 42);
        QCOMPARE(m_page->second(), 7);
    }

    void pageKeysFollowTheArrows()
    {
        QSignalSpy next(m_page, &DetailView::nextClicked);
        QSignalSpy back(m_page, &DetailView::backClicked);
        // Both arrows start enabled, so each key gives one signal.
        QTest::keyClick(m_page, Qt::Key_PageDown);
        QTest::keyClick(m_page, Qt::Key_PageUp);
        QCOMPARE(next.size(), 1);
        QCOMPARE(back.size(), 1);

        // A disabled arrow silences its key at once, without the page being shown again.
        m_page->downArrow()->setEnabled(false);
        QCOMPARE(m_page->downArrow()->state() & Button::Disabled, int(Button::Disabled));
        QTest::keyClick(m_page, Qt::Key_PageDown);
        // The other key keeps working: back rises to 2 while next stays at 1.
        QTest::keyClick(m_page, Qt::Key_PageUp);
        QCOMPARE(next.size(), 1);
        QCOMPARE(back.size(), 2);

        m_page->downArrow()->setEnabled(true);
        m_page->upArrow()->setEnabled(false);
        QTest::keyClick(m_page, Qt::Key_PageDown);
        QTest::keyClick(m_page, Qt::Key_PageUp);
        QCOMPARE(next.size(), 2);
        QCOMPARE(back.size(), 2);

        // A hidden page takes no keys; shown again it has the focus.
        m_page->upArrow()->setEnabled(true);
        m_page->hide();
        // Sent to the window, because the hidden page cannot be the one typed into. The count
        // staying at 2 shows that nothing passes the key on to it.
        QTest::keyClick(m_window.get(), Qt::Key_PageDown);
        QCOMPARE(next.size(), 2);
        m_page->show();
        QTRY_VERIFY(m_page->hasFocus());
        QTest::keyClick(m_page, Qt::Key_PageDown);
        QCOMPARE(next.size(), 3);
    }

    void arrowsMoveToTheirRow()
    {
        QSignalSpy next(m_page, &DetailView::nextClicked);
        QSignalSpy back(m_page, &DetailView::backClicked);
        m_page->setArrowsVisible(true);
        QVERIFY(m_page->upArrow()->isVisible());
        QVERIFY(m_page->downArrow()->isVisible());
        // A press is enough; the signal does not wait for the button to be released.
        QTest::mousePress(m_page->downArrow(), Qt::LeftButton);
        QTest::mousePress(m_page->upArrow(), Qt::LeftButton);
        QCOMPARE(next.size(), 1);
        QCOMPARE(back.size(), 1);
        QCOMPARE(m_page->upArrow()->id(), int(SkinPicture::DetailUpArrow));
        QCOMPARE(m_page->downArrow()->id(), int(SkinPicture::DetailDownArrow));
    }

    void movingToANeighbour_data()
    {
        // The next row is preferred, the previous one is the way out on the last row, and with
        // neither the page has nowhere to go.
        QTest::addColumn<bool>("downEnabled");
        QTest::addColumn<bool>("upEnabled");
        QTest::addColumn<int>("nexts");
        QTest::addColumn<int>("backs");
        QTest::newRow("next row first") << true << true << 1 << 0;
        QTest::newRow("last row") << false << true << 0 << 1;
        QTest::newRow("only row") << false << false << 0 << 0;
    }
    void movingToANeighbour()
    {
        QFETCH(bool, downEnabled);
        QFETCH(bool, upEnabled);
        QFETCH(int, nexts);
        QFETCH(int, backs);
        QSignalSpy next(m_page, &DetailView::nextClicked);
        QSignalSpy back(m_page, &DetailView::backClicked);
        m_page->downArrow()->setEnabled(downEnabled);
        m_page->upArrow()->setEnabled(upEnabled);
        // The return value tells whether a step was asked for: 1 + 0 and 0 + 1 give true, 0 + 0
        // gives false.
        QCOMPARE(m_page->moveToNeighbour(), nexts + backs > 0);
        QCOMPARE(next.size(), nexts);
        QCOMPARE(back.size(), backs);
    }

    void zoomWithoutADetailAreaOnlyHidesTheContent()
    {
        m_page->showContent(true);
        QVERIFY(m_page->scrollArea()->isVisible());
        const QRect before = m_page->geometry();
        // The page sits in a plain window, so there is no area to grow into. The given row
        // rectangle must not be applied either: geometry stays, the target is null and no
        // animation is created.
        m_page->startZoom(true, QRect(10, 20, 200, 20));
        QVERIFY(!m_page->scrollArea()->isVisible());
        QVERIFY(!m_page->upArrow()->isVisible());
        QVERIFY(!m_page->downArrow()->isVisible());
        QCOMPARE(m_page->geometry(), before);
        QVERIFY(m_page->targetRect().isNull());
        QVERIFY(m_page->findChildren<QAbstractAnimation*>().isEmpty());
    }

    void backgroundIsTheSkinFrameOfThePage()
    {
        // Smaller than the 400 x 300 window, so a background made for the window's size would be
        // noticed.
        m_page->resize(300, 200);
        const QImage background = m_page->background().toImage();
        QCOMPARE(background.size(), QSize(300, 200));
        SkinAtlas* atlas = SkinAtlas::instance();
        // Both sides of the comparison are brought into the same format without premultiplied
        // alpha, so pixels can be compared channel by channel.
        const QImage topLeft = atlas->picture(18).convertToFormat(QImage::Format_ARGB32);
        const QImage bottomRight = atlas->picture(24).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!topLeft.isNull() && !bottomRight.isNull());
        const QImage argb = background.convertToFormat(QImage::Format_ARGB32);
        // Corners at their own size in their corners.
        QVERIFY(sameImage(argb.copy(0, 0, topLeft.width(), topLeft.height()), topLeft));
        QVERIFY(sameImage(argb.copy(300 - bottomRight.width(), 200 - bottomRight.height(),
                                    bottomRight.width(), bottomRight.height()),
                          bottomRight));

        // The arrows centre on the page, at the top and bottom of the area holding them.
        const int x = 300 / 2 - m_page->downArrow()->width() / 2 - 3;
        // With arrows 40 wide and 20 high, x is 150 - 20 - 3 = 127, the upper y is 20 - 2 = 18 and
        // the lower y is 199 - 20 + 2 = 181. 199 is the last pixel row of a page 200 high.
        QCOMPARE(m_page->upArrow()->pos(), QPoint(x, m_page->upArrow()->height() - 2));
        QCOMPARE(m_page->downArrow()->pos(), QPoint(x, 199 - m_page->downArrow()->height() + 2));
    }
};

QL_TEST_WIDGETS_MAIN(DetailViewTest)
#include "tst_detailview.moc"
