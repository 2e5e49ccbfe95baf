#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <list>
#include <thread>

// Debian's icecast2 stream server, fed by the ezstream source client, started on 127.0.0.1 for
// end-to-end tests: a real third-party server between the test and the player. Everything
// lives in a temporary folder of its own; both processes stop with the object.
class IcecastServer
{
public:
    IcecastServer();
    ~IcecastServer();
    IcecastServer(const IcecastServer&) = delete;
    IcecastServer& operator=(const IcecastServer&) = delete;

    // False where the programs (or, running as root, the server's own user) are missing.
    bool available() const { return m_reason.isEmpty(); }
    QString unavailableReason() const { return m_reason; }

    // Starts the server and a source client that plays the MP3 files in turn, again and again
    // (titles from their tags). True once the mount point serves.
    bool start(const QStringList& mp3Files, int timeoutMs = 15000);
    QString errorString() const { return m_error; }

    // Feeds another mount of the started server from this process, as a source client does:
    // body again and again at bytesPerSecond, announced with contentType. True once the mount
    // serves.
    bool addSource(const QString& mount, const QByteArray& contentType, const QByteArray& body,
                   int bytesPerSecond, int timeoutMs = 10000);

    // True once a listener joining the mount gets at least bytes at once: the server's
    // start-up burst has filled up that far.
    bool waitForBurst(const QString& mount, int bytes, int timeoutMs = 20000);

    quint16 port() const { return m_port; }
    QString streamUrl() const;
    QString url(const QString& mount) const;
    // The "icy-name" that the server announces.
    static QString streamName() { return QStringLiteral("Quillmere Test Stream"); }
    static QString mountPoint() { return QStringLiteral("/test.mp3"); }

private:
    bool startOnce(const QStringList& mp3Files, int timeoutMs);
    // The server process ended through a signal.
    bool serverCrashed();
    bool writeFile(const QString& name, const QByteArray& content, int mode);
    bool waitForMount(const QString& mount, int timeoutMs);
    void feed(const QString& mount, const QByteArray& contentType, const QByteArray& body,
              int bytesPerSecond);
    void stop(QProcess& process);

    QString m_server;
    QString m_source;
    QString m_reason;
    QString m_error;
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    QByteArray m_sourcePassword;
    std::atomic<bool> m_stopping{false};
    std::list<std::thread> m_feeders;
    QProcess m_serverProcess;
    QProcess m_sourceProcess;
};
