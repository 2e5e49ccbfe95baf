#include "agent.h"

#include "apppaths.h"
#include "cwavoutput.h"
#include "playercontrol.h"
#include "skinapi.h"
#include "skinatlas.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMenu>

namespace
{
// The skin's mark: the square at the left end of its logo, in the tray's sizes.
QIcon skinMark()
{
    const QImage logo = SkinAtlas::instance()->picture(SkinPicture::SplashLogo);
    if (logo.isNull() || logo.height() > logo.width())
        return QIcon();
    const QImage mark = logo.copy(0, 0, logo.height(), logo.height());
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(
            mark.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return icon;
}
} // namespace

QuillmereAgent::QuillmereAgent(QWidget* parent) : QWidget(parent)
{
    // Hidden on purpose, so that it stays hidden when its parent is shown.
    setVisible(false);
    const auto action = [this](const char* key, void (QuillmereAgent::*slot)()) {
        auto* created = new QAction(tr(key), this);
        connect(created, &QAction::triggered, this, slot);
        return created;
    };
    m_mute = action("ACTION_MUTE", &QuillmereAgent::slotMuteAction);
    m_unmute = action("ACTION_UNMUTE", &QuillmereAgent::slotUnMuteAction);
    m_play = action("ACTION_PLAY", &QuillmereAgent::slotPlayAction);
    m_stop = action("ACTION_STOP", &QuillmereAgent::slotStopAction);
    m_quit = action("ACTION_QUIT_PLAYER", &QuillmereAgent::slotQuitPlayerAction);
    m_restore = action("ACTION_RESTORE_PLAYER", &QuillmereAgent::slotRestoreAction);

    m_menu = new QMenu(this);
    m_menu->addActions({m_mute, m_unmute, m_play, m_stop, m_quit});
    m_menu->addSeparator();
    m_menu->addAction(m_restore);
    // Tray hosts do not all report the context activation before the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &QuillmereAgent::updateActions);

    QIcon icon;
    for (const char* size : {"512", "256", "128", "48", "32", "16"}) {
        const QString file = AppPaths::programFolder() + QLatin1String(size) + ".png";
        if (QFile::exists(file))
            icon.addFile(file);
    }
    // Without the icon files of an installation the skin's mark stands in.
    if (icon.isNull())
        icon = skinMark();
    if (icon.isNull())
        icon = QApplication::windowIcon();
    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, &QuillmereAgent::iconActivated);
}

QuillmereAgent::~QuillmereAgent() = default;

void QuillmereAgent::showIcon()
{
    m_icon->show();
}

void QuillmereAgent::hideIcon()
{
    m_icon->hide();
}

void QuillmereAgent::setPlayerControl(PlayerControl* control)
{
    m_control = control;
}

PlayerControl* QuillmereAgent::control() const
{
    return m_control;
}

void QuillmereAgent::updateActions()
{
    PlayerControl* player = control();
    if (!player)
        return;
    const bool playing = player->getPlaytyp() != PlayerControl::Stopped;
    const bool muted = player->loudspeaker()->isMuted();
    m_quit->setVisible(true);
    m_play->setVisible(!playing);
    m_stop->setVisible(playing);
    m_mute->setVisible(!muted);
    m_unmute->setVisible(muted);
    m_mute->setEnabled(playing);
    m_unmute->setEnabled(playing);
}

void QuillmereAgent::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        updateActions();
        break;
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
        slotRestoreAction();
        break;
    default:
        break;
    }
}

void QuillmereAgent::slotMuteAction()
{
    if (control())
        control()->setMute(true);
}

void QuillmereAgent::slotUnMuteAction()
{
    if (control())
        control()->setMute(false);
}

// The presses of the main panel's play (1) and stop (2) buttons.
void QuillmereAgent::slotPlayAction()
{
    if (control())
        control()->on_btn_pressed(PlayerControl::PlayControl);
}

void QuillmereAgent::slotStopAction()
{
    if (control())
        control()->on_btn_pressed(PlayerControl::StopControl);
}

void QuillmereAgent::slotQuitPlayerAction()
{
    hideIcon();
    close();
    // Quitting goes through the main window's own close, so that a running recording is asked
    // about and the program ends even though no window was visible.
    emit restoreRequested();
    emit quitRequested();
}

void QuillmereAgent::slotRestoreAction()
{
    emit restoreRequested();
    hideIcon();
}
