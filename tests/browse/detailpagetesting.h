#pragma once

#include "detailfunctionwidget.h"
#include "detailview.h"
#include "label.h"
#include "playercontrolhost.h"
#include "playerpopup.h"
#include "playerview.h"
#include "skinatlas.h"
#include "skinentrypoints.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

// What the detail page tests share: the main window the browse screen lives in, answering the
// page's questions and reading its action labels.
namespace DetailPageTesting
{

// The main window as the browse screen sees it: a window holding the skinned main panel.
class WindowHost : public PlayerControlHost
{
public:
    WindowHost()
    {
        window.resize(800, 640);
        panel = new PlayerView(&window);
        SkinAtlas::instance()->entryPoints()->SetupElements(panel);
        panel->adjustToBackground();
        setInstance(this);
    }
    ~WindowHost() override { setInstance(nullptr); }
    PlayerView* playerView() const override { return panel; }
    QWidget* mainWindow() const override { return const_cast<QWidget*>(&window); }

    QWidget window;
    PlayerView* panel;
};

// Answers the next question popup on host with the answer id.
inline void answerNextQuestion(QWidget* host, int id)
{
    QTimer::singleShot(50, host, [host, id] {
        for (PlayerPopup* popup : host->findChildren<PlayerPopup*>())
            for (Label* answer : popup->answers())
                if (answer->id == id)
                    emit answer->clicked();
    });
}

inline QStringList functionTexts(DetailView* page)
{
    QStringList texts;
    for (Label* label : page->functionBlock()->functions())
        texts.append(label->text());
    return texts;
}

inline Label* functionLabel(DetailView* page, const QString& text)
{
    for (Label* label : page->functionBlock()->functions())
        if (label->text() == text)
            return label;
    return nullptr;
}

} // namespace DetailPageTesting
