/*
 * Gives desktop tests their input, waiting and records. The input helpers all go through run(),
 * which starts one xdotool process and blocks without running this thread's events; its result
 * tells that xdotool succeeded, not that a window reacted, which is what waitUntil() can poll for.
 * CrossThreadWatch and ShotFolder carry a read position and a running number from call to call, so
 * one object of each has to last as long as its output or folder is followed.
 */
#include "desktopsession.h"

#include "crossthreadwarnings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace Xdotool
{
bool run(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Also false when xdotool could not be started. After a timeout the process is killed and
    // given a second to end before its QProcess is destroyed.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool click(const QPoint& at)
{
    return run(
        {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

bool moveTo(const QPoint& at)
{
    return run({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
}

bool key(const QString& name)
{
    return run({"key", name});
}

bool activate(xcb_window_t window)
{
    return run({"windowactivate", QString::number(window)});
}

bool resize(xcb_window_t window, const QSize& size)
{
    return run({"windowsize", QString::number(window), QString::number(size.width()),
                QString::number(size.height())});
}
} // namespace Xdotool

QStringList CrossThreadWatch::look(const void* program, const QString& output)
{
    // A program made where the last one was starts from the beginning of its output.
    if (program != m_program || output.size() < m_seen)
        m_seen = 0;
    m_program = program;
    // Only whole lines: the last one may still be said.
    const qsizetype end = output.lastIndexOf('\n') + 1;
    QStringList found;
    if (end <= m_seen)
        return found;
    const QStringList lines = output.mid(m_seen, end - m_seen).split('\n');
    m_seen = end;
    for (const QString& line : lines)
        if (!crossThreadWarning(line).isEmpty())
            found.append(line);
    return found;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // The last check counts a condition that came true just as the time ran out.
        if (deadline.hasExpired())
            return condition();
        // Events at least once a round, also without a pause between the tests: the program's
        // output is read there, and a program whose output pipe is full stops at its next line.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QDeadlineTimer step(pollMs);
        while (!step.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    return true;
}

ShotFolder::ShotFolder(const QString& folder) : m_folder(folder)
{
    // Whatever an earlier run left in the folder is deleted, so pass one that holds nothing else.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

QImage ShotFolder::take(XDisplay& display, const QString& what)
{
    const QImage picture = display.grab();
    m_lastName = QStringLiteral("%1/%2-%3.png")
                     .arg(QDir(m_folder).dirName())
                     .arg(++m_count, 2, 10, QLatin1Char('0'))
                     .arg(what);
    // m_lastName starts with the folder's own name, as in "shots/01-start.png"; only its file part
    // is joined to the full path.
    picture.save(QDir(m_folder).filePath(QFileInfo(m_lastName).fileName()));
    return picture;
}

QString ShotFolder::keep(const QImage& picture, const QString& name) const
{
    picture.save(QDir(m_folder).filePath(name + ".png"));
    return QDir(m_folder).dirName() + "/" + name + ".png";
}

void ShotFolder::note(const QStringList& lines) const
{
    QFile file(QDir(m_folder).filePath("findings.txt"));
    if (lines.isEmpty() || !file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write((lines.join('\n') + '\n').toUtf8());
}
