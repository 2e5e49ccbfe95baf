#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSingleInstance, "quillmere.singleinstance")

namespace
{
constexpr char kAck = '\x06';
constexpr int kHeaderBytes = 4;
// A connection that does not complete its message in this time is dropped.
constexpr int kReceiveTimeoutMs = 10000;
constexpr int kProbeTimeoutMs = 1000;
constexpr int kLockTimeoutMs = 5000;

// A folder of this user's alone: made with mode 0700 when missing, and so are its missing
// parents (a fresh home has no cache folder yet); empty when the path is something else,
// belongs to another user or others may enter it.
QString privateFolder(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    for (int slash = clean.indexOf('/', 1); slash > 0; slash = clean.indexOf('/', slash + 1))
        ::mkdir(QFile::encodeName(clean.left(slash)).constData(), 0700);
    const QByteArray name = QFile::encodeName(path);
    ::mkdir(name.constData(), 0700);
    struct stat info {
    };
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return QString();
    return path;
}

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

// Connects to the server of an id within the deadline; never to a socket of another user.
bool connectTo(QLocalSocket& socket, const QString& name, const QDeadlineTimer& deadline)
{
    if (name.isEmpty() || !SingleInstance::isOwnSocket(name))
        return false;
    socket.connectToServer(name);
    return socket.waitForConnected(remainingMs(deadline)) ||
           socket.state() == QLocalSocket::ConnectedState;
}
} // namespace

SingleInstance::SingleInstance(const QString& id, QObject* parent)
    : QObject(parent), m_id(id), m_serverName(serverName(id))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& id)
{
    // Qt checks the runtime folder's owner and mode and gives none when they are wrong. The
    // shared temp folder itself is never used: another user could listen there first.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = privateFolder(
            QDir(QDir::tempPath()).filePath(QString("quillmere-%1").arg(uint(::getuid()))));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty() && !cache.isEmpty())
        folder = privateFolder(QDir(cache).filePath("quillmere-sockets"));
    if (folder.isEmpty())
        return QString();
    // Socket paths are short (108 bytes): the id enters as a digest.
    const QByteArray digest =
        QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QDir(folder).filePath(
        QString("quillmere-%1-%2").arg(uint(::getuid())).arg(QString::fromLatin1(digest)));
}

bool SingleInstance::isOwnSocket(const QString& path)
{
    struct stat info {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT; // nothing there yet
    return S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

bool SingleInstance::isInstanceRunning(const QString& id, int timeoutMs)
{
    QLocalSocket socket;
    const bool answered = connectTo(socket, serverName(id), QDeadlineTimer(timeoutMs));
    socket.abort();
    return answered;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::isRunning()
{
    if (isListening())
        return false;
    if (m_serverName.isEmpty()) {
        qCWarning(lcSingleInstance, "single instance: no private folder for the socket");
        return false;
    }
    if (!isOwnSocket(m_serverName)) {
        // Someone else's socket under our name: never talked to, never replaced.
        qCWarning(lcSingleInstance, "single instance: %s belongs to another user",
                  qPrintable(m_serverName));
        return false;
    }
    // Listening replaces a socket file that is in the way, so the probe and the take-over run
    // under a lock that keeps two starts from both becoming the instance.
    QLockFile lock(m_serverName + ".lock");
    lock.setStaleLockTime(0);
    if (!lock.tryLock(kLockTimeoutMs))
        return isInstanceRunning(m_id, kProbeTimeoutMs);
    if (isInstanceRunning(m_id, kProbeTimeoutMs))
        return true;
    // Nobody answers: any socket file there was left behind by an instance that ended.
    QLocalServer::removeServer(m_serverName);
    listen();
    return false;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    if (m_server->listen(m_serverName))
        return true;
    qCWarning(lcSingleInstance, "single instance: cannot listen on %s: %s",
              qPrintable(m_serverName), qPrintable(m_server->errorString()));
    return false;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
        timeout->start(kReceiveTimeoutMs);
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    if (socket->property("ql_done").toBool() || socket->bytesAvailable() < kHeaderBytes)
        return;
    uchar header[kHeaderBytes];
    socket->peek(reinterpret_cast<char*>(header), kHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length > quint32(kMaxMessageBytes)) {
        qCWarning(lcSingleInstance, "single instance: message of %u bytes refused", length);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderBytes + qint64(length))
        return;
    socket->skip(kHeaderBytes);
    const QString message = QString::fromUtf8(socket->read(length));
    socket->setProperty("ql_done", true);
    // Acknowledged on receipt: a handler may ask the user first, and the sender is not kept
    // waiting for that.
    socket->write(&kAck, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit messageReceived(message);
}

bool SingleInstance::sendMessage(const QString& message, int timeoutMs)
{
    const QByteArray text = message.toUtf8();
    if (text.size() > kMaxMessageBytes)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    if (!connectTo(socket, m_serverName, deadline))
        return false;
    QByteArray frame(kHeaderBytes, '\0');
    qToBigEndian<quint32>(quint32(text.size()), frame.data());
    frame += text;
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline)))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remainingMs(deadline)))
            return false;
    }
    char ack = 0;
    return socket.getChar(&ack) && ack == kAck;
}
