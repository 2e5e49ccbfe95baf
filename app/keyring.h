#pragma once

#include "busopener.h"
#include "secretservicethread.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Where secrets outlive the run: the desktop keyring (Secret Service or KWallet). With
// QUILLMERE_KEYRING=memory a store in memory stands in for it (tests, dry runs). Answers arrive
// later, on the thread of the caller's event loop.
class SecretStore : public QObject
{
    Q_OBJECT

public:
    // Unavailable: there is no keyring; Failed: the keyring did not do what was asked.
    enum class Status { Ok, NotFound, Unavailable, Failed };
    using ReadDone = std::function<void(Status, const QString&)>;
    using Done = std::function<void(Status)>;

    // The store of this run, created on first use (a child of the application object).
    static SecretStore* instance();
    // Replaces the store of this run; null lets instance() choose again. The caller keeps
    // ownership.
    static void setInstance(SecretStore* store);

    virtual void read(const QString& key, ReadDone done) = 0;
    // An empty value removes the entry.
    virtual void write(const QString& key, const QString& value, Done done) = 0;

protected:
    using QObject::QObject;
};

// The desktop keyring: the Secret Service through SecretServiceThread, or KWallet through
// qtkeychain where that library keeps to it (a KDE desktop whose wallet daemon runs; its KWallet
// backend answers on Qt's event loop). The requests start only once the session bus has answered
// and the keyring is chosen; without a session bus there is no keyring.
class KeychainStore : public SecretStore
{
    Q_OBJECT

public:
    explicit KeychainStore(QObject* parent = nullptr);
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, Done done) override;

private:
    void whenReady(const std::function<void()>& call);
    void chooseKeyring();
    void becomeReady(bool wallet);
    // Answers Unavailable (later) when the session bus does not stand.
    bool answerWithoutBus(const Done& done);
    void startRead(const QString& key, const ReadDone& done);
    void startWrite(const QString& key, const QString& value, const Done& done);
    void startWalletRead(const QString& key, const ReadDone& done);
    void startWalletWrite(const QString& key, const QString& value, const Done& done);
    // A failure where no keyring runs or can be started is no keyring.
    void settle(Status status, const Done& done);

    BusOpener m_bus;
    SecretServiceThread m_secretService;
    QList<std::function<void()>> m_waiting; // requests made before the keyring was chosen
    bool m_ready = false;
    bool m_wallet = false;
};

// Secrets in memory; can play a desktop without a keyring.
class MemorySecretStore : public SecretStore
{
    Q_OBJECT

public:
    explicit MemorySecretStore(QObject* parent = nullptr);
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, Done done) override;

    void setAvailable(bool available) { m_available = available; }
    QHash<QString, QString> entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
    bool m_available = true;
};

// The proxy password: kept in the keyring between runs and in ProxyPassword for this run,
// never logged. Older versions kept it in the settings table; it moves out of there once the
// keyring has stored it, and stays (tried again at every start) while there is no keyring or
// the keyring does not take it.
class ProxyKeyring : public QObject
{
    Q_OBJECT

public:
    static const char* const kKey;

    explicit ProxyKeyring(QObject* parent = nullptr);
    ~ProxyKeyring() override;

    // Takes the old settings value into the keyring and, once the keyring has stored it, out of
    // the database; else reads the keyring. Ends in ready() when the keyring answers.
    void load();
    // A new password (empty: none) for this run and, where there is a keyring, later runs.
    // Ends in ready().
    void store(const QString& password);
    // False when there is no keyring: the password lasts for this run only (the options page
    // says so).
    bool isPersistent() const { return m_persistent; }

Q_SIGNALS:
    void ready(bool persistent);

private:
    void finish(SecretStore::Status status);
    static void dropLegacyValue();

    bool m_persistent = false;
    bool m_moving = false; // the old settings value waits for the keyring's answer
};
