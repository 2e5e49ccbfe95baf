/*
 * Lets curl transfers run inside Qt's event loop without blocking. curl tells the two static
 * callbacks which sockets and which time-out it wants, and these become socket notifiers and a
 * single timer. When one of them fires, act() hands the event to curl, then announces progress and
 * reports each transfer that has ended. m_added lists the handles in use and decides which results
 * are still passed on.
 */
#include "curlmulti.h"

#include <QPointer>
#include <QSocketNotifier>

#include <climits>
#include <mutex>

namespace
{
void initialiseCurl()
{
    // curl's global set-up must run once per process. Other threads arriving meanwhile wait until
    // it is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

CurlMulti::CurlMulti(QObject* parent) : QObject(parent)
{
    initialiseCurl();
    m_multi.reset(curl_multi_init());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    // Without a multi handle the object stays usable but idle: add() returns false and act() does
    // nothing.
    if (!m_multi)
        return;
    curl_multi_setopt(m_multi.get(), CURLMOPT_SOCKETFUNCTION, &CurlMulti::socketCallback);
    curl_multi_setopt(m_multi.get(), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi.get(), CURLMOPT_TIMERFUNCTION, &CurlMulti::timerCallback);
    curl_multi_setopt(m_multi.get(), CURLMOPT_TIMERDATA, this);
}

CurlMulti::~CurlMulti()
{
    // A copy, because remove() takes entries out of m_added during the loop.
    const QList<CURL*> added = m_added;
    for (CURL* easy : added)
        remove(easy);
    m_multi.reset(); // while the callbacks' members are still there
}

bool CurlMulti::add(CURL* easy)
{
    if (!m_multi || curl_multi_add_handle(m_multi.get(), easy) != CURLM_OK)
        return false;
    m_added.append(easy);
    return true;
}

void CurlMulti::remove(CURL* easy)
{
    if (!m_added.removeOne(easy))
        return;
    curl_multi_remove_handle(m_multi.get(), easy);
    if (m_added.isEmpty())
        m_timer.stop();
}

int CurlMulti::socketCallback(CURL*, curl_socket_t socket, int what, void* self, void*)
{
    static_cast<CurlMulti*>(self)->watch(socket, what);
    return 0;
}

int CurlMulti::timerCallback(CURLM*, long timeoutMs, void* self)
{
    QTimer& timer = static_cast<CurlMulti*>(self)->m_timer;
    // curl passes -1 to cancel the timer. A value of 0 fires on the next turn of the event loop,
    // so curl is not entered again from its own callback.
    if (timeoutMs < 0)
        timer.stop();
    else
        timer.start(int(qMin<long>(timeoutMs, INT_MAX)));
    return 0;
}

void CurlMulti::watch(curl_socket_t socket, int what)
{
    Watch& watch = m_watches[socket];
    // CURL_POLL_REMOVE matches neither condition, so both notifiers are dismissed before the entry
    // holding them is dropped.
    setNotifier(watch.read, socket, what == CURL_POLL_IN || what == CURL_POLL_INOUT, false);
    setNotifier(watch.write, socket, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, true);
    if (what == CURL_POLL_REMOVE)
        m_watches.remove(socket);
}

void CurlMulti::setNotifier(QSocketNotifier*& notifier, curl_socket_t socket, bool wanted,
                            bool write)
{
    if (wanted) {
        if (!notifier) {
            notifier = new QSocketNotifier(
                socket, write ? QSocketNotifier::Write : QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, socket, write] {
                act(socket, write ? CURL_CSELECT_OUT : CURL_CSELECT_IN);
            });
        }
        notifier->setEnabled(true);
        return;
    }
    if (!notifier)
        return;
    // The notifier may be delivering its signal right now.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    if (!m_multi)
        return;
    // A slot may delete this object, so it is checked after each signal before a member is
    // touched.
    const QPointer<CurlMulti> self(this);
    int running = 0;
    curl_multi_socket_action(m_multi.get(), socket, events, &running);
    Q_EMIT advanced();
    if (!self)
        return;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
        // A slot of an earlier signal may already have removed this handle, and then nobody waits
        // for its result.
        if (message->msg != CURLMSG_DONE || !m_added.contains(message->easy_handle))
            continue;
        Q_EMIT finished(message->easy_handle, message->data.result);
        if (!self)
            return;
    }
}
