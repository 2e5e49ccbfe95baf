#pragma once

#include "browserview.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineLoadingInfo;
class QWindow;
class QWebEngineProfile;

// A web view of the program, made through BrowserEngine: it lives in the engine's library,
// which only this file and the tests link. Every view shares one persistent profile (cookies
// with an expiry date and the cache are kept in the setup's folder, session cookies only while
// the program runs), uses the application proxy and never opens a window of its own:
// a "qlradio" link the user clicked on a page of the link host is reported through
// externCall(); a page that asks for a new window gets a hidden ExternOpenWebView, which hands
// an http or https address to the desktop's browser and drops every other one.
class Browser : public QWebEngineView, public BrowserView
{
    Q_OBJECT
public:
    // The setup applies to every view; the profile takes its folder from the first one.
    Browser(QWidget* parent, const BrowserSetup& setup);
    ~Browser() override;

    // The profile every view of the program uses; created on first use.
    static QWebEngineProfile* sharedProfile();

    // The holder the view's window lies in (as made for a parent), else the view itself.
    QWidget* widget() override { return m_holder ? m_holder.data() : this; }
    void openUrl(const QUrl& url) override { load(url); }
    void stopLoading() override { stop(); }
    void setLinkHost(const QString& host) override { m_linkHost = host; }
    void onExternCall(QObject* context,
                      const std::function<void(const QString&)>& receiver) override;
    QString linkHost() const { return m_linkHost; }
    void holdIn(QWidget* holder) { m_holder = holder; }

    // The longest link taken, in characters as the command handler reads it.
    static constexpr int MaxLinkLength = 4096;

    // The user clicked a "qlradio" link. Reports it when it comes from a page of the link host
    // and is no longer than MaxLinkLength, logs and drops it otherwise.
    void takeLink(const QUrl& url);

    // The link as the command handler reads it: encoded, a bar escaped twice ("%257C")
    // turned back into "|".
    static QString linkText(const QUrl& url);

    // The program's own page shown when a page cannot be loaded (the setup's); the web
    // engine's own error page is never shown.
    static QUrl unavailablePage();

signals:
    // A "qlradio" link for the command handler.
    void externCall(const QString& link);

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QString m_linkHost;
    QPointer<QWidget> m_holder;
};

// The place of a view inside a window: the view is a window of its own, embedded as a child
// window. The web engine draws through OpenGL, and a window holding it composes everything it
// shows through OpenGL too, copying all of it at every repaint of any part; so only the view's
// own window does, and the rest of the program's window is drawn and copied as before. The
// holder owns the view and ends it before its own window goes.
//
// The keyboard: X gives the keys of a child window to the top-level window, whose focus widget
// would take them. So a click into the page gives the holder the window's focus, and while it
// has it every key goes on to the page (none is a shortcut of the window); a click elsewhere in
// the window takes the focus back.
class BrowserWindowHolder : public QWidget
{
    Q_OBJECT
public:
    BrowserWindowHolder(QWidget* view, QWidget* parent);
    ~BrowserWindowHolder() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Where the page takes keys: the view's focus proxy.
    QObject* keyTarget() const;
    void watchPresses();

    QPointer<QWidget> m_view;
    QPointer<QWindow> m_viewWindow;
    QPointer<QWindow> m_topWindow;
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
