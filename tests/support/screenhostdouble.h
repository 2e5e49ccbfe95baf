#pragma once

// A screen host for the tests of the records (header only; include it from tests that link the
// catalogue library). It records the popups and repaints and answers questions with a preset id.

#include "screenhost.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ScreenHostDouble : public ScreenHost
{
public:
    struct Message {
        QObject* parent = nullptr;
        QString title;
        QString text;
        int kind = -1;
    };

    ScreenHostDouble() { setInstance(this); }

    void showMessage(QObject* parent, const QString& title, const QString& text, int kind) override
    {
        messages.append({parent, title, text, kind});
    }
    void ask(const QString& title, const QString&, const QList<Answer>& answers,
             const std::function<void(int)>& done) override
    {
        questions.append(title);
        QStringList texts;
        for (const Answer& a : answers)
            texts.append(QString("%1 %2").arg(a.id).arg(a.text));
        answerTexts.append(texts.join(", "));
        done(answer);
    }
    void repaintList() override { ++repaints; }

    QStringList titles() const
    {
        QStringList list;
        for (const Message& m : messages)
            list.append(m.title);
        return list;
    }
    void clear()
    {
        messages.clear();
        questions.clear();
        answerTexts.clear();
        repaints = 0;
    }

    QList<Message> messages;
    QStringList questions;
    QStringList answerTexts;
    int answer = 0;
    int repaints = 0;
};
