#pragma once

#include "fakewebservice.h"
#include "icyserver.h"
#include "mp3fixture.h"

#include <QTemporaryDir>

// For tests that start the built program: the catalogue's fake service and a station that
// sends a live MP3 tone, both on 127.0.0.1.
class LiveStation
{
public:
    // An empty string once both serve, else what failed.
    QString start()
    {
        if (!m_service.start())
            return QStringLiteral("the fake service did not start");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder for the tone");
        const QByteArray tone = Mp3Fixture::toneBytes(m_dir.filePath("tone.mp3"), 4.0);
        if (tone.isEmpty())
            return Mp3Fixture::errorString();
        m_stream.setRoute("/live", IcyServer::liveRoute(tone, 64 * 1024));
        return QString();
    }

    QString serviceIni() const { return m_service.serviceIni(); }
    QString streamUrl() const { return m_stream.url("/live"); }

private:
    FakeWebService m_service;
    IcyServer m_stream;
    QTemporaryDir m_dir;
};
