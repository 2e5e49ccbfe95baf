/*
 * Checks the podcast detail page against a fixture database, from the offered functions and shown
 * texts to the dialogs, links and files it touches. The first slot inserts the podcasts and
 * episodes and builds one page, which the later slots share. A test picks what is shown with
 * SetId, where index 0 is the podcast itself and higher indexes are its episodes, and then reads
 * the page's blocks. Qt Test runs the slots in the order they are declared, and this matters: the
 * deletion test removes the file that the label test needs for its downloaded episode.
 */
#include "catalogfixture.h"
#include "detailcontentwidget.h"
#include "detailfunctionwidget.h"
#include "detailinfowidget.h"
#include "detailpagetesting.h"
#include "detailstatuswidget.h"
#include "detailviewfactory.h"
#include "dialogrecorder.h"
#include "label.h"
#include "playerpopup.h"
#include "podcast.h"
#include "podcastsdetailview.h"
#include "podcastseqwidget.h"
#include "seqzeile.h"
#include "skinfixture.h"

#include <QDesktopServices>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace DetailPageTesting;

namespace
{

// Editable and Own are inserted through the same helper as the other two, and no column marks them
// as special. The settings entry expected for them therefore hangs on the id, so these numbers
// can't be changed freely.
enum Id {
    Unsubscribed = 40,
    Subscribed = 41,
    Editable = 20000,
    Own = 1000005,
};

// Reads the database rather than the page, so a test sees what was really stored.
int storedStatus(int id)
{
    return Fixture::value("select podcast_status from pdb_podcasts where id = ?", {id}).toInt();
}

} // namespace

// Takes the addresses the page hands to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by its name "open", so it has to stay a slot with a single
    // QUrl argument.
    void open(const QUrl& url) { opened.append(url); }
};

class TestPodcastsDetailView : public QObject
{
    Q_OBJECT

    DialogRecorder m_dialogs;
    QWidget m_window;
    // The page is also a child of m_window. Members are destroyed in reverse order, so the page
    // goes first and leaves its parent's child list; declared before m_window, it would be deleted
    // twice.
    std::unique_ptr<DetailView> m_page;
    QTemporaryDir m_files;
    QString m_episodeFile;

    // The cast is unchecked: it relies on type 3 in initTestCase producing a podcast page, and on
    // that slot having run.
    PodcastsDetailView* page() const { return static_cast<PodcastsDetailView*>(m_page.get()); }

    // The title is stored with a blank on either side, for example " Podcast 40 ", while the tests
    // expect the page to show "Podcast 40".
    static void podcast(int id, int status, const QString& homepage = QString())
    {
        Fixture::exec("insert into pdb_podcasts (id, titel, description, url, homepage, "
                      "podcast_status, autor, ratingsum, ratingcount) values (?, ?, 'Worum es "
                      "geht', 'http://127.0.0.1:9/feed.xml', ?, ?, 'Redaktion', 2, 7)",
                      {id, QString(" Podcast %1 ").arg(id), homepage, status});
    }

    static void episode(int podcastId, const QString& title, const QString& datum,
                        const QString& file)
    {
        // The path comes before the date in the column list, the reverse of the parameter order,
        // so the bound values are swapped to match.
        Fixture::exec("insert into pdb_podcast_folgen (podcast_id, titel, description, "
                      "enclosure_url, datei_pfad, datum) values (?, ?, 'Inhalt', ?, ?, ?)",
                      {podcastId, title, "http://127.0.0.1:9/" + title + ".mp3", file, datum});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        QVERIFY(m_files.isValid());
        SkinFixture::load(QStringLiteral("default"));
        podcast(Unsubscribed, 0, "https://podcast.example/");
        podcast(Subscribed, 1, "ftp://podcast.example/");
        podcast(Editable, 0);
        podcast(Own, 1);
        // The file has to exist on disk, because the deletion test checks that it stays after a
        // refusal and goes after consent.
        m_episodeFile = m_files.filePath("folge3.mp3");
        QFile file(m_episodeFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("audio");
        file.close();
        // The three episodes cover an empty path, a path too short to count and a real file. Their
        // dates rise, so newest first gives index 1 for Folge 3, index 2 for Folge 2 and index 3
        // for Folge 1.
        episode(Subscribed, "Folge 1", "20240101", QString());
        episode(Subscribed, "Folge 2", "20240201", "x"); // one character: no file
        episode(Subscribed, "Folge 3", "20240301", m_episodeFile);

        m_window.resize(800, 500);
        m_page.reset(createDetailView(3, &m_window));
        QVERIFY(m_page);
        m_page->setGeometry(m_window.rect());
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    // The function lists are compared whole, so a missing, extra or reordered entry fails the row.
    // The ids are cast because the column is declared as int and QTest wants exactly that type,
    // not the enum.
    void labelsFollowTheSubscriptionAndTheEpisode_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("functions");

        QTest::newRow("not subscribed")
            << int(Unsubscribed) << 0 << QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_PODABO"};
        QTest::newRow("editable catalogue podcast")
            << int(Editable) << 0
            << QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_PODABO", "TEXT_OPTIONS_SETTINGS"};
        const QStringList subscribed = {"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_PODABO_NO",
                                        "TEXT_OPTIONS_KATEGORIE"};
        QTest::newRow("subscribed")
            << int(Subscribed) << 0 << subscribed + QStringList{"TEXT_OPTIONS_POD_DOWNLOAD_ALL"};
        // Index 1 is Folge 3, whose file exists, so deleting takes the place of downloading.
        QTest::newRow("downloaded episode")
            << int(Subscribed) << 1
            << subscribed + QStringList{"TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE"};
        // Index 2 is Folge 2 with the path "x", which must still be offered for download.
        QTest::newRow("one-character path")
            << int(Subscribed) << 2
            << subscribed + QStringList{"TEXT_OPTIONS_DOWNLOAD_PODCAST_FOLGE"};
        QTest::newRow("own podcast")
            << int(Own) << 0
            << subscribed + QStringList{"TEXT_OPTIONS_POD_DOWNLOAD_ALL", "TEXT_OPTIONS_SETTINGS"};
    }

    void labelsFollowTheSubscriptionAndTheEpisode()
    {
        QFETCH(int, id);
        QFETCH(int, index);
        QFETCH(QStringList, functions);
        m_page->SetId(id, index);
        QCOMPARE(functionTexts(m_page.get()), functions);
        QCOMPARE(m_page->infoBlock()->votingOn(), id != Own);
        const bool subscribed = id == Subscribed || id == Own;
        QCOMPARE(m_page->statusBlock()->lines().size(), subscribed ? 1 : 0);
        // Episodes newest first: index 1 is the newest.
        const QString title = m_page->contentBlock()->titleLabel()->accessibleName();
        // With three episodes, index 1 gives 4 - 1, Folge 3, and index 2 gives Folge 2.
        QCOMPARE(title,
                 index == 0 ? QString("Podcast %1").arg(id) : QString("Folge %1").arg(4 - index));
    }

    // A podcast's title is stored as plain text and shows as it is; the descriptions of the
    // podcast and its episodes are HTML and show rendered.
    void titlesAsStoredDescriptionsRendered()
    {
        const int id = 9601;
        Fixture::exec(
            "insert into pdb_podcasts (id, titel, description, url, podcast_status) "
            "values (?, 'Rock &amp; Pop <im> 1 < 2', ?, 'http://127.0.0.1:9/p.xml', 1)",
            {id, "<p>Über <b>Jazz</b> &amp; <a href=\"https://x.example/\">mehr</a></p>"});
        // The title looks like a tag and must survive as text, while the escaped &lt;b&gt; in the
        // description must come out as a visible <b>.
        Fixture::exec("insert into pdb_podcast_folgen (podcast_id, titel, description, "
                      "enclosure_url, datum) values (?, 'Folge <1>', '<p>Teil 1 &lt;b&gt;</p>', "
                      "'http://127.0.0.1:9/f.mp3', '20240101')",
                      {id});
        // A failing QCOMPARE returns from the function at once; the guard still removes the rows
        // then, so later tests don't meet them.
        const auto forget = qScopeGuard([id] {
            Fixture::exec("delete from pdb_podcasts where id = ?", {id});
            Fixture::exec("delete from pdb_podcast_folgen where podcast_id = ?", {id});
        });
        const DetailContentWidget* content = m_page->contentBlock();
        // Renders the label's markup back to plain text. A title set without escaping would show
        // up here: <im> would vanish as an unknown tag and &amp; would shrink to &.
        const auto shown = [](const Label* label) {
            return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        };
        m_page->SetId(id, 0);
        QCOMPARE(shown(content->titleLabel()), QString("Rock &amp; Pop <im> 1 < 2"));
        QCOMPARE(content->titleLabel()->accessibleName(), QString("Rock &amp; Pop <im> 1 < 2"));
        QCOMPARE(shown(content->subTitleLabel()), QString::fromUtf8("Über Jazz & mehr"));
        QCOMPARE(content->subTitleLabel()->accessibleName(), QString::fromUtf8("Über Jazz & mehr"));
        m_page->SetId(id, 1);
        QCOMPARE(shown(content->titleLabel()), QString("Folge <1>"));
        QCOMPARE(shown(content->subTitleLabel()), QString("Teil 1 <b>"));
        QCOMPARE(content->subTitleLabel()->accessibleName(), QString("Teil 1 <b>"));
    }

    // A podcast read from its feed shows its title as plain text and its show notes formatted,
    // the same way as those of the catalogue; notes stored as plain text keep their lines.
    void feedTextsShowLikeTheCatalogues()
    {
        const QString notes = "<p>Heute <b>zu Gast</b>:</p><ul><li>Jazz</li><li>Rock</li></ul>"
                              "<p>Tipp: &lt;word&gt;</p>";
        // Title and second description are escaped twice. Reading the XML turns &amp;amp; into
        // &amp;, and decoding that as HTML gives &. In the same way &lt;b&gt;fett&lt;/b&gt; first
        // becomes a bold tag and then just "fett". The CDATA notes are escaped only once, as HTML.
        const QString feed =
            "<rss><channel><title>Podcast &amp;amp; Freunde &lt;b&gt;fett&lt;/b&gt;</title>"
            "<description>Zeile eins\nZeile zwei</description>"
            "<item><title>Formatiert</title><pubDate>03 Jan 2024</pubDate><description><![CDATA[" +
            notes +
            "]]></description><enclosure url=\"http://127.0.0.1:9/a.mp3\"/></item>"
            "<item><title>Zeilen</title><pubDate>02 Jan 2024</pubDate><description>Erste &amp;amp; "
            "beste\nmit &amp;lt;word&amp;gt;</description>"
            "<enclosure url=\"http://127.0.0.1:9/b.mp3\"/></item></channel></rss>";
        cPodcast read;
        read.setUrl("http://127.0.0.1:9/freunde.xml");
        QVERIFY(read.parseFeed(feed));
        // The id is read after parsing because the catalogue rows and the cleanup below are keyed
        // on it.
        const int id = read.getId();
        // Beside them the same notes from the catalogue, and notes stored as plain text.
        Fixture::exec("insert into pdb_podcast_folgen (podcast_id, titel, description, "
                      "enclosure_url, datum) values (?, 'Katalog', ?, 'http://127.0.0.1:9/c.mp3', "
                      "'20240101'), (?, 'Alt', ?, 'http://127.0.0.1:9/d.mp3', '20231231')",
                      {id, notes, id, "Alte Zeile\nNeue Zeile"});
        const auto forget = qScopeGuard([id] {
            Fixture::exec("delete from pdb_podcasts where id = ?", {id});
            Fixture::exec("delete from pdb_podcast_folgen where podcast_id = ?", {id});
        });
        const DetailContentWidget* content = m_page->contentBlock();
        // Paragraphs, list items and line breaks each end a line in the plain text, so the
        // comparison shows whether the line structure survived.
        const auto lines = [](const Label* label) {
            QTextDocument shown;
            shown.setHtml(label->text());
            return shown.toPlainText().trimmed().split('\n');
        };
        m_page->SetId(id, 0);
        QCOMPARE(lines(content->titleLabel()), QStringList{"Podcast & Freunde fett"});
        QCOMPARE(lines(content->subTitleLabel()), (QStringList{"Zeile eins", "Zeile zwei"}));
        auto* list = qobject_cast<PodcastSeqWidget*>(content->sequenceWidget());
        QVERIFY(list);
        QVERIFY(!list->rows().isEmpty());
        // The episode list's header (shortened to its room).
        const QString header = static_cast<SeqZeile*>(list->rows().first())->title()->text();
        // Only the beginning is compared, since the cut depends on the width available.
        QVERIFY2(header.startsWith("Podcast & Freunde f"), qPrintable(header));

        // By date, index 1 is Formatiert, 2 is Zeilen, 3 is Katalog and 4 is Alt.
        const QStringList formatted{"Heute zu Gast:", "Jazz", "Rock", "Tipp: <word>"};
        m_page->SetId(id, 1);
        QCOMPARE(lines(content->subTitleLabel()), formatted);
        const QString fromTheFeed = content->subTitleLabel()->text();
        m_page->SetId(id, 3);
        // Compares the raw label text, so the notes from the feed must match the catalogue's in
        // their markup too, not just in the words.
        QCOMPARE(content->subTitleLabel()->text(), fromTheFeed);
        m_page->SetId(id, 2);
        QCOMPARE(lines(content->subTitleLabel()), (QStringList{"Erste & beste", "mit <word>"}));
        m_page->SetId(id, 4);
        // In HTML a bare newline collapses into a space, so plain notes need their line breaks
        // converted to stay on two lines.
        QCOMPARE(lines(content->subTitleLabel()), (QStringList{"Alte Zeile", "Neue Zeile"}));
        QCOMPARE(content->subTitleLabel()->accessibleName(), QString("Alte Zeile\nNeue Zeile"));
    }

    void episodeListBesideThePage()
    {
        // The podcast's episodes, newest first, with the shown one marked (disabled).
        m_page->SetId(Subscribed, 2);
        auto* list = qobject_cast<PodcastSeqWidget*>(m_page->contentBlock()->sequenceWidget());
        QVERIFY(list);
        QCOMPARE(list->podcast(), page()->podcast());
        QList<bool> enabled;
        for (QWidget* row : list->rows())
            enabled.append(static_cast<SeqZeile*>(row)->isRowEnabled());
        // Row 0 is the header and the episodes follow, so a row's position equals the index given
        // to SetId; index 2 disables the third entry.
        QCOMPARE(enabled, (QList<bool>{true, true, false, true}));
        // A podcast without episodes has none.
        m_page->SetId(Unsubscribed, 0);
        QVERIFY(!m_page->contentBlock()->sequenceWidget());
    }

    void subscribeToggles()
    {
        m_page->SetId(Unsubscribed, 0);
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_PODABO")->clicked();
        // Polls with the event loop running, so the status may also be stored some time after the
        // click.
        QTRY_COMPARE(storedStatus(Unsubscribed), 1);
        m_page->refresh();
        QVERIFY(functionLabel(m_page.get(), "TEXT_OPTIONS_PODABO_NO"));
        QVERIFY(m_page->statusBlock()->lines().first()->text().endsWith("TEXT_STATUS_PODABO"));

        // The label is looked up again after the refresh instead of being kept from before. This
        // second half also puts the status back to 0.
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_PODABO_NO")->clicked();
        QTRY_COMPARE(storedStatus(Unsubscribed), 0);
        m_page->refresh();
        QVERIFY(functionLabel(m_page.get(), "TEXT_OPTIONS_PODABO"));
    }

    void deletingAnEpisodeAsksFirst()
    {
        m_page->SetId(Subscribed, 1);
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE")->clicked();
        // Answer 0 declines and must leave the file alone; answer 1 further down confirms.
        QVERIFY(answerQuestion(&m_window, 0));
        QVERIFY(QFile::exists(m_episodeFile));

        emit functionLabel(m_page.get(), "TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE")->clicked();
        // Checked while the question is still open: the click alone must not delete anything.
        QVERIFY(QFile::exists(m_episodeFile));
        QVERIFY(answerQuestion(&m_window, 1));
        QVERIFY(!QFile::exists(m_episodeFile));
        // No refresh is called here, so the page has to switch its entry from deleting to
        // downloading by itself.
        QVERIFY(functionLabel(m_page.get(), "TEXT_OPTIONS_DOWNLOAD_PODCAST_FOLGE"));
    }

    void unknownIdLeavesThePage()
    {
        m_page->SetId(Subscribed, 2);
        // No podcast has this id. The id, the index, the podcast object and the title must all
        // keep their old values, so a failed lookup may not leave the page half changed.
        m_page->SetId(4242, 0);
        QCOMPARE(m_page->id(), int(Subscribed));
        QCOMPARE(m_page->second(), 2);
        QCOMPARE(page()->podcast()->getId(), int(Subscribed));
        QCOMPARE(m_page->contentBlock()->titleLabel()->accessibleName(), QString("Folge 2"));
    }

    // Home pages open only for http and https; own podcasts are not recommended.
    void cornerButtons()
    {
        UrlRecorder urls;
        QDesktopServices::setUrlHandler("https", &urls, "open");
        // The ftp handler is there to catch a mistake: if the page did pass on the ftp address of
        // Subscribed, it would be recorded and the comparison with the single https address would
        // fail.
        QDesktopServices::setUrlHandler("ftp", &urls, "open");
        m_page->SetId(Unsubscribed, 0);
        page()->slotHome();
        m_page->SetId(Subscribed, 0);
        page()->slotHome();
        QCOMPARE(urls.opened, QList<QUrl>{QUrl("https://podcast.example/")});
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("ftp");

        // Drops dialogs recorded by earlier tests, since the list is compared as a whole below.
        m_dialogs.opened.clear();
        m_page->SetId(Own, 0);
        // Maps the tooltip of each label that isn't hidden to its enabled state. Own was inserted
        // without a home page, so both of its buttons are expected to be present but disabled.
        QHash<QString, bool> enabled;
        for (Label* label : m_page->infoBlock()->findChildren<Label*>())
            if (!label->isHidden() && !label->toolTip().isEmpty())
                enabled.insert(label->toolTip(), label->isEnabled());
        QCOMPARE(enabled, (QHash<QString, bool>{{"TEXT_OPTIONS_TOOL_HOME_PODCAST", false},
                                                {"TEXT_OPTIONS_TOOL_EMPFEHLEN_PODCAST", false}}));
        m_page->SetId(Unsubscribed, 0);
        page()->slotRecommend();
        QCOMPARE(m_dialogs.opened, (QList<QPair<QString, int>>{{"recommend2", int(Unsubscribed)}}));
    }
};

// The moc output is included below because the Q_OBJECT classes are declared in this source file
// and not in a header.
QL_TEST_WIDGETS_MAIN(TestPodcastsDetailView)
#include "tst_podcastsdetailview.moc"
