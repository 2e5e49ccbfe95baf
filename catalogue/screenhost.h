#pragma once

#include "registeredhost.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// What the records need of the screens: message popups, questions and the repaint of the visible
// list. The main window registers its implementation at start-up; without one, messages are only
// logged, questions are answered with 0 and nothing is repainted. Called on the GUI thread. A
// destroyed host unregisters itself.
class ScreenHost : public RegisteredHost<ScreenHost>
{
public:
    struct Answer {
        int id = 0;
        QString text;
    };

    virtual ~ScreenHost();

    // A message popup of a kind (0 information, 1 failure; both close by themselves) over parent,
    // or over the browse screen when parent is null.
    virtual void showMessage(QObject* parent, const QString& title, const QString& text,
                             int kind) = 0;
    // Asks a question over the browse screen; done receives the chosen answer's id, 0 when none
    // was chosen. The caller goes on at once; done comes later on the GUI thread.
    virtual void ask(const QString& title, const QString& text, const QList<Answer>& answers,
                     const std::function<void(int)>& done) = 0;
    // The visible list draws its rows again (download progress).
    virtual void repaintList() = 0;

    // The calls above through the registered host, or their stand-ins without one.
    static void message(QObject* parent, const QString& title, const QString& text, int kind);
    static void question(const QString& title, const QString& text, const QList<Answer>& answers,
                         const std::function<void(int)>& done);
    static void repaint();
};
