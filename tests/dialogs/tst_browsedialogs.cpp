/*
 * Tests the dialog for a new wish list: how it is opened through the registered dialog host, what
 * it stores for a keyword and a genre, when it refuses, and what deleting a wish list leaves
 * behind. initTestCase() creates one main genre with one sub-genre, and the tests count box
 * entries and stored rows on that basis. Nothing resets the tables between tests, so the data rows
 * of the storing test build on each other in order, and a test that adds a genre has to remove it
 * again.
 */
#include "apppaths.h"
#include "browsedialogs.h"
#include "button.h"
#include "combobox.h"
#include "database.h"
#include "label.h"
#include "lineedit.h"
#include "newwishlist.h"
#include "screendialoghost.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>

namespace
{

QVariant value(const QString& statement, const QVariantList& binds = {})
{
    // Gives the first column of the first row, or an invalid QVariant without one, which toInt()
    // reads as 0.
    QSqlQuery query(Database::instance()->connection());
    query.prepare(statement);
    for (const QVariant& bind : binds)
        query.addBindValue(bind);
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

void exec(const QString& statement, const QVariantList& binds = {})
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare(statement);
    for (const QVariant& bind : binds)
        query.addBindValue(bind);
    // On failure QVERIFY marks the running test as failed but returns from this helper alone; the
    // calling test goes on.
    QVERIFY(query.exec());
}

template <class Dialog> Dialog* framed(Dialog* dialog)
{
    // A dialog made directly, without the host, needs its frame built before it is shown.
    dialog->buildFrame();
    dialog->show();
    return dialog;
}

} // namespace

class BrowseDialogsTest : public QObject
{
    Q_OBJECT

    QWidget m_host;

private slots:
    void initTestCase()
    {
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
            "testplayer", "[service]\nhost=service.test.invalid\n"));
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("default"));
        m_host.resize(700, 500);
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
        // Genre 41 is tied to main genre 40, so the genre box offers "Musik" and the sub-genre box
        // "Jazz" below it.
        exec("insert into define_sendung_genre (id, name, sequence) values (40, 'Musik', 1)");
        exec("insert into define_sendung_genre (id, name, sequence) values (41, 'Jazz', 2)");
        exec("insert into relation_sendung_genre_genre (id, main_id) values (41, 40)");
    }

    void registrationOpensTheDialogsOnTheHost()
    {
        ScreenDialogHost::setInstance(browseDialogs());
        QVERIFY(ScreenDialogHost::instance());
        ScreenDialogHost::instance()->openNewWishList(&m_host);
        auto* dialog = m_host.findChild<NewWishList*>();
        QVERIFY(dialog);
        QVERIFY(dialog->keywordField());
        dialog->onClose();
    }

    void wishListStoresKeywordAndGenreOnce_data()
    {
        // The column "rows" is the total in the table after the step, not what the step adds, so
        // the order counts. "Jazz" again leaves it at 1 and is refused, even with recording
        // switched on; " Jazz " with blanks is another keyword and makes 2. For genre index 1,
        // sub-genre index 0 stores the main genre 40 and index 1 stores 41. No program texts are
        // installed in this test, so the refusals show as their keys.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("genreIndex");
        QTest::addColumn<int>("subGenreIndex");
        QTest::addColumn<bool>("autoRecord");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("storedGenre");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("nothing") << "" << 0 << 0 << false << 0 << 0
                                 << "TEXT_POPUP_WISHLIST_NO_INPUT";
        QTest::newRow("keyword") << "Jazz" << 0 << 0 << false << 1 << 0 << "";
        QTest::newRow("same again, recorded")
            << "Jazz" << 0 << 0 << true << 1 << 0 << "TEXT_POPUP_WISHLIST_EXISTS";
        QTest::newRow("blanks count") << " Jazz " << 0 << 0 << false << 2 << 0 << "";
        QTest::newRow("main genre, all of it") << "" << 1 << 0 << true << 3 << 40 << "";
        QTest::newRow("sub-genre") << "" << 1 << 1 << false << 4 << 41 << "";
        QTest::newRow("keyword and sub-genre") << "Live" << 1 << 1 << false << 5 << 41 << "";
        QTest::newRow("quote and semicolon") << "it's; drop" << 0 << 0 << false << 6 << 0 << "";
    }
    void wishListStoresKeywordAndGenreOnce()
    {
        QFETCH(QString, keyword);
        QFETCH(int, genreIndex);
        QFETCH(int, subGenreIndex);
        QFETCH(bool, autoRecord);
        QFETCH(int, rows);
        QFETCH(int, storedGenre);
        QFETCH(QString, refusal);
        QPointer<NewWishList> dialog = framed(new NewWishList(&m_host));
        QVERIFY(!dialog->subGenreBox()->isEnabled());
        dialog->keywordField()->setText(keyword);
        dialog->genreBox()->setCurrentIndex(genreIndex);
        QCOMPARE(dialog->subGenreBox()->isEnabled(), genreIndex > 0);
        // Has to follow the choice of the main genre, which fills this box.
        dialog->subGenreBox()->setCurrentIndex(subGenreIndex);
        if (autoRecord)
            dialog->autoRecordToggle()->setState(Button::Checked);
        dialog->onOk();
        QCOMPARE(
            value("select count(*) from pdb_periodical_recording where eintrag_typ = 3").toInt(),
            rows);
        QCOMPARE(dialog->refusal()->line()->text(), refusal);
        if (!refusal.isEmpty()) {
            // Refused: the dialog stays with the keyword field marked.
            QVERIFY(dialog->keywordField()->hasErrorStyle());
            QVERIFY(dialog->savedId() == 0);
            dialog->onClose();
            return;
        }
        // anzahl_teil holds the recording switch as 0 or 1. The row "main genre, all of it" is
        // thus expected as "|40|1", with the empty keyword in front.
        QCOMPARE(SqlTest::rows(QString("select stichwort, genre_id, anzahl_teil from "
                                       "pdb_periodical_recording where id = %1")
                                   .arg(dialog->savedId())),
                 QStringList{QString("%1|%2|%3").arg(keyword).arg(storedGenre).arg(autoRecord)});
    }

    void subGenresFollowTheMainGenre()
    {
        QPointer<NewWishList> dialog = framed(new NewWishList(&m_host));
        // One entry is the prompt and one is "Musik"; "Jazz" is missing because it is a sub-genre.
        QCOMPARE(dialog->genreBox()->count(), 2);
        QCOMPARE(dialog->subGenreBox()->count(), 1);
        QCOMPARE(dialog->subGenreBox()->itemText(0), QString("TEXT_GENRE_ALL"));
        dialog->genreBox()->setCurrentIndex(1);
        QCOMPARE(dialog->subGenreBox()->count(), 2);
        QCOMPARE(dialog->subGenreBox()->itemText(1), QString("Jazz"));
        // The entry carries the genre id as its data, and 41 is what the storing test finds in
        // genre_id.
        QCOMPARE(dialog->subGenreBox()->itemData(1).toInt(), 41);
        // Back to "choose": the box is disabled but keeps its entries.
        dialog->genreBox()->setCurrentIndex(0);
        QVERIFY(!dialog->subGenreBox()->isEnabled());
        QCOMPARE(dialog->subGenreBox()->count(), 2);
        dialog->onClose();
    }

    // A main genre without sub-genres is offered too and is stored as chosen; its sub-genre box
    // has nothing to offer.
    void aMainGenreWithoutSubGenresIsOffered()
    {
        exec("insert into define_sendung_genre (id, name, sequence) values (42, 'Magazin', 3)");
        // A guard is used because a failed check leaves the function early. A left-over genre 42
        // would change the box counts that other tests expect.
        const auto drop = qScopeGuard([] {
            exec("delete from define_sendung_genre where id = 42");
            exec("delete from pdb_periodical_recording where genre_id = 42");
        });
        QPointer<NewWishList> dialog = framed(new NewWishList(&m_host));
        QCOMPARE(dialog->genreBox()->count(), 3);
        QCOMPARE(dialog->genreBox()->itemText(1), QString("Musik"));
        QCOMPARE(dialog->genreBox()->itemText(2), QString("Magazin"));
        dialog->genreBox()->setCurrentIndex(2);
        QVERIFY(!dialog->subGenreBox()->isEnabled());
        QCOMPARE(dialog->subGenreBox()->count(), 1);
        // With no sub-genre to choose, the id of the main genre itself is stored.
        dialog->onOk();
        QVERIFY(dialog->savedId() > 0);
        QCOMPARE(
            value("select genre_id from pdb_periodical_recording where id = ?", {dialog->savedId()})
                .toInt(),
            42);
    }

    void deletingAWishListKeepsItsBroadcasts()
    {
        exec("insert into pdb_periodical_recording (eintrag_typ, stichwort, genre_id) values "
             "(3, 'Weg', 0)");
        const int id =
            value("select id from pdb_periodical_recording where stichwort = 'Weg'").toInt();
        exec("insert into pdb_sendungen (channel_id, datum, dauer, status) values (1, "
             "'2030-01-01T10:00:00', 60, 0)");
        const int broadcast = value("select max(id) from pdb_sendungen").toInt();
        exec("insert into relation_sendung_wishlist (pdb_periodical_recording_id, sendungen_id) "
             "values (?, ?)",
             {id, broadcast});
        // The wish list is tied to the broadcast in relation_sendung_wishlist. Deleting takes the
        // list and that link away but must leave the broadcast, which is a row of its own.
        QVERIFY(NewWishList::deleteWishList(id, true, nullptr));
        QCOMPARE(value("select count(*) from pdb_periodical_recording where id = ?", {id}).toInt(),
                 0);
        QCOMPARE(value("select count(*) from relation_sendung_wishlist where "
                       "pdb_periodical_recording_id = ?",
                       {id})
                     .toInt(),
                 0);
        QCOMPARE(value("select count(*) from pdb_sendungen where id = ?", {broadcast}).toInt(), 1);
    }
};

QL_TEST_WIDGETS_MAIN(BrowseDialogsTest)
#include "tst_browsedialogs.moc"
