/*
 * Checks over a raw socket that a bus daemon replies, where the address names a unix socket,
 * before Qt connects to it, all on a detached thread. The constructor starts that thread; it calls
 * answers, makes the connection and queues deliver on the owner's thread, which stores the result
 * and emits opened. Thread and owner meet only in Shared, whose owner pointer, used under its
 * lock, tells the thread whether the owner still exists. Within answers one deadline covers both
 * connecting and the wait for a reply line.
 */
#include "busopener.h"

#include <QByteArray>
#include <QDBusError>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Held by shared_ptr from both sides, so the lock outlives whichever goes first, the BusOpener or
// its thread.
struct BusOpener::Shared {
    std::mutex lock;
    BusOpener* owner = nullptr; // null once the owner is gone
};

namespace
{
constexpr int kConnectRetryMs = 50;

// Non-blocking, so connect and recv return at once and the waiting is left to waitFor with its
// deadline. The destructor closes the descriptor on each early return of answers.
class Socket
{
public:
    Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Waits for the socket to become ready for the events; false at the deadline.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        // The remaining time is asked anew each round, so signals that interrupt poll do not
        // lengthen the wait. An expired deadline gives 0, and poll then only looks once.
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// The bus address the standard bus of the type is reached at, as libdbus finds it; empty when
// it is found otherwise (autolaunch).
QString standardAddress(QDBusConnection::BusType type)
{
    if (type == QDBusConnection::SystemBus) {
        const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket")
                                 : address;
    }
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    return QFile::exists(runtimeBus) ? QStringLiteral("unix:path=") + runtimeBus : QString();
}

// The unix socket of the address's first entry: its path, or its abstract name.
bool unixSocketOf(const QString& address, QByteArray* name, bool* abstract)
{
    // Only the first entry is looked at: "unix:path=/tmp/a,guid=1;unix:path=/tmp/b" yields the
    // name /tmp/a with abstract false.
    const QString entry = address.section(QLatin1Char(';'), 0, 0);
    if (!entry.startsWith(QLatin1String("unix:")))
        return false;
    const QStringList pairs = entry.mid(5).split(QLatin1Char(','));
    for (const QString& pair : pairs) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        if (key != QLatin1String("path") && key != QLatin1String("abstract"))
            continue;
        *abstract = key == QLatin1String("abstract");
        *name = QByteArray::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toUtf8());
        return !name->isEmpty();
    }
    return false;
}
} // namespace

BusOpener::BusOpener(QDBusConnection::BusType type, const QString& address, const QString& name,
                     QObject* parent)
    : QObject(parent), m_name(name), m_shared(std::make_shared<Shared>()), m_connection(QString())
{
    m_shared->owner = this;
    // Detached: a daemon that stops answering once checked holds only this thread, which owns
    // nothing but its copies and the shared flag.
    std::thread([shared = m_shared, type, address, name] {
        const QString checked = address.isEmpty() ? standardAddress(type) : address;
        QString error;
        QDBusConnection connection{QString()};
        if (answers(checked, kAnswerMs, &error)) {
            {
                // Spares a connection whose owner is already gone. The lock is not held while
                // connecting, which may take long, so the owner is looked up again afterwards.
                const std::lock_guard<std::mutex> guard(shared->lock);
                if (!shared->owner)
                    return;
            }
            if (!name.isEmpty())
                connection = QDBusConnection::connectToBus(address, name);
            else if (type == QDBusConnection::SystemBus)
                connection = QDBusConnection::systemBus();
            else
                connection = QDBusConnection::sessionBus();
            if (!connection.isConnected())
                error = connection.lastError().message();
        }
        {
            const std::lock_guard<std::mutex> guard(shared->lock);
            if (BusOpener* owner = shared->owner) {
                // Posted while the lock is held: the destructor needs the same lock to clear the
                // pointer, so the owner still exists here. If it is destroyed before the event is
                // handled, Qt drops the event.
                QMetaObject::invokeMethod(
                    owner, [owner, connection, error] { owner->deliver(connection, error); },
                    Qt::QueuedConnection);
                return;
            }
        }
        if (!name.isEmpty()) // made for an owner that is gone
            QDBusConnection::disconnectFromBus(name);
    }).detach();
}

BusOpener::~BusOpener()
{
    bool made = false;
    {
        const std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->owner = nullptr;
        made = m_done;
    }
    // Only a private connection has a name here; the standard buses are shared within the process
    // and stay open.
    if (made && !m_name.isEmpty())
        QDBusConnection::disconnectFromBus(m_name);
}

void BusOpener::deliver(const QDBusConnection& connection, const QString& error)
{
    m_connection = connection;
    m_error = error;
    m_done = true;
    emit opened();
}

bool BusOpener::answers(const QString& address, int timeoutMs, QString* error)
{
    QByteArray name;
    bool abstract = false;
    if (!unixSocketOf(address, &name, &abstract))
        return true; // libdbus finds it another way, without this check
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    const int offset = abstract ? 1 : 0;
    // With the 108 bytes of sun_path on Linux, a path may have 107 bytes, leaving room for its
    // NUL, and an abstract name 106 after its leading NUL.
    if (name.size() + offset >= int(sizeof(target.sun_path))) {
        *error = QStringLiteral("the bus address is too long: ") + address;
        return false;
    }
    std::memcpy(target.sun_path + offset, name.constData(), size_t(name.size()));
    // A path counts its closing NUL; an abstract name has none, as there each counted byte belongs
    // to the name. A name of 8 bytes gives the offset of sun_path plus 9 either way.
    const auto length =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + name.size() + (abstract ? 0 : 1));

    const QDeadlineTimer deadline(timeoutMs);
    const QString silent =
        QStringLiteral("the bus at %1 did not answer within %2 ms").arg(address).arg(timeoutMs);
    Socket socket;
    if (socket.fd() < 0) {
        *error = systemError();
        return false;
    }
    // A daemon that does not accept leaves its queue full: the connection is tried again.
    while (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&target), length) != 0) {
        if (errno == EINPROGRESS) {
            int failure = 0;
            socklen_t size = sizeof(failure);
            // Writable means only that the attempt has ended; SO_ERROR tells whether it succeeded.
            if (!waitFor(socket.fd(), POLLOUT, deadline)) {
                *error = silent;
                return false;
            }
            ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &failure, &size);
            if (failure != 0) {
                // SO_ERROR hands the code over without setting errno, which systemError reads.
                errno = failure;
                *error = address + QStringLiteral(": ") + systemError();
                return false;
            }
            break;
        }
        if (errno != EAGAIN && errno != EINTR) {
            *error = address + QStringLiteral(": ") + systemError();
            return false;
        }
        if (deadline.hasExpired()) {
            *error = silent;
            return false;
        }
        QThread::msleep(kConnectRetryMs);
    }

    // The opening of the authentication: any line back shows a daemon that serves.
    const QByteArray greeting =
        QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
    // For user id 1000 the greeting carries 31303030, the hex of its decimal digits. MSG_NOSIGNAL
    // makes a closed peer an error return instead of a SIGPIPE, which by default ends the process.
    if (::send(socket.fd(), greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL) !=
        greeting.size()) {
        *error = address + QStringLiteral(": ") + systemError();
        return false;
    }
    QByteArray answer;
    // The reply may come in pieces, so they are gathered until a line end. What the line says is
    // not examined: a refusal counts as an answer too.
    while (!answer.contains('\n')) {
        if (!waitFor(socket.fd(), POLLIN, deadline)) {
            *error = silent;
            return false;
        }
        char buffer[256];
        const ssize_t got = ::recv(socket.fd(), buffer, sizeof(buffer), 0);
        if (got == 0) {
            *error = address + QStringLiteral(": the bus closed the connection");
            return false;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            *error = address + QStringLiteral(": ") + systemError();
            return false;
        }
        if (got > 0)
            answer.append(buffer, int(got));
    }
    return true;
}
