#pragma once

// A private Xvfb for tests that need a real X server: started on a display number the server
// picks itself, stopped with the object.

#include <QProcess>
#include <QString>

class XServer
{
public:
    XServer();
    ~XServer();

    // Starts the server; false (with a reason) when it does not come up.
    bool start(QString* error);
    // ":N" of the running server.
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};
