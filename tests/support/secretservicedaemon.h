#pragma once

#include "logindstandin.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real Secret Service for a test: gnome-keyring-daemon on a private session bus, its keyrings in
// a temporary folder. Unlocked: the login keyring is made and opened with a password handed to
// the daemon. Locked: there is no open keyring and no prompter to make or open one, so the
// service refuses every entry it is given.
class SecretServiceDaemon
{
public:
    enum Keyring { Unlocked, Locked };

    explicit SecretServiceDaemon(Keyring keyring);
    ~SecretServiceDaemon();
    SecretServiceDaemon(const SecretServiceDaemon&) = delete;
    SecretServiceDaemon& operator=(const SecretServiceDaemon&) = delete;

    // False when the bus or the daemon did not come up (see errorString).
    bool start();
    QString busAddress() const { return m_bus.address(); }
    QString errorString() const { return m_error; }

    // Through secret-tool, as another program sees the keyring. attributes: name, value, ...
    bool store(const QString& label, const QString& secret, const QStringList& attributes);
    QString lookup(const QStringList& attributes);

private:
    QProcessEnvironment environment() const;
    bool waitForService();

    Keyring m_keyring;
    PrivateBus m_bus;
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_error;
};
