#pragma once

#include "registeredhost.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// How the lower layers tell or ask the listener: notices, messages, questions and the repaint
// of the visible list (download progress). The shell registers its implementation at start-up;
// without one, notices are only logged, questions are answered with 0 and nothing is repainted.
// Called on the GUI thread. A destroyed host unregisters itself.
class NoticeHost : public RegisteredHost<NoticeHost>
{
public:
    // Where a popup opens when no parent widget is given: over the browse screen's content area
    // (the main window without one) or over the main window.
    enum Place { OverContent, OverWindow };

    struct Answer {
        int id = 0;
        QString text;
    };

    virtual ~NoticeHost();

    // A popup of a kind (0 information, 1 failure, 2 confirmation, ...) that closes by itself,
    // over parent when it is a widget, else at place.
    virtual void showNotice(QObject* parent, Place place, const QString& title, const QString& text,
                            int kind) = 0;
    // A message over the main window that stays until the listener closes it with its OK answer;
    // the rest of the program goes on meanwhile.
    virtual void showMessage(const QString& title, const QString& text) = 0;
    // Closes the messages of that title that are still open (what they told is over). A host
    // without a screen has none.
    virtual void closeMessages(const QString& title) { Q_UNUSED(title) }
    // Asks a question at place; done receives the chosen answer's id, 0 when the popup closed
    // without one. The call returns at once and runs no event loop of its own: done comes later
    // on the GUI thread (a host without a screen may call it at once).
    virtual void ask(Place place, const QString& title, const QString& text,
                     const QList<Answer>& answers, const std::function<void(int)>& done) = 0;
    // The visible list draws its rows again.
    virtual void repaintList() = 0;

    // The calls above through the registered host, or their stand-ins without one.
    static void notice(QObject* parent, const QString& title, const QString& text, int kind);
    static void windowNotice(const QString& title, const QString& text, int kind);
    static void message(const QString& title, const QString& text);
    static void withdrawMessages(const QString& title);
    static void question(Place place, const QString& title, const QString& text,
                         const QList<Answer>& answers, const std::function<void(int)>& done);
    static void repaint();
};
