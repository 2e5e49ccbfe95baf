#pragma once

#include <QObject>
#include <QPointer>

class PlayerPopupBig;
class QWidget;

// The podcast lists' refresh, once per session when a podcast list first opens on the shown
// screen: two requests (the podcasts and their episodes) with a notice over the host area until
// both have answered; then finished() lets the lists run again.
class PodcastRefresh : public QObject
{
    Q_OBJECT
public:
    // Pending requests of a refresh.
    static constexpr int RequestCount = 2;

    // The refresh runs only while the screen shows.
    explicit PodcastRefresh(QWidget* screen);

    // The area the notice covers (null until the screen is built: no notice then).
    void setHost(QWidget* host) { m_host = host; }
    // Starts the requests unless a refresh started before or the screen is hidden.
    void startOnce();
    bool started() const { return m_started; }
    int pendingRequests() const { return m_pending; }
    PlayerPopupBig* popup() const { return m_popup; }

    // The requests' reports.
    void downloadProgress(qint64 bytes);
    void downloadComplete(int type);
    void requestComplete(int type);

signals:
    // Both requests answered and the notice closed.
    void finished();

private:
    void showPopup();

    QWidget* m_screen;
    QWidget* m_host = nullptr;
    QPointer<PlayerPopupBig> m_popup;
    int m_pending = 0;
    bool m_started = false;
};
