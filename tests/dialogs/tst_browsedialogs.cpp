#include "apppaths.h"
#include "browsedialogs.h"
#include "button.h"
#include "combobox.h"
#include "database.h"
#include "lineedit.h"
#include "newpodcasts.h"
#include "newstation.h"
#include "newwishlist.h"
#include "screendialogs.h"
#include "skinfixture.h"
#include "testenv.h"
#include "userdefinedstation.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>

namespace
{

QVariant value(const QString& statement, const QVariantList& binds = {})
{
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
    QVERIFY(query.exec());
}

template <class Dialog> Dialog* framed(Dialog* dialog)
{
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
        exec("insert into define_sendung_genre (id, name, sequence) values (40, 'Musik', 1)");
        exec("insert into define_sendung_genre (id, name, sequence) values (41, 'Jazz', 2)");
        exec("insert into relation_sendung_genre_genre (id, main_id) values (41, 40)");
    }

    void registrationOpensTheDialogsOnTheHost()
    {
        registerBrowseDialogs();
        QVERIFY(ScreenDialogs::instance());
        ScreenDialogs::instance()->openNewWishList(&m_host);
        auto* dialog = m_host.findChild<NewWishList*>();
        QVERIFY(dialog);
        QVERIFY(dialog->keywordField());
        dialog->onClose();
    }

    void stationNeedsANameAndAWebAddress_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<bool>("stored");
        QTest::newRow("valid") << "Mein Radio"
                               << "http://127.0.0.1:9/live"
                               << "" << true;
        QTest::newRow("https with homepage") << "Radio Zwei"
                                             << "https://stream.test.invalid/a"
                                             << "https://radio.test.invalid" << true;
        QTest::newRow("no name") << "  "
                                 << "http://127.0.0.1:9/live"
                                 << "" << false;
        QTest::newRow("file address") << "Datei"
                                      << "file:///etc/passwd"
                                      << "" << false;
        QTest::newRow("no scheme") << "Ohne"
                                   << "stream.test.invalid/live"
                                   << "" << false;
        QTest::newRow("bad homepage") << "Radio Drei"
                                      << "http://127.0.0.1:9/live"
                                      << "javascript:alert(1)" << false;
    }
    void stationNeedsANameAndAWebAddress()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, homepage);
        QFETCH(bool, stored);
        const int before = value("select count(*) from rdb_user_stations").toInt();
        QPointer<NewStation> dialog = framed(new NewStation(0, &m_host));
        QSignalSpy changed(dialog.data(), &NewStation::stationChanged);
        dialog->nameField()->setText(name);
        dialog->urlField()->setText(url);
        dialog->homepageField()->setText(homepage);
        dialog->onOk();
        QCOMPARE(changed.size(), stored ? 1 : 0);
        QCOMPARE(value("select count(*) from rdb_user_stations").toInt(),
                 before + (stored ? 1 : 0));
        if (stored)
            QCOMPARE(
                value("select stream_url from rdb_user_stations where id = ?", {dialog->savedId()})
                    .toString(),
                url);
        else
            dialog->onClose(); // a rejected input keeps the dialog open
    }

    void stationEditKeepsItsRow()
    {
        QPointer<NewStation> add = framed(new NewStation(0, &m_host));
        add->nameField()->setText("Alt");
        add->urlField()->setText("http://127.0.0.1:9/alt");
        add->onOk();
        const int id = add->savedId();
        QVERIFY(id > 0);
        auto* cached =
            dynamic_cast<cUserDefinedStation*>(Database::instance()->getChannel(id + 1000000));
        QVERIFY(cached);
        QPointer<NewStation> edit = framed(new NewStation(id + 1000000, &m_host));
        QCOMPARE(edit->nameField()->text(), QString("Alt"));
        edit->nameField()->setText("Neu");
        edit->urlField()->setText("http://127.0.0.1:9/neu");
        edit->onOk();
        // What the player reads through the record cache changes with the edit.
        QCOMPARE(cached->getDisplayName(), QString("Neu"));
        QCOMPARE(cached->getStreamUrl(), QString("http://127.0.0.1:9/neu"));
        QCOMPARE(edit->savedId(), id);
        QCOMPARE(value("select name from rdb_user_stations where id = ?", {id}).toString(),
                 QString("Neu"));
    }

    void podcastIsStoredSubscribedOnlyForWebAddresses()
    {
        QPointer<NewPodcasts> rejected = framed(new NewPodcasts(0, &m_host));
        rejected->urlField()->setText("ftp://feeds.test.invalid/a.xml");
        rejected->onOk();
        QCOMPARE(value("select count(*) from pdb_podcasts").toInt(), 0);
        rejected->onClose();

        QPointer<NewPodcasts> dialog = framed(new NewPodcasts(0, &m_host));
        dialog->urlField()->setText("http://127.0.0.1:9/feed.xml");
        dialog->onOk();
        QVERIFY(dialog->savedId() > 1000000);
        QCOMPARE(value("select podcast_status from pdb_podcasts where url = ?",
                       {"http://127.0.0.1:9/feed.xml"})
                     .toInt(),
                 1);
    }

    void wishListStoresKeywordAndGenreOnce_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("genreIndex");
        QTest::addColumn<bool>("autoRecord");
        QTest::addColumn<int>("rows");
        QTest::newRow("nothing") << "" << 0 << false << 0;
        QTest::newRow("keyword") << "Jazz" << 0 << false << 1;
        QTest::newRow("same again, recorded") << "Jazz" << 0 << true << 1;
        QTest::newRow("blanks count") << " Jazz " << 0 << false << 2;
        QTest::newRow("genre only") << "" << 1 << true << 3;
        QTest::newRow("quote and semicolon") << "it's; drop" << 0 << false << 4;
    }
    void wishListStoresKeywordAndGenreOnce()
    {
        QFETCH(QString, keyword);
        QFETCH(int, genreIndex);
        QFETCH(bool, autoRecord);
        QFETCH(int, rows);
        QPointer<NewWishList> dialog = framed(new NewWishList(&m_host));
        dialog->keywordField()->setText(keyword);
        dialog->genreBox()->setCurrentIndex(genreIndex);
        if (autoRecord)
            dialog->autoRecordToggle()->setState(Button::Checked);
        dialog->onOk();
        QCOMPARE(
            value("select count(*) from pdb_periodical_recording where eintrag_typ = 3").toInt(),
            rows);
        if (dialog->savedId() > 0) {
            QCOMPARE(value("select stichwort from pdb_periodical_recording where id = ?",
                           {dialog->savedId()})
                         .toString(),
                     keyword);
            QCOMPARE(value("select genre_id from pdb_periodical_recording where id = ?",
                           {dialog->savedId()})
                         .toInt(),
                     genreIndex == 1 ? 40 : 0);
            QCOMPARE(value("select anzahl_teil from pdb_periodical_recording where id = ?",
                           {dialog->savedId()})
                         .toInt(),
                     autoRecord ? 1 : 0);
        }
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
        QVERIFY(NewWishList::deleteWishList(id, true));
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
