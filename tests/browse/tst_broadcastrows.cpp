#include "broadcastdelegate.h"
#include "broadcastseqwidget.h"
#include "broadcastview.h"
#include "colourskin.h"
#include "font.h"
#include "label.h"
#include "playerpanelhost.h"
#include "recordinghost.h"
#include "sendung.h"
#include "seqzeile.h"
#include "stationrows.h"
#include "testenv.h"

#include <QApplication>

namespace
{

using BroadcastList = StationRows::List<BroadcastView, BroadcastDelegate>;

// Broadcasts of Sunday 13.12.2026 on Nordwelle (channel 10) and on a channel no longer in
// the catalogue (99).
struct Row {
    int id;
    int channel;
    QString name;
    // Start time in ISO form; the tests expect it back as a German style date and a time of day.
    QString datum;
    // Length in seconds: 5400 from 20:00 gives the end 21:30. With 0 the date text shows the start
    // alone.
    int dauer;
    // As the tests use it: 0 is a programme entry, 1 planned, 2 recorded and 3 recording now.
    int status;
    int heard;
    int isProtected;
};

// Inserts one broadcast. The last three arguments matter for parts of a series; with their
// defaults a row has no programme-feed id and no part numbers.
void write(const Row& row, int sendungId = 0, int part = 0, int parts = 0)
{
    // The genre is the literal 1 in the fifth place, so there are eleven placeholders for twelve
    // columns. The value list has to skip the genre and otherwise keep the column order, or later
    // values land in the wrong columns.
    Fixture::exec("insert into pdb_sendungen (id,channel_id,sendung_id,sendung_name,genre,datum,"
                  "dauer,status,schon_gehoert,geschuetzt,vorschau_aktuellerteil,"
                  "vorschau_anzahlteile) values (?,?,?,?,1,?,?,?,?,?,?,?)",
                  {row.id, row.channel, sendungId, row.name, row.datum, row.dauer, row.status,
                   row.heard, row.isProtected, part, parts});
}

// Most rows share the start 20:00 on purpose: planned broadcast 5 overlaps the running broadcast
// 3, while planned broadcast 7 starts at 22:00, after broadcast 3 has ended at 21:00. Ids from 21
// on are left to the series written in the setup.
const QList<Row> kRows = {
    {1, 10, "Abendkonzert", "2026-12-13T20:00:00", 5400, 0, 0, 0},
    {2, 10, "Mitschnitt", "2026-12-13T20:00:00", 3900, 2, 0, 1},
    {3, 10, "Live dabei", "2026-12-13T20:00:00", 3600, 3, 0, 0},
    {4, 10, "Kurz", "2026-12-13T20:00:00", 0, 0, 0, 0},
    {5, 99, "Verwaist", "2026-12-13T20:00:00", 3600, 1, 0, 0},
    {6, 10, "Lange Nacht", "2026-12-13T20:00:00", 90000, 2, 1, 0},
    {7, 10, "Geplant", "2026-12-13T22:00:00", 3600, 1, 0, 0},
    {8, 10, "Nordwelle am Abend", "2026-12-13T20:00:00", 3600, 0, 0, 0},
    // An instant recording, named after its channel and start.
    {9, 10, "Nordwelle, 20:00 Uhr", "2026-12-13T20:00:00", 0, 3, 0, 0},
    // A title with a tag.
    {10, 10, "Jazz <im> Keller &amp; mehr", "2026-12-13T20:00:00", 3600, 0, 0, 0},
};

// The colour that stands for a picture in the test skin, which lets a test recognise a painted
// picture by sampling pixels.
QColor code(int picture)
{
    return skinColourCode(picture, 0);
}

// Whether the colour shows anywhere in the rectangle of the image.
bool shows(const QImage& image, const QRect& area, const QColor& colour)
{
    return ColourSkin::contains(image.copy(area), colour);
}

// Whether a pixel near the colour (antialiased text) shows in the rectangle.
bool inked(const QImage& image, const QRect& area, const QColor& colour)
{
    // Both bounds are inclusive, because right() and bottom() of a QRect name its last column and
    // row.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The distance is the sum of the three channel differences. A pixel off by 15 in each
            // channel gives 45 and counts as ink; one off by 20 in each gives 60 and does not.
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                    qAbs(c.blue() - colour.blue()) <
                60)
                return true;
        }
    return false;
}

// Read from the loaded skin, so expected positions follow the picture sizes instead of repeating
// them as numbers.
int width(int picture)
{
    return SkinAtlas::instance()->width(picture);
}

int height(int picture)
{
    return SkinAtlas::instance()->height(picture);
}

// Broadcasts 3 and 9 are being recorded.
class RunningRecording : public RecordingHost
{
public:
    // Registers the object as the global host for as long as it lives. As a member of the test
    // class it covers every test function, and the destructor clears the pointer again.
    RunningRecording() { setInstance(this); }
    ~RunningRecording() override { setInstance(nullptr); }
    bool isRecording(int id) const override { return id == 3 || id == 9; }
    // Calls back at once, before returning, so a caller sees the recording as stopped without an
    // event loop.
    void stopRecording(int, std::function<void()> stopped) override { stopped(); }
    void startRecording(cSendung*) override {}
    bool endRecording(int) override { return true; }
    void cancelRecording(int) override {}
};

// The detail page the sequence widget moves.
class DetailHost : public PlayerPanelHost
{
public:
    DetailHost() { PlayerPanelHost::setInstance(this); }
    ~DetailHost() override { PlayerPanelHost::setInstance(nullptr); }
    // Notes each position in order instead of moving a page, so a test can check both the value
    // and that it arrived exactly once.
    void setDetailId(int id) override { positions.append(id); }
    QList<int> positions;
};

} // namespace

// The rows of the broadcast lists: their texts, status icons and related rows, and the list of
// a series beside its detail page.
class TestBroadcastRows : public QObject
{
    Q_OBJECT

    RunningRecording m_recording;

private Q_SLOTS:
    void initTestCase()
    {
        // The database has to be open before any insert. Qt Test runs this function once ahead of
        // the others, so they share these rows.
        QVERIFY(Fixture::openDatabase());
        ColourSkin::load();
        Fixture::station(1, "Nordwelle");
        Fixture::channel(10, 1, "Live");
        Fixture::exec("insert into define_sendung_genre (id,name,name_en,sequence) values "
                      "(1,'Jazz','Jazz',1)");
        for (const Row& row : kRows)
            write(row);
        // Broadcast 7 shuts the computer down after its recording.
        Fixture::exec("insert into pdb_recording_settings (sendungen_id,runterfahren) values "
                      "(7,1)");
        // A series of three parts (regular recording 40) with programme-feed ids.
        for (int part = 1; part <= 3; ++part) {
            // Part 1 becomes id 21 on 14.12. and is recorded; parts 2 and 3 become ids 22 and 23
            // on 15.12. and 16.12. and are planned. Their feed ids are 501 to 503.
            write({20 + part, 10, "Hörspiel", QString("2026-12-1%1T21:00:00").arg(3 + part), 3600,
                   part == 1 ? 2 : 1, 0, 0},
                  500 + part, part, 3);
            Fixture::exec("insert into pdb_group_recording (periodical_recording_id,sendungen_id) "
                          "values (40,?)",
                          {20 + part});
        }
    }

    void dateTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("text");
        QTest::newRow("end") << 1 << false << "13.12.2026 | 20:00 - 21:30";
        QTest::newRow("compact") << 1 << true << "13.12.26 | 20:00 - 21:30";
        // A recorded broadcast shows its length instead of its end: 3900 seconds are 01:05:00.
        // Hours run on past a day, so the 90000 seconds further down read 25:00:00.
        QTest::newRow("recorded: duration") << 2 << false << "13.12.2026 | 20:00 (01:05:00)";
        QTest::newRow("no duration") << 4 << false << "13.12.2026 | 20:00";
        QTest::newRow("a day and more") << 6 << false << "13.12.2026 | 20:00 (25:00:00)";
    }
    void dateTexts()
    {
        QFETCH(int, id);
        QFETCH(bool, compact);
        QFETCH(QString, text);
        QCOMPARE(BroadcastDelegate::dateText(*Database::instance()->getSendung(id), compact), text);
    }

    void genreAndTitleLines_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("title");
        QTest::newRow("station") << 1 << "Jazz | Nordwelle"
                                 << "Abendkonzert";
        // A running recording gets its start time appended to the title, unless the name already
        // carries it, as with broadcast 9.
        QTest::newRow("recording now") << 3 << "Jazz | Nordwelle"
                                       << "Live dabei 20:00 Uhr";
        // Channel 99 has no catalogue entry, so the genre line drops the station together with its
        // separator. The same happens below when the broadcast's name already contains the
        // station.
        QTest::newRow("station gone") << 5 << "Jazz"
                                      << "Verwaist";
        QTest::newRow("station in the name") << 8 << "Jazz"
                                             << "Nordwelle am Abend";
        QTest::newRow("instant recording: its start once") << 9 << "Jazz"
                                                           << "Nordwelle, 20:00 Uhr";
        // The catalogue's titles are HTML: their plain text.
        QTest::newRow("a title with a tag") << 10 << "Jazz | Nordwelle"
                                            << "Jazz Keller & mehr";
    }
    // The genre line comes from a static function, while the title is asked of a delegate whose
    // group is set first.
    void genreAndTitleLines()
    {
        QFETCH(int, id);
        QFETCH(QString, genre);
        QFETCH(QString, title);
        BroadcastDelegate delegate;
        delegate.setGroup(FilterManager::BroadcastMy);
        cSendung* broadcast = Database::instance()->getSendung(id);
        QCOMPARE(BroadcastDelegate::genreLine(*broadcast), genre);
        QCOMPARE(delegate.titleText(*broadcast, false), title);
    }

    // Each status its picture, left of the title column; recorded rows their badge and lock.
    void statusIcons_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<int>>("pictures");
        QTest::addColumn<QList<int>>("absent");
        QTest::addColumn<bool>("badge");
        QTest::newRow("programme entry")
            << 1 << QList<int>{275} << QList<int>{270, 272, 149} << false;
        QTest::newRow("recorded, protected, new")
            << 2 << QList<int>{149} << QList<int>{270, 272, 275} << true;
        // Broadcast 3 counts as running both by its status and by the recording host's answer.
        QTest::newRow("recording now") << 3 << QList<int>{270} << QList<int>{272, 275} << false;
        // Broadcast 3 records at the same time.
        QTest::newRow("planned, overlapping")
            << 5 << QList<int>{274} << QList<int>{272, 264} << false;
        // Neither badge nor lock: the broadcast is recorded, but already heard and not protected.
        QTest::newRow("recorded and heard") << 6 << QList<int>{} << QList<int>{275, 149} << false;
        QTest::newRow("planned, shutdown after")
            << 7 << QList<int>{272, 264} << QList<int>{} << false;
    }
    void statusIcons()
    {
        QFETCH(int, id);
        QFETCH(QList<int>, pictures);
        QFETCH(QList<int>, absent);
        QFETCH(bool, badge);
        BroadcastList list({id}, FilterManager::BroadcastMy, QSize(520, 200));
        const QImage image = list.grab();
        const int top = list.rowTop(0);
        // Covers x 60 to 259 and the row's offsets 30 to 69, the strip in which status pictures
        // are looked for.
        const QRect icons(60, top + 30, 200, 40);
        for (int picture : pictures)
            QVERIFY2(shows(image, icons, code(picture)), qPrintable(QString::number(picture)));
        for (int picture : absent)
            QVERIFY2(!shows(image, icons, code(picture)), qPrintable(QString::number(picture)));
        const QColor badgeColour =
            SkinAtlas::instance()->font(BroadcastDelegate::BadgeFont)->color();
        QCOMPARE(shows(image, QRect(71, top + 43, 44, 19), badgeColour), badge);
        // The empty check must come first, since first() needs an element. Picture 149, the lock,
        // is left out because it does not stand at the status icon's place. For the others the
        // sample is the icon's top edge, its own height above row offset 70: a picture 20 high is
        // sampled at offset 50.
        if (!pictures.isEmpty() && pictures.first() != 149)
            QCOMPARE(image.pixelColor(67, top + 70 - height(pictures.first())),
                     code(pictures.first()));
    }

    // An overlapping planned row offers its icon as the play area; any other planned row clears
    // it.
    void plannedRowsSetThePlayArea()
    {
        BroadcastList overlapping({5}, FilterManager::BroadcastMy, QSize(520, 200));
        // The play area is set while the row is painted, so the grab has to come before the
        // comparison.
        overlapping.grab();
        QCOMPARE(overlapping.delegate->startRect(), QRect(66, 69, width(274), height(274)));
        BroadcastList planned({7}, FilterManager::BroadcastMy, QSize(520, 200));
        // A non-empty rectangle is put in first, so that the empty one afterwards proves that
        // painting cleared it.
        planned.delegate->setStartRect(1, 2, 3, 4);
        planned.grab();
        QCOMPARE(planned.delegate->startRect(), QRect(0, 0, 0, 0));
    }

    // The date and end stand right-aligned at the row's foot.
    void dateStandsAtTheRight()
    {
        BroadcastList list({1}, FilterManager::BroadcastMy, QSize(520, 200));
        const QImage image = list.grab();
        const QColor ink = SkinAtlas::instance()->font(BroadcastDelegate::GenreFont)->color();
        const int top = list.rowTop(0);
        // The right edge of the text: the viewport's width less a fifth of picture 36 and a margin
        // of 5. Ink must appear in the 40 columns before it; the search for stray ink starts two
        // columns further right, which leaves room for antialiasing at the edge.
        const int right = list.view->viewport()->width() - width(36) / 5 - 5;
        QVERIFY(inked(image, QRect(right - 40, top + 50, 40, 11), ink));
        QVERIFY(!inked(image, QRect(right + 2, top + 50, 20, 11), ink));
    }

    // A collapsed series shows its first related row, an expanded one all of them.
    void relatedRowsFollowTheExpansion()
    {
        // The related list includes the row itself, so three lines are expected when it is
        // expanded.
        const QHash<int, QVariantList> related{{21, {21, 22, 23}}};
        BroadcastList list({21}, FilterManager::BroadcastMy, QSize(520, 400), related);
        const QModelIndex row = list.model.index(0, 0);
        QImage image = list.grab();
        const int top = list.rowTop(0);
        const int buttonLeft = list.view->viewport()->width() - width(280) / 5 - 4;
        // One related line is as high as picture 280. With a height of 20 the foot of the related
        // rows moves from top + 89 when collapsed to top + 129 when expanded.
        const int line = height(280);
        QCOMPARE(image.pixelColor(buttonLeft + 2, top + 70), code(280));
        QCOMPARE(list.delegate->relatedBottom(), top + 69 + line);
        QCOMPARE(BroadcastDelegate::relatedTitle(*Database::instance()->getSendung(22)),
                 QString("TEXT_DETAILS_CONTENT_FOLGE"));

        // The expand area is relative to the row, so it is shifted by the row's top before its
        // centre serves as a click position in the viewport.
        const QRect bar = list.delegate->expandArea(row).translated(0, top);
        QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {}, QPoint(60, bar.center().y()));
        QVERIFY(list.view->isExpanded(row));
        // Retries while events are processed, because the view may lay out its rows after the
        // click returns. The second grab must wait for the new height.
        QTRY_COMPARE(list.view->visualRect(row).height(),
                     AbstractViewDelegate::BaseRowHeight + height(279) + 3 * line + 6);
        image = list.grab();
        // The first pixel row of the third line. The old top still holds, since the only row in
        // the list grows downwards.
        QCOMPARE(image.pixelColor(buttonLeft + 2, top + 70 + 2 * line), code(280));
        QCOMPARE(list.delegate->relatedBottom(), top + 69 + 3 * line);
    }

    void sequenceLinesFollowThePosition_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("the row itself") << 0;
        QTest::newRow("second related") << 2;
    }
    void sequenceLinesFollowThePosition()
    {
        QFETCH(int, position);
        // Declared before the widget, so it is destroyed after it and stays registered while the
        // widget exists.
        DetailHost host;
        cSendung* row = Database::instance()->getSendung(21);
        QList<cSendung*> related;
        for (int id : {21, 22, 23})
            related.append(Database::instance()->getSendung(id));
        BroadcastSeqWidget list;
        list.resize(300, 15);
        list.setSendung(row, position, related);

        QList<SeqZeile*> lines;
        // The rows come as plain widgets; the cast yields null for anything that is not a sequence
        // line, and those are skipped.
        for (QWidget* widget : list.rows())
            if (auto* line = qobject_cast<SeqZeile*>(widget))
                lines.append(line);
        // One line for the row itself plus one for each of the three related broadcasts. Line ids
        // are therefore positions, not broadcast ids: position 2 is broadcast 22.
        QCOMPARE(lines.size(), 4);
        for (int id = 0; id < 4; ++id) {
            QCOMPARE(lines.at(id)->id(), id);
            // The line of the current position is disabled, the others can be chosen.
            QCOMPARE(lines.at(id)->isRowEnabled(), id != position);
        }
        // A series: its parts with their dates.
        QCOMPARE(lines.at(2)->rightText()->text(), QString("15.12."));
        QCOMPARE(lines.at(0)->rightText()->text(), QString());

        // Picks a line other than the current one: 3 from position 0, and 0 from position 2. The
        // signal is emitted directly, without a mouse event, and the host must receive that
        // position once.
        const int target = position == 0 ? 3 : 0;
        emit lines.at(target)->clicked(target);
        QCOMPARE(host.positions, QList<int>({target}));
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file rather than a header.
QL_TEST_WIDGETS_MAIN(TestBroadcastRows)
#include "tst_broadcastrows.moc"
