/*
 * Keeps secrets in the desktop's keyring, above all the proxy password. KeychainStore waits for
 * the session bus, chooses once between KWallet and the Secret Service, and holds requests back
 * until then; a failure is checked against the bus before the asker hears of it. MemorySecretStore
 * answers from a map instead. ProxyKeyring sits on top: it hands the password to ProxyPassword for
 * the running program and moves a value found in the settings into the keyring. Results come
 * through callbacks, so nothing may rely on them when read() or write() returns.
 */
#include "keyring.h"

#include "dbcore.h"
#include "log.h"
#include "logcategories.h"
#include "proxypassword.h"
#include "sqlhelpers.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <utility>

#include <qt6keychain/keychain.h>

namespace
{
// The pointer turns null when the store is destroyed. s_installed then still tells that the store
// came from setInstance(), so that instance() does not quietly put a real keyring in its place.
QPointer<SecretStore> s_store;
bool s_installed = false;

const QString kService = QStringLiteral("quillmere");
const QString kLegacyKey = QStringLiteral("CFG_Internet_auth_pw");

// An outcome of the Secret Service thread cannot say that there is no keyring: that shows as
// Failed, and settle() finds out the difference.
SecretStore::Status statusOf(SecretServiceThread::Outcome outcome)
{
    switch (outcome) {
    case SecretServiceThread::Outcome::Ok:
        return SecretStore::Status::Ok;
    case SecretServiceThread::Outcome::NotFound:
        return SecretStore::Status::NotFound;
    case SecretServiceThread::Outcome::Failed:
        break;
    }
    return SecretStore::Status::Failed;
}

// A missing backend is told apart here already. The other errors, such as a refused access, become
// Failed and go through the bus check in settle().
SecretStore::Status statusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStore::Status::Unavailable;
    default:
        return SecretStore::Status::Failed;
    }
}

// The names under which a desktop keyring serves on the session bus (Secret Service, KWallet,
// the old GNOME keyring daemon).
const char* const kKeyringServices[] = {"org.freedesktop.secrets", "org.kde.kwalletd6",
                                        "org.kde.kwalletd5", "org.kde.kwalletd",
                                        "org.gnome.keyring"};
const char* const kWalletServices[] = {"org.kde.kwalletd6", "org.kde.kwalletd5",
                                       "org.kde.kwalletd"};
// A call without an answer within this time ends as an error reply, which the callers see as
// answered false.
const int kBusAnswerMs = 5000;

template <size_t N> bool namesAnyOf(const QStringList& names, const char* const (&services)[N])
{
    for (const char* service : services) {
        if (names.contains(QLatin1String(service)))
            return true;
    }
    return false;
}

// qtkeychain keeps to KWallet on the KDE desktops it knows (Plasma 5 and older); elsewhere it
// takes the Secret Service.
bool isKWalletDesktop()
{
    // The variable is a list separated by colons, so "KDE" may stand beside other names. With
    // "KDE" and session version "5" this is true; with version "6" it is false and the Secret
    // Service is used.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'));
    const QString version = qEnvironmentVariable("KDE_SESSION_VERSION");
    return desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive) &&
           (version == QLatin1String("4") || version == QLatin1String("5"));
}

// One of the bus daemon's name lists; answered false when the daemon did not answer.
void askBusForNames(const QDBusConnection& bus, const char* method, QObject* context,
                    const std::function<void(bool answered, const QStringList&)>& done)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QLatin1String(method));
    // The call does not block. The watcher belongs to context: if context is destroyed first, the
    // watcher goes with it and done is never called.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kBusAnswerMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        done(!reply.isError(), reply.isError() ? QStringList() : reply.value());
    });
}

// qtkeychain names a keyring that is not there no differently from one that failed: the
// session bus tells whether one runs or can be started. Without a bus, or with one that has
// none, there is no keyring; a bus that does not answer may still have one.
void askWhetherKeyringExists(const QDBusConnection& bus, QObject* context,
                             const std::function<void(bool)>& done)
{
    if (!bus.isConnected()) {
        // Answered from the event loop, as with a real bus call, so that done does not run inside
        // the asker's own call.
        QTimer::singleShot(0, context, [done] { done(false); });
        return;
    }
    askBusForNames(
        bus, "ListNames", context, [bus, context, done](bool answered, const QStringList& running) {
            // Only two answered lists without a known name prove that there is no keyring. If
            // "org.freedesktop.secrets" is not running but can be started, the second list names
            // it and the result is true.
            if (!answered || namesAnyOf(running, kKeyringServices)) {
                done(true);
                return;
            }
            askBusForNames(bus, "ListActivatableNames", context,
                           [done](bool answered, const QStringList& startable) {
                               done(!answered || namesAnyOf(startable, kKeyringServices));
                           });
        });
}

} // namespace

// Makes the store on first use, as a child of the application object. It gives null only when a
// store set by setInstance() has been destroyed since.
SecretStore* SecretStore::instance()
{
    if (s_store)
        return s_store;
    if (s_installed)
        return nullptr;
    QObject* owner = QCoreApplication::instance();
    if (qEnvironmentVariable("QUILLMERE_KEYRING") == QLatin1String("memory"))
        s_store = new MemorySecretStore(owner);
    else
        s_store = new KeychainStore(owner);
    return s_store;
}

// Passing null takes the installed store out again, and the next instance() call makes a default
// one. The store is not owned here: the QPointer only watches it.
void SecretStore::setInstance(SecretStore* store)
{
    s_store = store;
    s_installed = store != nullptr;
}

// The choice of keyring starts once the bus has been opened, and only the first opened() counts.
// Requests made before that wait in m_waiting.
KeychainStore::KeychainStore(QObject* parent)
    : SecretStore(parent), m_bus(QDBusConnection::SessionBus, QString(), QString()),
      m_secretService(kService)
{
    connect(&m_bus, &BusOpener::opened, this, &KeychainStore::chooseKeyring,
            Qt::SingleShotConnection);
}

// Runs the call at once when the keyring is chosen, otherwise keeps it for becomeReady(), which
// runs the waiting calls in the order they came.
void KeychainStore::whenReady(const std::function<void()>& call)
{
    if (m_ready)
        call();
    else
        m_waiting.append(call);
}

void KeychainStore::chooseKeyring()
{
    // Without a bus the choice does not matter, but the store must still become ready: the waiting
    // requests are then answered as Unavailable by answerWithoutBus().
    if (!m_bus.connection().isConnected() || !isKWalletDesktop()) {
        becomeReady(false);
        return;
    }
    askBusForNames(m_bus.connection(), "ListNames", this,
                   [this](bool answered, const QStringList& running) {
                       // KWallet is taken only when one is running. An unanswered call falls back
                       // to the Secret Service.
                       becomeReady(answered && namesAnyOf(running, kWalletServices));
                   });
}

void KeychainStore::becomeReady(bool wallet)
{
    m_wallet = wallet;
    m_ready = true;
    if (m_bus.connection().isConnected())
        qCDebug(lcApp).noquote() << (wallet ? QStringLiteral("keyring: KWallet")
                                            : QStringLiteral("keyring: Secret Service"));
    // m_ready is already true and the list is emptied before the loop, so a callback that asks for
    // another secret runs directly and does not change the list being walked.
    for (const std::function<void()>& call : std::exchange(m_waiting, {}))
        call();
}

// Returns true when it has taken over the answer; the caller must then stop, or done would be
// called twice.
bool KeychainStore::answerWithoutBus(const Done& done)
{
    if (m_bus.connection().isConnected())
        return false;
    QTimer::singleShot(0, this, [done] { done(Status::Unavailable); });
    return true;
}

void KeychainStore::read(const QString& key, ReadDone done)
{
    whenReady([this, key, done] { startRead(key, done); });
}

void KeychainStore::write(const QString& key, const QString& value, Done done)
{
    whenReady([this, key, value, done] { startWrite(key, value, done); });
}

// The bus check comes first, since neither way can reach a keyring without it. It runs only after
// whenReady(), when m_wallet is decided.
void KeychainStore::startRead(const QString& key, const ReadDone& done)
{
    if (answerWithoutBus([done](Status status) { done(status, QString()); }))
        return;
    if (m_wallet) {
        startWalletRead(key, done);
        return;
    }
    m_secretService.read(
        key, [this, done](SecretServiceThread::Outcome outcome, const QString& value) {
            // The value is carried past settle(), which deals only in a status and may answer
            // later.
            settle(statusOf(outcome), [done, value](Status settled) { done(settled, value); });
        });
}

void KeychainStore::startWrite(const QString& key, const QString& value, const Done& done)
{
    if (answerWithoutBus(done))
        return;
    if (m_wallet) {
        startWalletWrite(key, value, done);
        return;
    }
    m_secretService.write(key, value,
                          [this, done](SecretServiceThread::Outcome outcome, const QString&) {
                              settle(statusOf(outcome), done);
                          });
}

void KeychainStore::startWalletRead(const QString& key, const ReadDone& done)
{
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [this, done](QKeychain::Job* finished) {
        const auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
        const Status status = statusOf(*reader);
        // The text is copied out now, because the job deletes itself after finished() while
        // settle() may still be waiting for the bus.
        const QString value = status == Status::Ok ? reader->textData() : QString();
        settle(status, [done, value](Status settled) { done(settled, value); });
    });
    job->start();
}

// An empty value deletes the entry instead of storing an empty password, so a later read finds
// nothing.
void KeychainStore::startWalletWrite(const QString& key, const QString& value, const Done& done)
{
    QKeychain::Job* job = nullptr;
    if (value.isEmpty()) {
        auto* remover = new QKeychain::DeletePasswordJob(kService, this);
        job = remover;
    } else {
        auto* writer = new QKeychain::WritePasswordJob(kService, this);
        writer->setTextData(value);
        job = writer;
    }
    job->setKey(key);
    // Kept as a flag for the callback, since NotFound is a success only for a removal.
    const bool removing = value.isEmpty();
    connect(job, &QKeychain::Job::finished, this, [this, done, removing](QKeychain::Job* finished) {
        const Status status = statusOf(*finished);
        // Removing what is not there leaves the wanted state.
        settle(removing && status == Status::NotFound ? Status::Ok : status, done);
    });
    job->start();
}

// Only Failed is in doubt and costs a question to the bus; other results pass straight on. A
// failure stays Failed when a keyring exists or the bus does not answer, and becomes Unavailable
// when there is none.
void KeychainStore::settle(Status status, const Done& done)
{
    if (status != Status::Failed) {
        done(status);
        return;
    }
    askWhetherKeyringExists(m_bus.connection(), this, [done](bool exists) {
        done(exists ? Status::Failed : Status::Unavailable);
    });
}

MemorySecretStore::MemorySecretStore(QObject* parent) : SecretStore(parent) {}

void MemorySecretStore::read(const QString& key, ReadDone done)
{
    Status status = Status::Unavailable;
    if (m_available)
        status = m_entries.contains(key) ? Status::Ok : Status::NotFound;
    // Status and value are fixed at the time of the call and only delivered later: a write() made
    // in between does not change this answer.
    const QString value = status == Status::Ok ? m_entries.value(key) : QString();
    QTimer::singleShot(0, this, [done, status, value] { done(status, value); });
}

// The map changes at once, before done is called, so a read() right after it sees the new value.
// Removing a key that is not there is Ok too, as with KeychainStore.
void MemorySecretStore::write(const QString& key, const QString& value, Done done)
{
    Status status = Status::Unavailable;
    if (m_available) {
        if (value.isEmpty())
            m_entries.remove(key);
        else
            m_entries.insert(key, value);
        status = Status::Ok;
    }
    QTimer::singleShot(0, this, [done, status] { done(status); });
}

const char* const ProxyKeyring::kKey = "proxy-password";

ProxyKeyring::ProxyKeyring(QObject* parent) : QObject(parent) {}

ProxyKeyring::~ProxyKeyring()
{
    if (m_moving)
        qCDebug(lcApp).noquote() << QStringLiteral(
            "proxy password: the keyring has not answered; the old settings value stays until "
            "the next start");
}

// Takes one of two ways: a value in the settings is used and written to the keyring without
// reading the keyring, otherwise the keyring is read. Either way ends in finish() while this
// object lives.
void ProxyKeyring::load()
{
    SecretStore* store = SecretStore::instance();
    const QPointer<ProxyKeyring> self(this);
    const QString legacy = DbCore::instance()->getSysVal(kLegacyKey, true);
    if (!legacy.isEmpty()) {
        // The database is no place for it, but it leaves only once the keyring holds it: until
        // then it serves this run from memory and the next start tries again.
        ProxyPassword::set(legacy);
        m_moving = true;
        store->write(QLatin1String(kKey), legacy, [self](SecretStore::Status status) {
            // If this object is gone, the old value is not deleted even after a successful write;
            // the next load() finds it and moves it again.
            if (!self)
                return;
            self->m_moving = false;
            if (status == SecretStore::Status::Ok)
                dropLegacyValue();
            else
                qCDebug(lcApp).noquote() << QStringLiteral(
                    "proxy password: the keyring did not take it; the old settings value stays "
                    "until the next start");
            self->finish(status);
        });
        return;
    }
    store->read(QLatin1String(kKey), [self](SecretStore::Status status, const QString& value) {
        // ProxyPassword does not depend on this object, so the password is set even if the object
        // has gone meanwhile. On any other status it is left as it was.
        if (status == SecretStore::Status::Ok)
            ProxyPassword::set(value);
        if (self)
            self->finish(status);
    });
}

void ProxyKeyring::dropLegacyValue()
{
    if (!Sql::exec("delete from sys_val where key = ?", {kLegacyKey}))
        qCDebug(lcApp).noquote() << QStringLiteral(
            "proxy password: the old settings value could not be removed");
    DbCore::instance()->forgetCachedSettings();
}

// The new password is in use at once, whatever the keyring answers. An empty one removes the
// keyring's entry.
void ProxyKeyring::store(const QString& password)
{
    ProxyPassword::set(password);
    const QPointer<ProxyKeyring> self(this);
    SecretStore::instance()->write(QLatin1String(kKey), password,
                                   [self](SecretStore::Status status) {
                                       // The listener's newer choice replaces an old value
                                       // still waiting to move.
                                       if (status == SecretStore::Status::Ok)
                                           dropLegacyValue();
                                       if (self)
                                           self->finish(status);
                                   });
}

void ProxyKeyring::finish(SecretStore::Status status)
{
    // NotFound counts as persistent: the keyring answered and merely holds no password yet, so one
    // stored later can be kept.
    m_persistent = status == SecretStore::Status::Ok || status == SecretStore::Status::NotFound;
    if (!m_persistent)
        qCDebug(lcApp).noquote() << QStringLiteral(
            "proxy password: no desktop keyring; kept for this session only");
    emit ready(m_persistent);
}
