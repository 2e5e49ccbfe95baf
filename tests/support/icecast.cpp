/*
 * Runs a real Icecast server on a loopback port and feeds it: ezstream plays MP3 files to the main
 * mount point, and threads of this process send prepared bodies to further ones. The constructor
 * finds out whether the programs can run at all; start() writes their configuration, waits until
 * the server listens, and then starts ezstream and waits for its mount. addSource and waitForBurst
 * depend on the port and password that start() sets. The threads use these members until
 * m_stopping is set, so the destructor joins them before it ends the processes.
 */
#include "icecast.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace
{

// The account the server changes to when the tests run as root. The user and group names differ,
// and both go into the configuration.
const char* const kServerUser = "icecast2";
const char* const kServerGroup = "icecast";

// Base 36 gives digits and lower-case letters alone, so the result can stand in XML without
// escaping.
QByteArray randomPassword()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// Port 0 lets the system choose. The probe closes on return, which leaves the port for the server
// to bind; a result of 0 means that none was found.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// The HTML escapes for the angle brackets, the ampersand and the double quote are valid in XML
// too.
QByteArray xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

IcecastServer::IcecastServer()
    : m_server(QStandardPaths::findExecutable(QStringLiteral("icecast2"))),
      m_source(QStandardPaths::findExecutable(QStringLiteral("ezstream"))),
      m_folder(QDir::tempPath() + QStringLiteral("/quillmere-icecast-XXXXXX"))
{
    // The first obstacle found becomes the reason, which start() hands on as its error. The
    // account matters only to root, so other users skip that lookup.
    if (m_server.isEmpty())
        m_reason = QStringLiteral("icecast2 is not installed (Debian package icecast2)");
    else if (m_source.isEmpty())
        m_reason = QStringLiteral("ezstream is not installed (Debian package ezstream)");
    else if (geteuid() == 0 && !getpwnam(kServerUser))
        m_reason = QStringLiteral("icecast2 refuses to run as root and its user is missing");
    else if (!m_folder.isValid())
        m_reason = QStringLiteral("no temporary folder for icecast2");
}

// The flag goes up before the joins, since the feeders loop until they see it. A std::thread
// destroyed without a join would end the whole program.
IcecastServer::~IcecastServer()
{
    m_stopping = true;
    for (std::thread& feeder : m_feeders)
        feeder.join();
    stop(m_sourceProcess);
    stop(m_serverProcess);
}

// Asks the process to end and kills it after 3 seconds. Waiting for the end also matters to a new
// attempt, because a QProcess that still runs cannot be started again.
void IcecastServer::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QString IcecastServer::streamUrl() const
{
    return url(mountPoint());
}

QString IcecastServer::url(const QString& mount) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(mount);
}

bool IcecastServer::writeFile(const QString& name, const QByteArray& content, int mode)
{
    QFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        m_error = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    // The mode is in Qt's hexadecimal form, with digits for owner, user, group and others: 0x6644
    // is the usual 0644, and 0x6600 shuts out group and others.
    file.setPermissions(QFileDevice::Permissions(mode));
    return true;
}

// The timeout applies to each attempt, so three attempts can take about three times as long.
bool IcecastServer::start(const QStringList& mp3Files, int timeoutMs)
{
    if (!available()) {
        m_error = m_reason;
        return false;
    }
    // Debian's icecast2 (2.4.4) now and then dies of a segmentation fault in its first moments
    // on a loaded machine, before the source client has logged in; a fresh server then starts
    // on another port.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        if (startOnce(mp3Files, timeoutMs))
            return true;
        // Only a crash earns another attempt; other failures would likely come back and are
        // reported at once.
        if (attempt == kAttempts || !serverCrashed())
            return false;
        qInfo("icecast2 crashed while starting (%s); starting it again", qPrintable(m_error));
        // The server has ended by itself, but ezstream may still run and would block its own next
        // start.
        stop(m_sourceProcess);
    }
}

// Only an end by a crash counts: a server that exited with an error code, or was never started,
// gives false.
bool IcecastServer::serverCrashed()
{
    if (m_serverProcess.state() != QProcess::NotRunning)
        m_serverProcess.waitForFinished(0); // notes an end without an event loop
    return m_serverProcess.state() == QProcess::NotRunning &&
           m_serverProcess.exitStatus() == QProcess::CrashExit;
}

bool IcecastServer::startOnce(const QStringList& mp3Files, int timeoutMs)
{
    // Each attempt gets its own port and passwords, so the files below are written anew as well.
    m_port = freePort();
    // Kept in a member because the feeder threads log in with it later; the admin password is
    // needed only in the configuration.
    m_sourcePassword = randomPassword();
    const QByteArray& sourcePassword = m_sourcePassword;
    const QByteArray adminPassword = randomPassword();
    const QString logs = m_folder.filePath(QStringLiteral("log"));
    QDir().mkpath(logs);
    // The server may drop to its own user: it must reach the folder and write its logs.
    QFile::setPermissions(m_folder.path(), QFileDevice::Permissions(0x7755));
    // Open to all for writing, because the log files are created under whichever user the server
    // runs as.
    QFile::setPermissions(logs, QFileDevice::Permissions(0x7777));

    // Changing the user takes root's rights, so the element is left out for others.
    QByteArray security = "<chroot>0</chroot>";
    if (geteuid() == 0)
        security += QByteArray("<changeowner><user>") + kServerUser + "</user><group>" +
                    kServerGroup + "</group></changeowner>";
    // The burst size is the amount of recent stream data a new listener gets at once, which
    // waitForBurst measures. The log folder is escaped because a temporary path may hold
    // characters special to XML.
    const QByteArray config =
        "<icecast>\n"
        "<limits><clients>20</clients><sources>4</sources><queue-size>524288</queue-size>"
        "<client-timeout>30</client-timeout><header-timeout>15</header-timeout>"
        "<source-timeout>10</source-timeout><burst-size>65535</burst-size></limits>\n"
        "<authentication><source-password>" +
        sourcePassword +
        "</source-password>"
        "<admin-user>admin</admin-user><admin-password>" +
        adminPassword +
        "</admin-password></authentication>\n"
        "<hostname>127.0.0.1</hostname>\n"
        "<listen-socket><port>" +
        QByteArray::number(m_port) +
        "</port>"
        "<bind-address>127.0.0.1</bind-address></listen-socket>\n"
        "<mount><mount-name>" +
        mountPoint().toUtf8() +
        "</mount-name>"
        "<mp3-metadata-interval>8192</mp3-metadata-interval></mount>\n"
        "<fileserve>1</fileserve>\n"
        "<paths><basedir>/usr/share/icecast2</basedir><logdir>" +
        xmlEscaped(logs) +
        "</logdir><webroot>/usr/share/icecast2/web</webroot>"
        "<adminroot>/usr/share/icecast2/admin</adminroot></paths>\n"
        "<logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>"
        "<loglevel>2</loglevel></logging>\n"
        "<security>" +
        security +
        "</security>\n"
        "</icecast>\n";

    // One path to a line, in the file system's own encoding.
    QByteArray playlist;
    for (const QString& file : mp3Files)
        playlist += QFile::encodeName(file) + '\n';
    // Port, password and mount point must be those of the server configuration above, or the login
    // fails.
    const QByteArray sourceConfig = "<ezstream>\n"
                                    "<servers><server><hostname>127.0.0.1</hostname><port>" +
                                    QByteArray::number(m_port) + "</port><password>" +
                                    sourcePassword +
                                    "</password></server></servers>\n"
                                    "<streams><stream><mountpoint>" +
                                    mountPoint().toUtf8() +
                                    "</mountpoint>"
                                    "<format>MP3</format><stream_name>" +
                                    xmlEscaped(streamName()) +
                                    "</stream_name></stream></streams>\n"
                                    "<intakes><intake><filename>" +
                                    xmlEscaped(m_folder.filePath("playlist.m3u")) +
                                    "</filename></intake></intakes>\n"
                                    "</ezstream>\n";
    // Stops at the first file that cannot be written; writeFile has then set the error.
    if (!writeFile(QStringLiteral("icecast.xml"), config, 0x6644) ||
        !writeFile(QStringLiteral("playlist.m3u"), playlist, 0x6644) ||
        !writeFile(QStringLiteral("ezstream.xml"), sourceConfig, 0x6600))
        return false;

    // Standard error is merged in, so the readAll() calls below put the programs' own messages
    // into the error text.
    m_serverProcess.setProcessChannelMode(QProcess::MergedChannels);
    m_serverProcess.start(m_server, {QStringLiteral("-c"), m_folder.filePath("icecast.xml")});
    if (!m_serverProcess.waitForStarted(5000)) {
        m_error = QStringLiteral("icecast2 did not start: ") + m_serverProcess.errorString();
        return false;
    }
    m_sourceProcess.setProcessChannelMode(QProcess::MergedChannels);
    // One clock covers both the wait for the listening port and the wait for the mount point.
    QElapsedTimer clock;
    clock.start();
    // The source client gives up when the server does not listen yet: start it once it does.
    while (clock.elapsed() < timeoutMs) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            break;
        // serverCrashed() goes first because it brings the process state up to date for the second
        // test, which also catches an ordinary exit.
        if (serverCrashed() || m_serverProcess.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("icecast2 ended: ") +
                      QString::fromLocal8Bit(m_serverProcess.readAll());
            return false;
        }
        QThread::msleep(50);
    }
    m_sourceProcess.start(m_source, {QStringLiteral("-c"), m_folder.filePath("ezstream.xml")});
    if (!m_sourceProcess.waitForStarted(5000)) {
        m_error = QStringLiteral("ezstream did not start: ") + m_sourceProcess.errorString();
        return false;
    }
    // The mount gets what is left of the time, but at least a second: after 9500 of 10000 ms it
    // still has 1000.
    if (!waitForMount(mountPoint(), int(qMax<qint64>(1000, timeoutMs - clock.elapsed())))) {
        m_error = QStringLiteral("the mount point did not come up; ezstream said: ") +
                  QString::fromLocal8Bit(m_sourceProcess.readAll());
        return false;
    }
    return true;
}

// Starts a feeder thread and waits until its mount answers. On a timeout the thread keeps trying
// until the destructor stops it.
bool IcecastServer::addSource(const QString& mount, const QByteArray& contentType,
                              const QByteArray& body, int bytesPerSecond, int timeoutMs)
{
    // An empty body would make feed() divide by zero when it wraps its position.
    if (m_serverProcess.state() != QProcess::Running || body.isEmpty() || bytesPerSecond <= 0) {
        m_error = QStringLiteral("no server running for the source");
        return false;
    }
    // The arguments are captured by value, since the thread outlives this call. The object itself
    // is captured as a pointer, which the join in the destructor keeps valid.
    m_feeders.emplace_back([=] { feed(mount, contentType, body, bytesPerSecond); });
    if (!waitForMount(mount, timeoutMs)) {
        m_error = QStringLiteral("the mount point %1 did not come up").arg(mount);
        return false;
    }
    return true;
}

// A source client on a plain socket: "PUT" with the source password, then the body paced in
// steps of a tenth of a second. Like a real source client it connects again, from the start of
// the body, when the server refuses or drops it (a loaded server now and then does).
void IcecastServer::feed(const QString& mount, const QByteArray& contentType,
                         const QByteArray& body, int bytesPerSecond)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const QByteArray request = "PUT " + mount.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                               "Authorization: Basic " + ("source:" + m_sourcePassword).toBase64() +
                               "\r\n" + "Content-Type: " + contentType + "\r\nIce-Public: 0\r\n" +
                               "Ice-Name: " + streamName().toUtf8() + "\r\n\r\n";
    // 16000 bytes per second give steps of 1600. Below 10 the division yields 0, and the minimum
    // of 1 keeps the stream moving.
    const qint64 step = qMax(1, bytesPerSecond / 10);
    // The outer loop makes one connection per round; the inner one sends until the connection
    // fails or the object stops.
    while (!m_stopping) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (socket < 0)
            return;
        // send() may take fewer bytes than offered, so the rest is offered again. MSG_NOSIGNAL
        // turns a broken connection into an error result instead of a signal that would end the
        // test program.
        const auto sendAll = [socket](const char* data, qint64 size) {
            while (size > 0) {
                const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
                if (sent <= 0)
                    return false;
                data += sent;
                size -= sent;
            }
            return true;
        };
        // The server's reply is not read; a refusal shows itself when sending fails.
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            sendAll(request.constData(), request.size())) {
            qint64 at = 0;
            // Deadlines advance from a fixed start, so the time spent sending does not slow the
            // stream, and a late step is followed by quicker ones.
            auto next = std::chrono::steady_clock::now();
            while (!m_stopping) {
                // A body of 2500 bytes in steps of 1000 goes out as 1000, 1000 and 500, then
                // starts over at 0.
                const qint64 count = qMin<qint64>(step, body.size() - at);
                if (!sendAll(body.constData() + at, count))
                    break;
                at = (at + count) % body.size();
                next += std::chrono::milliseconds(100);
                std::this_thread::sleep_until(next);
            }
        }
        ::close(socket);
        // The pause keeps a refusing server from being flooded with connections.
        if (!m_stopping) {
            qInfo("the source of %s lost its connection; connecting again", qPrintable(mount));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
}

// Joins as a new listener again and again until one of them gets the wanted bytes within the
// window. The timeout is checked between rounds, so a round already begun can run past it.
bool IcecastServer::waitForBurst(const QString& mount, int bytes, int timeoutMs)
{
    // The burst comes at once when the server starts sending to a listener; the stream's pace
    // adds little within kBurstWindowMs. That start may lag the request on a loaded machine (an
    // Ogg listener waits for the next page), so the window opens with the first byte of the
    // body, not with the request.
    constexpr int kBurstWindowMs = 300;
    constexpr int kFirstByteMs = 5000;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(500)) {
            // An HTTP/1.0 request rules out chunked framing, so what follows the head is stream
            // data alone.
            probe.write("GET " + mount.toUtf8() + " HTTP/1.0\r\n\r\n");
            QByteArray head;
            qint64 received = 0;
            QElapsedTimer asked;
            asked.start();
            while (received == 0 && asked.elapsed() < kFirstByteMs &&
                   probe.waitForReadyRead(int(kFirstByteMs - asked.elapsed()))) {
                head += probe.readAll();
                const int end = head.indexOf("\r\n\r\n");
                // Body bytes that came along with the head count too: 300 bytes with the blank
                // line at 246 give 50.
                if (end >= 0)
                    received = head.size() - (end + 4);
            }
            QElapsedTimer joined;
            joined.start();
            while (received > 0 && received < bytes && joined.elapsed() < kBurstWindowMs &&
                   probe.waitForReadyRead(int(kBurstWindowMs - joined.elapsed())))
                received += probe.readAll().size();
            // Too few bytes means that this listener came too early; the probe closes, and a later
            // one finds a fuller buffer.
            if (received >= bytes)
                return true;
        }
        QThread::msleep(200);
    }
    m_error = QStringLiteral("the burst of %1 did not fill up").arg(mount);
    return false;
}

// A mount counts as up once a listener's request gets status 200. The callers set the error text,
// as this returns a bare false.
bool IcecastServer::waitForMount(const QString& mount, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Without the server, or without ezstream for the main mount, waiting is pointless. Other
        // mounts are fed by threads, so ezstream's state does not matter to them.
        if (serverCrashed() ||
            (mount == mountPoint() && m_sourceProcess.state() == QProcess::NotRunning))
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(500)) {
            probe.write("GET " + mount.toUtf8() + " HTTP/1.0\r\n\r\n");
            // The first line is the status line; the spaces match the code as a word of its own.
            if (probe.waitForReadyRead(1000) && probe.readLine().contains(" 200 "))
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}
