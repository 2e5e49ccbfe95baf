#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>

class Label;
class QTimeLine;
class progress;

// The start-up splash: the product picture, a line with the player name, a progress bar that
// fills with the splash time and, once more than 25 s have passed, a close link. It emits
// splash_closed() exactly once, when its time has run out or the close link was clicked. The
// close link closes it at once; a splash whose time ran out stays on screen until the main
// window is shown (closeOnceShown()), so that the start never leaves the screen empty. Closed, it
// deletes itself.
class Splash : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStartDurationMs = 3000;
    static constexpr int kStartUpdateMs = 600;
    static constexpr int kExtendedUpdateMs = 800;
    static constexpr int kCloseLabelAfterMs = 25000;
    static constexpr int kDefaultExtraSeconds = 30;
    static constexpr int kMaxExtraSeconds = 54;
    static constexpr int kHandOverLimitMs = 3000;

    // The texts name the player `playerName`.
    explicit Splash(const QString& playerName, QWidget* parent = nullptr);

    // Lays the splash out from the loaded skin (its pictures and layout values; the main panel
    // need not exist yet), starts its time line and shows it.
    void setup();
    // Longest wait for the window system to show the splash before the start goes on.
    static constexpr int kShowWaitMs = 500;
    // Closes once `window` is on screen (at the latest after kHandOverLimitMs).
    void closeOnceShown(QWidget* window);

    int duration() const { return m_duration; }
    int elapsed() const { return m_elapsed; }
    QTimeLine* timeLine() const { return m_timeLine; }
    Label* infoLabel() const { return m_infoLabel; }
    Label* closeLabel() const { return m_closeLabel; }
    progress* progressBar() const { return m_progress; }

signals:
    void splash_closed();
    // Once, after the splash was first painted on the screen: heavier start-up work may go on.
    void shownOnScreen();

public slots:
    void timeInterval(qreal value);
    // The splash time has run out: tells the start, and stays until the window shows.
    void timeFinished();
    // The close link: tells the start and closes.
    void closeNow();
    void timerStart();
    // The splash lasts this many seconds more from now (1 to 54; other values count as 30).
    void onSetSplashTimer(int seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    int skinValue(const char* key) const;

    QString m_playerName;
    QTimeLine* m_timeLine;
    QPixmap m_frame;
    QHash<QString, QString> m_skinValues;
    Label* m_infoLabel;
    progress* m_progress;
    Label* m_closeLabel;
    int m_duration = kStartDurationMs;
    int m_elapsed = 0;
    bool m_closeLabelAfter25s = true;
    bool m_closedSent = false;
    bool m_shownSent = false;
    QPointer<QWindow> m_awaited;
};
