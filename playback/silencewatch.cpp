#include "silencewatch.h"

SilenceWatch::SilenceWatch(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DefaultMs);
    connect(&m_timer, &QTimer::timeout, this, &SilenceWatch::silent);
}

void SilenceWatch::start()
{
    heard();
    m_timer.start();
}

void SilenceWatch::heard()
{
    m_timer.stop();
    m_told = false;
}

void SilenceWatch::dataCame()
{
    if (isTiming() && !m_told)
        m_timer.start();
}
