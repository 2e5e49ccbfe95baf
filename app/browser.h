#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineLoadingInfo;
class QWebEngineProfile;

// A web view of the program. Every view shares one persistent profile (cookies with an expiry
// date and the cache are kept in the user data folder, session cookies only while the program
// runs), uses the proxy of the player's settings and never opens a window of its own:
// a "qlradio" link the user clicked on a page of the link host is reported through
// externCall(); a page that asks for a new window gets a hidden ExternOpenWebView, which hands
// an http or https address to the desktop's browser and drops every other one.
class Browser : public QWebEngineView
{
    Q_OBJECT
public:
    explicit Browser(QWidget* parent = nullptr);
    ~Browser() override;

    // The profile every view of the program uses; created on first use.
    static QWebEngineProfile* sharedProfile();
    // Sets the application proxy from the proxy settings (nothing when no proxy is set).
    static void applyProxySettings();

    // "qlradio" links are taken only from pages of this host; none while it is empty.
    void setLinkHost(const QString& host) { m_linkHost = host; }
    QString linkHost() const { return m_linkHost; }

    // A "qlradio" link reached the page (clicked: by the user's own click). Reports it when
    // it comes from a page of the link host, logs and drops it otherwise.
    void takeLink(const QUrl& url, bool clicked);

    // The link as the command handler reads it: encoded, a bar escaped twice ("%257C")
    // turned back into "|".
    static QString linkText(const QUrl& url);

    // The program's own page shown when a page cannot be loaded ("webpanel.html" in the
    // program folder); the web engine's own error page is never shown.
    static QUrl unavailablePage();

signals:
    // A "qlradio" link for the command handler.
    void externCall(const QString& link);

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QString m_linkHost;
};

// The hidden stand-in for a window a page asked for. Its first address goes out (a "qlradio"
// link to the opening Browser, http and https to the desktop's browser, anything else is
// dropped), then it deletes itself; it is never shown.
class ExternOpenWebView : public QWebEngineView
{
    Q_OBJECT
public:
    static constexpr int LingerMs = 200;
    // Deleted after this long when no address came at all.
    static constexpr int UnusedLifetimeMs = 30000;

    explicit ExternOpenWebView(Browser* opener);

public slots:
    void openLink(const QUrl& url);

private:
    QPointer<Browser> m_opener;
    bool m_firstUrl = true;
};
