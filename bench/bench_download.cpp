// A plain download of a large file (80 MB unless the first argument gives another size in
// bytes) from a server on 127.0.0.1, written to a file as the podcast episodes are: the CPU time
// of the client's thread against that of the curl command fetching the same file into a file of
// its own, in five rounds each (min, median, max), and the ratio of the medians. The server runs
// on a thread of its own and counts in neither figure.
#include "benchfigures.h"
#include "cinternet.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

// Fetches the same file in turn with cInternet and with curl and compares the CPU time each needs.
// A FileServer thread inside this process feeds both, so its own time has to be taken out of the
// process figure. Each fetch returns a Round whose ok flag also covers the size of the file on
// disk; one bad Round ends the program without figures. The good ones are gathered in vectors and
// printed as spreads.
extern char** environ;

namespace
{
const int kRounds = 5;
const qint64 kDefaultSize = 80 * 1000 * 1000;

// The caller chooses the clock: the calling thread, the whole process or, through its clock id,
// the server's thread.
double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double seconds(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// Answers every GET with size bytes of one repeated block, as fast as the client takes them.
class FileServer
{
public:
    // The port stays 0 in the address, so the kernel picks a free one and getsockname() reads it
    // back. Any failure returns before m_port is set, which is what isListening() reports. The
    // thread starts last, when the members it uses are ready.
    explicit FileServer(qint64 size) : m_size(size), m_block(1024 * 1024, 'q')
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) ||
            ::listen(m_listener, 4) ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length))
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FileServer()
    {
        // The flag goes up before the shutdown wakes the blocked accept(), so that serve() finds
        // it set and leaves its loop. The socket is closed only after the join, since the thread
        // may use the descriptor until then.
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }

    QString url() const { return QString("http://127.0.0.1:%1/big.bin").arg(m_port); }
    // The CPU time of the server's thread so far.
    double cpuSeconds() const
    {
        // The thread has to be running still, as its clock is looked up through its handle. If the
        // lookup fails, 0 is returned and nothing is subtracted.
        clockid_t clock{};
        return pthread_getcpuclockid(m_thread.native_handle(), &clock) == 0 ? ::cpuSeconds(clock)
                                                                            : 0;
    }
    bool isListening() const { return m_port != 0; }

private:
    void serve()
    {
        // Serves one connection at a time; others wait in the listen queue. A failed accept() just
        // leads back to the test of m_stop.
        while (!m_stop) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            answer(connection);
            ::close(connection);
        }
    }

    void answer(int connection)
    {
        QByteArray request;
        char buffer[4096];
        // A request can arrive in pieces, so reading goes on to the blank line that ends its
        // header. What it asks for is not looked at: each path gets the same answer.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, got);
        }
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                "Content-Length: " +
                                QByteArray::number(m_size) + "\r\nConnection: close\r\n\r\n";
        if (!sendAll(connection, head.constData(), head.size()))
            return;
        // 80,000,000 bytes go out as 76 full blocks of 1,048,576 and a last piece of 308,224.
        // Reusing one block keeps the server's memory small whatever the size.
        for (qint64 left = m_size; left > 0;) {
            const qint64 piece = qMin<qint64>(left, m_block.size());
            if (!sendAll(connection, m_block.constData(), piece))
                return;
            left -= piece;
        }
    }

    static bool sendAll(int connection, const char* data, qint64 size)
    {
        while (size > 0) {
            // send() may take less than it was offered, so the rest is offered again. MSG_NOSIGNAL
            // turns a connection closed by the client into an error return; the SIGPIPE sent
            // otherwise would end the whole benchmark.
            const ssize_t sent = ::send(connection, data, size_t(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    qint64 m_size;
    QByteArray m_block;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::thread m_thread; // native_handle() is not const
};

struct Round {
    double cpu = 0;
    double processCpu = 0; // the whole process less the server's thread
    double wall = 0;
    bool ok = false;
};

// The program's client, into a file opened as an episode's is.
Round ours(const FileServer& server, const QString& url, const QString& path, qint64 size)
{
    Round round;
    QFile file(path);
    // NewOnly refuses a file that already exists, so each round depends on the previous one having
    // removed its file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return round;
    cInternet client;
    QEventLoop loop;
    QObject::connect(&client, &cInternet::RequestComplete, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    // This clock belongs to the calling thread, which also runs the event loop below. Work done on
    // other threads shows only in processCpu.
    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    // The server's share is taken off at both ends. If the process goes from 1.0 to 1.9 s while
    // the server goes from 0.3 to 0.8 s, the result is 1.1 - 0.7 = 0.4 s.
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - server.cpuSeconds();
    client.Download(url, -1, &file);
    loop.exec();
    // Closing writes out what QFile still buffers, so it comes before the CPU readings and before
    // the size is checked.
    file.close();
    round.cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    round.processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - server.cpuSeconds() - processStart;
    round.wall = double(clock.nsecsElapsed()) / 1e9;
    round.ok = client.success() && QFile(path).size() == size;
    QFile::remove(path);
    return round;
}

// The curl command, its CPU time (user and system) as the kernel counted it.
Round curlCommand(const QString& url, const QString& path, qint64 size)
{
    Round round;
    const QByteArray address = url.toUtf8();
    const QByteArray target = QFile::encodeName(path);
    // The list points into address and target, which have to outlive the spawn call, and its null
    // entry marks the end. The casts only satisfy the C signature.
    char* const arguments[] = {const_cast<char*>("curl"),
                               const_cast<char*>("-s"),
                               const_cast<char*>("-o"),
                               const_cast<char*>(target.constData()),
                               const_cast<char*>(address.constData()),
                               nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t child = 0;
    // posix_spawnp() returns the error number itself, with 0 for success, and looks for curl in
    // PATH.
    if (posix_spawnp(&child, "curl", nullptr, nullptr, arguments, environ) != 0)
        return round;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return round;
    round.wall = double(clock.nsecsElapsed()) / 1e9;
    // Covers the life of the child from start to exit, so curl's own start-up is included, unlike
    // the set-up of our client, which is done before its clock starts.
    round.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    round.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && QFile(path).size() == size;
    QFile::remove(path);
    return round;
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);
    // Text that is no number turns into 0, which the next test refuses along with negative sizes.
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : kDefaultSize;
    if (size <= 0 || !BenchFigures::openDatabase())
        return 1;
    FileServer server(size);
    QTemporaryDir folder;
    if (!server.isListening() || !folder.isValid()) {
        std::fprintf(stderr, "no server or no folder\n");
        return 1;
    }

    std::vector<double> ourCpu, ourProcessCpu, ourWall, curlCpu, curlWall;
    for (int i = 0; i < kRounds; ++i) {
        const Round mine = ours(server, server.url(), folder.filePath("ours.bin"), size);
        const Round theirs = curlCommand(server.url(), folder.filePath("curl.bin"), size);
        if (!mine.ok || !theirs.ok) {
            std::fprintf(stderr, "round %d failed (ours %d, curl %d)\n", i + 1, mine.ok, theirs.ok);
            return 1;
        }
        ourCpu.push_back(mine.cpu);
        ourProcessCpu.push_back(mine.processCpu);
        ourWall.push_back(mine.wall);
        curlCpu.push_back(theirs.cpu);
        curlWall.push_back(theirs.wall);
    }

    std::printf("download of %lld bytes into a file, %d rounds (min, median, max)\n",
                static_cast<long long>(size), kRounds);
    BenchFigures::printSpread("ours: CPU of the client's thread", ourCpu, 3, "s");
    BenchFigures::printSpread("ours: CPU of the process, less the server's thread", ourProcessCpu,
                              3, "s");
    BenchFigures::printSpread("curl command: CPU (user + system)", curlCpu, 3, "s");
    BenchFigures::printSpread("ours: wall time", ourWall, 3, "s");
    BenchFigures::printSpread("curl command: wall time", curlWall, 3, "s");
    // The lower bound keeps the division defined if curl's median is 0.
    const double ratio =
        BenchFigures::spreadOf(ourCpu).median / qMax(1e-9, BenchFigures::spreadOf(curlCpu).median);
    std::printf("  ratio of the CPU medians, ours to curl's: %.2f\n", ratio);
    return 0;
}
