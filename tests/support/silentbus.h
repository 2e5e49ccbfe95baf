#pragma once

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <QTemporaryDir>

// A bus daemon that is stopped: a socket that takes connections and never answers. The
// accepted connections stay open until it ends.
class SilentBus
{
public:
    SilentBus()
    {
        m_listening = m_dir.isValid() && m_server.listen(m_dir.filePath("bus"));
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            while (m_server.nextPendingConnection())
                ++m_accepted;
        });
    }

    bool isListening() const { return m_listening; }
    // Its D-Bus address.
    QByteArray address() const { return "unix:path=" + QFile::encodeName(m_dir.filePath("bus")); }
    int accepted() const { return m_accepted; }

private:
    QTemporaryDir m_dir;
    QLocalServer m_server;
    bool m_listening = false;
    int m_accepted = 0;
};
