#include "broadcastdelegate.h"
#include "channeldelegate.h"
#include "channeldetailview.h"
#include "channelview.h"
#include "colourskin.h"
#include "detailcontentwidget.h"
#include "label.h"
#include "playercontrol.h"
#include "playerpanelhost.h"
#include "sendung.h"
#include "stationrecording.h"
#include "stationrows.h"
#include "testenv.h"
#include "texthelpers.h"

#include <QSignalSpy>
#include <QTextDocumentFragment>

namespace
{

using StationList = StationRows::List<ChannelView, ChannelDelegate>;

// The controller asks nothing of a main window here.
class ControlHost : public PlayerPanelHost
{
public:
    ControlHost() { PlayerPanelHost::setInstance(this); }
    ~ControlHost() override { PlayerPanelHost::setInstance(nullptr); }
};

// What a rich text label shows.
QString shownText(const Label* label)
{
    return label->textFormat() == Qt::RichText
               ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
               : label->text();
}

// The last text the controller gave line 1.
QString lastNameLine(const QSignalSpy& lines)
{
    QString text;
    for (const QList<QVariant>& line : lines)
        if (line.at(0).value<PlayerControl::Line>() == PlayerControl::NameLine)
            text = line.at(1).toString();
    return text;
}

// The first station of a row: its name; the second: another HTML form of the same text.
int station(int row)
{
    return 600 + 2 * row;
}
int lookalike(int row)
{
    return station(row) + 1;
}

} // namespace

// Names, titles and descriptions of the catalogue are HTML fragments: every place that shows
// them shows the same plain text, and a detail page renders descriptions as HTML.
class TestCatalogueTexts : public QObject
{
    Q_OBJECT

    int m_row = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        ColourSkin::load();
    }

    void sameTextEverywhere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("sameText");
        QTest::newRow("entity") << "Rock &amp; Pop"
                                << "Rock & Pop"
                                << "Rock & Pop";
        QTest::newRow("unknown tag") << "Jazz <im> Keller"
                                     << "Jazz Keller"
                                     << "Jazz Keller";
        QTest::newRow("formatting tag") << "Welle <b>Nord</b>"
                                        << "Welle Nord"
                                        << "Welle Nord";
        QTest::newRow("a \"<\" that opens no tag") << "Hits 1 < 2 <3"
                                                   << "Hits 1 < 2 <3"
                                                   << "Hits 1 &lt; 2 &lt;3";
    }
    void sameTextEverywhere()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        QFETCH(QString, sameText);
        const int row = m_row++;
        const int id = station(row);
        StationRows::write({{id, name, "Live", "Pop", 0, 0, 0, 0, Qt::darkGreen},
                            {lookalike(row), sameText, "Live", "Pop", 0, 0, 0, 0, Qt::darkGreen}},
                           true);
        Fixture::exec("update rdb_channels set description = ? where id = ?",
                      {"<p>" + name + " <b>live</b> &amp; mehr</p>", id});
        const QString described = plain + " live & mehr";

        // The list row paints the name as the other form of the same text, and speaks it.
        {
            StationList list({id}, 3);
            StationList same({lookalike(row)}, 3);
            QCOMPARE(list.grab(), same.grab());
            const QString spoken =
                list.model.data(list.model.index(0, 0), ListModel::SpokenTextRole).toString();
            QVERIFY2(spoken.endsWith(' ' + plain), qPrintable(spoken));
        }

        // The station's page: its name as title, its description rendered; plain accessible
        // names.
        {
            QWidget window;
            window.resize(760, 480);
            auto* page = new ChannelDetailView(&window);
            page->buildWidgets();
            page->setGeometry(window.rect());
            page->SetId(id, 0);
            const DetailContentWidget* content = page->contentBlock();
            QCOMPARE(shownText(content->titleLabel()), plain);
            QCOMPARE(content->titleLabel()->accessibleName(), plain);
            QCOMPARE(shownText(content->subTitleLabel()), described);
            QCOMPARE(content->subTitleLabel()->accessibleName(), described);
        }

        // The rows of the station's broadcasts: a broadcast named like the station, and the
        // station's name beside another one.
        const int named = Fixture::sendung(id, "2026-12-13T20:00:00", 3600, 2, name);
        const int other = Fixture::sendung(id, "2026-12-13T22:00:00", 3600, 2, "Nachtprogramm");
        BroadcastDelegate delegate;
        delegate.setGroup(FilterManager::BroadcastMy);
        QCOMPARE(delegate.titleText(*Database::instance()->getSendung(named), false), plain);
        const QString genre =
            BroadcastDelegate::genreLine(*Database::instance()->getSendung(other));
        QVERIFY2(genre.endsWith(" | " + plain), qPrintable(genre));

        // The player's name line for the station and for the broadcast.
        ControlHost host;
        PlayerControl control;
        QSignalSpy lines(&control, &PlayerControl::lineChanged);
        const auto nameLine = [&] { return lastNameLine(lines); };
        Fixture::stream(id, id, "http://127.0.0.1:9/live", 2, 128);
        control.playChannel(id);
        QCOMPARE(nameLine(), plain);
        control.OnStopButton();
        lines.clear();
        control.showLastChannel();
        QCOMPARE(nameLine(), plain);

        // Line 3 while two recordings of the station run names them by their broadcasts, and
        // one of another station by the station.
        Fixture::exec("update pdb_sendungen set status = 3 where id in (?, ?)", {named, other});
        StationRecording recordings;
        recordings.refresh();
        QList<QString> names;
        for (const RecordingShown& shown : recordings.shown(0))
            names.append(shown.station);
        QCOMPARE(names, (QList<QString>{plain, "Nachtprogramm"}));
        Fixture::exec("update pdb_sendungen set status = 2 where id = ?", {other});
        recordings.refresh();
        const QList<RecordingShown> shown = recordings.shown(lookalike(row));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().station, plain);
        Fixture::exec("update pdb_sendungen set status = 2 where id = ?", {named});
    }

    // A name whose tags break a line shows as one line wherever one line shows it: the line end
    // is a space, as between words.
    void lineEndsOfNamesAreSpaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        QTest::newRow("br") << "Ost<br>Welle"
                            << "Ost Welle";
        QTest::newRow("paragraph") << "Nord<p>Welle</p>"
                                   << "Nord Welle";
        QTest::newRow("closed br") << "Über uns<br/>Radio"
                                   << "Über uns Radio";
        QTest::newRow("entities and two breaks") << "Rock&nbsp;&amp;<br>\n<br>Pop"
                                                 << "Rock & Pop";
        QTest::newRow("plain name") << "Radio Eins"
                                    << "Radio Eins";
    }
    void lineEndsOfNamesAreSpaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        const int row = m_row++;
        const int id = station(row);
        StationRows::write({{id, name, "Live", "Pop", 0, 0, 0, 0, Qt::darkGreen},
                            {lookalike(row), plain, "Live", "Pop", 0, 0, 0, 0, Qt::darkGreen}},
                           true);
        const cChannel* channel = Database::instance()->getChannel(id);
        QVERIFY(channel);
        QCOMPARE(channel->getDisplayName(), name); // stored as the catalogue sent it

        // The station's row paints the name as the same name written with spaces.
        {
            StationList list({id}, 3);
            StationList same({lookalike(row)}, 3);
            QCOMPARE(list.grab(), same.grab());
        }

        // A broadcast's row: its title, the station beside another broadcast and the related
        // row's title.
        const int named = Fixture::sendung(id, "2026-12-14T20:00:00", 3600, 2, name);
        const int other = Fixture::sendung(id, "2026-12-14T22:00:00", 3600, 2, "Nachtprogramm");
        cSendung* namedBroadcast = Database::instance()->getSendung(named);
        cSendung* otherBroadcast = Database::instance()->getSendung(other);
        BroadcastDelegate delegate;
        delegate.setGroup(FilterManager::BroadcastMy);
        QCOMPARE(delegate.titleText(*namedBroadcast, false), plain);
        const QString genre = BroadcastDelegate::genreLine(*otherBroadcast);
        QVERIFY2(genre.endsWith(" | " + plain), qPrintable(genre));
        QCOMPARE(delegate.titleText(*otherBroadcast, true), plain + " \"Nachtprogramm\"");

        // Line 1 for the station, the station played last and the recording.
        ControlHost host;
        PlayerControl control;
        QSignalSpy lines(&control, &PlayerControl::lineChanged);
        const auto nameLine = [&] {
            const QString text = lastNameLine(lines);
            lines.clear();
            return text;
        };
        Fixture::stream(id, id, "http://127.0.0.1:9/live", 2, 128);
        control.playChannel(id);
        QCOMPARE(nameLine(), plain);
        control.OnStopButton();
        control.showLastChannel();
        QCOMPARE(nameLine(), plain);
        control.OnStopButton();
        Fixture::file(named, TestEnvironment::root() + "/gone.mp3", 0);
        control.playRecording(named);
        QCOMPARE(nameLine(), plain);
        control.OnStopButton();

        // A recording's file is named with the spaces.
        cSendung made;
        made.setSendungName(name);
        QCOMPARE(made.buildFileBase(channel), makeFileName(plain + "(" + plain + ")"));
    }
};

QL_TEST_WIDGETS_MAIN(TestCatalogueTexts)
#include "tst_cataloguetexts.moc"
