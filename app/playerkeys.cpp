#include "playerkeys.h"

#include "button.h"
#include "player.h"
#include "playeroptionbrowser.h"
#include "playerview.h"
#include "skinapi.h"
#include "volume.h"

#include <QAbstractItemView>
#include <QShortcut>

namespace
{
// Element ids of the player view in tab order: help, minimise, close, pause, play, stop,
// record, back, forward, mute.
constexpr int kTabButtons[] = {SkinPicture::HelpButton,    SkinPicture::MinimiseButton,
                               SkinPicture::CloseButton,   SkinPicture::PauseButton,
                               SkinPicture::PlayButton,    SkinPicture::StopButton,
                               SkinPicture::RecordButton,  SkinPicture::BackButton,
                               SkinPicture::ForwardButton, SkinPicture::MuteButton};
} // namespace

PlayerKeys::PlayerKeys(Player* window) : m_window(window) {}

void PlayerKeys::installShortcuts()
{
    const QList<QPair<QKeySequence, void (Player::*)()>> keys{
        {QKeySequence(Qt::CTRL | Qt::Key_Home), &Player::MoveFocusToStartPosition},
        {QKeySequence(Qt::CTRL | Qt::Key_O), &Player::OpenMainHover},
        {QKeySequence(Qt::CTRL | Qt::Key_L), &Player::FocusToListe},
        {QKeySequence(Qt::Key_Escape), &Player::OnKeyEscape},
        {QKeySequence(Qt::CTRL | Qt::Key_P), &Player::OnKeyP},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &Player::OnKeyS},
        {QKeySequence(Qt::CTRL | Qt::Key_R), &Player::OnKeyR},
        {QKeySequence(Qt::CTRL | Qt::Key_M), &Player::OnKeyM},
    };
    for (const auto& [key, slot] : keys) {
        auto* shortcut = new QShortcut(key, m_window);
        connect(shortcut, &QShortcut::activated, m_window, slot);
    }
}

void PlayerKeys::buildTabOrder()
{
    m_tabOrder.clear();
    if (PlayerView* view = m_window->playerView()) {
        for (int id : kTabButtons)
            m_tabOrder.append(view->button(id));
        m_tabOrder.append(view->volume());
    }
    m_tabOrder.append(m_window->contentArea());
}

void PlayerKeys::updateTabOrder()
{
    m_tabOrder.removeAll(nullptr);
    for (int i = 1; i < m_tabOrder.size(); ++i)
        QWidget::setTabOrder(m_tabOrder.at(i - 1), m_tabOrder.at(i));
}

void PlayerKeys::pressButton(int id)
{
    PlayerView* view = m_window->playerView();
    if (Button* button = view ? view->playerButton(id) : nullptr)
        button->firePressedEvent();
}

void PlayerKeys::play()
{
    pressButton(SkinPicture::PlayButton);
}

void PlayerKeys::stop()
{
    pressButton(SkinPicture::StopButton);
    pressButton(SkinPicture::StopButton);
}

void PlayerKeys::record()
{
    pressButton(SkinPicture::RecordButton);
}

void PlayerKeys::mute()
{
    pressButton(SkinPicture::MuteButton);
}

void PlayerKeys::escape()
{
    PlayerOptionBrowser* options = m_window->optionBrowser();
    Button* option = options ? options->optionButton() : nullptr;
    if (option && (option->state() == 2 || option->state() == 3))
        option->firePressedEvent();
}

void PlayerKeys::focusPlayButton()
{
    PlayerView* view = m_window->playerView();
    if (!view)
        return;
    view->activateWindow();
    if (QWidget* play = view->button(SkinPicture::PlayButton))
        play->setFocus(Qt::OtherFocusReason);
}

void PlayerKeys::openMainHover()
{
    PlayerView* view = m_window->playerView();
    if (!view)
        return;
    view->activateWindow();
    view->openHoverWidget();
}

void PlayerKeys::focusList()
{
    QWidget* content = m_window->contentArea();
    if (auto* list = content ? content->findChild<QAbstractItemView*>() : nullptr)
        list->setFocus(Qt::OtherFocusReason);
}
