#include "browser.h"

#include "logcategories.h"
#include "texthelpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWindow>

namespace
{
BrowserSetup& setup()
{
    static BrowserSetup value;
    return value;
}

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isLinkScheme(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("qlradio"), Qt::CaseInsensitive) == 0;
}

// The page of a Browser: "qlradio" links go to the view, a clicked link of another scheme
// than http or https is dropped, everything else loads as usual.
class BrowserPage : public QWebEnginePage
{
public:
    BrowserPage(Browser* view) : QWebEnginePage(Browser::sharedProfile(), view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        const bool clicked = type == NavigationTypeLinkClicked;
        if (isLinkScheme(url)) {
            // A page's own way to a link is dropped as it is: a page may send any number of
            // them, as long as any.
            if (clicked)
                m_view->takeLink(url);
            else
                qCDebug(lcApp) << "Browser: a link the page went to by itself dropped";
            return false;
        }
        if (clicked && !isWebScheme(url)) {
            qCInfo(lcApp) << "Browser: link dropped" << url.toDisplayString();
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    Browser* m_view;
};

// The page of an ExternOpenWebView: every address goes to the view, none loads.
class ExternPage : public QWebEnginePage
{
public:
    ExternPage(ExternOpenWebView* view)
        : QWebEnginePage(Browser::sharedProfile(), view), m_view(view)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            m_view->openLink(url);
        return false;
    }

private:
    ExternOpenWebView* m_view;
};

} // namespace

// The entry of the engine's library (BrowserEngine). A view for a parent is a window of its own
// inside the parent's (BrowserWindowHolder).
extern "C" Q_DECL_EXPORT BrowserView* qlCreateBrowserView(QWidget* parent,
                                                          const BrowserSetup& setup)
{
    if (!parent)
        return new Browser(nullptr, setup);
    auto* view = new Browser(nullptr, setup);
    view->holdIn(new BrowserWindowHolder(view, parent));
    return view;
}

BrowserWindowHolder::BrowserWindowHolder(QWidget* view, QWidget* parent)
    : QWidget(parent), m_view(view)
{
    // Only the holder and its ancestors get windows of their own, not the widgets beside them.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_NoSystemBackground);
    // Shown with the panel, it takes no keyboard focus from the window or its dialogs; a click
    // into the page gives the holder the window's focus for it.
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    view->setAttribute(Qt::WA_QuitOnClose, false);
    view->setWindowFlag(Qt::FramelessWindowHint);
    // The window it lies in goes with the program's windows at the end; the view goes first.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { delete m_view; });
}

BrowserWindowHolder::~BrowserWindowHolder()
{
    // The view's window lies in the holder's: it goes first.
    delete m_view;
}

void BrowserWindowHolder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_view)
        return;
    // Made, never shown on its own: its window becomes a child of the holder's.
    m_view->winId();
    if (m_view->windowHandle()->parent() != windowHandle())
        m_view->windowHandle()->setParent(windowHandle());
    watchPresses();
    m_view->setGeometry(rect());
    m_view->show();
}

void BrowserWindowHolder::watchPresses()
{
    QWindow* view = m_view->windowHandle();
    QWindow* top = window()->windowHandle();
    if (view != m_viewWindow) {
        m_viewWindow = view;
        view->installEventFilter(this);
    }
    if (top && top != m_topWindow) {
        if (m_topWindow)
            m_topWindow->removeEventFilter(this);
        m_topWindow = top;
        top->installEventFilter(this);
    }
}

bool BrowserWindowHolder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_viewWindow && !hasFocus())
            setFocus(Qt::MouseFocusReason);
        else if (watched == m_topWindow && hasFocus())
            clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}

QObject* BrowserWindowHolder::keyTarget() const
{
    if (!m_view)
        return nullptr;
    return m_view->focusProxy() ? m_view->focusProxy() : m_view.data();
}

bool BrowserWindowHolder::event(QEvent* event)
{
    QObject* target = keyTarget();
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // No shortcut of the window while the page has the focus.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
        if (!target)
            break;
        // Straight to the page's handler: sent through the application, a key would be offered
        // to the window's shortcuts once more.
        target->event(event);
        event->accept();
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (target) {
            QFocusEvent focus(event->type(), static_cast<QFocusEvent*>(event)->reason());
            target->event(&focus);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void BrowserWindowHolder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_view)
        m_view->hide();
}

void BrowserWindowHolder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

Browser::Browser(QWidget* parent, const BrowserSetup& setup) : QWebEngineView(parent)
{
    ::setup() = setup;
    setPage(new BrowserPage(this));
    connect(page(), &QWebEnginePage::loadingChanged, this, &Browser::onLoadingChanged);
    setFocusPolicy(Qt::ClickFocus);
    // The shared profile goes with the application object; the page must go before it.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { delete page(); });
}

Browser::~Browser() = default;

QWebEngineProfile* Browser::sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // Owned by the application object, so that it outlives every page.
        profile = new QWebEngineProfile(QStringLiteral("browser"), QCoreApplication::instance());
        profile->setPersistentStoragePath(setup().storagePath);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        QWebEngineSettings* settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // A page that cannot be loaded shows the program's own page instead.
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }
    return profile;
}

void Browser::onExternCall(QObject* context, const std::function<void(const QString&)>& receiver)
{
    connect(this, &Browser::externCall, context, receiver);
}

QUrl Browser::unavailablePage()
{
    return setup().unavailablePage;
}

void Browser::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    const QUrl own = unavailablePage();
    qCInfo(lcApp).noquote() << "Browser: page not loaded:" << urlForLog(info.url())
                            << info.errorString();
    if (info.url().matches(own, QUrl::None)) {
        // Even the own page is missing: a short text of its own.
        setHtml(QStringLiteral("<html lang='de'><body style='font-family:sans-serif;"
                               "background:#fdf9ed;color:#4a463d'><p>%1</p></body></html>")
                    .arg(tr("TEXT_BROWSER_PAGE_UNAVAILABLE").toHtmlEscaped()));
        return;
    }
    load(own);
}

QString Browser::linkText(const QUrl& url)
{
    QString text = url.toString(QUrl::FullyEncoded);
    text.replace(QLatin1String("%257C"), QLatin1String("|"));
    text.replace(QLatin1String("%257c"), QLatin1String("|"));
    return text;
}

void Browser::takeLink(const QUrl& url)
{
    const QString text = linkText(url);
    if (text.size() > MaxLinkLength) {
        qCInfo(lcApp).noquote() << "Browser: link of" << text.size()
                                << "characters refused:" << text.left(64);
        return;
    }
    const QString host = page()->url().host();
    if (m_linkHost.isEmpty() || host.compare(m_linkHost, Qt::CaseInsensitive) != 0) {
        qCInfo(lcApp).noquote() << "Browser: link dropped" << text << "from" << host;
        return;
    }
    if (!text.contains(QLatin1String("qlradio"))) {
        qCInfo(lcApp) << "Browser: link dropped" << text;
        return;
    }
    emit externCall(text);
}

QWebEngineView* Browser::createWindow(QWebEnginePage::WebWindowType)
{
    // Pages open windows only on a user's action (scripts may not), so the window's first
    // address counts as clicked.
    return new ExternOpenWebView(this);
}

ExternOpenWebView::ExternOpenWebView(Browser* opener) : m_opener(opener)
{
    setAttribute(Qt::WA_DontShowOnScreen);
    setPage(new ExternPage(this));
    QTimer::singleShot(UnusedLifetimeMs, this, &QObject::deleteLater);
}

void ExternOpenWebView::openLink(const QUrl& url)
{
    if (!m_firstUrl) {
        qCDebug(lcApp) << "ExternOpenWebView::openLink" << urlForLog(url);
        return;
    }
    m_firstUrl = false;
    if (isLinkScheme(url)) {
        if (m_opener)
            m_opener->takeLink(url);
    } else if (isWebScheme(url)) {
        QDesktopServices::openUrl(url);
    } else {
        qCInfo(lcApp) << "ExternOpenWebView: link dropped" << url.toDisplayString();
    }
    QTimer::singleShot(LingerMs, this, &QObject::deleteLater);
}
