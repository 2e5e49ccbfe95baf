// Screenshots: the programme guide in the main window on the default skin: the programme tips,
// the tips of tomorrow, the tips found by a search, my broadcasts with a series, and the detail
// page of the series with its parts beside it.

#include "abstractfiltermodel.h"
#include "browsewindow.h"
#include "detailview.h"
#include "filtermanager.h"
#include "navigationview.h"
#include "shotsetup.h"
#include "stationrows.h"

#include <QApplication>
#include <QDateTime>
#include <QScrollArea>

namespace
{

// writeGuide() refers to these stations by their ids, 201 to 203, so a changed id has to be
// changed there too.
const QList<StationRows::Station> kStations = {
    {201, "Nordwelle", "Live", "Pop | Rock", 2, 7, 0, 0, QColor("#3d7fb8")},
    {202, "Radio Kanal Sued", "Jazz Lounge", "Jazz", 12, 51, 0, 0, QColor("#4c9a55")},
    {203, "Hafenfunk", "Live", "Nachrichten | Info", 3, 9, 0, 0, QColor("#d6453d")},
};

// Gives a date counted from today as ISO text: at(-1, 20) is yesterday at 20:00:00. The hour is
// fixed, so whether one of today's broadcasts has already begun depends on when the program runs.
QString at(int days, int hour, int minute = 0)
{
    QDateTime time = QDateTime::currentDateTime().addDays(days);
    time.setTime(QTime(hour, minute));
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Inserts one broadcast and returns its id, which the series needs for its group rows. Ids count
// up from 1 within a run, and sendung_id is kept apart from them by adding 1000. A tip gets both
// the flag and a headline made from its name; other broadcasts get a null headline.
int broadcast(int channel, const QString& datum, int dauer, int status, const QString& name,
              int genre, bool tip, int part = 0, int parts = 0)
{
    static int next = 1;
    const int id = next++;
    Fixture::exec("insert into pdb_sendungen (id,channel_id,sendung_id,vorschau_id,genre,datum,"
                  "dauer,status,sendung_name,vorschau_headline,vorschau_istipp,"
                  "vorschau_aktuellerteil,vorschau_anzahlteile,vorschau_darstellungsart,"
                  "inhalt_headline,schon_gehoert,geschuetzt) values "
                  "(?,?,?,0,?,?,?,?,?,?,?,?,?,0,'',0,0)",
                  {id, channel, 1000 + id, genre, datum, dauer, status, name,
                   tip ? name + QStringLiteral(": der Tipp") : QString(), tip ? 1 : 0, part,
                   parts});
    return id;
}

void writeGuide()
{
    StationRows::write(kStations);
    const QList<QPair<int, QString>> genres = {{1, "Musik"},
                                               {2, "Wort"},
                                               {11, "Jazz"},
                                               {12, "Klassik"},
                                               {21, QString::fromUtf8("Hörspiel")},
                                               {22, "Nachrichten"}};
    // The position in the list becomes the sort sequence, and the German name also serves as the
    // English one.
    for (int i = 0; i < genres.size(); ++i)
        Fixture::exec("insert into define_sendung_genre (id,name,name_en,sequence) values "
                      "(?,?,?,?)",
                      {genres.at(i).first, genres.at(i).second, genres.at(i).second, i});
    // Puts 11 and 12 under main genre 1, and 21 and 22 under 2; the broadcasts below use these
    // subgenres only.
    for (const auto& [id, main] : QList<QPair<int, int>>{{11, 1}, {12, 1}, {21, 2}, {22, 2}})
        Fixture::exec("insert into relation_sendung_genre_genre (id,main_id) values (?,?)",
                      {id, main});
    // All seven single broadcasts are tips, spread from yesterday to three days ahead, so the day
    // filter has something to separate. Status 1 is a planned broadcast, 2 a recorded one.
    broadcast(201, at(0, 20), 5400, 0, "Abendkonzert", 12, true);
    broadcast(203, at(0, 22), 1800, 0, "Nachtjournal", 22, true);
    broadcast(202, at(1, 10), 3600, 1, "Jazz am Vormittag", 11, true);
    broadcast(201, at(1, 19), 4500, 0, QString::fromUtf8("Hörspiel: Der Leuchtturm"), 21, true);
    broadcast(203, at(2, 7), 1800, 0, "Morgenmagazin", 22, true);
    broadcast(202, at(3, 21), 7200, 0, "Lange Jazznacht", 11, true);
    broadcast(201, at(-1, 20), 3600, 2, "Sinfoniekonzert", 12, true);
    // A crime series in four parts, planned as one regular recording.
    for (int part = 1; part <= 4; ++part) {
        // Part 1 airs today at 21:05 and part 4 three days later; only the first is a tip.
        const int id =
            broadcast(201, at(part - 1, 21, 5), 3000, 1,
                      QString::fromUtf8("Krimi: Nebel über Hafenstadt"), 21, part == 1, part, 4);
        // The shared number 70 is what joins the four rows into one recording group.
        Fixture::exec("insert into pdb_group_recording (periodical_recording_id,sendungen_id) "
                      "values (70,?)",
                      {id});
    }
}

bool shoot(const QString& name)
{
    QTest::qWait(400); // the list fills before the picture
    return saveScreenshot(Player::instance()->grab().toImage(), name);
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    if (!prepareBrowseShot())
        return 1;
    // The guide is written before the program object exists, so its lists find the rows from the
    // start.
    writeGuide();
    PlayerProgram program;
    PlayerExtraScreen* screen = showBrowseWindow(program);
    if (!screen)
        return 1;
    FilterManager* manager = FilterManager::instance();

    screen->navigation()->setCurrentNavItem(15, 19);
    bool saved = shoot("guide_tips");
    AbstractFilterModel* tips = manager->model(FilterManager::BroadcastProgramTip);
    if (!tips)
        return 1;
    // Rows count from 0: this clicks the second top-level entry, and the next click takes the
    // second child beneath it.
    manager->slotClicked(tips->index(1, 0));
    // shoot() stands before the && so that later pictures are still taken after one fails to save,
    // while the failure is kept for the exit code.
    saved = shoot("guide_tips_days") && saved;
    manager->slotClicked(tips->index(1, 0, tips->index(1, 0)));
    saved = shoot("guide_tips_day_chosen") && saved;
    manager->slotClicked(tips->index(1, 1));
    // Two of the tips have "jazz" in their names, Jazz am Vormittag and Lange Jazznacht.
    manager->slotLineEditTextChanged("jazz");
    saved = shoot("guide_tips_search") && saved;
    // Empties the search again so that its text does not stay set when the next list is chosen.
    manager->slotLineEditTextChanged("");

    screen->navigation()->setCurrentNavItem(15, 16);
    saved = shoot("guide_mine") && saved;
    DetailView* page = screen->showDetailsBtn(0);
    // The page may exist before its scroll area is shown, so the picture waits for that; a missing
    // page or a timeout ends the run with 1.
    if (!page || !QTest::qWaitFor([page] { return page->scrollArea()->isVisible(); }))
        return 1;
    saved = shoot("guide_mine_detail") && saved;
    return saved ? 0 : 1;
}
