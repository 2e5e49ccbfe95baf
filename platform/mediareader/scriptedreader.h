#pragma once

#include "mediareader.h"

#include <QByteArray>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// A reader for tests: it replays a prepared sequence of reports and samples in place of
// decoding anything. Tests select it at run time through MediaReader::setFactory. Replays run
// on the reader's own thread, like the reports of a real reader.
class ScriptedReader final : public MediaReader
{
public:
    struct Step {
        enum class Kind { Report, Sample, Wait };
        Kind kind = Kind::Report;
        ReaderStatus status = ReaderStatus::Opened;
        int result = MediaResult::Ok;
        quint32 output = 0;
        qint64 time = 0;
        qint64 duration = 0;
        QByteArray data;
        int waitMs = 0;

        static Step report(ReaderStatus status, int result = MediaResult::Ok);
        static Step sample(quint32 output, qint64 time, qint64 duration, const QByteArray& data);
        static Step wait(int ms);
    };

    struct Script {
        int openResult = MediaResult::Ok; // returned by open/openStream at once
        QList<Step> onOpen{Step::report(ReaderStatus::Opened)};
        QList<Step> onStart; // replayed after every start
        QList<MediaOutput> outputs;
        QList<MediaStreamInfo> streams;
        MediaHeader header;
        QString protocol = QStringLiteral("script");
    };

    explicit ScriptedReader(Script script);
    ~ScriptedReader() override;

    // The calls made so far, in order: "bufferingTime <n>", "enableHttp <0|1>", "open <url>",
    // "openStream", "start <position>", "stop", "pause", "resume", "close".
    QStringList calls() const;

    void setBufferingTime(qint64 hundredNs) override;
    void setEnableHttp(bool enable) override;
    void resetProtocolRollover() override;

    int open(const QString& url, MediaReaderCallback* callback, qint64 context) override;
    int openStream(MediaByteStream* stream, MediaReaderCallback* callback, qint64 context) override;

    int outputCount() const override;
    bool outputProps(int output, MediaOutput* props) const override;
    QList<MediaStreamInfo> streams() const override;
    MediaHeader header() const override;
    QString protocolName() const override;

    int start(qint64 position, qint64 context) override;
    int stop() override;
    int pause() override;
    int resume() override;
    int close() override;
    int bufferProgress() const override;

private:
    enum class Job { Replay, Stopped, Closed };

    void record(const QString& call);
    int beginOpen(MediaReaderCallback* callback, qint64 context);
    void post(Job job, QList<Step> steps = {});
    void run();
    // Replays steps until the end or until a newer job arrives; false when interrupted.
    bool replay(const QList<Step>& steps, quint64 generation);
    void report(ReaderStatus status, int result);

    const Script m_script;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::pair<Job, QList<Step>>> m_jobs;
    quint64 m_generation = 0; // raised by every job, so a running replay gives way
    bool m_paused = false;
    bool m_quit = false;
    bool m_open = false;
    MediaReaderCallback* m_callback = nullptr;
    MediaByteStream* m_stream = nullptr;
    qint64 m_context = 0;
    QStringList m_calls;
    std::thread m_thread;
};
