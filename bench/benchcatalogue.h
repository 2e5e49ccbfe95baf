#pragma once

// The large station catalogue of the list benchmarks, written into the program's database, and
// the list pipeline they time: the filter manager with its tree view and one result model.
#include "benchfigures.h"
#include "database.h"
#include "filtermanager.h"
#include "listmodel.h"
#include "listregistration.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>
#include <QTimer>
#include <QTreeView>
#include <QVariantList>

#include <algorithm>
#include <functional>
#include <vector>

namespace BenchCatalogue
{
inline const char* const kWords[] = {"Rock",   "Jazz",    "Pop",    "Klassik", "Schlager", "Dance",
                                     "Techno", "Country", "Blues",  "Soul",    "Metal",    "News",
                                     "Talk",   "Sport",   "Kinder", "Welle",   "Antenne",  "Funk",
                                     "Oldies", "Chart",   "Hits",   "Lounge",  "Chill",    "Latin"};
inline constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

inline void exec(QSqlQuery& query, const QString& statement, const QVariantList& binds)
{
    query.prepare(statement);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("%s", qPrintable(statement));
}

// Opens the program's database in a temporary home; fails the run without one.
inline void openDatabase()
{
    if (!BenchFigures::openDatabase("[service]\nhost=service.test.invalid\n"))
        qFatal("no database");
}

// Eight main genres over 40 genres, six regions over 60 countries, 12 languages, 7 station
// types; `stations` stations named "Radio <word> <word> <n>" and `channels` channels named
// "Kanal <word> <n>", each with two genres and one language; 200 favourites.
inline void fill(int stations, int channels)
{
    QSqlDatabase db = Database::instance()->connection();
    db.transaction();
    QSqlQuery query(db);
    for (int i = 1; i <= 8; ++i)
        exec(query, "insert into define_genre (id,name,name_en,sequence) values (?,?,?,?)",
             {i, kWords[i], kWords[i], i});
    for (int i = 1; i <= 40; ++i) {
        const QString name = QString("%1 %2").arg(kWords[i % kWordCount]).arg(i);
        exec(query, "insert into define_genre (id,name,name_en,sequence) values (?,?,?,?)",
             {100 + i, name, name, 10 + i});
        exec(query, "insert into relation_genre_genre (id,main_id) values (?,?)",
             {100 + i, 1 + i % 8});
    }
    for (int i = 1; i <= 6; ++i)
        exec(query, "insert into define_land (id,name,name_en,sequence) values (?,?,?,?)",
             {i, QString("Region %1").arg(i), QString("Region %1").arg(i), i});
    for (int i = 1; i <= 60; ++i) {
        exec(query, "insert into define_land (id,name,name_en,sequence) values (?,?,?,?)",
             {100 + i, QString("Land %1").arg(i), QString("Land %1").arg(i), 10 + i});
        exec(query, "insert into relation_land_land (id,main_id) values (?,?)",
             {100 + i, 1 + i % 6});
    }
    for (int i = 1; i <= 12; ++i)
        exec(query, "insert into define_sprache (id,name,name_en,sequence) values (?,?,?,?)",
             {i, QString("Sprache %1").arg(i), QString("Language %1").arg(i), i});
    for (int i = 1; i <= 7; ++i)
        exec(query, "insert into define_stationtyp (id,name,name_en) values (?,?,?)",
             {i, QString("Typ %1").arg(i), QString("Type %1").arg(i)});
    for (int i = 1; i <= stations; ++i)
        exec(query, "insert into rdb_stations (id,name,typ_id,land_id) values (?,?,?,?)",
             {i,
              QString("Radio %1 %2 %3")
                  .arg(kWords[i % kWordCount], kWords[(i / kWordCount) % kWordCount])
                  .arg(i),
              1 + i % 7, 101 + i % 60});
    for (int i = 1; i <= channels; ++i) {
        exec(query,
             "insert into rdb_channels (id,station_id,name,changetime,ratingsum,ratingcount) "
             "values (?,?,?,?,?,?)",
             {i, 1 + i % stations, QString("Kanal %1 %2").arg(kWords[(i / 7) % kWordCount]).arg(i),
              QString("2024-06-01T00:%1:00").arg(i % 60, 2, 10, QChar('0')), i % 50, i % 10});
        exec(query, "insert into relation_channel_genre (channel_id,genre_id) values (?,?)",
             {i, 101 + i % 40});
        exec(query, "insert into relation_channel_genre (channel_id,genre_id) values (?,?)",
             {i, 101 + (i / 40) % 40});
        exec(query, "insert into relation_channel_sprachen (channel_id,sprachen_id) values (?,?)",
             {i, 1 + i % 12});
    }
    for (int i = 0; i < 200; ++i)
        exec(query, "insert into rdb_favoriten (id) values (?)", {1 + i * 73});
    db.commit();
}

// The list pipeline as the browse screen wires it: the filter manager showing its trees in a
// view and announcing its queries to one result model.
struct Pipeline {
    QTreeView view;
    ListModel list;
    FilterManager* manager = FilterManager::instance();

    Pipeline()
    {
        registerListModels();
        manager->setFilterView(&view);
        QObject::connect(manager, &FilterManager::selectChanged, &list, &ListModel::setQuery);
        QObject::connect(manager, &FilterManager::groupChanged, &list, &ListModel::setGroup);
    }
};

// One change of the list query, in milliseconds from its start: how long the call itself kept
// the GUI thread, when the first rows and the whole result were in the model, and the longest
// stretch the event loop did not turn until then (the call included).
struct ListTiming {
    double call = 0;
    double first = 0;
    double whole = 0;
    double block = 0;
    int rows = 0;
};

inline ListTiming timeListChange(ListModel& list, const std::function<void()>& change)
{
    ListTiming timing;
    QElapsedTimer clock;
    const auto now = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
    bool first = false;
    QObject context;
    QObject::connect(&list, &QAbstractItemModel::modelReset, &context, [&] {
        if (!first)
            timing.first = now();
        first = true;
    });
    QObject::connect(&list, &ListModel::newResultCount, &context, [&] { timing.whole = now(); });
    clock.start();
    change();
    timing.call = timing.block = now();
    double lastTurn = timing.call;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, &context, [&] {
        timing.block = std::max(timing.block, now() - lastTurn);
        lastTurn = now();
    });
    turns.start();
    const QDeadlineTimer deadline(120000);
    while (list.resultPending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    timing.block = std::max(timing.block, now() - lastTurn);
    if (timing.whole == 0)
        timing.whole = timing.call;
    if (!first)
        timing.first = timing.whole;
    timing.rows = list.rowCount();
    return timing;
}

using BenchFigures::Spread;
using BenchFigures::spreadOf;
} // namespace BenchCatalogue
