// The main window's own behaviour: its composed background, window events, closing with the
// recording question, minimising and the keyboard slots.

#include "player.h"

#include "abstractlistview.h"
#include "browserdummy.h"
#include "button.h"
#include "cchannelplayer.h"
#include "darkendisplay.h"
#include "database.h"
#include "dbcore.h"
#include "log.h"
#include "logcategories.h"
#include "playerextrascreen.h"
#include "playeroptionbrowser.h"
#include "playerpopup.h"
#include "playerview.h"
#include "qlsizegrip.h"
#include "recordingcontrol.h"
#include "sendung.h"
#include "skinatlas.h"
#include "sqlhelpers.h"
#include "texthelpers.h"
#include "windowshape.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QMetaMethod>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTimer>

namespace
{

const QColor kDefaultLayerColour(255, 255, 255, 150);

// Answers of the close question.
constexpr int kAnswerYes = 1;
constexpr int kAnswerNo = 0;

// Retries of TermAfterRecordingClosed() in the program's life.
int g_closeRetries = 0;

std::function<bool()>& trayProbe()
{
    static std::function<bool()> probe;
    return probe;
}

QString withPlayerName(const char* key, const QString& name)
{
    return QCoreApplication::translate("Player", key).replace(QStringLiteral("##player##"), name);
}
} // namespace

// ---- background ---------------------------------------------------------------------------

QColor Player::layerColour() const
{
    const QString value = m_playerView ? m_playerView->getSkinValue("RGBA_COLOR_LAYER") : QString();
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 4)
        return kDefaultLayerColour;
    return QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(),
                  parts[2].trimmed().toInt(), parts[3].trimmed().toInt());
}

QPixmap Player::shapeOf(QWidget* panel) const
{
    if (!panel)
        return QPixmap();
    if (auto* web = qobject_cast<BrowserDummy*>(panel))
        return web->shapePicture();
    if (auto* options = qobject_cast<PlayerOptionBrowser*>(panel))
        return options->shapePicture();
    // Another panel with a shape of its own offers it as an invokable "shapePicture".
    QPixmap picture;
    const QMetaObject* meta = panel->metaObject();
    if (meta->indexOfMethod("shapePicture()") >= 0 &&
        QMetaObject::invokeMethod(panel, "shapePicture", Qt::DirectConnection,
                                  Q_RETURN_ARG(QPixmap, picture)))
        return picture;
    if (panel == m_playerView) {
        picture = QPixmap::fromImage(SkinAtlas::instance()->picture(SkinPicture::MainShape));
        if (!picture.isNull())
            return picture;
    }
    // Otherwise the panel's widget mask, or its whole rectangle.
    picture = QPixmap(panel->size());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRegion region = panel->mask().isEmpty() ? QRegion(panel->rect()) : panel->mask();
    painter.setClipRegion(region);
    painter.fillRect(panel->rect(), Qt::black);
    return picture;
}

void Player::resetBackgroundPixmaps()
{
    m_background = QPixmap(size());
    m_mask = QPixmap(size());
}

void Player::createBackgroundImage()
{
    if (m_mask.size() != size())
        resetBackgroundPixmaps();
    m_mask.fill(Qt::transparent);

    m_mainPicture = shapeOf(m_playerView);
    m_optionPicture = shapeOf(m_optionBrowser);
    const bool contentShown = m_contentArea && m_contentArea->isVisibleTo(this);
    m_contentPicture = contentShown ? shapeOf(m_contentArea) : QPixmap();
    const bool browserShown = m_browserPanel && m_browserPanel->isVisibleTo(this);
    m_browserPicture = browserShown ? shapeOf(m_browserPanel) : QPixmap();

    QImage mask(size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        if (contentShown && !m_contentPicture.isNull())
            painter.drawPixmap(m_contentArea->pos(), m_contentPicture);
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        if (m_playerView && !m_mainPicture.isNull())
            painter.drawPixmap(m_playerView->pos(), m_mainPicture);
        if (m_optionBrowser && !m_optionPicture.isNull())
            painter.drawPixmap(m_optionBrowser->x(),
                               m_optionBrowser->geometry().bottom() + 1 - m_optionPicture.height(),
                               m_optionPicture);
        if (browserShown && !m_browserPicture.isNull())
            painter.drawPixmap(m_browserPanel->x(),
                               m_browserPanel->geometry().bottom() + 1 - m_browserPicture.height(),
                               m_browserPicture);
    }
    m_mask = QPixmap::fromImage(mask);

    applyWindowMask(mask);

    QImage background(size(), QImage::Format_ARGB32_Premultiplied);
    QColor layer = layerColour();
    // Without a compositor nothing behind the window shows through: the layer is opaque.
    if (!m_translucent)
        layer.setAlpha(255);
    background.fill(layer);
    {
        // The mask's alpha multiplies the colour's.
        QPainter painter(&background);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    m_background = QPixmap::fromImage(background);
    update();
}

void Player::applyWindowMask(const QImage& panels)
{
    QRegion shape = WindowShape::regionOf(panels, m_translucent ? 1 : 128);
    for (const DarkenDisplay* veil : findChildren<DarkenDisplay*>(Qt::FindDirectChildrenOnly))
        if (veil->isVisible() && veil->coversWindow())
            shape += veil->geometry();
    if (shape.isEmpty())
        clearMask();
    else if (shape != mask())
        setMask(shape);
}

void Player::OnChildMaskChanged()
{
    createBackgroundImage();
}

void Player::childEvent(QChildEvent* event)
{
    // A dialog's veil over the whole window widens the window's shape while it is shown.
    if (event->added())
        if (auto* veil = qobject_cast<DarkenDisplay*>(event->child()))
            veil->installEventFilter(this);
    QWidget::childEvent(event);
}

bool Player::eventFilter(QObject* watched, QEvent* event)
{
    if (qobject_cast<DarkenDisplay*>(watched)) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Resize:
        case QEvent::Move:
            QTimer::singleShot(0, this, &Player::createBackgroundImage);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- window events ------------------------------------------------------------------------

void Player::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect r = event->rect();
    painter.drawPixmap(r, m_background, r);
}

void Player::moveEvent(QMoveEvent* event)
{
    emit windowMoved(event->pos());
    QWidget::moveEvent(event);
}

void Player::resizeEvent(QResizeEvent* event)
{
    const QSize old = event->oldSize();
    if (old.width() < 0 || old.height() < 0)
        return;
    qCDebug(lcApp) << old << " -> " << event->size();
    if (m_contentArea) {
        const QSize delta = event->size() - old;
        m_contentArea->resize(m_contentArea->size() + delta);
    }
    QWidget::resizeEvent(event);
    resetBackgroundPixmaps();
    createBackgroundImage();
    if (m_sizeGrip)
        m_sizeGrip->updatePosition();
}

void Player::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    restoreWindow();
}

void Player::showNormal()
{
    QWidget::showNormal();
    restoreWindow();
}

void Player::restoreWindow()
{
    if (isMinimized() || !isVisible())
        QWidget::showNormal();
    if (m_playerView) {
        m_playerView->activateWindow();
        if (QWidget* play = m_playerView->button(SkinPicture::PlayButton))
            play->setFocus(Qt::OtherFocusReason);
    }
}

// ---- closing ------------------------------------------------------------------------------

bool Player::confirmCloseWhileRecording()
{
    QPointer<PlayerPopup> popup =
        new PlayerPopup(withPlayerName("TEXT_POPUP_CLOSE_TITEL", m_playerName),
                        withPlayerName("TEXT_POPUP_CLOSE_TEXT", m_playerName), 4, this);
    popup->addButton(kAnswerYes, tr("TEXT_POPUP_JA"));
    popup->addButton(kAnswerNo, tr("TEXT_POPUP_NEIN"));
    const int answer = popup->waitForClose();
    delete popup.data();
    return answer == kAnswerYes;
}

void Player::stopAllRecordings()
{
    // Scheduled recordings run on players of their own: each running broadcast leaves the
    // schedule and stops, and its sink finishes the file and the row.
    const QVariantList running =
        Sql::column("select id from pdb_sendungen where status=?", {cSendung::Recording});
    for (const QVariant& id : running) {
        const int broadcastId = id.toInt();
        RecordingControl::instance()->removeTimer(broadcastId);
        if (cSendung* sendung = Database::instance()->getSendung(broadcastId))
            sendung->OnStopRecordTimer(false);
    }
}

void Player::saveGeometry()
{
    DbCore* db = DbCore::instance();
    db->setSysVal("PlayerMainWindowWidth", QString::number(width()), true);
    db->setSysVal("PlayerMainWindowHeight", QString::number(height()), true);
    db->setSysVal("PlayerMainWindowPosX", QString::number(x()), true);
    db->setSysVal("PlayerMainWindowPosY", QString::number(y()), true);
}

void Player::closeEvent(QCloseEvent* event)
{
    if (isRecordingRunning() && !m_shutdownInProgress && !confirmCloseWhileRecording()) {
        event->ignore();
        return;
    }
    emit closingApp();
    if (m_channelPlayer) {
        m_channelPlayer->Stop();
        if (m_channelPlayer->IsRecording())
            m_channelPlayer->StopRecording();
    }
    stopAllRecordings();
    saveGeometry();
    QTimer::singleShot(100, this, &Player::TermAfterRecordingClosed);
    event->ignore();
}

void Player::TermAfterRecordingClosed()
{
    if (isRecordingRunning() && g_closeRetries < kMaxCloseRetries) {
        ++g_closeRetries;
        QTimer::singleShot(kCloseRetryMs, this, &Player::TermAfterRecordingClosed);
        return;
    }
    emit quitting();
    // exit() rather than quit(): quit() would first ask every window to close again.
    QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(0); });
}

// ---- minimising ---------------------------------------------------------------------------

bool Player::isTrayAvailable()
{
    const std::function<bool()>& probe = trayProbe();
    return probe ? probe() : QSystemTrayIcon::isSystemTrayAvailable();
}

void Player::setTrayProbe(std::function<bool()> probe)
{
    trayProbe() = std::move(probe);
}

bool Player::minimisesToTray() const
{
    const bool trayWanted = DbCore::instance()->getSysVal("CFG_General_Player_in_SystemTray",
                                                          false) == QLatin1String("1");
    const bool trayIcon = isSignalConnected(QMetaMethod::fromSignal(&Player::trayIconRequested));
    return trayWanted && trayIcon && isTrayAvailable();
}

void Player::Minimize()
{
    if (!minimisesToTray()) {
        QTimer::singleShot(20, this, &QWidget::showMinimized);
        return;
    }
    emit trayIconRequested();
    hide();
}

void Player::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !isVisible())
        return;
    // Hidden after the state change has been handled; restoring shows it normal again.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized() && isVisible() && minimisesToTray()) {
            emit trayIconRequested();
            hide();
        }
    });
}

// ---- keyboard -----------------------------------------------------------------------------

void Player::pressButton(int id)
{
    if (Button* button = m_playerView ? m_playerView->playerButton(id) : nullptr)
        button->firePressedEvent();
}

void Player::OnKeyP()
{
    pressButton(SkinPicture::PlayButton);
}

void Player::OnKeyS()
{
    pressButton(SkinPicture::StopButton);
    pressButton(SkinPicture::StopButton);
}

void Player::OnKeyR()
{
    pressButton(SkinPicture::RecordButton);
}

void Player::OnKeyM()
{
    pressButton(SkinPicture::MuteButton);
}

void Player::OnKeyEscape()
{
    Button* option = m_optionBrowser ? m_optionBrowser->optionButton() : nullptr;
    if (option && (option->state() == 2 || option->state() == 3))
        option->firePressedEvent();
}

void Player::MoveFocusToStartPosition()
{
    if (!m_playerView)
        return;
    m_playerView->activateWindow();
    if (QWidget* play = m_playerView->button(SkinPicture::PlayButton))
        play->setFocus(Qt::OtherFocusReason);
}

void Player::OpenMainHover()
{
    if (!m_playerView)
        return;
    m_playerView->activateWindow();
    m_playerView->openHoverWidget();
}

void Player::FocusToListe()
{
    QAbstractItemView* list =
        m_contentArea ? m_contentArea->findChild<QAbstractItemView*>() : nullptr;
    if (list)
        list->setFocus(Qt::OtherFocusReason);
}

// ---- podcasts and details -----------------------------------------------------------------

void Player::OnPodcastInserted()
{
    new PlayerPopup(tr("TEXT_POPUP_PODOWN_OK_TITEL"), tr("TEXT_POPUP_PODOWN_OK_TEXT"), 0,
                    m_contentArea ? m_contentArea.data() : static_cast<QWidget*>(this));
    emit navigationItemRequested(6, 9);
    emit Database::instance()->groupModelRefreshRequested(20);
}

void Player::OnPodcastFailed()
{
    new PlayerPopup(tr("TEXT_POPUP_PODCAST_ABO_FAIL_TITEL"), tr("TEXT_POPUP_PODCAST_ABO_FAIL_TEXT"),
                    0, m_contentArea ? m_contentArea.data() : static_cast<QWidget*>(this));
}

void Player::switchToDetails()
{
    PlayerExtraScreen* screen = qobject_cast<PlayerExtraScreen*>(m_contentArea);
    AbstractListView* list = screen ? screen->currentListView() : nullptr;
    const int row = list ? list->rowOfId(m_entryToShow) : -1;
    if (row < 0) {
        Log::instance()->writeToFile(lcApp(),
                                     QStringLiteral("switchToDetails ...eintrag nicht gefunden"));
        return;
    }
    Log::instance()->writeToFile(
        lcApp(), QStringLiteral("switchToDetails schalte auf details -> %1").arg(row));
    screen->showDetails(row, 0);
}
