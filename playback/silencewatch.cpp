/*
 * Arms a single-shot timer when a request starts and again for data before the first sound. Sound
 * stops it or, when stalls are watched, starts it afresh.
 */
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
    m_soundCame = false;
    m_lastSeconds = -1;
    m_sinceReport.invalidate();
    m_timer.start();
}

void SilenceWatch::heard()
{
    m_timer.stop();
    m_told = false;
}

void SilenceWatch::dataCame()
{
    if (isTiming() && !m_told && !m_soundCame)
        m_timer.start();
}

bool SilenceWatch::timeReported(int seconds)
{
    if (seconds == m_lastSeconds)
        return false;
    m_lastSeconds = seconds;
    // The gap is -1 without an earlier report, which passes the check below. After sound, a gap of
    // 5000 ms is refused, but the clock has restarted, so a changed time one second later counts.
    const qint64 gap = m_sinceReport.isValid() ? m_sinceReport.restart() : -1;
    if (!m_sinceReport.isValid())
        m_sinceReport.start();
    if (m_soundCame && gap > InStepMs)
        return false;
    return soundCame();
}

bool SilenceWatch::soundResumed()
{
    m_sinceReport.invalidate();
    return soundCame();
}

bool SilenceWatch::soundCame()
{
    const bool told = m_told;
    // Read before heard(), which stops the timer and clears m_told.
    const bool watching = m_watchStalls && (isTiming() || told);
    heard();
    m_soundCame = true;
    // A stall is silence from the last sound on.
    if (watching)
        m_timer.start();
    return told;
}
