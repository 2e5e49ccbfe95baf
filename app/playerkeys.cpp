/*
 * Turns keyboard shortcuts into presses of the skinned buttons and moves the focus between the
 * window's panels. Each action looks its panel up in the shared WindowParts when it runs, so a
 * replaced panel is picked up and a missing one makes the action do nothing. The tab order works
 * differently: buildTabOrder() stores the widgets and updateTabOrder() applies the stored list, so
 * it has to be built again after a panel changes.
 */
#include "playerkeys.h"

#include "button.h"
#include "playeroptionbrowser.h"
#include "playerview.h"
#include "skinapi.h"
#include "volume.h"
#include "windowparts.h"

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

PlayerKeys::PlayerKeys(QWidget* window, const WindowParts* parts) : m_window(window), m_parts(parts)
{
}

// Meant to run once per window: a second set of shortcuts on the same keys would make them
// ambiguous, and Qt then no longer emits activated() for them.
void PlayerKeys::installShortcuts()
{
    const QList<QPair<QKeySequence, void (PlayerKeys::*)()>> keys{
        {QKeySequence(Qt::CTRL | Qt::Key_Home), &PlayerKeys::focusPlayButton},
        {QKeySequence(Qt::CTRL | Qt::Key_O), &PlayerKeys::openMainHover},
        {QKeySequence(Qt::CTRL | Qt::Key_L), &PlayerKeys::focusList},
        {QKeySequence(Qt::Key_Escape), &PlayerKeys::escape},
        {QKeySequence(Qt::CTRL | Qt::Key_P), &PlayerKeys::play},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &PlayerKeys::stop},
        {QKeySequence(Qt::CTRL | Qt::Key_R), &PlayerKeys::record},
        {QKeySequence(Qt::CTRL | Qt::Key_M), &PlayerKeys::mute},
    };
    for (const auto& [key, slot] : keys) {
        auto* shortcut = new QShortcut(key, m_window);
        connect(shortcut, &QShortcut::activated, this, slot);
    }
}

void PlayerKeys::buildTabOrder()
{
    m_tabOrder.clear();
    if (PlayerView* view = m_parts->playerView()) {
        for (int id : kTabButtons)
            m_tabOrder.append(view->button(id));
        m_tabOrder.append(view->volume());
    }
    // Missing widgets may enter the list as null; updateTabOrder() removes them before use.
    m_tabOrder.append(m_parts->contentArea());
}

void PlayerKeys::updateTabOrder()
{
    m_tabOrder.removeAll(nullptr);
    // Links each widget to the one before it: A, B, C gives the pairs A-B and B-C, and a list of
    // fewer than two sets nothing.
    for (int i = 1; i < m_tabOrder.size(); ++i)
        QWidget::setTabOrder(m_tabOrder.at(i - 1), m_tabOrder.at(i));
}

void PlayerKeys::pressButton(int id)
{
    PlayerView* view = m_parts->playerView();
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
    PlayerOptionBrowser* options = m_parts->optionBrowser();
    Button* option = options ? options->optionButton() : nullptr;
    // Escape presses the option button only in state 2 or 3, so in other states the key leaves the
    // options panel alone.
    if (option && (option->state() == 2 || option->state() == 3))
        option->firePressedEvent();
}

void PlayerKeys::focusPlayButton()
{
    PlayerView* view = m_parts->playerView();
    if (!view)
        return;
    // Activation comes first because focus set in an inactive window takes effect only once that
    // window becomes active.
    view->activateWindow();
    if (QWidget* play = view->button(SkinPicture::PlayButton))
        play->setFocus(Qt::OtherFocusReason);
}

void PlayerKeys::openMainHover()
{
    PlayerView* view = m_parts->playerView();
    if (!view)
        return;
    view->activateWindow();
    view->openHoverWidget();
}

void PlayerKeys::focusList()
{
    QWidget* content = m_parts->contentArea();
    // findChild() searches the whole subtree and returns the first item view it meets, whether or
    // not it is visible.
    if (auto* list = content ? content->findChild<QAbstractItemView*>() : nullptr)
        list->setFocus(Qt::OtherFocusReason);
}
