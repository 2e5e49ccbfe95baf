#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One running instance per id and user, and text messages from later starts to it.
//
// The instance listens on a local socket in the user's runtime folder ($XDG_RUNTIME_DIR), or
// without a usable one in a folder of its own (mode 0700, owner checked) under the temp or
// cache folder, named from the id and the user id and open to that user only. A socket of
// another user under that name is never connected to nor replaced. A message travels as a
// 32-bit big-endian byte count followed by the UTF-8 text; the instance answers each complete
// message with one acknowledgement byte as soon as it has arrived, then emits messageReceived.
//
// Used on the thread that created it. Asking whether an instance runs and sending to it need
// no application object, so a later start can hand its message over before making one.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // Longest message an instance accepts, in bytes of UTF-8.
    static constexpr int kMaxMessageBytes = 1 << 20;

    explicit SingleInstance(const QString& id, QObject* parent = nullptr);
    ~SingleInstance() override;

    QString id() const { return m_id; }

    // True when another process of this user runs with this id. Otherwise this object becomes
    // the running instance (once) and from then on receives messages; a socket left behind by
    // an instance that no longer answers is removed first.
    bool isRunning();
    // True once this object is the running instance.
    bool isListening() const;

    // Sends the text to the running instance and waits up to timeoutMs for its
    // acknowledgement. False when no instance answers in time. Blocks: never call it on the
    // thread of the instance it sends to.
    bool sendMessage(const QString& message, int timeoutMs = 5000);

    // The socket path of an id for the current user; empty without a private folder for it.
    static QString serverName(const QString& id);
    // True when nothing is at path or it is a socket of the current user.
    static bool isOwnSocket(const QString& path);
    // True when an instance with this id answers a connection within timeoutMs.
    static bool isInstanceRunning(const QString& id, int timeoutMs = 1000);

Q_SIGNALS:
    void messageReceived(const QString& message);

private:
    bool listen();
    void acceptConnections();
    void readMessage(QLocalSocket* socket);

    QString m_id;
    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
