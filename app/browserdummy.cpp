#include "browserdummy.h"

#include "apppaths.h"
#include "browserview.h"
#include "button.h"
#include "dbcore.h"
#include "logcategories.h"
#include "playercontrol.h"
#include "playerview.h"
#include "skinatlas.h"
#include "skinframe.h"
#include "texthelpers.h"
#include "windowhost.h"

#include <QDebug>
#include <QEasingCurve>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegion>
#include <QUrlQuery>

namespace
{
// The maker's page for the panel when the ini names none.
const char* const kDefaultPanelPage =
    "https://www.quillmere.example/kunden/quillmere/quillmere3/quillmere_plus/";

// The frame and its mask source: nine parts each, and the two halves of the button's tab.
const SkinFrame kFrame{SkinPicture::WebFrameTopLeft,    SkinPicture::WebFrameTopRight,
                       SkinPicture::WebFrameBottomLeft, SkinPicture::WebFrameBottomRight,
                       SkinPicture::WebFrameTop,        SkinPicture::WebFrameBottom,
                       SkinPicture::WebFrameLeft,       SkinPicture::WebFrameRight,
                       SkinPicture::WebFrameMiddle};
const SkinFrame kMaskFrame{
    SkinPicture::WebMaskTopLeft,     SkinPicture::WebMaskTopRight, SkinPicture::WebMaskBottomLeft,
    SkinPicture::WebMaskBottomRight, SkinPicture::WebMaskTop,      SkinPicture::WebMaskBottom,
    SkinPicture::WebMaskLeft,        SkinPicture::WebMaskRight,    SkinPicture::WebMaskMiddle};
const int kFrameTab[2] = {SkinPicture::WebFrameTabLeft, SkinPicture::WebFrameTabRight};
const int kMaskTab[2] = {SkinPicture::WebMaskTabLeft, SkinPicture::WebMaskTabRight};

QString skinValue(const QString& key)
{
    WindowHost* host = WindowHost::instance();
    PlayerView* view = host ? host->playerView() : nullptr;
    return view ? view->getSkinValue(key) : QString();
}

// The picture of `size` with the frame and the tab halves beside the button.
QPixmap paintPanel(const QSize& size, const SkinFrame& frame, const int (&tab)[2],
                   const QRect& button)
{
    QPixmap picture = paintSkinFrame(size, frame);
    QPainter painter(&picture);
    const SkinAtlas* atlas = SkinAtlas::instance();
    atlas->draw(&painter, button.left() - atlas->width(tab[0]), button.top(), tab[0]);
    atlas->draw(&painter, button.right() + 1, button.top(), tab[1]);
    return picture;
}

} // namespace

const QString BrowserDummy::StateKey = QStringLiteral("ExtraScreenBrowserExpanded");

BrowserDummy::BrowserDummy(QWidget* parent) : QWidget(parent)
{
    m_button = new Button(SkinPicture::PanelToggleButton, this);
    m_button->setToggle(true);
    connect(m_button, &Button::clicked, this, &BrowserDummy::slotBrowserButtonClicked);

    m_animation = new QPropertyAnimation(this, "shownHeight", this);
    m_animation->setDuration(SlideMs);
    connect(m_animation, &QPropertyAnimation::valueChanged, this, &BrowserDummy::slotValueChanged);
    connect(m_animation, &QPropertyAnimation::finished, this, &BrowserDummy::slotAnimationFinish);

    m_open = true;
    m_button->setState(Button::Checked);
    setButtonText(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

void BrowserDummy::setPlayerControl(PlayerControl* control)
{
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    m_control = control;
    if (control)
        connect(control, &PlayerControl::PlaybackStarted, this, &BrowserDummy::ReloadWebsite);
}

BrowserDummy::~BrowserDummy()
{
    if (m_browser && m_browser->widget()->parentWidget() != this)
        delete m_browser->widget();
}

std::optional<bool> BrowserDummy::storedOpenState()
{
    const QString value = DbCore::instance()->getSysVal(StateKey, true);
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void BrowserDummy::setOpenTop(int top)
{
    m_openTop = top;
    move(x(), top);
    updateMask();
}

void BrowserDummy::setShownHeight(int height)
{
    height = qBound(0, height, this->height());
    if (height == m_shownHeight)
        return;
    m_shownHeight = height;
    fitPictures();
    updateMask();
    update();
    emit shownHeightChanged(height);
}

void BrowserDummy::setCurrentTop(int top)
{
    move(x(), top);
}

void BrowserDummy::setButtonDistance(int distance)
{
    m_buttonDistance = distance;
    resizeEvent(nullptr);
}

bool BrowserDummy::isSliding() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void BrowserDummy::setCollapsed(bool collapsed)
{
    m_animation->stop();
    m_button->blockSignals(false);
    m_open = !collapsed;
    setShownHeight(collapsed ? closedHeight() : height());
    if (collapsed)
        hideBrowser();
    else
        showBrowser();
    updateMask();
    update();
    emit MaskChanged();
    if (!(m_button->state() & Button::Disabled))
        m_button->setState(collapsed ? 0 : Button::Checked);
    setButtonText(!collapsed);
}

void BrowserDummy::init()
{
    const QString text = AppPaths::iniValue(QStringLiteral("browser/URL")).trimmed();
    m_url = QUrl(text.size() < 2 ? QString::fromLatin1(kDefaultPanelPage) : text);
    qCDebug(lcApp) << "BrowserDummy::init" << urlForLog(m_url);
    if (m_browser)
        loadUrl();
    else if (m_open)
        showBrowser();
}

void BrowserDummy::ReloadWebsite()
{
    // A view not made yet loads the page with the channel of its time.
    if (AppPaths::isScannerMode() || m_url.isEmpty() || !m_browser)
        return;
    // The page changes only when what it shows changes: the same channel (also under a
    // podcast, a recording or a file, which keep it) keeps the page and what was typed into it.
    if (withChannelId(m_url, channelId()) == m_url)
        return;
    m_browser->stopLoading();
    qCDebug(lcApp) << "BrowserDummy::ReloadWebsite" << urlForLog(m_url);
    loadUrl();
}

int BrowserDummy::channelId() const
{
    return m_control ? m_control->channelId() : 0;
}

void BrowserDummy::loadUrl()
{
    m_url = withChannelId(m_url, channelId());
    m_browser->setLinkHost(m_url.host());
    m_browser->openUrl(m_url);
}

void BrowserDummy::showBrowser()
{
    if (!m_browser && !m_url.isEmpty()) {
        // The page is a window of its own (see Browser), placed over the panel from the window
        // the panel lies in: a window inside the panel would make the panel one too, and then
        // take the clicks meant for the window's dialogs over it.
        m_browser = BrowserEngine::createView(parentWidget() ? parentWidget() : this);
        if (!m_browser)
            return;
        // The window that holds the view may end it first.
        connect(m_browser->widget(), &QObject::destroyed, this, [this] { m_browser = nullptr; });
        m_browser->onExternCall(this, [this](const QString& link) { emit externCall(link); });
        placeBrowser();
        loadUrl();
    }
    if (m_browser && !m_pageCovered && isVisible())
        m_browser->widget()->show();
}

void BrowserDummy::showPageIfOpen()
{
    if (m_browser && m_open && !m_pageCovered && !isSliding() && isVisible())
        m_browser->widget()->show();
}

void BrowserDummy::setPageCovered(bool covered)
{
    if (covered == m_pageCovered)
        return;
    m_pageCovered = covered;
    if (covered)
        hideBrowser();
    else
        showPageIfOpen();
}

void BrowserDummy::hideBrowser()
{
    if (m_browser)
        m_browser->widget()->hide();
}

QUrl BrowserDummy::withChannelId(const QUrl& url, int channelId)
{
    const QString id = QString::number(channelId);
    QUrlQuery query(url);
    auto items = query.queryItems(QUrl::FullyEncoded);
    bool found = false;
    for (auto& item : items) {
        if (item.first == QLatin1String("channel_id")) {
            item.second = id;
            found = true;
        }
    }
    if (!found)
        items.append({QStringLiteral("channel_id"), id});
    query.setQueryItems(items);
    QUrl result(url);
    result.setQuery(query);
    return result;
}

QPixmap BrowserDummy::shapePicture() const
{
    // The lines from the open top down; the window places them against the panel's bottom.
    const int hidden = hiddenLines();
    return QPixmap::fromImage(
        m_maskSource.copy(0, hidden - m_pictureTop, width(), height() - hidden));
}

void BrowserDummy::shiftBy(int distance)
{
    m_openTop += distance;
    move(x(), y() + distance);
    emit MaskChanged();
}

void BrowserDummy::slotBrowserButtonClicked()
{
    if (sender() != m_button)
        return;
    // The press has flipped the button: checked asks to open, unchecked to close.
    m_open = m_button->isChecked();
    slide(m_open);
    storeOpenState();
}

void BrowserDummy::slide(bool open)
{
    slotAnimationStart();
    // The page shows once the panel is open: a web view is not clipped to the part in view.
    hideBrowser();
    m_animation->stop();
    m_animation->setStartValue(m_shownHeight);
    m_animation->setEndValue(open ? height() : closedHeight());
    m_animation->setEasingCurve(open ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    m_animation->start();
}

void BrowserDummy::storeOpenState()
{
    DbCore::instance()->setSysVal(StateKey,
                                  m_open ? QStringLiteral("true") : QStringLiteral("false"), true);
}

void BrowserDummy::slotValueChanged(const QVariant&)
{
    const int hidden = hiddenLines();
    emit positionChanged(QRect(x(), y() + hidden, width(), height() - hidden));
    emit MaskChanged();
}

void BrowserDummy::slotAnimationStart()
{
    m_button->blockSignals(true);
}

void BrowserDummy::slotAnimationFinish()
{
    m_button->blockSignals(false);
    fitPictures();
    // Presses during the slide were not taken: the button shows the state reached.
    if (!(m_button->state() & Button::Disabled))
        m_button->setState((m_button->state() & Button::Hover) | (m_open ? Button::Checked : 0));
    if (m_open) {
        setButtonText(true);
        showBrowser();
    } else {
        slotCloseBrowser();
    }
}

void BrowserDummy::slotCloseBrowser()
{
    hideBrowser();
    setButtonText(false);
}

void BrowserDummy::setButtonText(bool open)
{
    m_button->setAccessibleText(open ? tr("TEXT_BROWSER_SCHLIESSEN") : tr("TEXT_BROWSER_OEFFNEN"));
}

void BrowserDummy::paintEvent(QPaintEvent*)
{
    const int hidden = hiddenLines();
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, hidden), m_frame,
                       QRect(0, hidden - m_pictureTop, width(), height() - hidden));
}

void BrowserDummy::resizeEvent(QResizeEvent*)
{
    m_button->move((width() - m_button->width()) / 2, height() - m_buttonDistance);
    if (!isSliding())
        setShownHeight(m_open ? height() : closedHeight());
    rebuildPictures(!m_open && !isSliding() ? hiddenLines() : 0);
    placeBrowser();
    updateMask();
}

void BrowserDummy::rebuildPictures(int from)
{
    const QPixmap maskPicture = paintPanel(size(), kMaskFrame, kMaskTab, m_button->geometry());
    m_mask = maskPicture.mask();
    m_pictureTop = qBound(0, from, height());
    const QRect kept(0, m_pictureTop, width(), height() - m_pictureTop);
    m_maskSource = maskPicture.toImage().copy(kept).convertToFormat(QImage::Format_Alpha8);
    m_frame = paintPanel(size(), kFrame, kFrameTab, m_button->geometry()).copy(kept);
}

void BrowserDummy::fitPictures()
{
    const int hidden = hiddenLines();
    const bool restingClosed = !m_open && !isSliding();
    if (hidden < m_pictureTop || (restingClosed && hidden != m_pictureTop))
        rebuildPictures(restingClosed ? hidden : 0);
}

void BrowserDummy::moveEvent(QMoveEvent*)
{
    updateMask();
    placeBrowser();
}

void BrowserDummy::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    hideBrowser();
}

void BrowserDummy::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Back from a minimised or hidden window: the page hidden with it shows again.
    showPageIfOpen();
}

void BrowserDummy::placeBrowser()
{
    if (!m_browser || skinValue(QStringLiteral("ADDY-Art")) != QLatin1String("cx-variabel"))
        return;
    const QStringList parts = skinValue(QStringLiteral("ADDY-Layout")).split(QLatin1Char(','));
    if (parts.size() != 4)
        return;
    int inset[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        inset[i] = parts.at(i).trimmed().toInt(&ok, 10);
        if (!ok)
            return;
    }
    // The page ends above the button and size grip over its lower edge: nothing of the window
    // lies over a window of its own.
    QRect page(inset[0], inset[1], width() - inset[0] - inset[2], height() - inset[1] - inset[3]);
    page.setBottom(qMin(page.bottom(), m_button->y() - 1));
    QWidget* view = m_browser->widget();
    if (view->parentWidget() != this)
        page.translate(pos());
    view->setGeometry(page);
}

void BrowserDummy::updateMask()
{
    const int hidden = hiddenLines();
    QRegion shape = m_mask.isNull() ? QRegion(rect()) : QRegion(m_mask);
    shape &= QRect(0, hidden, width(), height() - hidden);
    if (shape.isEmpty())
        shape = QRect(-1, -1, 1, 1); // outside the panel: an empty mask would mean none
    setMask(shape);
}
