/*
 * Exercises the one shared ExtraView: the text of its result line, its answer to a search without
 * hits, and the two arrow buttons that scroll the filter tree. The tests emit the signals of
 * buttons, filter manager and scroll timer's triggers themselves and read the widgets afterwards.
 * As the instance lives on between tests, they detach their models and clear the search field.
 * Until the last test installs the program texts, the line shows text keys, which the comparisons
 * rely on; that test therefore has to stay last.
 */
#include "button.h"
#include "database.h"
#include "filtermanager.h"
#include "label.h"
#include "lineedit.h"
#include "programtexts.h"
#include "resultarea.h"
#include "screenfixture.h"

#include <QFontMetrics>
#include <QLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

using namespace ScreenFixture;

class ResultAreaTest : public QObject
{
    Q_OBJECT

    static bool disabled(const Button* button) { return button->state() & Button::Disabled; }

    // A filter tree of `rows` plain rows in the result area.
    static void fillTree(QStandardItemModel& model, int rows)
    {
        // The model belongs to the calling test, while the tree is shared. A test has to take the
        // model off the tree before it returns.
        model.clear();
        for (int i = 0; i < rows; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("filter row %1").arg(i)));
        QTreeView* tree = ExtraView::instance()->filterView();
        tree->setModel(&model);
        // Layout and pending events are worked off here, so the scroll bar's range and the
        // buttons' states are up to date when the caller reads them.
        tree->doItemsLayout();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(openDatabase());
        SkinFixture::load(QStringLiteral("default"));
        ExtraView* view = ExtraView::instance();
        // The fixed size decides how many rows fit: two need no scrolling, 40 or 60 do.
        view->resize(113, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    void resultTextByGroup_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        // The rows cover the borders between kinds: 1 to 7 are stations, 8 to 13 broadcasts, 14 to
        // 16 recordings, 17 to 20 podcasts. Group 0 and group 21 fall back to broadcasts. A count
        // of 1 takes the singular key, except for stations, which use the same key for one and
        // many.
        QTest::newRow("999 stations") << 999 << 1 << "999 TEXT_FILTER_RESULTS_STATION";
        QTest::newRow("1234 stations") << 1234 << 3 << "1.234 TEXT_FILTER_RESULTS_STATION";
        // One point goes before the last three digits and no further one: 1234567 becomes
        // 1234.567, and 999 has none.
        QTest::newRow("1234567 stations") << 1234567 << 7 << "1234.567 TEXT_FILTER_RESULTS_STATION";
        QTest::newRow("one station") << 1 << 6 << "1 TEXT_FILTER_RESULTS_STATION";
        QTest::newRow("one broadcast") << 1 << 8 << "1 TEXT_FILTER_RESULT_BROADCAST";
        QTest::newRow("broadcasts") << 12 << 13 << "12 TEXT_FILTER_RESULTS_BROADCAST";
        QTest::newRow("no group") << 0 << 0 << "0 TEXT_FILTER_RESULTS_BROADCAST";
        QTest::newRow("past the groups") << 1 << 21 << "1 TEXT_FILTER_RESULT_BROADCAST";
        QTest::newRow("one recording") << 1 << 14 << "1 TEXT_FILTER_RESULT_RECORD";
        QTest::newRow("recordings") << 2000 << 16 << "2.000 TEXT_FILTER_RESULTS_RECORD";
        QTest::newRow("one podcast") << 1 << 20 << "1 TEXT_FILTER_RESULT_PODCAST";
        QTest::newRow("podcasts") << 3 << 17 << "3 TEXT_FILTER_RESULTS_PODCAST";
    }
    void resultTextByGroup()
    {
        QFETCH(int, count);
        QFETCH(int, group);
        QFETCH(QString, text);
        QCOMPARE(ExtraView::resultText(count, group), text);
    }

    void topStationsShowTheirUpdateDate()
    {
        // The stored time begins with year, month and day, so 20261107093000 is shown as 07.11. In
        // group 5 this date replaces the count, and the 100 does not appear.
        Database::instance()->setSysVal("DB_Topsender_Time", "20261107093000", true);
        QCOMPARE(ExtraView::resultText(100, 5), QString("TEXT_FILTER_TOPDATE 07.11."));
        // Charts never fetched (as offline on a first start): no empty date, the count.
        Database::instance()->setSysVal("DB_Topsender_Time", "", true);
        QCOMPARE(ExtraView::resultText(0, 5), QString("0 TEXT_FILTER_RESULTS_STATION"));
    }

    void countReachesTheLabel()
    {
        ExtraView* view = ExtraView::instance();
        // The call stands for the signal a finished query would send, and the label must follow it
        // directly.
        view->onResultCountChanged(1234);
        // No group chosen yet: counted as broadcasts.
        QCOMPARE(view->resultLabel()->text(), QString("1.234 TEXT_FILTER_RESULTS_BROADCAST"));
    }

    // A search without hits keeps its text; the result line says so and the field keeps its
    // red border until the text changes.
    void searchWithoutHitsSaysSo()
    {
        ExtraView* view = ExtraView::instance();
        LineEdit* field = view->searchField();
        // The text is set before the error is raised, because the result line names the text that
        // was searched for.
        field->setText("xyz");
        view->onResultCountChanged(0);
        // Emitted by hand, so no real query has to fail for this test.
        emit FilterManager::instance()->searchStringError();
        // The label writes in capitals.
        QCOMPARE(view->resultLabel()->text().toLower(), QString("xyz text_filter_no_hits"));
        QTRY_VERIFY(field->styleSheet().contains("#cc0000"));
        QTest::qWait(400); // no short flash: the border stays
        QVERIFY(field->styleSheet().contains("#cc0000"));
        QCOMPARE(field->text(), QString("xyz"));

        // Changing the text takes the border away at once, so this is checked without waiting.
        field->setText("xy");
        QVERIFY(!field->styleSheet().contains("#cc0000"));
        view->onResultCountChanged(3);
        QVERIFY(view->resultLabel()->text().endsWith("TEXT_FILTER_RESULTS_BROADCAST"));
        // With an empty field, a count of 0 is an ordinary result and not a failed search, so the
        // line shows the count again.
        field->clear();
        view->onResultCountChanged(0);
        QCOMPARE(view->resultLabel()->text(), QString("0 TEXT_FILTER_RESULTS_BROADCAST"));
    }

    void arrowsFollowTheTreesScrolling()
    {
        ExtraView* view = ExtraView::instance();
        QStandardItemModel model;
        fillTree(model, 2);
        // A maximum of 0 means that everything fits, so neither arrow has anywhere to go.
        QCOMPARE(view->filterView()->verticalScrollBar()->maximum(), 0);
        QVERIFY(disabled(view->upButton()));
        QVERIFY(disabled(view->downButton()));

        fillTree(model, 60);
        QScrollBar* bar = view->filterView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QVERIFY(disabled(view->upButton()));
        QVERIFY(!disabled(view->downButton()));

        // One click moves by one single step. Leaving the top enables the up button, and returning
        // to 0 disables it again.
        emit view->downButton()->clicked();
        QCOMPARE(bar->value(), bar->singleStep());
        QVERIFY(!disabled(view->upButton()));
        emit view->upButton()->clicked();
        QCOMPARE(bar->value(), 0);
        QVERIFY(disabled(view->upButton()));
        // The model ends with this test, so the shared tree lets go of it first.
        view->filterView()->setModel(nullptr);
    }

    void hoveringDownScrollsToTheEndAndStops()
    {
        ExtraView* view = ExtraView::instance();
        QStandardItemModel model;
        fillTree(model, 40);
        QScrollBar* bar = view->filterView()->verticalScrollBar();
        // More than one step must be needed, or the test could not tell stepwise scrolling from a
        // jump to the end.
        QVERIFY(bar->maximum() > bar->singleStep());
        // Records each new value of the bar. Starting from 0, the values are multiples of the
        // single step, apart from the last, which is cut off at the maximum: with a step of 20 and
        // a maximum of 310 they end in 300, 310.
        QSignalSpy steps(bar, &QScrollBar::valueChanged);

        emit view->downButton()->hoverActionStart();
        QVERIFY(view->scrollTimer()->isActive());
        QCOMPARE(view->scrollTimer()->interval(), ExtraView::ScrollIntervalMs);
        // Scrolling takes one timer interval per step, so the way to the end gets a long time
        // limit. The timer then has to stop by itself, with no leave signal sent.
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 20000);
        QVERIFY(!view->scrollTimer()->isActive());
        QVERIFY(disabled(view->downButton()));
        QVERIFY(!disabled(view->upButton()));
        // One single step per tick.
        for (const QList<QVariant>& step : steps)
            QVERIFY(step.at(0).toInt() % bar->singleStep() == 0 ||
                    step.at(0).toInt() == bar->maximum());
        QVERIFY(steps.size() > 1);

        emit view->upButton()->hoverActionStart();
        QTRY_VERIFY(bar->value() < bar->maximum());
        // Leaving the button must stop the timer midway, before the top is reached.
        emit view->upButton()->leaveSignal();
        QVERIFY(!view->scrollTimer()->isActive());
        const int stopped = bar->value();
        QTest::qWait(250); // nothing happens: the view stays where it stopped
        QCOMPARE(bar->value(), stopped);
        view->filterView()->setModel(nullptr);
    }
    // The result line is as tall as the lines its text takes in its font: a search without hits
    // names the search and wraps ("KEINE TREFFER FÜR „JAZZLOUNGE“"), a count takes one line.
    // Last: the program's texts stay installed.
    void theResultLineFitsItsText_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height"); // of the column
        QTest::newRow("no hits") << "Jazzlounge" << 0 << 300;
        QTest::newRow("no hits, two words") << "Klassik am Abend" << 0 << 300;
        QTest::newRow("a count") << "" << 1234 << 300;
        // In a column of 70 pixels the wrapped message still has to fit whole, with the line
        // ending above the lower edge of the view.
        QTest::newRow("no hits, a short column") << "Jazzlounge" << 0 << 70;
    }
    void theResultLineFitsItsText()
    {
        // Runs for every data row, and from here on the line holds real words, whose length makes
        // it wrap.
        QVERIFY(installProgramTexts());
        QFETCH(QString, search);
        QFETCH(int, count);
        QFETCH(int, height);
        ExtraView* view = ExtraView::instance();
        view->resize(ExtraView::MaxWidth, height);
        view->searchField()->setText(search);
        view->onResultCountChanged(count);
        // Applies the new column height and text before anything is measured; otherwise the line
        // could still have its old geometry.
        view->layout()->activate();
        QCoreApplication::processEvents();
        Label* line = view->resultLabel();
        const QRect text = line->contentsRect();
        // The text is measured with the label's own font, width and alignment. The height of 10000
        // is no limit, so the result is the height the wrapped text really needs.
        const QRect needed =
            QFontMetrics(line->font())
                .boundingRect(QRect(0, 0, text.width(), 10000),
                              int(line->alignment()) | Qt::TextWordWrap, line->text());
        QVERIFY2(text.height() >= needed.height() && line->geometry().bottom() < view->height(),
                 qPrintable(QStringLiteral("\"%1\": %2 px high, its text needs %3 px")
                                .arg(line->text())
                                .arg(text.height())
                                .arg(needed.height())));
        view->searchField()->clear();
    }
};

QL_TEST_WIDGETS_MAIN(ResultAreaTest)
#include "tst_resultarea.moc"
