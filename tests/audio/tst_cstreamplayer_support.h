#pragma once

// Shared pieces of the stream-player and channel-player tests: a thread-safe record of a
// player's signals, sinks, MP3 stream fixtures, catalogue rows and a movable clock.

#include "../catalogue/catalogfixture.h"
#include "cchannelplayer.h"
#include "cchannelplayerowner.h"
#include "coutputdevice.h"
#include "icyserver.h"
#include "mediareader.h"
#include "mp3fixture.h"
#include "playerclock.h"
#include "playerstatus.h"
#include "scriptedreader.h"
#include "testenv.h"

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

// Fails the running test when Qt warned of objects or database connections used across threads
// (the watch is installed by watchThreadWarnings()).
#define LIVEPLAY_VERIFY_NO_THREAD_WARNINGS()                                                       \
    QVERIFY2(ThreadWarningGuard::seen().isEmpty(),                                                 \
             qPrintable(ThreadWarningGuard::seen().join('\n')))

namespace LivePlayTest
{

// Watches Qt's warnings for the rest of the test program.
inline void watchThreadWarnings()
{
    static ThreadWarningGuard guard;
}

// What a player's signals carried, from whatever thread they were emitted on. The connections
// hold the record too: a player's thread may emit while the log is being destroyed (Qt drops
// the connections only after the log's own members are gone, and a call under way runs to its
// end), and such a late report must land in a record that still exists.
class SignalLog : public QObject
{
public:
    template <class Player> explicit SignalLog(Player* player)
    {
        const std::shared_ptr<Record> record = m_record;
        connect(
            player, &Player::StatusChanged, this,
            [record](int s) { record->add(record->statuses, PlayerStatus::Status(s)); },
            Qt::DirectConnection);
        connect(
            player, &Player::BitrateChanged, this,
            [record](int b) { record->add(record->bitrates, b); }, Qt::DirectConnection);
        connect(
            player, &Player::TitleChanged, this,
            [record](const QString& t) { record->add(record->titles, t); }, Qt::DirectConnection);
        connect(
            player, &Player::TimeChanged, this,
            [record](int s, int) { record->add(record->times, s); }, Qt::DirectConnection);
    }

    // By name in test output ("Buffering", not 5).
    QList<PlayerStatus::Status> statuses() const { return m_record->get(m_record->statuses); }
    QList<int> bitrates() const { return m_record->get(m_record->bitrates); }
    QList<int> times() const { return m_record->get(m_record->times); }
    QStringList titles() const { return m_record->get(m_record->titles); }
    int count(int status) const { return int(statuses().count(status)); }
    bool has(int status) const { return statuses().contains(status); }
    // True when the statuses hold these in this order (others may lie between).
    bool hasInOrder(const QList<int>& wanted) const
    {
        int at = 0;
        for (int status : statuses())
            if (at < wanted.size() && status == wanted.at(at))
                ++at;
        return at == wanted.size();
    }
    void clear()
    {
        QMutexLocker locker(&m_record->lock);
        m_record->statuses.clear();
        m_record->titles.clear();
        m_record->times.clear();
        m_record->bitrates.clear();
    }

private:
    struct Record {
        template <class T> void add(QList<T>& list, const T& value)
        {
            QMutexLocker locker(&lock);
            list.append(value);
        }
        template <class T> QList<T> get(const QList<T>& list) const
        {
            QMutexLocker locker(&lock);
            return list;
        }

        mutable QMutex lock;
        QList<PlayerStatus::Status> statuses;
        QList<int> bitrates;
        QList<int> times;
        QStringList titles;
    };

    const std::shared_ptr<Record> m_record = std::make_shared<Record>();
};

// A sink that counts what it gets.
class CountingSink : public cOutputDevice
{
public:
    void Init(const PcmFormat*) override { m_open = true; }
    bool IsOpen() override { return m_open; }
    void Write(quint32, qint64, qint64 duration, quint32, const uchar*, quint32) override
    {
        m_media += duration;
    }
    void DeInit() override { m_open = false; }
    double seconds() const { return double(m_media) / 1e7; }

private:
    std::atomic<bool> m_open{false};
    std::atomic<qint64> m_media{0};
};

// MP3 bytes of a tone (128 kbit/s, 44.1 kHz stereo), made once per length.
inline QByteArray toneMp3(double seconds)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tone%1.mp3").arg(seconds));
    if (!QFile::exists(path) && !Mp3Fixture::writeTone(path, seconds))
        qFatal("MP3 fixture: %s", qPrintable(Mp3Fixture::errorString()));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 128 kbit/s live stream, played at its rate after a start-up burst.
inline IcyServer::Route liveRoute(int burstBytes = 64 * 1024)
{
    IcyServer::Route route;
    route.body = toneMp3(4.0);
    route.loop = true;
    route.bytesPerSecond = 16000;
    route.burstBytes = burstBytes;
    return route;
}

inline IcyServer::Route textRoute(const QByteArray& body, const QByteArray& type)
{
    IcyServer::Route route;
    route.body = body;
    route.contentType = type;
    return route;
}

// Paths requested from the server, in order (query included).
inline QByteArrayList requestedTargets(const IcyServer& server)
{
    QByteArrayList targets;
    for (const IcyServer::Request& request : server.requests())
        targets.append(request.target);
    return targets;
}

// A catalogue channel whose streams are the given addresses, best first.
inline void addChannel(int channelId, const QStringList& urls)
{
    Fixture::station(channelId, QStringLiteral("Station %1").arg(channelId));
    Fixture::channel(channelId, channelId, QStringLiteral("Channel %1").arg(channelId));
    for (int i = 0; i < urls.size(); ++i)
        Fixture::stream(channelId * 10 + i, channelId, urls.at(i), 3, 100 - i);
}

// The player clock, frozen until moved.
class MovableClock
{
public:
    MovableClock()
    {
        cPlayerClock::setSource([this] { return m_now.load(); });
    }
    ~MovableClock() { cPlayerClock::setSource({}); }
    void advance(qint64 ms) { m_now += ms; }

private:
    std::atomic<qint64> m_now{1'000'000};
};

// The shell's side: closing notices counted, finished players deleted on the test's thread.
class DeletingPlayerHost : public cChannelPlayerOwner
{
public:
    void connectApplicationClosing(cChannelPlayer*) override { ++closingConnections; }
    void deleteChannelPlayer(cChannelPlayer* player) override
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard = QPointer<cChannelPlayer>(player)] { delete guard.data(); },
            Qt::QueuedConnection);
    }
    std::atomic<int> closingConnections{0};
};

// Makes every reader a scripted one that opens any address and plays on without an end (or
// refuses every open, at once or after failAfterMs, as a server that takes the connection and
// never answers). The latest reader stays reachable for its call log.
class ScriptedReaders
{
public:
    explicit ScriptedReaders(bool opensFail = false, int failAfterMs = 0)
    {
        MediaOutput audio;
        audio.audio = true;
        ScriptedReader::Script script;
        if (opensFail && failAfterMs > 0)
            script.onOpen = {
                ScriptedReader::Step::wait(failAfterMs),
                ScriptedReader::Step::report(ReaderStatus::Opened, MediaResult::Timeout)};
        else if (opensFail)
            script.openResult = MediaResult::NotFound;
        script.outputs = {audio};
        script.header.broadcast = true;
        script.onStart = {ScriptedReader::Step::report(ReaderStatus::Started)};
        MediaReader::setFactory([this, script] {
            auto reader = std::make_unique<ScriptedReader>(script);
            m_latest = reader.get();
            return reader;
        });
    }
    ~ScriptedReaders() { MediaReader::setFactory({}); }
    QStringList calls() const { return m_latest ? m_latest.load()->calls() : QStringList(); }
    int opens(const QString& url) const
    {
        return int(calls().count(QStringLiteral("open ") + url));
    }

private:
    std::atomic<ScriptedReader*> m_latest{nullptr};
};

} // namespace LivePlayTest
