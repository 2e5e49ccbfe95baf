#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

// The Secret Service (the desktop keyring on the session bus), asked through libsecret on a
// thread of its own. libsecret delivers its answers only through a GLib main loop, which the
// window's thread does not run: its blocking calls run here one at a time, each in a GLib loop of
// its own, and the answers come back on the owner's thread. The thread sleeps while nothing is
// asked. Entries are those of the keyring library the program used before (schema
// "org.qt.keychain", attributes user = key, server = service, type = "plaintext"), so each reads
// what the other wrote.
class SecretServiceThread : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Ok, NotFound, Failed };
    using Answer = std::function<void(Outcome, const QString& value)>;

    // How long the end waits for a call under way to give up once cancelled.
    static constexpr int kEndWaitMs = 2000;

    explicit SecretServiceThread(const QString& service, QObject* parent = nullptr);
    // Cancels the call under way and ends the thread; one that a keyring still holds after
    // kEndWaitMs is left to end by itself, owning nothing but its shared state.
    ~SecretServiceThread() override;

    void read(const QString& key, Answer done);
    // An empty value removes the entry; removing one that is not there is Ok.
    void write(const QString& key, const QString& value, Answer done);

private:
    struct Shared;
    // The thread: takes the requests in turn until the end.
    static void serve(const std::shared_ptr<Shared>& shared, const QByteArray& service);
    void ask(const QString& key, const QString& value, bool writing, Answer done);
    void deliver(quint64 id, Outcome outcome, const QString& value);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    QHash<quint64, Answer> m_waiting;
    quint64 m_nextId = 0;
};
