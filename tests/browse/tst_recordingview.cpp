/*
 * Runs the recording list on real files in a temporary directory and checks the play list, the
 * clicks, the message for a missing file and the expansion. initTestCase creates three parts with
 * two files each and then deletes one file, so the complete play list has five entries, a number
 * the start positions below depend on. A click leads either to PlayerControl or, for a planned
 * recording, to the details of the installed ListScreenHost.
 */
#include "broadcastdelegate.h"
#include "colourskin.h"
#include "label.h"
#include "listscreenhost.h"
#include "playercontrol.h"
#include "playerpopup.h"
#include "recordingview.h"
#include "sendung.h"
#include "stationrows.h"
#include "testenv.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{

// The browse screen as the recording list sees it: records which detail pages it opens.
class DetailsHost : public ListScreenHost
{
public:
    // Registers itself as the host for its own lifetime and clears the entry at the end. Two of
    // them must not overlap, since the first to go would unregister the other. Declare it before
    // the list, so that the list is destroyed while the host still exists.
    DetailsHost() { ListScreenHost::setInstance(this); }
    ~DetailsHost() override { ListScreenHost::setInstance(nullptr); }

    // These tests need no panels, so none are created when the list asks for one.
    HoverWidget* createHoverWidget(Panel, QWidget*) override { return nullptr; }
    HoverWidget* createRelatedHoverWidget(const QRect&, int, const QModelIndex&, QWidget*) override
    {
        return nullptr;
    }
    void showDetails(int row, int position) override { details.append({row, position}); }

    QList<QPair<int, int>> details;
};

// Makes two protected operations callable, so a test can trigger them without aiming the mouse.
class TestView : public RecordingView
{
public:
    using RecordingView::RecordingView;
    using RecordingView::relatedRowClicked;
    using RecordingView::toggleExpanded;
};

using RecordingList = StationRows::List<TestView, BroadcastDelegate>;

} // namespace

// Recording rows: what a click plays (every part of a regular recording, from the chosen part
// on), what it does with files that are gone, planned rows, expansion and schedule changes.
class TestRecordingView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    QList<int> m_parts; // three parts of a regular recording, two files each
    int m_gone = 0;     // a recording whose file was deleted
    // Has status 1 and no file, where the finished recordings have status 2.
    int m_planned = 0;

    // The file has to exist, because entries whose file is missing are left out of the play list.
    // Its content does not matter: the tests compare names and positions.
    QString makeFile(const QString& name)
    {
        QFile file(m_files.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write("audio");
        return file.fileName();
    }

    // Maps the first part's id to the ids of all three parts, its own included, so the single row
    // in the list stands for the whole series. m_parts must be filled before this is called.
    QHash<int, QVariantList> related() const
    {
        QVariantList parts;
        for (int id : m_parts)
            parts.append(id);
        return {{m_parts.first(), parts}};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        QVERIFY(m_files.isValid());
        ColourSkin::load();
        for (int part = 1; part <= 3; ++part) {
            // The part number is also the day, so the parts follow each other in time from the
            // first to the third of the month.
            const int id = Fixture::sendung(0, QString("2030-01-0%1T20:00:00").arg(part), 3600, 2,
                                            QString("Teil %1").arg(part));
            m_parts.append(id);
            for (int file = 0; file < 2; ++file)
                Fixture::file(id, makeFile(QString("teil%1_%2.mp3").arg(part).arg(file)), file);
        }
        // The second file of part 2 is gone.
        QFile::remove(m_files.filePath("teil2_1.mp3"));
        m_gone = Fixture::sendung(0, "2030-01-05T20:00:00", 3600, 2, "Verschwunden");
        // This path is stored but never written, so the recording has an entry and no file.
        Fixture::file(m_gone, m_files.filePath("nie_da.mp3"), 0);
        m_planned = Fixture::sendung(0, "2030-03-01T20:00:00", 3600, 1, "Geplant");
    }

    void playListStartsAtTheChosenPart_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("start");
        // Part 0 is the row itself and parts count from 1. The files that are left stand as
        // teil1_0, teil1_1, teil2_0, teil3_0, teil3_1, so part 2 starts at 2. Part 3 starts at 3
        // and not at 4, because teil2_1 is missing.
        QTest::newRow("the row") << 0 << 0;
        QTest::newRow("first part") << 1 << 0;
        QTest::newRow("second part") << 2 << 2;
        QTest::newRow("third part") << 3 << 3; // the missing file of part 2 is left out
    }
    void playListStartsAtTheChosenPart()
    {
        QFETCH(int, part);
        QFETCH(int, start);
        RecordingList list({m_parts.first()}, 14, QSize(520, 400), related());
        const QModelIndex row = list.model.index(0, 0);
        const RecordingView::PlayList playList =
            RecordingView::playList(Database::instance()->getSendung(m_parts.first()), row, part);
        QCOMPARE(playList.files.size(), 5);
        QCOMPARE(playList.titles.size(), 5);
        QCOMPARE(playList.start, start);
        // Checks the file name as well as the number, as a right number in a wrongly ordered list
        // would still play the wrong part.
        QVERIFY(playList.files.at(start).contains(part <= 1   ? "teil1_0"
                                                  : part == 2 ? "teil2_0"
                                                              : "teil3_0"));
    }

    void clicksPlayRecordingsAndOpenPlannedOnes()
    {
        DetailsHost host;
        RecordingList list({m_parts.first(), m_planned}, 14, QSize(520, 500), related());
        PlayerControl* control = PlayerControl::instance();
        list.view->setPlayerControl(control);

        // Related row 1 (the second part) plays from its first file.
        list.view->relatedRowClicked(list.model.index(0, 0), 1);
        QCOMPARE(control->playtyp(), int(PlayerControl::RecordingType));
        QCOMPARE(control->currentIndex(), 2);
        // A click in the row's main part starts at the beginning again, even though part 2 was
        // just chosen.
        QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {}, QPoint(200, 30));
        QCOMPARE(control->currentIndex(), 0);

        // A planned recording opens its details.
        QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {},
                          QPoint(200, list.rowTop(1) + 30));
        // Row 1 is the planned recording, opened at position 0. The earlier clicks on the first
        // row must not have asked for details, or there would be more than one entry.
        QCOMPARE(host.details, (QList<QPair<int, int>>{{1, 0}}));
        control->OnStopButton();
    }

    void missingFileIsReportedAndNothingPlays()
    {
        RecordingList list({m_gone}, 14, QSize(520, 300));
        PlayerControl* control = PlayerControl::instance();
        list.view->setPlayerControl(control);
        control->OnStopButton();
        // The channel type is a marker: had playing started, it would have changed to
        // RecordingType.
        control->setPlaytyp(PlayerControl::ChannelType);
        QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {}, QPoint(200, 30));
        QCOMPARE(control->playtyp(), int(PlayerControl::ChannelType));
        auto* popup = list.window.findChild<PlayerPopup*>();
        QVERIFY(popup);
        QCOMPARE(popup->titleLabel()->text().isEmpty(), false);
    }

    void expansionLivesOnTheCachedBroadcast()
    {
        RecordingList list({m_parts.first()}, 14, QSize(520, 500), related());
        const QModelIndex row = list.model.index(0, 0);
        const int collapsed = list.view->visualRect(row).height();
        list.view->toggleExpanded(row);
        QVERIFY(Database::instance()->getSendung(m_parts.first())->isExpanded());
        // The new height comes with a later layout, so it is polled; the state on the broadcast
        // changes at once.
        QTRY_VERIFY(list.view->visualRect(row).height() > collapsed);

        // A second list of the same recordings shows it expanded too.
        RecordingList again({m_parts.first()}, 14, QSize(520, 500), related());
        QVERIFY(again.view->isExpanded(again.model.index(0, 0)));
        // Folds the row up again, because the state would otherwise stay on the cached broadcast
        // after both lists are gone.
        list.view->toggleExpanded(row);
        QTRY_COMPARE(list.view->visualRect(row).height(), collapsed);
    }
};

QL_TEST_WIDGETS_MAIN(TestRecordingView)
#include "tst_recordingview.moc"
