#pragma once

#include "label.h"
#include "playerpopup.h"

#include <QWidget>

// Answers the question popup open on `host` with the answer `id`; false when none is open.
inline bool answerQuestion(QWidget* host, int id)
{
    for (PlayerPopup* popup : host->findChildren<PlayerPopup*>())
        for (Label* answer : popup->answers())
            if (answer->id == id && popup->isVisible()) {
                emit answer->clicked();
                return true;
            }
    return false;
}
