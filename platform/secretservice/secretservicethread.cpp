/*
 * Runs blocking libsecret calls on a thread of its own and brings the answers back to the owner's
 * thread. ask() files the callback under a number and queues the request; serve() takes requests
 * in order, calls the keyring and posts deliver() to the owner's event loop. Queue and flags live
 * under one lock in a block both sides keep alive, so the destructor can leave a stuck thread
 * behind after a limited wait.
 */
#include "secretservicethread.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <pthread.h>

// GLib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace
{
Q_LOGGING_CATEGORY(lcSecretService, "quillmere.secretservice")

struct Request {
    quint64 id = 0;
    QByteArray key;
    // When writing, an empty value removes the entry.
    QByteArray value;
    bool writing = false;
};

const SecretSchema* keychainSchema()
{
    static const SecretSchema schema = [] {
        // The zeroed rest matters: libsecret reads the attributes up to the first one without a
        // name.
        SecretSchema made{};
        made.name = "org.qt.keychain";
        // Entries are found by their attributes alone, also those stored under another schema.
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        made.attributes[0] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[2] = {"type", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using BusRef = std::unique_ptr<GDBusConnection, GObjectUnref>;

// The session bus libsecret uses (GLib keeps one per process). GLib ends the program when that
// connection closes; a keyring's bus that goes away must not end the player.
BusRef holdSessionBus(GCancellable* cancellable)
{
    g_autoptr(GError) error = nullptr;
    // Holding this reference keeps the shared connection alive, and with it the exit setting made
    // below, for libsecret to use.
    BusRef bus(g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error));
    if (bus)
        g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    else
        qCDebug(lcSecretService).noquote()
            << QStringLiteral("keyring: ") + QString::fromUtf8(error->message);
    return bus;
}

SecretServiceThread::Outcome failed(const GError* error)
{
    qCDebug(lcSecretService).noquote()
        << QStringLiteral("keyring: ") + QString::fromUtf8(error->message);
    return SecretServiceThread::Outcome::Failed;
}

// Blocks until the keyring answers or the call is cancelled, so it belongs on the worker thread.
// The value is set only by a lookup that finds something.
SecretServiceThread::Outcome call(const Request& request, const QByteArray& service,
                                  GCancellable* cancellable, QString* value)
{
    g_autoptr(GError) error = nullptr;
    if (!request.writing) {
        // The attributes are name and value pairs ended by a null pointer; without it libsecret
        // would read past the arguments.
        gchar* found = secret_password_lookup_sync(keychainSchema(), cancellable, &error, "user",
                                                   request.key.constData(), "server",
                                                   service.constData(), nullptr);
        // Checked first, because a null result alone only means that there is no such entry.
        if (error)
            return failed(error);
        if (!found)
            return SecretServiceThread::Outcome::NotFound;
        *value = QString::fromUtf8(found);
        // Libsecret's own function wipes the text before freeing it; the QString above is already
        // a copy.
        secret_password_free(found);
        return SecretServiceThread::Outcome::Ok;
    }
    if (request.value.isEmpty()) {
        // False without an error: there was nothing to remove.
        secret_password_clear_sync(keychainSchema(), cancellable, &error, "user",
                                   request.key.constData(), "server", service.constData(), nullptr);
    } else {
        // The service name serves as the entry's label and as its "server" attribute. The "type"
        // is stored too, but lookup and removal do not ask for it.
        secret_password_store_sync(keychainSchema(), SECRET_COLLECTION_DEFAULT, service.constData(),
                                   request.value.constData(), cancellable, &error, "user",
                                   request.key.constData(), "server", service.constData(), "type",
                                   "plaintext", nullptr);
    }
    return error ? failed(error) : SecretServiceThread::Outcome::Ok;
}
} // namespace

// Held by a shared_ptr on each side, so a detached thread can still lock it and finish after the
// owner is gone.
struct SecretServiceThread::Shared {
    Shared() : cancellable(g_cancellable_new()) {}
    ~Shared() { g_object_unref(cancellable); }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    std::mutex lock;
    std::condition_variable wake; // a request came, or the end
    std::condition_variable ended;
    std::deque<Request> requests;
    SecretServiceThread* owner = nullptr; // null once the owner is gone
    bool stop = false;
    // Set when serve() has left its loop, so that join() will not block for long.
    bool stopped = false;
    GCancellable* cancellable; // cancelled at the end: the call under way gives up
};

SecretServiceThread::SecretServiceThread(const QString& service, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    // Set before the thread starts, so it needs no lock here.
    m_shared->owner = this;
    m_thread = std::thread(serve, m_shared, service.toUtf8());
}

SecretServiceThread::~SecretServiceThread()
{
    std::unique_lock<std::mutex> guard(m_shared->lock);
    // serve() posts answers under this same lock, so none is posted after this; those already
    // posted are discarded with the QObject.
    m_shared->owner = nullptr;
    m_shared->stop = true;
    g_cancellable_cancel(m_shared->cancellable);
    m_shared->wake.notify_all();
    // The wait gives up the lock meanwhile, which the thread needs in order to report its end.
    const bool stopped = m_shared->ended.wait_for(guard, std::chrono::milliseconds(kEndWaitMs),
                                                  [this] { return m_shared->stopped; });
    guard.unlock();
    if (stopped) {
        m_thread.join();
        return;
    }
    qCDebug(lcSecretService).noquote() << QStringLiteral(
        "keyring: the keyring holds its thread; the program ends without waiting for it");
    // Destroying a std::thread that is neither joined nor detached would terminate the program.
    m_thread.detach();
}

void SecretServiceThread::read(const QString& key, Answer done)
{
    ask(key, QString(), false, std::move(done));
}

void SecretServiceThread::write(const QString& key, const QString& value, Answer done)
{
    ask(key, value, true, std::move(done));
}

void SecretServiceThread::ask(const QString& key, const QString& value, bool writing, Answer done)
{
    const quint64 id = ++m_nextId;
    // The map has no lock, so this must run on the owner's thread, as deliver() does.
    m_waiting.insert(id, std::move(done));
    {
        const std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->requests.push_back({id, key.toUtf8(), value.toUtf8(), writing});
    }
    m_shared->wake.notify_one();
}

void SecretServiceThread::deliver(quint64 id, Outcome outcome, const QString& value)
{
    // Taken out before the call, so the callback runs once and may itself ask again.
    const Answer done = m_waiting.take(id);
    if (done)
        done(outcome, value);
}

void SecretServiceThread::serve(const std::shared_ptr<Shared>& shared, const QByteArray& service)
{
    pthread_setname_np(pthread_self(), "keyring");
    BusRef bus;
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> guard(shared->lock);
            // The condition is tested before sleeping too, so a request or stop that came earlier
            // is not missed.
            shared->wake.wait(guard, [&] { return shared->stop || !shared->requests.empty(); });
            // Stopping goes before queued work: requests still waiting are dropped without an
            // answer.
            if (shared->stop)
                break;
            request = std::move(shared->requests.front());
            shared->requests.pop_front();
        }
        // Connected at the first request and tried again at the next after a failure. Without a
        // bus the answer is Failed and libsecret is not called.
        if (!bus)
            bus = holdSessionBus(shared->cancellable);
        QString value;
        const Outcome outcome =
            bus ? call(request, service, shared->cancellable, &value) : Outcome::Failed;
        // Not held during the keyring call, so ask() never waits for the keyring. Held here, it
        // keeps the owner from going away between the check and the post.
        const std::lock_guard<std::mutex> guard(shared->lock);
        if (SecretServiceThread* owner = shared->owner) {
            QMetaObject::invokeMethod(
                owner,
                [owner, id = request.id, outcome, value] { owner->deliver(id, outcome, value); },
                Qt::QueuedConnection);
        }
    }
    // Given back before the end is reported, while the destructor may still be waiting.
    bus.reset();
    {
        const std::lock_guard<std::mutex> guard(shared->lock);
        shared->stopped = true;
    }
    // The thread's own reference keeps the condition variable alive here, even if the owner has
    // just let go.
    shared->ended.notify_all();
}
