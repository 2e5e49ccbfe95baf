#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

class Power;
class QuillmereTimer;
class SessionEnd;

// Guards the next planned recording against the machine's sleep and the end of the session:
// before the machine sleeps it arms the wake alarm for the recording; when the session is to
// end while a recording is due within 12 hours and the player does not run, it asks the user,
// answering Yes by itself after a while. A "shutdown" announced by the player lets the next
// session end pass without a question.
class TimerGuard : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAnswerDelayMs = 10000;
    // Queries within this time of the last decision get the same answer without a question.
    static constexpr int kRepeatWindowMs = 2000;
    static constexpr qint64 kDueWithinSecs = 43200;

    TimerGuard(QuillmereTimer* timer, const QString& playerName, QObject* parent = nullptr);

    // Arms the wake alarm on the layer's notice before sleep and answers the session's
    // question to end.
    void attach(Power* power, SessionEnd* sessionEnd);

    // The session asks whether it may end; false refuses.
    bool allowSessionEnd();
    // The machine is about to sleep.
    void prepareForSleep(Power& power);

    // The question shown now, null when none.
    QMessageBox* questionBox() const { return m_box; }
    void setAnswerDelayMs(int ms) { m_autoAnswer.setInterval(ms); }

public Q_SLOTS:
    // Closes an open question with Yes.
    void closeGlobalDlg();

private:
    void startEvent();
    void passEvent();
    QMessageBox::StandardButton ask();

    QuillmereTimer* m_timer;
    QString m_playerName;
    QPointer<QMessageBox> m_box;
    QTimer m_autoAnswer;
    bool m_firstPrompt = true;
    QMessageBox::StandardButton m_lastAnswer = QMessageBox::Yes;
    QElapsedTimer m_decisionClock;
};
