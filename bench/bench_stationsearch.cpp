// The station search on a catalogue of 65,000 channels: one keystroke for typed texts of 1, 2,
// 3, 10, 20, 100 and 200 words (the longer ones as when a text is pasted into the search field),
// every word matching every channel, then a few texts that name a part of the catalogue. Per text,
// over five rounds: how long the keystroke kept the GUI thread, when the first rows and the whole
// result were in the list model, and the longest stretch the GUI thread did not turn its event loop
// until then.
#include "abstractfiltermodel.h"
#include "benchcatalogue.h"

#include <QApplication>

#include <cstdio>

using namespace BenchCatalogue;

namespace
{
const int kStations = 40000;
const int kChannels = 65000;
const int kRounds = 5;

// A pasted text of count words that every channel matches (pieces of "Radio" and "Kanal", in
// turn), so that each word's condition is evaluated on every row.
QString pastedText(int count)
{
    QStringList pieces;
    for (const QString& name : {QStringLiteral("radio"), QStringLiteral("kanal")})
        for (int length = name.size(); length >= 1; --length)
            for (int at = 0; at + length <= name.size(); ++at)
                if (!pieces.contains(name.mid(at, length)))
                    pieces.append(name.mid(at, length));
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(pieces.at(i % pieces.size()));
    return words.join(' ');
}

void print(const char* what, const Spread& spread)
{
    std::printf("    %-26s min %8.1f  median %8.1f  max %8.1f ms\n", what, spread.min,
                spread.median, spread.max);
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    openDatabase();
    QElapsedTimer clock;
    clock.start();
    fill(kStations, kChannels);
    std::printf("catalogue of %d channels written in %.1f s\n", kChannels,
                double(clock.elapsed()) / 1000.0);

    Pipeline pipeline;
    pipeline.manager->setGroup(FilterManager::ChannelSearch);
    AbstractFilterModel* search = pipeline.manager->model(FilterManager::ChannelSearch);

    // Words to time: from the command line, else the usual set.
    QList<int> counts{1, 2, 3, 10, 20, 100, 200};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.append(QString::fromLatin1(argv[i]).toInt());
    }
    // Then typed texts that name a part of the catalogue, as a listener searches.
    QStringList texts;
    for (int count : counts)
        texts.append(pastedText(count));
    texts << "Lounge"
          << "lounge 4711"
          << "Jazz Latin"
          << "Antenne Welle"
          << "xyz"
          << "Kan";
    for (const QString& text : texts) {
        const int count = int(text.split(' ').size());
        std::vector<double> calls, firsts, wholes, blocks;
        int rows = 0;
        for (int round = 0; round < kRounds; ++round) {
            timeListChange(pipeline.list, [&] { search->setSearchString(QString()); });
            const ListTiming timing =
                timeListChange(pipeline.list, [&] { search->setSearchString(text); });
            calls.push_back(timing.call);
            firsts.push_back(timing.first);
            wholes.push_back(timing.whole);
            blocks.push_back(timing.block);
            rows = timing.rows;
            if (timing.whole > 10000)
                break; // one round of a slow search is enough
        }
        if (texts.indexOf(text) < counts.size())
            std::printf("%3d words (%d rows)\n", count, rows);
        else
            std::printf("\"%s\" (%d rows)\n", qPrintable(text), rows);
        print("keystroke on GUI thread", spreadOf(calls));
        print("first rows in", spreadOf(firsts));
        print("whole result in", spreadOf(wholes));
        print("longest GUI-thread block", spreadOf(blocks));
        std::fflush(stdout);
    }
    return 0;
}
