/*
 * Drives the detail page of a broadcast against a test database and checks the texts it shows and
 * what its action lines do to the stored rows, the files and the recording engine, which a double
 * stands in for. initTestCase() builds one window, one screen and one page that the cases share: a
 * case writes its rows, calls SetId(), then reads labels back or emits their clicked() signal.
 * Cases about lists and neighbours let the screen open a page of its own instead. Rows, navigation
 * and the double outlive a case, so several cases undo what would disturb the next.
 */
#include "abstractlistview.h"
#include "broadcastdelegate.h"
#include "broadcastdetailview.h"
#include "broadcastseqwidget.h"
#include "catalogfixture.h"
#include "database.h"
#include "detailcontentwidget.h"
#include "detailfunctionwidget.h"
#include "detailinfowidget.h"
#include "detailpagetesting.h"
#include "detailstatuswidget.h"
#include "detailviewfactory.h"
#include "dialogrecorder.h"
#include "fakewebservice.h"
#include "filtermanager.h"
#include "label.h"
#include "listregistration.h"
#include "listscreenhost.h"
#include "navigationview.h"
#include "noticehostdouble.h"
#include "playerextrascreen.h"
#include "playerpanelhost.h"
#include "playerpopup.h"
#include "playerview.h"
#include "recordingcontrol.h"
#include "recordinghost.h"
#include "screenfixture.h"
#include "sendung.h"
#include "seqzeile.h"
#include "skinfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTranslator>

#include <memory>

using namespace DetailPageTesting;

namespace
{

// The recording engine as the records see it: which broadcasts record now, and whether a
// recording's files were still there when it was stopped.
class RecordingDouble : public RecordingHost
{
public:
    // The double registers itself as the recording host for as long as it lives; the destructor
    // clears the registration so that no pointer to a dead object stays behind.
    RecordingDouble() { setInstance(this); }
    ~RecordingDouble() override { setInstance(nullptr); }
    bool isRecording(int id) const override { return running.contains(id); }
    // Notes the request and whether the watched file still exists at this moment, which lets a
    // case prove that files go only after the stop. The end is packed into pendingEnd: it takes
    // the id out of running first and then calls ended(), so the callback already sees
    // isRecording() as false.
    void stopRecording(int id, std::function<void()> ended) override
    {
        stopped.append(id);
        filesAtStop = watchedFile.isEmpty() || QFile::exists(watchedFile);
        pendingEnd = [this, id, ended] {
            running.remove(id);
            ended();
        };
        // std::exchange() empties pendingEnd before the call, so a further stopRecording() from
        // inside ended() can set a new one without destroying the function that is running.
        if (!endsLater)
            std::exchange(pendingEnd, {})();
    }
    void startRecording(cSendung*) override {}
    // True only when the id was running, since QSet::remove() tells whether it took something out.
    bool endRecording(int id) override { return running.remove(id); }
    void cancelRecording(int id) override { running.remove(id); }

    QSet<int> running;
    QList<int> stopped;
    QString watchedFile;
    bool filesAtStop = false;
    // A stopped recording ends at once, or when pendingEnd is called.
    bool endsLater = false;
    std::function<void()> pendingEnd;
};

// The status lines without their mark: section() with index -1 keeps what follows the last closing
// font tag, or the whole text when there is no such tag.
QStringList statusTexts(DetailView* page)
{
    QStringList texts;
    // Each line starts with the status mark.
    for (Label* label : page->statusBlock()->lines())
        texts.append(label->text().section(QStringLiteral("</font>"), -1));
    return texts;
}

// The info column's lines shown now (cleared ones are hidden until they are deleted).
QString infoText(DetailView* page)
{
    QStringList texts;
    // isHidden() looks at the label's own state, so a line still counts while one of its parents
    // is off screen; isVisible() would drop it then.
    for (Label* label : page->infoBlock()->findChildren<Label*>())
        if (!label->isHidden())
            texts.append(label->text());
    return texts.join('\n');
}

// Gives the texts with place markers a translation, so that what fills them shows; every other
// key stays as it is.
class MarkerTexts : public QTranslator
{
public:
    // A QTranslator counts as empty until it has loaded a file. This one has its texts in code, so
    // it has to say otherwise for Qt to treat it as a full translator.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* key, const char*, int) const override
    {
        static const QHash<QString, QString> texts = {
            {"TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS", "%1 min"},
            {"TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2", "every %1"},
            {"TEXT_DETAILS_CONTENT_FOLGE", "part %1 of %2"},
        };
        // A key outside the table gives a null QString, which Qt reads as "no translation" and
        // answers with the key itself. That is why the expected texts in the cases are mostly bare
        // keys.
        return texts.value(QString::fromLatin1(key));
    }
};

// MPEG-1 layer III frames at 44100 Hz of the given rates in kbit/s (stereo, no padding), the
// first one an empty "Info" tag frame when asked for.
QByteArray mp3Frames(const QList<int>& rates, bool tagFrame)
{
    // The bit rate index that an MPEG-1 layer III header uses for each rate. A rate missing here
    // would get index 0, which names no fixed rate, so add it to the table before using it in a
    // case.
    static const QHash<int, int> kIndex = {{128, 9}, {160, 10}, {192, 11}, {256, 13}};
    const auto frame = [](int kbps) {
        // A frame of 1152 samples takes 144 * bit rate / sample rate bytes, rounded down as there
        // is no padding: 128 kbit/s gives 417 bytes and 160 kbit/s gives 522. The filler 0x11
        // cannot be mistaken for the 0xff that starts a frame.
        QByteArray bytes(144 * kbps * 1000 / 44100, '\x11');
        // The header: ff fb is the frame sync with MPEG-1 layer III and no checksum. The third
        // byte has the rate's index in its upper half, for 128 kbit/s 9 and so 0x90; the zero
        // lower half means 44100 Hz without padding. A zero fourth byte is plain stereo.
        bytes[0] = char(0xff);
        bytes[1] = char(0xfb);
        bytes[2] = char(kIndex.value(kbps) << 4);
        bytes[3] = 0;
        return bytes;
    };
    QByteArray out;
    if (tagFrame) {
        QByteArray tag = frame(rates.first());
        // In a stereo MPEG-1 frame the tag follows the 4 header bytes and 32 bytes of side
        // information, so "Info" lands at offset 36. The new bytes are 32 + 8 + 8, exactly the 48
        // replaced, which keeps the frame's length and with it the start of the next frame. The
        // explicit length 8 is needed because a plain C string would end at the first zero.
        tag.replace(4, 32 + 16,
                    QByteArray(32, '\0') + QByteArray("Info\0\0\0\0", 8) + QByteArray(8, '\0'));
        out += tag;
    }
    for (int kbps : rates)
        out += frame(kbps);
    return out;
}

// One stored column of a broadcast. The column name is joined into the query because a placeholder
// can only stand for a value. The delete cases read an invalid result as the row being gone.
QVariant stored(const QString& column, int id)
{
    return Fixture::value("select " + column + " from pdb_sendungen where id = ?", {id});
}

// The text a label shows, as the listener reads it.
QString shownText(const QLabel* label)
{
    // This follows QLabel's own choice: with AutoText a label renders its text as HTML only when
    // mightBeRichText() says so. Converting every text would swallow parts of a plain one that
    // merely look like tags.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

} // namespace

class TestBroadcastDetailView : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    RecordingDouble m_recordings;
    DialogRecorder m_dialogs;
    // Members are destroyed in reverse order, so m_page goes while the window and the screen it
    // was built on still exist. m_screen is not owned here: initTestCase() makes it a child of
    // this window.
    std::unique_ptr<ScreenFixture::MainWindowDouble> m_window;
    PlayerExtraScreen* m_screen = nullptr;
    std::unique_ptr<DetailView> m_page;
    QTemporaryDir m_files;

    // The cast is not checked at run time. It rests on initTestCase() asking the factory for the
    // page of the Recordings group.
    BroadcastDetailView* page() const { return static_cast<BroadcastDetailView*>(m_page.get()); }

    // A recorded broadcast with one file of its own; returns its id.
    int recordedWithFile(const QString& name, int status = cSendung::Recorded)
    {
        const int id = Fixture::sendung(1, "2024-03-01T20:00:00", 1800, status, name);
        const QString path = m_files.filePath(name + ".mp3");
        QFile file(path);
        // qFatal() stands here because QVERIFY() returns without a value and so does not fit a
        // function that returns an id. The five bytes are no MP3 frames, so a page has no rate to
        // read from such a file. The file is closed when the function returns, before a case uses
        // it.
        if (!file.open(QIODevice::WriteOnly) || file.write("audio") != 5)
            qFatal("cannot write %s", qPrintable(path));
        Fixture::file(id, path, 0);
        return id;
    }

    // Three recordings of one name in the group numbered group (a number no broadcast id has:
    // the list groups rows by either), one a day from the month's first; opens the list of all
    // recordings and returns the id of the group's row there, 0 when it does not show.
    int recordedGroup(int group, const QString& name, const QString& month, QList<int>& members)
    {
        // The ids are appended in date order, so members.at(1) is the broadcast of the month's
        // second day; relatedPositionShowsThatBroadcast() counts on that.
        for (int day = 1; day <= 3; ++day)
            members.append(Fixture::sendung(1, QString("%1-0%2T08:00:00").arg(month).arg(day), 1800,
                                            cSendung::Recorded, name));
        Fixture::exec("insert into pdb_periodical_recording (id, eintrag_typ) values (?, 4)",
                      {group});
        for (int id : members)
            Fixture::exec("insert into pdb_group_recording (periodical_recording_id, sendungen_id) "
                          "values (?, ?)",
                          {group, id});
        // The list is opened after the rows and the group are written, so that its query finds
        // them together.
        m_screen->navigation()->setCurrentNavItem(11, 12); // all recordings
        AbstractListView* list = m_screen->currentListView();
        int rowId = 0;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (int id : members) {
                    // Which member stands for the group is left to the list, so the row of any of
                    // the three counts and its id is handed back. Callers must use that id and not
                    // assume members.first().
                    if (list->rowOfId(id) >= 0) {
                        rowId = id;
                        return true;
                    }
                }
                return false;
            },
            5000);
        return shown ? rowId : 0;
    }

    // Makes the broadcast a hit of a new wish list (its number and keyword given), opens the
    // list of wish-list hits and the hit's detail page; null when the hit's row does not show.
    DetailView* openWishListHit(int wishList, const QString& keyword, int hit)
    {
        Fixture::exec("insert into pdb_periodical_recording (id, eintrag_typ, stichwort, "
                      "genre_id) values (?, 3, ?, 0)",
                      {wishList, keyword});
        Fixture::exec("insert into relation_sendung_wishlist (pdb_periodical_recording_id, "
                      "sendungen_id) values (?, ?)",
                      {wishList, hit});
        // The wish list and its relation to the hit have to be stored by now, as the list's query
        // runs when the item is chosen. The list fills later, hence the wait for the row below.
        m_screen->navigation()->setCurrentNavItem(15, 18); // wish-list hits
        AbstractListView* list = m_screen->currentListView();
        if (!QTest::qWaitFor([&] { return list->rowOfId(hit) >= 0; }, 5000))
            return nullptr;
        // The row is looked up afresh here, and the id check below makes sure that the opened page
        // really belongs to the hit and not to a neighbour whose row took its place.
        DetailView* shown = m_screen->showDetailsBtn(list->rowOfId(hit));
        return shown && shown->id() == hit ? shown : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        QVERIFY(m_files.isValid());
        SkinFixture::load(QStringLiteral("default"));
        registerListModels();
        // Station 1 and channel 1 are what the fixtures below hang their broadcasts on.
        Fixture::station(1, "Radio Eins");
        Fixture::channel(1, 1, "Live");
        m_window = std::make_unique<ScreenFixture::MainWindowDouble>();
        m_screen = PlayerExtraScreen::instance();
        // The shell registers the screen's ports; here the test does.
        ListScreenHost::setInstance(m_screen);
        // setParent() moves a widget to the top left of its new parent and hides it, so the
        // geometry is set after it and the window is shown last.
        m_screen->setParent(&m_window->window);
        m_screen->setGeometry(0, 112, 800, 520);
        m_screen->setupUi();
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
        // This page belongs to the test and stands beside those the screen opens by
        // showDetailsBtn(). Cases set its broadcast directly, without a list row that leads to it.
        m_page.reset(
            createDetailView(PlayerExtraScreen::Recordings, m_screen->detailArea(), m_screen));
        QVERIFY(m_page);
        m_page->setGeometry(m_screen->detailArea()->rect());
        m_page->show();
    }

    // The dates lie far on either side of today, so that 2035 is still ahead and 2020 is long past
    // on the day of the run. Each row names the complete action lines in their order, so an added,
    // missing or moved line fails the case.
    void labelsFollowTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("datum");
        QTest::addColumn<int>("dauer");
        QTest::addColumn<bool>("protect");
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<QStringList>("statusLines");

        QTest::newRow("programme ahead") << 0 << "2035-01-01T20:00:00" << 3600 << false
                                         << QStringList{"TEXT_OPTIONS_TIMER"} << QStringList();
        QTest::newRow("programme begun")
            << 0 << "2020-01-01T20:00:00" << 3600 << false
            << QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_TIMER"} << QStringList();
        QTest::newRow("planned") << 1 << "2035-01-02T20:00:00" << 3600 << false
                                 << QStringList{"TEXT_OPTIONS_SETTINGS_DET",
                                                "TEXT_OPTIONS_REC_REGULAR_DET",
                                                "TEXT_OPTIONS_REC_STOP_DET",
                                                "TEXT_OPTIONS_PROGRAMSETTINGS"}
                                 << QStringList{"TEXT_STATUS_RECOK"};
        // A duration of 0 makes one difference to the planned row above: the line for a regular
        // recording is absent.
        QTest::newRow("planned without duration")
            << 1 << "2035-01-03T20:00:00" << 0 << false
            << QStringList{"TEXT_OPTIONS_SETTINGS_DET", "TEXT_OPTIONS_REC_STOP_DET",
                           "TEXT_OPTIONS_PROGRAMSETTINGS"}
            << QStringList{"TEXT_STATUS_RECOK"};
        QTest::newRow("recording")
            << 3 << "2024-01-01T20:00:00" << 3600 << false
            << QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_SETTINGS_DET",
                           "TEXT_OPTIONS_REC_REGULAR_DET", "TEXT_OPTIONS_REC_STOP_DET"}
            << QStringList{"TEXT_STATUS_RECON"};
        // Protection changes just one line of a finished recording, so the protected row copies
        // this list and replaces entry 1.
        const QStringList recorded = {"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_PROTECT",
                                      "TEXT_OPTIONS_KATEGORIE", "TEXT_OPTIONS_DELETE"};
        QTest::newRow("recorded") << 2 << "2024-01-01T20:00:00" << 3600 << false << recorded
                                  << QStringList();
        QStringList protectedRecording = recorded;
        protectedRecording[1] = "TEXT_OPTIONS_PROTECT_OFF";
        QTest::newRow("recorded, protected")
            << 2 << "2024-01-01T20:00:00" << 3600 << true << protectedRecording << QStringList();
    }

    void labelsFollowTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, datum);
        QFETCH(int, dauer);
        QFETCH(bool, protect);
        QFETCH(QStringList, functions);
        QFETCH(QStringList, statusLines);

        const int id = Fixture::sendung(1, datum, dauer, status, "Abendkonzert");
        Fixture::exec("update pdb_sendungen set geschuetzt = ? where id = ?", {int(protect), id});
        // A running recording is known in two places, the stored status and the engine. Both are
        // set before SetId() so that the page meets a consistent state.
        if (status == cSendung::Recording)
            m_recordings.running.insert(id);
        m_page->SetId(id, 0);
        QCOMPARE(page()->shownBroadcast()->getId(), id);
        QCOMPARE(functionTexts(m_page.get()), functions);
        QCOMPARE(statusTexts(m_page.get()), statusLines);
        QCOMPARE(m_page->contentBlock()->titleLabel()->accessibleName(), QString("Abendkonzert"));
    }

    void infoColumnAndHeaderTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("dauer");
        QTest::addColumn<QList<int>>("options"); // lead, overtime, cut, MP3 preset
        QTest::addColumn<QList<int>>("parts");   // current part, parts
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("absent");

        // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds, hence 01:02:05. Preset 4
        // is the 128 kbit/s quality.
        QTest::newRow("recorded 3725 s")
            << 2 << 3725 << QList<int>{0, 0, 0, 4} << QList<int>{0, 0}
            << QStringList{"(01:02:05)", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3 | "
                                         "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3, 128 TEXT_KBIT"}
            << QString();
        // A length of 86400 seconds, a full 24 hours, is not shown as a duration, so no opening
        // bracket may appear.
        QTest::newRow("recorded a whole day")
            << 2 << 86400 << QList<int>{0, 0, 0, 0} << QList<int>{0, 0} << QStringList() << "(";
        // The options are positions in tables, not minutes or megabytes: lead 6 shows as 10
        // minutes, overtime 8 as 30 and cut 6 as 700 MB.
        QTest::newRow("planned with options")
            << 1 << 3600 << QList<int>{6, 8, 6, 0} << QList<int>{3, 6}
            << QStringList{"-10/+30 min", "every 700 TEXT_SETTINGS_CUTDIRECT_MB", "part 3 of 6 |"}
            << QString();
        // Positions past the end of their tables leave the place markers unfilled, and an unknown
        // preset shows no rate. A current part of 0 out of 6 counts as part 1.
        QTest::newRow("options outside their tables")
            << 1 << 3600 << QList<int>{12, 10, 9, 11} << QList<int>{0, 6}
            << QStringList{"-%1/+%1 min", "every %1", "part 1 of 6"} << "TEXT_KBIT";
    }

    void infoColumnAndHeaderTexts()
    {
        QFETCH(int, status);
        QFETCH(int, dauer);
        QFETCH(QList<int>, options);
        QFETCH(QList<int>, parts);
        QFETCH(QStringList, shown);
        QFETCH(QString, absent);

        MarkerTexts texts;
        QCoreApplication::installTranslator(&texts);
        const int id = Fixture::sendung(1, "2035-04-01T20:00:00", dauer, status, "Serie");
        Fixture::exec("update pdb_sendungen set sendung_id = 77, vorschau_aktuellerteil = ?, "
                      "vorschau_anzahlteile = ? where id = ?",
                      {parts.at(0), parts.at(1), id});
        // The values follow the column order, not the order of the options list: the preset (index
        // 3) is bound before the cut (index 2).
        Fixture::exec("insert into pdb_recording_settings (sendungen_id, runterfahren, "
                      "anfang_verlaengern, ende_verlaengern, aufnahme_format, format_setting, "
                      "schneiden) values (?, 0, ?, ?, 0, ?, ?)",
                      {id, options.at(0), options.at(1), options.at(3), options.at(2)});
        m_page->SetId(id, 0);
        // The page fills its labels within SetId(), so the translator can go before the checks,
        // any of which may leave the function early. Later cases expect bare keys again.
        QCoreApplication::removeTranslator(&texts);

        // The duration and the options are in the info column while the part is in the header's
        // subtitle, so both are searched as one text.
        const QString text = infoText(m_page.get()) + '\n' +
                             m_page->contentBlock()->subTitleLabel()->accessibleName();
        for (const QString& piece : shown)
            QVERIFY2(text.contains(piece), qPrintable(piece + " not in:\n" + text));
        // An empty text means that nothing is forbidden. It has to be skipped, because contains()
        // is true for an empty string and the check would then fail.
        if (!absent.isEmpty())
            QVERIFY2(!text.contains(absent), qPrintable(text));
    }

    // A recording, finished or running, shows the kind and rate its file has, whatever its
    // options chose: an MP3 stream's own frames are recorded as they come.
    void aRecordingShowsTheRateItsFileHas_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("formatSetting");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("absent");

        const QString mp3 = "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3";
        // Setting 0 alone would show 256 kbit/s, as the row without audio proves. Here the frames
        // say 128, so both the rate and the quality name have to come from the file.
        QTest::newRow("copied 128 kbit/s frames, 256 chosen")
            << int(cSendung::Recorded) << mp3Frames(QList<int>(400, 128), true) << 0
            << "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3 | " + mp3 + ", 128 TEXT_KBIT"
            << "256";
        // The chosen setting 4 means 128 kbit/s, but the frames have 192. As no quality has that
        // rate, the line shows the kind and the rate without a quality name.
        QTest::newRow("192 kbit/s frames, no quality of that rate")
            << int(cSendung::Recorded) << mp3Frames(QList<int>(400, 192), false) << 4
            << mp3 + ", 192 TEXT_KBIT"
            << "_QUAL";
        // 200 pairs of frames that alternate between the two rates, so neither the first frame nor
        // any other single one gives the right answer; the rate has to be an average.
        QList<int> varying;
        for (int i = 0; i < 200; ++i)
            varying << 128 << 160;
        // 939 bytes in two frames of 1152 samples at 44100 Hz: 143.8 kbit/s.
        QTest::newRow("a variable rate, encoded so")
            << int(cSendung::Recorded) << mp3Frames(varying, false) << 5
            << "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR | " + mp3 + ", 144 TEXT_KBIT"
            << "128";
        // The same frames as above, but setting 0 is not a variable quality, so no quality name
        // may be shown for the averaged rate.
        QTest::newRow("a variable rate, copied")
            << int(cSendung::Recorded) << mp3Frames(varying, false) << 0 << mp3 + ", 144 TEXT_KBIT"
            << "_QUAL";
        // The file still gets a name ending in .mp3, so the kind has to be read from the content.
        // The array lengths are explicit because the header contains zero bytes; 16 + 28 gives the
        // 44 bytes of a plain WAV header.
        QTest::newRow("a WAV file, MP3 chosen")
            << int(cSendung::Recorded)
            << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(28, '\0') << 0
            << "TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV"
            << "TEXT_KBIT";
        QTest::newRow("no audio in the file: the options")
            << int(cSendung::Recorded) << QByteArray("audio") << 0
            << "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1 | " + mp3 + ", 256 TEXT_KBIT"
            << QString();
        QTest::newRow("running: copied 128 kbit/s frames, 256 chosen")
            << int(cSendung::Recording) << mp3Frames(QList<int>(400, 128), true) << 0
            << "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3 | " + mp3 + ", 128 TEXT_KBIT"
            << "256";
        // An empty file is what a recording has before its first frames arrive. There is no rate
        // to read yet, so the page falls back on its options: setting 0, 256 kbit/s.
        QTest::newRow("running: nothing written yet, the options")
            << int(cSendung::Recording) << QByteArray() << 0
            << "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1 | " + mp3 + ", 256 TEXT_KBIT"
            << QString();
    }

    void aRecordingShowsTheRateItsFileHas()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, content);
        QFETCH(int, formatSetting);
        QFETCH(QString, shown);
        QFETCH(QString, absent);

        const int id = Fixture::sendung(1, "2024-03-01T20:00:00", 37, status, "Kurz");
        if (status == cSendung::Recording)
            m_recordings.running.insert(id);
        // A running one ends with the case: no later case finds it running.
        const auto ended = qScopeGuard([this, id] {
            m_recordings.running.remove(id);
            Fixture::exec("update pdb_sendungen set status=2 where id=?", {id});
        });
        const QString path = m_files.filePath(QString("rate-%1.mp3").arg(id));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
        // Closing writes the buffered bytes to disk. Without it the page, which reads the file by
        // its path, could find it empty or cut short.
        file.close();
        Fixture::file(id, path, 0);
        Fixture::exec("insert into pdb_recording_settings (sendungen_id, runterfahren, "
                      "anfang_verlaengern, ende_verlaengern, aufnahme_format, format_setting, "
                      "schneiden) values (?, 0, 0, 0, 0, ?, 0)",
                      {id, formatSetting});
        m_page->SetId(id, 0);
        const QString text = infoText(m_page.get());
        QVERIFY2(text.contains(shown), qPrintable(shown + " not in:\n" + text));
        // An empty text is skipped here too, since every string contains it.
        if (!absent.isEmpty())
            QVERIFY2(!text.contains(absent), qPrintable(text));
    }

    // The open page of a running planned recording follows it as the engine ends it: once its
    // end is stored the page offers what a finished recording offers, and no state any more.
    void anOpenPageFollowsTheRecordingsEnd()
    {
        // The broadcast starts as planned and has its file already, so the step to a running
        // recording and then to a finished one happens on the same row and the same open page.
        const int id = recordedWithFile("Mitschnitt", cSendung::Planned);
        cSendung* sendung = Database::instance()->getSendung(id);
        m_recordings.running.insert(id);
        sendung->setRecordingNow();
        m_page->SetId(id, 0);
        QCOMPARE(statusTexts(m_page.get()), QStringList{"TEXT_STATUS_RECON"});
        QVERIFY(functionLabel(m_page.get(), "TEXT_OPTIONS_REC_STOP_DET"));

        // The engine lets go of the recording before the end is stored. A page that refreshes on
        // the store then asks isRecording() and gets false; the other way round it could still
        // show the running state.
        m_recordings.running.remove(id);
        sendung->saveDauerStatus();
        // The page follows the stored change in its own time, so the lines are polled for up to a
        // second and not compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(functionTexts(m_page.get()),
                                  (QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_PROTECT",
                                               "TEXT_OPTIONS_KATEGORIE", "TEXT_OPTIONS_DELETE"}),
                                  1000);
        QCOMPARE(statusTexts(m_page.get()), QStringList());
    }

    // A wish list's hit, planned beside another recording and opened from the wish list, begins
    // to record: the page shows it running and, once the stream's frames reach its file, their
    // rate rather than its options' one.
    void aWishListHitsPageShowsItsRunningRecording()
    {
        const QString start = "2037-06-01T20:00:00";
        const int hit = Fixture::sendung(1, start, 3600, cSendung::Planned, "Wunschkonzert");
        // The second broadcast has the same start and length and is planned too. It is what makes
        // the hit's page report an overlap before the recording begins.
        const int beside = Fixture::sendung(1, start, 3600, cSendung::Planned, "Nebenher");
        Fixture::exec("insert into pdb_recording_settings (sendungen_id, runterfahren, "
                      "anfang_verlaengern, ende_verlaengern, aufnahme_format, format_setting, "
                      "schneiden) values (?, 0, 0, 0, 0, 0, 0)",
                      {hit});
        const QString path = m_files.filePath("wunschkonzert.mp3");
        Fixture::file(hit, path, 0);
        // The guard runs on a failed check as well. It turns both broadcasts into finished ones,
        // so that later cases find neither a running recording nor leftover planned rows, and it
        // brings the screen back to a list.
        const auto done = qScopeGuard([&] {
            m_recordings.running.remove(hit);
            Fixture::exec("update pdb_sendungen set status = 2 where id in (?, ?)", {hit, beside});
            m_screen->showListView();
            m_screen->navigation()->setCurrentNavItem(0, 1); // favourite stations
        });
        DetailView* shown = openWishListHit(600, "Wunsch", hit);
        QVERIFY(shown);
        const QString mp3 = "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3";
        // The file is registered but not written yet, so the rate shown is that of option 0, 256
        // kbit/s. The frames written below have 128, which makes the change visible.
        QCOMPARE(statusTexts(shown), QStringList{"TEXT_STATUS_RECOVERLAP"});
        QVERIFY2(infoText(shown).contains(mp3 + ", 256 TEXT_KBIT"), qPrintable(infoText(shown)));

        // The engine's sink records it; its file holds nothing yet.
        m_recordings.running.insert(hit);
        Database::instance()->getSendung(hit)->setRecordingNow();
        QTRY_COMPARE_WITH_TIMEOUT(statusTexts(shown), QStringList{"TEXT_STATUS_RECON"}, 1000);
        QVERIFY(functionLabel(shown, "TEXT_OPTIONS_REC_STOP_DET"));

        // The stream's first frames are in the file, and the engine tells it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray frames = mp3Frames(QList<int>(400, 128), true);
        QCOMPARE(file.write(frames), qint64(frames.size()));
        file.close();
        // Writing to the file changes no stored row, so this announcement is what gives the page a
        // reason to read the rate again.
        Database::instance()->emitUpdateRecording();
        const QString rate =
            "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3 | " + mp3 + ", 128 TEXT_KBIT";
        QTRY_VERIFY2_WITH_TIMEOUT(infoText(shown).contains(rate), qPrintable(infoText(shown)),
                                  1000);
        QVERIFY2(!infoText(shown).contains("256"), qPrintable(infoText(shown)));
        QCOMPARE(statusTexts(shown), QStringList{"TEXT_STATUS_RECON"});
    }

    // The recording of a wish-list hit starts while its page is open: the action lines the
    // listener saw stay where they were (the top line too, whose action now asks for a column),
    // the line that comes takes a place of its own and the line that goes leaves its place
    // empty.
    void actionLinesStayWhenTheRecordingStarts()
    {
        const int hit =
            Fixture::sendung(1, "2037-07-01T20:00:00", 3600, cSendung::Planned, "Wunschhit");
        const auto done = qScopeGuard([&] {
            m_recordings.running.remove(hit);
            Fixture::exec("update pdb_sendungen set status = 2 where id = ?", {hit});
            m_screen->showListView();
            m_screen->navigation()->setCurrentNavItem(0, 1); // favourite stations
        });
        DetailView* shown = openWishListHit(601, "Wunschhit", hit);
        QVERIFY(shown);
        // Maps the text of each visible action line to its top left corner in page coordinates.
        // Lines that are hidden or gone are left out, so a later lookup gives the default point
        // (0, 0) and shows up as a move.
        const auto places = [shown] {
            QHash<QString, QPoint> places;
            for (Label* label : shown->functionBlock()->functions())
                if (label->isVisible())
                    places.insert(label->text(), label->mapTo(shown, QPoint()));
            return places;
        };
        QTRY_VERIFY(functionLabel(shown, "TEXT_OPTIONS_REC_STOP_DET") &&
                    functionLabel(shown, "TEXT_OPTIONS_REC_STOP_DET")->isVisible());
        // Pending layout events are worked off before the positions are noted, otherwise a late
        // layout pass would look like a move caused by the recording.
        QCoreApplication::processEvents();
        const QHash<QString, QPoint> planned = places();
        // The second line's text is read from the page and only its start is checked afterwards,
        // since its exact action is not the point here. value(1) gives an empty string on a short
        // list, which then fails that check instead of reading past the end.
        const QStringList kept = {functionTexts(shown).value(1), "TEXT_OPTIONS_REC_STOP_DET",
                                  "TEXT_OPTIONS_SETTINGS_DET"};
        QVERIFY2(kept.first().startsWith("TEXT_OPTIONS_REC_"), qPrintable(kept.first()));

        m_recordings.running.insert(hit);
        Database::instance()->getSendung(hit)->setRecordingNow();
        QTRY_VERIFY_WITH_TIMEOUT(functionLabel(shown, "TEXT_OPTIONS_LISTEN") &&
                                     functionLabel(shown, "TEXT_OPTIONS_LISTEN")->isVisible(),
                                 2000);
        // Lists every kept line that changed its place, with the old and new coordinates. An empty
        // result means that nothing moved, and on a failure the comparison prints the offenders by
        // name.
        const auto moved = [&] {
            const QHash<QString, QPoint> now = places();
            QStringList moved;
            for (const QString& text : kept)
                if (now.value(text) != planned.value(text))
                    moved << QString("%1 from %2,%3 to %4,%5")
                                 .arg(text)
                                 .arg(planned.value(text).x())
                                 .arg(planned.value(text).y())
                                 .arg(now.value(text).x())
                                 .arg(now.value(text).y());
            return moved.join("; ");
        };
        QTRY_COMPARE_WITH_TIMEOUT(moved(), QString(), 2000);
        // The line that came is below them.
        const QHash<QString, QPoint> recording = places();
        // y grows downwards, so the larger value is the lower line.
        QVERIFY(recording.value("TEXT_OPTIONS_LISTEN").y() >
                recording.value("TEXT_OPTIONS_REC_STOP_DET").y());
    }

    // The programme-tip list shows the tip texts of the row broadcast.
    void programmeTipHeader_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QStringList>("header"); // title, subtitle, description: accessible names

        // Without the tip flag the list's page shows neither title nor description, although the
        // row has texts for both; only the part remains.
        QTest::newRow("not a tip") << 0 << QStringList{"", "part 3 of 6 |", ""};
        QTest::newRow("tip") << 1
                             << QStringList{"Tatort", "part 3 of 6 | Spannend",
                                            "\"Krimi\"\nTEXT_DETAILS_CONTENT_VON Autorin"};
    }

    void programmeTipHeader()
    {
        QFETCH(int, tip);
        QFETCH(QStringList, header);
        MarkerTexts texts;
        QCoreApplication::installTranslator(&texts);
        m_screen->navigation()->setCurrentNavItem(15, 19); // programme tips
        // The header depends on the list that is open, so the case first makes sure that the
        // navigation really switched to the programme tips.
        QCOMPARE(FilterManager::instance()->currentGroup(),
                 int(FilterManager::BroadcastProgramTip));
        // The broadcast's own name differs from the tip's headline, so the expected "Tatort" can
        // only come from the tip columns.
        const int id = Fixture::sendung(1, "2035-05-01T20:00:00", 3600, 0, "Krimiabend");
        Fixture::exec("update pdb_sendungen set sendung_id = 78, vorschau_istipp = ?, "
                      "vorschau_darstellungsart = 1, vorschau_headline = 'Tatort', "
                      "inhalt_headline = 'Krimi', inhalt_interpret = 'Autorin', "
                      "vorschau_beschreibung = 'Spannend', vorschau_aktuellerteil = 3, "
                      "vorschau_anzahlteile = 6 where id = ?",
                      {tip, id});
        m_page->SetId(id, 0);
        QCoreApplication::removeTranslator(&texts);
        // The navigation goes back before the first check on the header, as a failed check leaves
        // the function and later cases would then run in the programme-tip list.
        m_screen->navigation()->setCurrentNavItem(0, 1); // favourite stations

        DetailContentWidget* content = m_page->contentBlock();
        QCOMPARE((QStringList{content->titleLabel()->accessibleName(),
                              content->subTitleLabel()->accessibleName(),
                              content->descriptionLabel()->accessibleName()}),
                 header);
        // The part is grey.
        QVERIFY2(content->subTitleLabel()->text().contains(
                     "<font color=\"#666666\">part 3 of 6 | </font>"),
                 qPrintable(content->subTitleLabel()->text()));
    }

    // A row of a regular recording speaks for the group; a related position shows one member.
    // The series page, its list and the shown part's page read a title as the rows do: as the
    // plain text of its HTML.
    void catalogueTitlesReadAsTheRowsDo_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        // An unknown tag disappears like a known one, and the spaces on either side of it become
        // one. The rows below add a known tag, a bare ampersand beside an entity, and less-than
        // signs that must survive as text.
        QTest::newRow("unknown tag") << 9510 << "Jazz <im> Keller"
                                     << "Jazz Keller";
        QTest::newRow("known tag") << 9511 << "Rock <b>live</b>"
                                   << "Rock live";
        QTest::newRow("entity") << 9512 << "Tom & Jerry &amp; Co"
                                << "Tom & Jerry & Co";
        QTest::newRow("a \"<\" that opens no tag") << 9513 << "Hits 1 < 2 <3"
                                                   << "Hits 1 < 2 <3";
    }
    void catalogueTitlesReadAsTheRowsDo()
    {
        QFETCH(int, group);
        QFETCH(QString, name);
        QFETCH(QString, plain);
        // Set up before the list is opened, so that a failed check also leaves the screen on the
        // favourites.
        const auto done = qScopeGuard([&] {
            m_screen->navigation()->setCurrentNavItem(0, 1); // favourite stations
        });
        QList<int> members;
        const int rowId = recordedGroup(group, name, "2024-05", members);
        QVERIFY(rowId != 0);
        BroadcastDelegate rows;
        // The delegate is the reference: first the list row has to read as expected, then the
        // page, its series list and the single part are held to the same text.
        QCOMPARE(rows.titleText(*Database::instance()->getSendung(rowId), false), plain);

        m_page->SetId(rowId, 0);
        const QString title = shownText(m_page->contentBlock()->titleLabel());
        // On the row's own page the title speaks for the group and may hold more than the name, so
        // it is only searched. The page of a single part, checked further down, has to match
        // exactly.
        QVERIFY2(title.contains(plain), qPrintable(title));
        QVERIFY2(m_page->contentBlock()->titleLabel()->accessibleName().contains(plain),
                 qPrintable(m_page->contentBlock()->titleLabel()->accessibleName()));
        auto* sequence =
            qobject_cast<BroadcastSeqWidget*>(m_page->contentBlock()->sequenceWidget());
        QVERIFY(sequence);
        // value(0) gives null for an empty series, and the cast of null stays null, so the check
        // below reports it instead of a crash.
        auto* first = qobject_cast<SeqZeile*>(sequence->rows().value(0));
        QVERIFY(first);
        QCOMPARE(shownText(first->title()), plain);

        m_page->SetId(rowId, 2);
        QCOMPARE(shownText(m_page->contentBlock()->titleLabel()), plain);
        QCOMPARE(m_page->contentBlock()->titleLabel()->accessibleName(), plain);
    }

    void relatedPositionShowsThatBroadcast()
    {
        QList<int> members;
        const int rowId = recordedGroup(500, "Morgenmagazin", "2024-04", members);
        QVERIFY(rowId != 0);

        m_page->SetId(rowId, 0);
        QVERIFY(page()->groupMode());
        QCOMPARE(page()->shownBroadcast()->getId(), rowId);

        // Position 0 is the row itself and related broadcasts count from 1, so position 2 is
        // members.at(1), the one of 2 April.
        m_page->SetId(rowId, 2);
        QVERIFY(!page()->groupMode());
        QCOMPARE(page()->shownBroadcast()->getId(), members.at(1));
        QCOMPARE(m_page->second(), 2);
        QVERIFY2(infoText(m_page.get()).contains("02.04.24"), qPrintable(infoText(m_page.get())));

        // Beside the page the series: the row, then each related broadcast; the one shown is
        // disabled.
        auto* sequence =
            qobject_cast<BroadcastSeqWidget*>(m_page->contentBlock()->sequenceWidget());
        QVERIFY(sequence);
        QList<bool> enabled;
        // The series may hold widgets other than broadcast lines; the cast leaves them out so that
        // the positions below count lines only.
        for (QWidget* widget : sequence->rows())
            if (auto* line = qobject_cast<SeqZeile*>(widget))
                enabled.append(line->isRowEnabled());
        // Four lines: the row at index 0 and the three members after it. Position 2 is the one on
        // the page, so index 2 is disabled.
        QCOMPARE(enabled, (QList<bool>{true, true, false, true}));

        // A position past the related list, an unknown id: the page stays as it was.
        m_page->SetId(rowId, 4);
        m_page->SetId(987654, 0);
        QCOMPARE(m_page->id(), rowId);
        QCOMPARE(m_page->second(), 2);
        QCOMPARE(page()->shownBroadcast()->getId(), members.at(1));
        QCOMPARE(functionTexts(m_page.get()).first(), QString("TEXT_OPTIONS_LISTEN"));
        m_screen->navigation()->setCurrentNavItem(0, 1); // favourite stations
    }

    void protectTogglesTheStoredFlag()
    {
        const int id = recordedWithFile("Hoerspiel");
        m_page->SetId(id, 0);
        // The signal is emitted directly, which needs no mouse and no visible label.
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_PROTECT")->clicked();
        QCOMPARE(stored("geschuetzt", id).toInt(), 1);
        QVERIFY(functionLabel(m_page.get(), "TEXT_OPTIONS_PROTECT_OFF"));

        // The click changed the line's text, so the label is looked up again under its new key
        // rather than kept from before.
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_PROTECT_OFF")->clicked();
        QCOMPARE(stored("geschuetzt", id).toInt(), 0);
        QVERIFY(functionLabel(m_page.get(), "TEXT_OPTIONS_PROTECT"));
    }

    void deleteAsksAndDeletesOnlyOnYes()
    {
        const int id = recordedWithFile("Feature");
        const QString path = m_files.filePath("Feature.mp3");
        m_page->SetId(id, 0);

        emit functionLabel(m_page.get(), "TEXT_OPTIONS_DELETE")->clicked();
        // Answer 0 declines the question and 1 confirms it. After declining, the row, the file and
        // the page's broadcast all have to be there still.
        QVERIFY(answerQuestion(m_screen->hostArea(), 0));
        QVERIFY(stored("id", id).isValid());
        QVERIFY(QFile::exists(path));
        QCOMPARE(page()->rowBroadcast()->getId(), id);

        emit functionLabel(m_page.get(), "TEXT_OPTIONS_DELETE")->clicked();
        // Between the click and the answer nothing may be deleted yet, so the row is checked once
        // more while the question is open.
        QVERIFY(stored("id", id).isValid());
        QVERIFY(answerQuestion(m_screen->hostArea(), 1));
        QVERIFY(!stored("id", id).isValid());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!page()->rowBroadcast());
    }

    // The answer comes after the page moved on: neither broadcast goes.
    void deleteAnsweredAfterThePageMovedOn()
    {
        // The question is asked for one broadcast and confirmed while the page shows another. The
        // answer must then hit neither the broadcast the page shows nor the one it was asked for.
        const int asked = recordedWithFile("Reportage");
        const int next = recordedWithFile("Interview");
        m_page->SetId(asked, 0);
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_DELETE")->clicked();
        m_page->SetId(next, 0);
        QVERIFY(answerQuestion(m_screen->hostArea(), 1));
        QVERIFY(stored("id", asked).isValid());
        QVERIFY(stored("id", next).isValid());
        QCOMPARE(page()->rowBroadcast()->getId(), next);
    }

    void deletingARunningRecordingStopsItFirst()
    {
        const int id = recordedWithFile("Livekonzert", cSendung::Recording);
        m_recordings.running.insert(id);
        // With the path set, the double notes at the moment of the stop whether the file is still
        // there. filesAtStop below is therefore the proof of the order: stop first, then delete.
        m_recordings.watchedFile = m_files.filePath("Livekonzert.mp3");
        m_page->SetId(id, 0);
        QCOMPARE(page()->rowBroadcast()->getStatus(), int(cSendung::Recording));

        // The slot is called directly because a running recording's page has no delete line to
        // click, as labelsFollowTheStatus() expects.
        page()->slotDelete();
        QVERIFY(answerQuestion(m_screen->hostArea(), 1));
        QCOMPARE(m_recordings.stopped, QList<int>{id});
        QVERIFY(m_recordings.filesAtStop);
        QVERIFY(!QFile::exists(m_recordings.watchedFile));
        QVERIFY(!stored("id", id).isValid());
    }

    // The recording ends after the answer: the page keeps the broadcast until then.
    void deletingARunningRecordingLeavesThePageAtItsEnd()
    {
        const int id = recordedWithFile("Nachtkonzert", cSendung::Recording);
        m_recordings.running.insert(id);
        // The list of stops still holds the ids of earlier cases, so it is cleared for the exact
        // comparison below.
        m_recordings.stopped.clear();
        m_recordings.endsLater = true;
        // endsLater is shared by the whole class. The guard resets it even after a failed check,
        // or stops in later cases would wait for a pendingEnd that nobody calls.
        const auto endAtOnceAgain = qScopeGuard([this] { m_recordings.endsLater = false; });
        m_recordings.watchedFile = m_files.filePath("Nachtkonzert.mp3");
        m_page->SetId(id, 0);

        page()->slotDelete();
        QVERIFY(answerQuestion(m_screen->hostArea(), 1));
        QCOMPARE(m_recordings.stopped, QList<int>{id});
        // The stop has been asked for but has not ended, so the file, the row and the page's
        // broadcast must all remain.
        QVERIFY(QFile::exists(m_recordings.watchedFile));
        QVERIFY(stored("id", id).isValid());
        QCOMPARE(page()->rowBroadcast()->getId(), id);

        // Plays the engine's part and ends the recording now. The callback given to
        // stopRecording() runs in here, so the deletion is done when the call returns.
        std::exchange(m_recordings.pendingEnd, {})();
        QVERIFY(!QFile::exists(m_recordings.watchedFile));
        QVERIFY(!stored("id", id).isValid());
        QVERIFY(!page() || !page()->rowBroadcast());
    }

    // The page's timer refuses a broadcast that is over: it says so, and the page keeps its
    // timer.
    void timerRefusesABroadcastThatIsOver()
    {
        NoticeHostDouble notices;
        const int id =
            Fixture::sendung(1, "2020-02-01T20:00:00", 3600, cSendung::Programme, "Vorbei");
        m_page->SetId(id, 0);
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_TIMER")->clicked();
        // A refusal has to leave no trace: the status is still that of a plain programme and no
        // timer is stored.
        QCOMPARE(stored("status", id).toInt(), int(cSendung::Programme));
        QVERIFY(!Fixture::hasTimer(id));
        QCOMPARE(notices.titles(), QStringList{"TEXT_POPUP_TIMER_OVER_TITEL"});
        QCOMPARE(notices.messages.first().parent, m_screen->hostArea());
        QCOMPARE(functionTexts(m_page.get()),
                 (QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_TIMER"}));
    }

    // Cancelling a planned recording drops its armed start as well.
    void cancelDisarmsAPlannedRecording()
    {
        const int id =
            Fixture::sendung(1, "2035-02-01T20:00:00", 3600, cSendung::Programme, "Nachtprogramm");
        m_page->SetId(id, 0);
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_TIMER")->clicked();
        QCOMPARE(stored("status", id).toInt(), int(cSendung::Planned));
        // Asks the recording control anew on each call, so the same lambda can show the start as
        // armed before the cancel and as dropped after it.
        const auto armed = [id] {
            for (const RecordingTimerEntry& entry : RecordingControl::instance()->startList())
                if (entry.broadcastId == id)
                    return true;
            return false;
        };
        QVERIFY(armed());
        QVERIFY(functionLabel(m_page.get(), "TEXT_OPTIONS_REC_STOP_DET"));

        emit functionLabel(m_page.get(), "TEXT_OPTIONS_REC_STOP_DET")->clicked();
        QCOMPARE(stored("status", id).toInt(), int(cSendung::Programme));
        QVERIFY(!armed());
        // The start is still ahead in 2035, so the cancelled broadcast is back to the single timer
        // line of a programme that has not begun.
        QTRY_COMPARE(functionTexts(m_page.get()), QStringList{"TEXT_OPTIONS_TIMER"});
    }

    // Cancelling from the planned list moves the page on to the next broadcast; once the list
    // has run again without the cancelled one, the arrows follow the page's new row.
    void cancelInThePlannedListKeepsTheArrowsOnTheRow()
    {
        // Earlier cases leave planned broadcasts behind. The row counts and positions below hold
        // only when the list starts with exactly the three written here.
        Fixture::exec("delete from pdb_sendungen where status = 1");
        QList<int> planned;
        for (int day = 1; day <= 3; ++day)
            planned.append(Fixture::sendung(1, QString("2036-05-0%1T20:00:00").arg(day), 3600,
                                            cSendung::Planned, "Vorgemerkt"));
        m_screen->navigation()->setCurrentNavItem(11, 13); // planned recordings
        QTRY_COMPARE(m_screen->currentListView()->model()->rowCount(), 3);
        auto* first = qobject_cast<BroadcastDetailView*>(m_screen->showDetailsBtn(0));
        QVERIFY(first);
        QCOMPARE(first->id(), planned.at(0));

        first->slotAufnahmeAbbrechen();
        QTRY_COMPARE(m_screen->currentListView()->model()->rowCount(), 2);
        // From here on first is only compared and not used, since the page it points to may be
        // gone once another has taken its place.
        QTRY_VERIFY(m_screen->currentDetailView() && m_screen->currentDetailView() != first);
        DetailView* shown = m_screen->currentDetailView();
        QCOMPARE(shown->id(), planned.at(1));
        // Two broadcasts remain and the page shows the earlier one. It moved up from row 1 to row
        // 0, so nothing is above it and one row is below. A page that kept its old row number
        // would have the arrows the wrong way round.
        QCOMPARE(shown->row(), 0);
        QVERIFY(!shown->upArrow()->isEnabled());
        QVERIFY(shown->downArrow()->isEnabled());
        m_screen->showListView();
        m_screen->navigation()->setCurrentNavItem(0, 1); // favourite stations
    }

    void dialogsOpenForTheRowBroadcast()
    {
        const int id = recordedWithFile("Lesung");
        m_page->SetId(id, 0);
        // The recorder keeps what earlier cases opened, so it is emptied before the exact
        // comparison at the end.
        m_dialogs.opened.clear();
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_KATEGORIE")->clicked();
        // The other three dialogs need lines that a finished recording does not offer, so the page
        // moves on to a planned one.
        const int planned =
            Fixture::sendung(1, "2035-03-01T20:00:00", 3600, cSendung::Planned, "Krimi");
        m_page->SetId(planned, 0);
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_SETTINGS_DET")->clicked();
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_REC_REGULAR_DET")->clicked();
        emit functionLabel(m_page.get(), "TEXT_OPTIONS_PROGRAMSETTINGS")->clicked();
        // The order is that of the clicks. The first entry has the recording's id and the others
        // the planned one's, which shows that each dialog gets the broadcast on the page at the
        // time of its click.
        QCOMPARE(m_dialogs.opened, (QList<QPair<QString, int>>{{"category2", id},
                                                               {"settings", planned},
                                                               {"regular", planned},
                                                               {"edit-timer1", planned}}));
    }
};

QL_TEST_WIDGETS_MAIN(TestBroadcastDetailView)
#include "tst_broadcastdetailview.moc"
