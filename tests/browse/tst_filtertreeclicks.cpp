// The filter tree beside the programme tips, clicked as a listener clicks it: a day and a genre
// chosen, the back link beside each undoes its own choice and the column stays in place.

#include "abstractfiltermodel.h"
#include "button.h"
#include "filtermanager.h"
#include "label.h"
#include "lineedit.h"
#include "listregistration.h"
#include "recordingclock.h"
#include "resultarea.h"
#include "screenfixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListView>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStyleHints>
#include <QTest>
#include <QTreeView>

using namespace ScreenFixture;

namespace
{
const QDateTime kNow(QDate(2026, 12, 13), QTime(12, 0));

void exec(const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query(Database::instance()->connection());
    QVERIFY2(query.prepare(statement), qPrintable(statement));
    for (const QVariant& value : binds)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(statement));
}

// Main genres 1 Musik, 2 Wort, 3 Magazin (no sub-genres); 11 Jazz, 12 Klassik (Musik),
// 21 Hörspiel, 22 Nachrichten (Wort). Tips today: 1 Klassik, 2 Nachrichten; tomorrow: 3 Jazz,
// 4 Hörspiel, 5 Magazin.
void writeTips()
{
    const QList<std::tuple<int, QString, int>> genres = {
        {1, "Musik", 1},       {2, "Wort", 2},     {3, "Magazin", 3},
        {11, "Jazz", 4},       {12, "Klassik", 5}, {21, QString::fromUtf8("Hörspiel"), 6},
        {22, "Nachrichten", 7}};
    for (const auto& [id, name, sequence] : genres)
        exec("insert into define_sendung_genre (id,name,name_en,sequence) values (?,?,?,?)",
             {id, name, name, sequence});
    for (const auto& [id, main] : QList<QPair<int, int>>{{11, 1}, {12, 1}, {21, 2}, {22, 2}})
        exec("insert into relation_sendung_genre_genre (id,main_id) values (?,?)", {id, main});
    const QList<std::tuple<int, QString, int, int>> tips = {{1, "Abendkonzert", 12, 0},
                                                            {2, "Nachtjournal", 22, 0},
                                                            {3, "Jazz am Vormittag", 11, 1},
                                                            {4, "Der Leuchtturm", 21, 1},
                                                            {5, "Morgenmagazin", 3, 1}};
    for (const auto& [id, name, genre, day] : tips)
        exec(
            "insert into pdb_sendungen (id,channel_id,sendung_name,genre,datum,dauer,status,"
            "vorschau_istipp,schon_gehoert,geschuetzt) values (?,10,?,?,?,1800,0,1,0,0)",
            {id, name, genre,
             kNow.addDays(day).addSecs(3600 * id).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))});
    // Station genres for the charts: 1 Rock with 11 Hard Rock, 2 Volksmusik alone.
    exec("insert into define_genre (id,name,name_en,sequence) values (1,'Rock','Rock',1),"
         "(2,'Volksmusik','Volksmusik',2),(11,'Hard Rock','Hard Rock',3)");
    exec("insert into relation_genre_genre (id,main_id) values (11,1)");
}

QList<int> listed(AbstractFilterModel* model)
{
    QList<int> ids;
    QSqlQuery query(Database::instance()->connection());
    if (!query.exec(model->getQuery()))
        return {-1};
    while (query.next())
        ids.append(query.value(0).toInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList names(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QStringList result;
    for (int row = 0; row < model->rowCount(parent); ++row)
        result.append(model->index(row, 0, parent).data().toString());
    return result;
}

} // namespace

class FilterTreeClicksTest : public QObject
{
    Q_OBJECT

    QWidget m_window;

    QTreeView* tree() const { return ExtraView::instance()->filterView(); }
    AbstractFilterModel* model() const { return FilterManager::instance()->currentModel(); }

    // A click on a cell of the tree, where the listener sees it.
    void click(const QModelIndex& index)
    {
        const QRect cell = tree()->visualRect(index);
        QVERIFY2(cell.isValid() && tree()->viewport()->rect().contains(cell.center()),
                 qPrintable(index.data().toString()));
        // Apart by more than a double click's interval, as a listener's clicks are.
        const int apart = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cell.center(), apart);
    }

    QModelIndex rowNamed(const QString& name, const QModelIndex& parent = QModelIndex()) const
    {
        for (int row = 0; row < model()->rowCount(parent); ++row) {
            const QModelIndex index = model()->index(row, 0, parent);
            if (index.data().toString() == name)
                return index;
        }
        return {};
    }

    // The rows of the column begin at its left edge, as before any click.
    void verifyColumnInPlace()
    {
        QCOMPARE(tree()->horizontalScrollBar()->value(), 0);
        for (int row = 0; row < model()->rowCount(); ++row)
            QCOMPARE(tree()->visualRect(model()->index(row, 0)).left(), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(openDatabase());
        SkinFixture::load(QStringLiteral("default"));
        RecordingClock::setSource([] { return kNow; });
        writeTips();
        registerListModels();
        ExtraView* extra = ExtraView::instance();
        extra->setParent(&m_window);
        extra->setGeometry(0, 0, ExtraView::MaxWidth, 420);
        m_window.resize(200, 440);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        // A click during the tree's expand animation is not taken; a listener's comes later.
        tree()->setAnimated(false);
        extra->setGroup(FilterManager::BroadcastProgramTip);
        QCOMPARE(names(model()), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        QCOMPARE(listed(model()), QList<int>({1, 2, 3, 4, 5}));
    }

    void theBackLinkBesideTheGenreUndoesOnlyTheGenre()
    {
        click(model()->index(1, 0));
        click(rowNamed("TEXT_FILTER_DAY_TOMORROW", model()->index(1, 0)));
        QCOMPARE(listed(model()), QList<int>({3, 4, 5}));
        click(model()->index(0, 0));
        // A main genre without sub-genres is a genre row too.
        QCOMPARE(names(model(), model()->index(0, 0)), QStringList({"Musik", "Wort", "Magazin"}));
        click(rowNamed("Wort", model()->index(0, 0)));
        QCOMPARE(listed(model()), QList<int>({4}));
        QCOMPARE(model()->index(0, 1).data().toString(), QString("TEXT_FILTER_ALL"));
        verifyColumnInPlace();

        click(model()->index(0, 1));
        QCOMPARE(names(model()).value(0), QString("TEXT_FILTER_GENRE"));
        QCOMPARE(names(model()).value(1), QString("TEXT_FILTER_DAY_TOMORROW"));
        QCOMPARE(listed(model()), QList<int>({3, 4, 5}));
        verifyColumnInPlace();

        // The genre branch stands open again; a genre can be chosen again, and a search finds
        // within the chosen day.
        QVERIFY(tree()->isExpanded(model()->index(0, 0)));
        click(rowNamed("Magazin", model()->index(0, 0)));
        QCOMPARE(listed(model()), QList<int>({5}));
        click(model()->index(0, 1));
        FilterManager::instance()->slotLineEditTextChanged("jazz");
        QTRY_COMPARE(model()->searchString(), QString("jazz"));
        QCOMPARE(listed(model()), QList<int>({3}));
        FilterManager::instance()->slotLineEditTextChanged(QString());
        QTRY_COMPARE(model()->searchString(), QString());

        // The day's back link brings back every day.
        click(model()->index(1, 1));
        QCOMPARE(names(model()), QStringList({"TEXT_FILTER_GENRE", "TEXT_FILTER_DAY"}));
        QCOMPARE(listed(model()), QList<int>({1, 2, 3, 4, 5}));
        verifyColumnInPlace();
    }

    // The chosen row of a flat tree (the charts') is marked, also after the tree is rebuilt.
    void theChosenChartRowIsMarked()
    {
        ExtraView::instance()->setGroup(FilterManager::ChannelTop);
        QCOMPARE(names(model()), QStringList({"TEXT_FILTER_TOPALL", "Rock", "Volksmusik"}));
        QItemSelectionModel* selection = tree()->selectionModel();
        QTRY_VERIFY(selection->isSelected(model()->index(0, 0)));
        // The row as painted, the pointer away from the column.
        const auto painted = [this](int row) {
            QTest::mouseMove(tree()->viewport(), tree()->viewport()->rect().bottomLeft());
            return tree()->viewport()->grab(tree()->visualRect(model()->index(row, 0))).toImage();
        };
        const QImage plain = painted(1);
        for (int row : {2, 1, 0}) {
            click(model()->index(row, 0));
            QVERIFY(selection->isSelected(model()->index(row, 0)));
            QCOMPARE(selection->selectedIndexes().size(), 1);
            QCOMPARE(model()->currentRow(), row);
            if (row == 1)
                QVERIFY2(painted(1) != plain, "the chosen row looks as when not chosen");
        }
        QCOMPARE(painted(1), plain);
        FilterManager::instance()->updateModel();
        QVERIFY(selection->isSelected(model()->index(0, 0)));
        ExtraView::instance()->setGroup(FilterManager::BroadcastProgramTip);
    }

    // By the keyboard: Tab goes from the search field to the tree, then to the list beside the
    // column, never to the arrows or the count; Enter on an arrow that has the focus chooses the
    // row it brings, as a click on that row would.
    void theKeyboardGoesThroughTheColumnToTheList()
    {
        ExtraView* extra = ExtraView::instance();
        extra->setGroup(FilterManager::ChannelTop);
        QListView list(&m_window);
        list.setGeometry(120, 0, 60, 60);
        list.show();
        extra->chainTabOrderTo(&list);
        // Short enough that the tree scrolls: its down arrow is on.
        extra->setFixedHeight(110);
        QTRY_VERIFY(extra->downButton()->isEnabled());
        m_window.activateWindow();
        extra->searchField()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(extra->searchField()->hasFocus());
        QList<QWidget*> stops;
        for (int i = 0; i < 4 && !list.hasFocus(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops.append(QApplication::focusWidget());
        }
        QCOMPARE(stops, (QList<QWidget*>{tree(), &list}));

        QCOMPARE(model()->currentRow(), 0);
        extra->downButton()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(extra->downButton(), Qt::Key_Return);
        QTRY_COMPARE(model()->currentRow(), 1);
        QVERIFY(tree()->selectionModel()->isSelected(model()->index(1, 0)));
        extra->setMinimumHeight(0);
        extra->setMaximumHeight(QWIDGETSIZE_MAX);
        extra->setGeometry(0, 0, ExtraView::MaxWidth, 420);
        extra->setGroup(FilterManager::BroadcastProgramTip);
    }
};

QL_TEST_WIDGETS_MAIN(FilterTreeClicksTest)
#include "tst_filtertreeclicks.moc"
