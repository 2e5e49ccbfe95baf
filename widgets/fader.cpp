/*
 * Turns the steps of one linear QTimeLine into opacity values for a widget. start() sets the
 * direction, valueChanged drives timeInterval(), and finished drives timeFinished(), which sets
 * the end value, reports a fade-out or chains the next fade. The target is held in a QPointer, so
 * a widget destroyed during a fade is skipped.
 */
#include "fader.h"

#include <QGraphicsOpacityEffect>
#include <QTimeLine>
#include <QWidget>

Fader::Fader(QWidget* target, QObject* parent)
    : QObject(parent), m_timeLine(new QTimeLine(1000, this)), m_target(target)
{
    connect(m_timeLine, &QTimeLine::valueChanged, this, &Fader::timeInterval);
    connect(m_timeLine, &QTimeLine::finished, this, &Fader::timeFinished);
}

bool Fader::isRunning() const
{
    return m_timeLine->state() == QTimeLine::Running;
}

void Fader::start(bool fadingOut)
{
    m_fadingOut = fadingOut;
    // stop() emits no finished signal, so a fade cut short by another does not run timeFinished().
    m_timeLine->stop();
    m_timeLine->setEasingCurve(QEasingCurve::Linear);
    m_timeLine->setDuration(Duration);
    m_timeLine->start();
}

void Fader::fadeIn()
{
    start(false);
    setOpacity(0.0);
}

void Fader::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    if (!m_target)
        return;
    if (m_target->isWindow()) {
        m_target->setWindowOpacity(opacity);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_target->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_target);
        m_target->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
    // Fully shown, the widget paints directly again.
    effect->setEnabled(opacity < 1.0);
}

void Fader::fadeOut()
{
    start(true);
}

void Fader::fadeInOut()
{
    m_fadeInOut = 1;
    fadeIn();
}

void Fader::timeInterval(qreal value)
{
    // At a value of 0.25 a fade-in shows 0.25 and a fade-out 0.75.
    setOpacity(m_fadingOut ? 1.0 - value : value);
}

void Fader::timeFinished()
{
    timeInterval(1.0);
    if (m_fadingOut)
        emit FadeOutFinished();
    if (m_fadeInOut != 1)
        return;
    // After fadeInOut() two finishes come: the first starts the fade-out, the second closes the
    // target.
    if (!m_fadingOut) {
        start(true);
        return;
    }
    if (m_target)
        m_target->close();
    disconnect();
    m_timeLine->disconnect();
    deleteLater();
}
