#pragma once

#include "settingspage.h"

#include <QWidget>

class Button;
class Label;
class LineEdit;

// The internet page of the options panel: an HTTP proxy with server and port, and proxy
// authentication with user and password. Every click and keystroke is stored at once, except the
// password's: it is stored once the listener leaves its field (or the page goes, or the program
// closes), so the keyring never holds a half-typed one. It goes to the desktop keyring (for this
// run only where there is none, which the page says), never into the database.
class SettingsInternet : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsInternet(QWidget* parent = nullptr);
    // Stores a password still being typed.
    ~SettingsInternet() override;

    void load();

    Button* proxyCheck() const { return m_proxy.check; }
    Button* authCheck() const { return m_auth.check; }
    Button* proxyHelp() const { return m_proxy.help; }
    Button* authHelp() const { return m_auth.help; }
    LineEdit* serverField() const { return m_server; }
    LineEdit* portField() const { return m_port; }
    LineEdit* userField() const { return m_user; }
    LineEdit* passwordField() const { return m_password; }
    // Shown while the password lasts for this session only.
    Label* sessionOnlyNote() const { return m_sessionOnly; }
    bool isBubbleOpen() const { return m_bubbleOpen; }

public slots:
    // Stores the five settings as one change; false when that failed (the page then shows
    // what is stored).
    bool save();
    void slotButtonUseAuth();
    void slotButtonUseProxyServer();
    void slotShowHelpUseAuth();
    void slotShowHelpUseProxy();
    void closeBubblePopupHelp();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showStored();
    void enableFields();
    void passwordEdited();
    // Stores the password field's text when it changed since it was last stored.
    void storePassword();
    void updateSessionNote();
    void showHelp(Button* button, const char* key);

    SettingsPage::SwitchRow m_proxy;
    LineEdit* m_server;
    LineEdit* m_port;
    SettingsPage::SwitchRow m_auth;
    LineEdit* m_user;
    LineEdit* m_password;
    Label* m_sessionOnly;
    bool m_bubbleOpen = false;
    bool m_passwordPersistent = false;
    bool m_passwordEdited = false;
};
