/*
 * Exercises two collapsing panels, a sequence list that opens upward and a row hover panel that
 * opens to the left, along with the list's clickable rows. Each test gets a fresh PanelHost, which
 * supplies the main window and records the ids sent to the detail view. Mouse moves, clicks and
 * focus changes drive the panels, and the geometry is polled until the animation reaches the open
 * or closed rectangle. The hover panel acts on how long the pointer rests, so the order of moves
 * and waits in its tests matters.
 */
#include "colourskin.h"
#include "hoverwidget.h"
#include "label.h"
#include "panelhost.h"
#include "seqwidget.h"
#include "seqzeile.h"
#include "skinatlas.h"
#include "stretchbutton.h"
#include "testenv.h"

#include <QApplication>
#include <QShortcut>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// A row of a fixed height.
QWidget* fixedRow(int height)
{
    auto* row = new QWidget;
    row->setFixedHeight(height);
    row->resize(10, height);
    return row;
}

// The longest wait for one full opening or closing: delay, animation and 2 s of slack for a slow
// machine. As a timeout it costs a quick run nothing.
constexpr int Settled = HoverWidget::DelayMs + HoverWidget::AnimationMs + 2000;
} // namespace

class TestPanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelHost> host;

    // A row hover panel at the right end of a 400 px row, with two tool icons.
    HoverWidget* makeHoverPanel(QWidget* row)
    {
        auto* panel = new HoverWidget(row);
        // addToolIcon() returns the x for the next icon, so the order of the calls is the order on
        // screen.
        int x = 5;
        for (int i = 0; i < 2; ++i)
            x = panel->addToolIcon(new Label(panel), x, 2, QStringLiteral("tool"), 279);
        panel->setup(360, 0, 325, -1, 17);
        // This number comes back as the argument of deleteIndex() when the panel has retracted.
        panel->setIndex(4);
        return panel;
    }

private slots:
    void init()
    {
        ColourSkin::load();
        host = std::make_unique<PanelHost>();
    }
    // Runs after a failed test too, so neither the host nor its recorded ids reach the next one.
    void cleanup() { host.reset(); }

    void sequenceHeightGrowsUpToTheLimit()
    {
        SeqWidget panel;
        QCOMPARE(panel.openHeight(), 30);
        QList<int> heights;
        for (int i = 0; i < 9; ++i) {
            panel.addWidget(fixedRow(20));
            heights.append(panel.openHeight());
        }
        // An empty panel is 30 high and each row adds 20: seven rows give 30 + 7 * 20 = 170, and
        // the eighth and ninth add nothing.
        QCOMPARE(heights, QList<int>({50, 70, 90, 110, 130, 150, 170, 170, 170}));
        QCOMPARE(panel.rows().size(), 9);
        panel.clear();
        QVERIFY(panel.rows().isEmpty());
        // clear() removes the rows but leaves the last open height standing; it does not fall back
        // to 30.
        QCOMPARE(panel.openHeight(), 170);
    }

    void sequenceOpensUpwardAndBack()
    {
        QWidget page;
        page.resize(600, 600);
        auto* panel = new SeqWidget(&page);
        for (int i = 0; i < 3; ++i)
            panel->addWidget(fixedRow(20));
        panel->setStartGeometry(100, 300, 200);
        // A QRect made from two points includes both, so 300 to 314 is 15 px high and 100 to 299
        // is 200 px wide.
        QCOMPARE(panel->collapsedRect(), QRect(QPoint(100, 300), QPoint(299, 314)));
        // The bottom stays at 314 and the top moves up: three rows need 30 + 3 * 20 = 90 px, which
        // puts it at 225.
        QCOMPARE(panel->openRect(), QRect(QPoint(100, 225), QPoint(299, 314)));
        QCOMPARE(panel->geometry(), panel->collapsedRect());
        page.show();

        panel->onClickWidget();
        QVERIFY(panel->isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(panel->geometry(), panel->openRect(), 5000);
        panel->onClickWidget();
        QVERIFY(!panel->isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(panel->geometry(), panel->collapsedRect(), 5000);

        // The end of the list fixes the rectangles at the panel's place.
        panel->addWidget(nullptr);
        // The null widget marks the end of the list and is no row, so the height remains 90.
        QCOMPARE(panel->openRect().bottom(), 314);
        QCOMPARE(panel->openRect().height(), 90);

        // The header strip toggles too.
        QTest::mouseClick(panel->headerButton(), Qt::LeftButton);
        QVERIFY(panel->isOpen());
    }

    // Open, the list shows its rows on its light background, in a page that shows no
    // compositor's translucency.
    void openSequenceShowsItsRowsOnLight()
    {
        QWidget page;
        page.resize(600, 600);
        auto* panel = new SeqWidget(&page);
        for (int i = 0; i < 3; ++i) {
            auto* row = new SeqZeile;
            row->setText(QStringLiteral("Teil %1 von 3").arg(i + 1), QStringLiteral("14.12."));
            panel->addWidget(row);
        }
        panel->addWidget(nullptr);
        panel->setStartGeometry(100, 300, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        panel->onClickWidget();
        QTRY_COMPARE_WITH_TIMEOUT(panel->geometry(), panel->openRect(), 5000);
        const QImage image = page.grab().toImage();
        // Beside each row's title and below the last row.
        for (QWidget* row : panel->rows()) {
            // The image is of the whole page, so the row's point has to be mapped into page
            // coordinates first.
            const QPoint margin = row->mapTo(&page, QPoint(2, row->height() / 2));
            QCOMPARE(image.pixelColor(margin), QColor("#fdf9ed"));
        }
        const QWidget* content = panel->content();
        QCOMPARE(image.pixelColor(content->mapTo(&page, QPoint(2, content->height() - 2))),
                 QColor("#fdf9ed"));
    }

    void sequenceForwardsAnIdToTheDetailView()
    {
        SeqWidget panel;
        // The panel is given neither a parent nor the host, and the id still has to reach the
        // host's list.
        panel.slotSetId(9);
        QCOMPARE(host->detailIds, QList<int>({9}));
    }

    void sequenceRowReportsItsClickLater()
    {
        SeqZeile row;
        row.resize(300, 20);
        row.setId(12);
        row.setText(QStringLiteral("An episode with a rather long title that must be elided"),
                    QStringLiteral("12.12.2026"));
        // The height comes from the right-hand text plus 4, not from the 20 passed to resize().
        QCOMPARE(row.height(), row.rightText()->textHeight() + 4);
        QVERIFY(row.title()->text().endsWith(QChar(0x2026)));
        QSignalSpy clicked(&row, &SeqZeile::clicked);
        QTest::mouseClick(row.title(), Qt::LeftButton);
        // The signal comes only once the event loop runs again, so a receiver that removes the row
        // is not called from inside the row's own mouse handling.
        QCOMPARE(clicked.count(), 0);
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 12);
    }

    void disabledRowIsNeverHighlighted_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void disabledRowIsNeverHighlighted()
    {
        QFETCH(bool, enabled);
        SeqZeile row;
        row.resize(300, 20);
        row.setText(QStringLiteral("Title"), QStringLiteral("date"));
        row.setEnabled(enabled);
        // Set by hand, the attribute makes the row count as under the mouse without depending on
        // where the real pointer is.
        row.title()->setAttribute(Qt::WA_UnderMouse, true);
        QCOMPARE(row.isHighlighted(), enabled);
        QCOMPARE(ColourSkin::contains(ColourSkin::grab(row), QColor("#f6e097")), enabled);
    }

    void hoverPanelOpenWidthCoversItsTools()
    {
        QWidget row;
        HoverWidget* panel = makeHoverPanel(&row);
        const SkinAtlas* atlas = SkinAtlas::instance();
        // Picture 325 is five frames wide, and the closed panel shows the width of one.
        const int frame = atlas->width(325) / 5;
        // With a picture 282 that is 20 px wide, two tools would give 40 + 2 * (20 + 5) = 90.
        QCOMPARE(panel->openWidth(), 40 + 2 * (atlas->width(282) + 5));
        QCOMPARE(panel->closedRect(), QRect(360, 0, frame, atlas->height(325)));
        // The right edges coincide, so the panel can grow only to the left.
        QCOMPARE(panel->openRect().right(), panel->closedRect().right());
        QCOMPARE(panel->openRect().width(), panel->openWidth());
        QCOMPARE(panel->geometry(), panel->closedRect());
        QVERIFY(!panel->isPlayerOptionWidget());
        // Without a shape picture the mask keeps the whole panel.
        QCOMPARE(QRegion(panel->mask()), QRegion(panel->rect()));
    }

    void hoverPanelOpensAfterRestingAndRetractsAfterLeaving()
    {
        QWidget row;
        row.resize(400, 40);
        HoverWidget* panel = makeHoverPanel(&row);
        QSignalSpy deleted(panel, &HoverWidget::deleteIndex);
        QSignalSpy collapsed(panel, &HoverWidget::animCollapsed);
        row.show();

        // Over and away within the delay: it neither opens nor closes.
        const QPoint away(100, 20);
        QTest::mouseMove(panel, panel->rect().center());
        QTest::mouseMove(&row, away);
        // Twice the delay gives an opening that was not cancelled time to begin. A panel that
        // never opened must not report a closing either.
        QTest::qWait(HoverWidget::DelayMs * 2);
        QVERIFY(!panel->isOpening());
        QCOMPARE(panel->geometry(), panel->closedRect());
        QCOMPARE(deleted.count(), 0);

        QTest::mouseMove(panel, panel->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(panel->geometry(), panel->openRect(), Settled);
        QCOMPARE(QRegion(panel->mask()), QRegion(QRect(QPoint(), panel->openRect().size())));
        for (Label* icon : panel->icons())
            QVERIFY(icon->isEnabled());

        QTest::mouseMove(&row, away);
        // deleteIndex() has to come at the end of the retraction: the closed geometry and the
        // disabled icons are checked right after it without further waiting.
        QTRY_COMPARE_WITH_TIMEOUT(deleted.count(), 1, Settled);
        QCOMPARE(deleted.at(0).at(0).toInt(), 4);
        QCOMPARE(collapsed.count(), 1);
        QCOMPARE(panel->geometry(), panel->closedRect());
        for (Label* icon : panel->icons())
            QVERIFY(!icon->isEnabled());
    }

    // A focused icon keeps a panel opened from the keyboard open while the pointer stays away;
    // once the pointer has been on it and leaves, the panel closes, focus or not.
    void hoverPanelClosesWhenThePointerLeavesEvenWithAFocusedIcon()
    {
        QWidget row;
        row.resize(400, 40);
        HoverWidget* panel = makeHoverPanel(&row);
        row.show();
        // Focus events reach only an active window, so the test cannot start before the row is
        // one.
        QVERIFY(QTest::qWaitForWindowActive(&row));
        const QPoint away(100, 20);
        QTest::mouseMove(&row, away);
        // The window gave it the focus when it came up: Tab reaches it anew.
        panel->clearFocus();
        // Setting the focus on a widget that already has it sends no event, hence the clearFocus()
        // before. The Tab reason is what makes the panel open.
        panel->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(panel->geometry(), panel->openRect(), Settled);
        QVERIFY(panel->icons().first()->hasFocus());
        QTest::qWait(HoverWidget::DelayMs * 2);
        QCOMPARE(panel->geometry(), panel->openRect());

        QSignalSpy deleted(panel, &HoverWidget::deleteIndex);
        QTest::mouseMove(panel, QPoint(20, 10));
        // The pointer has to rest on the panel long enough to be taken as having been there; only
        // then does its leaving outweigh the focused icon.
        QTest::qWait(HoverWidget::DelayMs * 2);
        QTest::mouseMove(&row, away);
        QTRY_COMPARE_WITH_TIMEOUT(deleted.count(), 1, Settled);
        QCOMPARE(panel->geometry(), panel->closedRect());
    }

    void hoverPanelFocusRules()
    {
        // The main window has to be shown, or it could not become the active window after Esc.
        host->main->show();
        QWidget row;
        row.resize(400, 40);
        HoverWidget* panel = makeHoverPanel(&row);
        // The window's own Esc (the main window's closes its options panel).
        int windowEscapes = 0;
        // Would fire if the panel let Esc through; the count of 0 below proves that the panel used
        // the key up.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &row);
        connect(escape, &QShortcut::activated, [&] { ++windowEscapes; });
        row.show();
        QVERIFY(QTest::qWaitForWindowActive(&row));

        // A click into the panel does not open it by itself.
        panel->setFocus(Qt::MouseFocusReason);
        QVERIFY(!panel->isOpening());

        // Tabbing in opens it and focuses the first icon.
        panel->clearFocus();
        panel->setFocus(Qt::TabFocusReason);
        QVERIFY(panel->isOpening());
        // The icon list holds guarded pointers, so data() gives the plain one that can be compared
        // with focusWidget().
        QCOMPARE(QApplication::focusWidget(), panel->icons().first().data());
        QTRY_COMPARE_WITH_TIMEOUT(panel->geometry(), panel->openRect(), Settled);

        // Esc retracts it and hands the keyboard back to the main window.
        QSignalSpy deleted(panel, &HoverWidget::deleteIndex);
        QTest::keyClick(panel->icons().first(), Qt::Key_Escape);
        QVERIFY(panel->isClosing());
        QCOMPARE(windowEscapes, 0);
        QTRY_COMPARE_WITH_TIMEOUT(deleted.count(), 1, Settled);
        QTRY_VERIFY(host->main->isActiveWindow());
    }
};

// PanelHost comes from a header, and its moc output is compiled in here; linking the same output
// from elsewhere as well would define its signals twice.
QL_TEST_MAIN_IMPL(QApplication, TestPanels)
#include "moc_panelhost.cpp"
#include "tst_panels.moc"
