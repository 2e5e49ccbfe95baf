// Desktop steps: what a recording of a live station holds and shows.
#include "desktoptest.h"

#include "mp3fixtureprobe.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

namespace
{
constexpr int kRecordedSeconds = 20;
// Navigation entries: the stations' top entry, then the recordings' one and its list of all.
constexpr QPoint kStationsTop(45, 147);
constexpr QPoint kRecordingsTop(45, 274);
constexpr QPoint kAllRecordingsEntry(45, 202);
} // namespace

// About twenty seconds of the playing station's 128 kbit/s stream, recorded by the record button:
// the file decodes to a length near the time recorded, and the player, playing it from its row,
// takes that length as the total it shows (the program reports the length it opened; the null
// sound device plays a file faster than the display could be read).
void DesktopTest::aRecordingShowsItsRealLength()
{
    Findings& findings = m_findings;
    openList({kStationsTop, kSearchEntry});
    int from = m_program->output().size();
    click(at(kFirstStationRow), "a station row");
    parkPointer();
    const QRect name = onScreen(m_skin.displayLine(1));
    findings.check(waitUntil([&] { return ScreenPicture::inkPixels(m_x.grab(), name) >= kTextInk; },
                             8000, 300),
                   QStringLiteral("the station did not start playing"));
    const QRect record = onScreen(m_skin.button(RecordButton));
    const QImage idle = m_x.grab();
    const int newest = storedValue("select coalesce(max(id), 0) from pdb_sendungen").toInt();
    click(record.center(), "the record button");
    parkPointer();
    QElapsedTimer recorded;
    recorded.start();
    const bool lit = waitUntil(
        [&] { return ScreenPicture::changedShare(idle, m_x.grab(), record) > 0.1; }, 6000, 200);
    waitUntil([&] { return recorded.elapsed() >= kRecordedSeconds * 1000; },
              kRecordedSeconds * 1000 + 1000, 500);
    click(record.center(), "the record button");
    const double heldFor = recorded.elapsed() / 1000.0;
    parkPointer();
    const bool ended = waitUntil(
        [&] { return ScreenPicture::changedShare(idle, m_x.grab(), record) < 0.05; }, 6000, 200);
    shoot("recording-of-twenty-seconds");
    findings.check(
        lit && ended,
        QStringLiteral("%1: the record button did not light and go out").arg(m_shots.lastName()));
    click(onScreen(m_skin.button(StopButton)).center(), "the stop button");
    parkPointer();

    // The new recording and its file, once the program has stored it as recorded.
    int id = 0;
    waitUntil(
        [&] {
            id = storedValue(QStringLiteral("select id from pdb_sendungen where id > %1 and "
                                            "status = 2 order by id desc limit 1")
                                 .arg(newest))
                     .toInt();
            return id > 0;
        },
        10000, 300);
    QVERIFY2(id > 0, "the recording was not stored as recorded");
    // Taken away again for the lists' steps, which count the recordings; the stations' search
    // list is open again for the steps after this one.
    const auto remove = qScopeGuard([this, id] {
        writeStored("delete from rel_sendungen_dateien where sendungen_id=?", {id});
        writeStored("delete from pdb_sendungen where id=?", {id});
        openList({kStationsTop, kSearchEntry});
    });
    const QString file = storedValue(QStringLiteral("select dateiname from rel_sendungen_dateien "
                                                    "where sendungen_id = %1 order by index_nr")
                                         .arg(id))
                             .toString();
    const Mp3Probe probe = Mp3Probe::probe(file);
    QVERIFY2(probe.ok && probe.sampleRate > 0, qPrintable(file + ": " + probe.error));
    const double decoded = double(probe.decodedFrames) / probe.sampleRate;
    qInfo("recorded %.1f s between the clicks, the file decodes to %.1f s", heldFor, decoded);
    // The record button's time, give or take the buffer a recording may start from.
    findings.check(decoded >= heldFor - 2 && decoded <= heldFor + 10,
                   QStringLiteral("%1 decodes to %2 s after %3 s of recording")
                       .arg(file)
                       .arg(decoded, 0, 'f', 1)
                       .arg(heldFor, 0, 'f', 1));
    // The stored length is the file's, buffered audio included.
    const int stored =
        storedValue(QStringLiteral("select dauer from pdb_sendungen where id = %1").arg(id))
            .toInt();
    findings.check(
        qAbs(stored - decoded) <= 1.0,
        QStringLiteral("%1 s stored for a file of %2 s").arg(stored).arg(decoded, 0, 'f', 1));

    // Played from its row (the newest recording, below those dated later), it shows that length.
    openList({kStationsTop, kRecordingsTop, kAllRecordingsEntry});
    const QString date =
        storedValue(QStringLiteral("select datum from pdb_sendungen where id = %1").arg(id))
            .toString();
    const int rowsAbove =
        storedValue(QStringLiteral("select count(*) from pdb_sendungen where status = 2 and "
                                   "(datum > '%1' or (datum = '%1' and id > %2))")
                        .arg(date)
                        .arg(id))
            .toInt();
    const QRect row = listRow(rowsAbove);
    shoot("recording-of-twenty-seconds-row");
    from = m_program->output().size();
    click(row.topLeft() + QPoint(200, 36), "the recording's row");
    parkPointer();
    const QRegularExpression length(QStringLiteral("CAudioPlay: length (\\d+) s"));
    QRegularExpressionMatch shown;
    waitUntil(
        [&] {
            shown = length.match(m_program->output().mid(from));
            return shown.hasMatch();
        },
        10000, 200);
    const int total = shown.hasMatch() ? shown.captured(1).toInt() : -1;
    findings.check(total >= 0 && qAbs(total - decoded) <= 1.5,
                   QStringLiteral("%1: the player takes %2 s as the length of %3, which decodes "
                                  "to %4 s")
                       .arg(m_shots.lastName())
                       .arg(total)
                       .arg(file)
                       .arg(decoded, 0, 'f', 1));
    click(onScreen(m_skin.button(StopButton)).center(), "the stop button");
    parkPointer();
    checkWindows(findings);
    QL_VERIFY_FINDINGS(findings, m_shots);
}
