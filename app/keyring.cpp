#include "keyring.h"

#include "dbcore.h"
#include "log.h"
#include "logcategories.h"
#include "proxypassword.h"
#include "sqlhelpers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace
{
QPointer<SecretStore> s_store;
bool s_installed = false;

const QString kService = QStringLiteral("quillmere");
const QString kLegacyKey = QStringLiteral("CFG_Internet_auth_pw");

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

} // namespace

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

void SecretStore::setInstance(SecretStore* store)
{
    s_store = store;
    s_installed = store != nullptr;
}

KeychainStore::KeychainStore(QObject* parent) : SecretStore(parent) {}

void KeychainStore::read(const QString& key, ReadDone done)
{
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [done](QKeychain::Job* finished) {
        const auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
        const Status status = statusOf(*reader);
        done(status, status == Status::Ok ? reader->textData() : QString());
    });
    job->start();
}

void KeychainStore::write(const QString& key, const QString& value, Done done)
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
    const bool removing = value.isEmpty();
    connect(job, &QKeychain::Job::finished, this, [done, removing](QKeychain::Job* finished) {
        const Status status = statusOf(*finished);
        // Removing what is not there leaves the wanted state.
        done(removing && status == Status::NotFound ? Status::Ok : status);
    });
    job->start();
}

MemorySecretStore::MemorySecretStore(QObject* parent) : SecretStore(parent) {}

void MemorySecretStore::read(const QString& key, ReadDone done)
{
    Status status = Status::Unavailable;
    if (m_available)
        status = m_entries.contains(key) ? Status::Ok : Status::NotFound;
    const QString value = status == Status::Ok ? m_entries.value(key) : QString();
    QTimer::singleShot(0, this, [done, status, value] { done(status, value); });
}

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

void ProxyKeyring::load()
{
    SecretStore* store = SecretStore::instance();
    const QPointer<ProxyKeyring> self(this);
    const QString legacy = DbCore::instance()->getSysVal(kLegacyKey, true);
    if (!legacy.isEmpty()) {
        // The database is no place for it: it leaves at once and lives on in the keyring,
        // or for this run only where there is none.
        ProxyPassword::set(legacy);
        if (!Sql::exec("delete from sys_val where key = ?", {kLegacyKey}))
            qCDebug(lcApp).noquote()
                << QStringLiteral("proxy password: the old settings value could not be removed");
        DbCore::instance()->forgetCachedSettings();
        store->write(QLatin1String(kKey), legacy, [self](SecretStore::Status status) {
            if (self)
                self->finish(status);
        });
        return;
    }
    store->read(QLatin1String(kKey), [self](SecretStore::Status status, const QString& value) {
        if (status == SecretStore::Status::Ok)
            ProxyPassword::set(value);
        if (self)
            self->finish(status);
    });
}

void ProxyKeyring::store(const QString& password)
{
    ProxyPassword::set(password);
    const QPointer<ProxyKeyring> self(this);
    SecretStore::instance()->write(QLatin1String(kKey), password,
                                   [self](SecretStore::Status status) {
                                       if (self)
                                           self->finish(status);
                                   });
}

void ProxyKeyring::finish(SecretStore::Status status)
{
    m_persistent = status == SecretStore::Status::Ok || status == SecretStore::Status::NotFound;
    if (!m_persistent)
        qCDebug(lcApp).noquote() << QStringLiteral(
            "proxy password: no desktop keyring; kept for this session only");
    emit ready(m_persistent);
}
