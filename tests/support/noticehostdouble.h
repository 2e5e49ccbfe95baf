#pragma once

// A notice host for the tests (header only; include it from tests that link the catalogue
// library). It records the notices, questions and repaints and answers questions with a preset
// id at once.

#include "noticehost.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class NoticeHostDouble : public NoticeHost
{
public:
    struct Message {
        QObject* parent = nullptr;
        QString title;
        QString text;
        int kind = -1;
        Place place = OverContent;
    };

    NoticeHostDouble() { setInstance(this); }

    void showNotice(QObject* parent, Place place, const QString& title, const QString& text,
                    int kind) override
    {
        messages.append({parent, title, text, kind, place});
    }
    // Kind -1: the message that stays until it is closed.
    void showMessage(const QString& title, const QString& text) override
    {
        messages.append({nullptr, title, text, -1, OverWindow});
    }
    void ask(Place, const QString& title, const QString&, const QList<Answer>& answers,
             const std::function<void(int)>& done) override
    {
        questions.append(title);
        QStringList texts;
        for (const Answer& a : answers)
            texts.append(QString("%1 %2").arg(a.id).arg(a.text));
        answerTexts.append(texts.join(", "));
        if (done)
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
