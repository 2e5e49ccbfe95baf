#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// The resident part of the timer program: polls the player's database for the next planned
// recording and starts the player in time for it when it does not run.
//
// The database is only read: a missing file is never created (the player makes it on its first
// start), it is looked for again at every poll.
class QuillmereTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 5000;
    // After each start attempt the poll rests this long.
    static constexpr int kStartPauseMs = 60000;
    // How long a "shutdown" announcement excuses a session end.
    static constexpr int kShutdownNoticeMs = 30000;

    // The player's name from the ini: its single-instance id and its data folder's name.
    explicit QuillmereTimer(const QString& playerName, QObject* parent = nullptr);
    ~QuillmereTimer() override;

    // Opens the database when its file exists and starts the poll (the first one after the poll
    // interval). False, with errorString(), when the file exists but cannot be opened.
    bool start();
    QString errorString() const { return m_error; }
    // "ql_db.db" in the player's user data folder.
    QString databaseFile() const;

    // The start of the recording the last poll found; false when it found none.
    bool nextRecording(QDateTime& next) const;
    // True when the player's single instance answers.
    bool isPlayerRunning() const;
    // Starts the player (the program "quillmere" beside this one) unless it runs, and rests the
    // poll in either case.
    void startPlayer();

    bool isQuitting() const { return m_quit; }
    // True for a while after a "shutdown" message, until cleared.
    bool isShutdownAnnounced() const;
    void clearShutdownAnnounced() { m_shutdownNotice = QDeadlineTimer(); }

    // Shorter delays for tests.
    void setPollIntervalMs(int ms) { m_pollTimer.setInterval(ms); }
    void setStartPauseMs(int ms) { m_pauseTimer.setInterval(ms); }
    void setShutdownNoticeMs(int ms) { m_shutdownNoticeMs = ms; }

public Q_SLOTS:
    // A message from a later start of the program ("quit", "shutdown", in any letter case).
    void OnExternCall(const QString& message);
    void slotCheckForStart();

Q_SIGNALS:
    void quitRequested();

private:
    bool openDatabase();

    QDateTime m_next;
    bool m_found = false;
    QTimer m_pollTimer;
    bool m_quit = false;

    QString m_playerName;
    QString m_connectionName;
    QString m_error;
    QTimer m_pauseTimer;
    QDeadlineTimer m_shutdownNotice;
    int m_shutdownNoticeMs = kShutdownNoticeMs;
};
