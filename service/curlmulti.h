#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <memory>

class QSocketNotifier;

// A libcurl multi handle driven by the event loop of the thread that made it: socket notifiers
// for the sockets curl watches and a timer for the time-out it asks for. curl's callbacks only
// record; signals come after curl has returned, so their slots may remove handles.
class CurlMulti : public QObject
{
    Q_OBJECT

public:
    explicit CurlMulti(QObject* parent = nullptr);
    // Removes every transfer still added.
    ~CurlMulti() override;

    bool add(CURL* easy);
    // Stops a transfer at once; nothing more is reported of it.
    void remove(CURL* easy);

Q_SIGNALS:
    // curl has read or written on a socket or handled its time-out.
    void advanced();
    // A transfer ended; it stays added until remove().
    void finished(CURL* easy, CURLcode result);

private:
    struct Watch {
        QSocketNotifier* read = nullptr;  // child
        QSocketNotifier* write = nullptr; // child
    };
    struct MultiCleanup {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };

    static int socketCallback(CURL* easy, curl_socket_t socket, int what, void* self, void*);
    static int timerCallback(CURLM* multi, long timeoutMs, void* self);
    void watch(curl_socket_t socket, int what);
    void setNotifier(QSocketNotifier*& notifier, curl_socket_t socket, bool wanted, bool write);
    void act(curl_socket_t socket, int events);

    std::unique_ptr<CURLM, MultiCleanup> m_multi;
    QHash<curl_socket_t, Watch> m_watches;
    QTimer m_timer;
    QList<CURL*> m_added;
};
