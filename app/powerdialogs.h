#pragma once

#include "playerpopup.h"

#include <QString>
#include <QTimer>

#include <functional>

// A popup whose text counts seconds down, one step a second, and that acts when they have
// run out.
class CountdownPopup : public PlayerPopup
{
    Q_OBJECT

public:
    static constexpr int kSeconds = 30;

    int secondsLeft() const { return m_secondsLeft; }
    QTimer* countdown() { return &m_countdown; }

public Q_SLOTS:
    void onTimer();

protected:
    // textTemplate shows the seconds left in place of its "%1".
    CountdownPopup(const QString& title, const QString& textTemplate, int kind, QWidget* parent);
    // The seconds have run out.
    virtual void elapsed() = 0;

private:
    void showSeconds();

    QString m_template;
    QTimer m_countdown;
    int m_secondsLeft = kSeconds;
};

// The countdown before the machine powers off after a recording: a failure-style popup that
// runs its action when the 30 s have passed, unless the listener cancels it. Deletes itself
// when closed.
class SystemShutdownDlg : public CountdownPopup
{
    Q_OBJECT

public:
    static constexpr int kActionDelayMs = 100;

    SystemShutdownDlg(QWidget* parent, std::function<void()> whenElapsed);

protected:
    void elapsed() override;

private:
    std::function<void()> m_whenElapsed;
};

// The question before the desktop session ends while a recording runs or one is planned soon:
// "yes" (1) lets the session end, "no" (0) keeps it; no answer within the countdown counts as
// yes. Deletes itself when closed.
class SystemShutdownAlert : public CountdownPopup
{
    Q_OBJECT

public:
    static constexpr int kAnswerYes = 1;
    static constexpr int kAnswerNo = 0;

    SystemShutdownAlert(QWidget* parent, const QString& title, const QString& textTemplate);

protected:
    void elapsed() override;
};

// Length of one countdown step; 1000 ms unless changed (tests).
void setCountdownTickMs(int ms);

// The text of a translated template with its "%1" filled (appended when it has none).
QString withSeconds(const QString& textTemplate, int seconds);
