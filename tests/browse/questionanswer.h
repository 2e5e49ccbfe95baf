#pragma once

#include "label.h"
#include "playerpopup.h"

#include <QTimer>
#include <QWidget>

// Answers the next question popup on `host` with the answer `id`, once the question waits.
inline void answerNextQuestion(QWidget* host, int id)
{
    QTimer::singleShot(50, host, [host, id] {
        for (PlayerPopup* popup : host->findChildren<PlayerPopup*>())
            for (Label* answer : popup->answers())
                if (answer->id == id)
                    emit answer->clicked();
    });
}
