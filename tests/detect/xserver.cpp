/*
 * Runs Xvfb as a child process: start() blocks until the server reports its display number, from
 * which the ":N" name is built, and the destructor ends the process.
 */
#include "xserver.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

XServer::XServer() = default;

XServer::~XServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool XServer::start(QString* error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed (scripts/install-deps installs it)");
        return false;
    }
    // -displayfd: the server picks a free display and writes its number once it accepts
    // connections.
    m_process.start(program, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    m_process.closeWriteChannel();
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    // The number may arrive in pieces, so output collects until the newline that ends it. The loop
    // also stops after 30 seconds or once the process has exited; empty output then fails toInt()
    // below.
    while (!out.contains('\n') && !deadline.hasExpired() &&
           m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("Xvfb did not start: ") + m_process.readAllStandardError();
        return false;
    }
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}
