#pragma once

#include "registeredhost.h"

#include <QObject>
#include <QString>

// What the settings pages need of the shell: the MP3 encoder check, the autostart entry and the
// keyring that keeps the proxy password. The main window registers one host at start-up; tests
// register their own. Without a host the defaults below apply.
class OptionsHost : public QObject, public RegisteredHost<OptionsHost>
{
    Q_OBJECT
public:
    explicit OptionsHost(QObject* parent = nullptr) : QObject(parent) {}

    // True when the MP3 encoder library loads, or the listener agreed to fetch it; false when
    // the listener declined. Default: true.
    virtual bool checkLameEncDll() { return true; }
    // The desktop's autostart entry of this player. Default: the XDG autostart entry.
    virtual bool isAutostart() const;
    // False when the entry could not be written or removed.
    virtual bool setAutostart(bool on);
    // Keeps the proxy password for this run and, where there is a keyring, for later runs; it
    // never goes into the database. Default: this run only.
    virtual void storeProxyPassword(const QString& password);
    // False while the password lasts for this run only.
    virtual bool proxyPasswordPersistent() const { return false; }

signals:
    // The keyring answered a store: false when the password lasts for this run only.
    void proxyPasswordKept(bool persistent);
    // The program is closing: the pages store what the listener is still editing.
    void closing();
};
