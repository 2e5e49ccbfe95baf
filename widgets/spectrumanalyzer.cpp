#include "spectrumanalyzer.h"

#include "skinatlas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

bool SpectrumAnalyzer::feedOddBars = false;

SpectrumAnalyzer::SpectrumAnalyzer(QWidget* parent) : followWindow(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    const SkinAtlas* atlas = SkinAtlas::instance();
    for (int i = 0; i < BarCount; ++i)
        m_bars[i] = atlas->picture(SkinPicture::LevelBarFirst + i);
}

void SpectrumAnalyzer::tickWhileRaised()
{
    const bool raised =
        std::any_of(m_levels.begin(), m_levels.end(), [](int level) { return level != 0; });
    if (!m_onScreen || (!raised && (!m_tap || m_tap->rest()))) {
        m_timer.stop();
    } else if (!m_timer.isActive()) {
        m_halfway = false;
        m_timer.start(m_tap ? TakeMs : TickMs, this);
    }
}

void SpectrumAnalyzer::setLevelTap(std::shared_ptr<LevelTap> tap)
{
    m_tap = std::move(tap);
    // The timer beats anew for it.
    if (m_timer.isActive()) {
        m_timer.stop();
        tickWhileRaised();
    }
}

void SpectrumAnalyzer::buildBackground() const
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    int total = 0;
    for (int i = 0; i < BarCount; ++i) {
        m_widths[i] = atlas->width(SkinPicture::LevelSlotFirst + i);
        total += m_widths[i];
    }
    m_background = QPixmap(qMax(total, 1), qMax(atlas->height(SkinPicture::LevelSlotFirst), 1));
    m_background.fill(Qt::transparent);
    QPainter painter(&m_background);
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        painter.drawPixmap(0, 0, m_backdrop);
    int x = 0;
    for (int i = 0; i < BarCount; ++i) {
        atlas->draw(&painter, x, 0, SkinPicture::LevelSlotFirst + i);
        x += m_widths[i];
    }
}

QSize SpectrumAnalyzer::sizeHint() const
{
    buildBackground();
    int total = 0;
    for (int width : m_widths)
        total += width;
    return QSize(total, SkinAtlas::instance()->height(SkinPicture::LevelSlotFirst));
}

void SpectrumAnalyzer::placeAt(int x, int y)
{
    setGeometry(QRect(QPoint(x, y), sizeHint()));
}

void SpectrumAnalyzer::setBackdrop(const QPixmap& backdrop)
{
    m_backdrop = backdrop;
    const QSize size = sizeHint();
    bool opaque = backdrop.width() >= size.width() && backdrop.height() >= size.height();
    if (opaque && backdrop.hasAlphaChannel()) {
        const QImage image = backdrop.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; opaque && y < size.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            opaque = std::all_of(line, line + size.width(),
                                 [](QRgb pixel) { return qAlpha(pixel) == 255; });
        }
    }
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    m_background = QPixmap();
    update();
}

void SpectrumAnalyzer::showEvent(QShowEvent* event)
{
    followWindow::showEvent(event);
    m_onScreen = true;
    tickWhileRaised();
    emit levelsWanted(true);
}

void SpectrumAnalyzer::hideEvent(QHideEvent* event)
{
    followWindow::hideEvent(event);
    m_onScreen = false;
    m_timer.stop();
    m_levels.fill(0);
    emit levelsWanted(false);
}

void SpectrumAnalyzer::setLevel(int b1, int b2, int b3, int b4, int b5, int b6, int b7, int b8,
                                int b9, int b10)
{
    feedOddBars = !feedOddBars;
    const int bands[] = {b1, b2, b3, b4, b5, b6, b7, b8};
    const int first = feedOddBars ? 1 : 0;
    for (int band = 0; band < 8; ++band) {
        int& level = m_levels[first + 2 * band];
        level = std::max(level, bands[band]);
    }
    m_levels[16] = std::max(m_levels[16], b9);
    m_levels[17] = std::max(m_levels[17], b10);
    tickWhileRaised();
}

void SpectrumAnalyzer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        followWindow::timerEvent(event);
        return;
    }
    // Without a tap the timer beats once a tick; with one, twice.
    m_halfway = m_tap && !m_halfway;
    if (!m_halfway) {
        OnTimer();
        return;
    }
    takeHeard();
    repaintChanged();
}

void SpectrumAnalyzer::OnTimer()
{
    // The fall first: a bar that the sound heard now keeps up stays where it is.
    lower();
    takeHeard();
    tickWhileRaised();
    repaintChanged();
}

void SpectrumAnalyzer::takeHeard()
{
    m_taken.clear();
    if (m_tap && m_tap->take(m_taken))
        for (const LevelTap::Values& v : m_taken)
            setLevel(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
}

void SpectrumAnalyzer::repaintChanged()
{
    const QRegion changed = changedBars();
    if (!changed.isEmpty())
        update(changed);
}

void SpectrumAnalyzer::lower()
{
    for (int& level : m_levels)
        level = level > FallStep ? level - FallStep : 0;
}

QRegion SpectrumAnalyzer::changedBars() const
{
    QRegion region;
    const int h = height();
    int x = 0;
    for (int i = 0; i < BarCount; ++i) {
        if (m_widths[i] > 0 && barHeight(m_levels[i], h) != m_painted[i])
            region += QRect(x, 0, m_widths[i], h);
        x += m_widths[i];
    }
    return region;
}

int SpectrumAnalyzer::barHeight(double level, int h)
{
    if (level <= 0 || h <= 0)
        return 0;
    const double db = 20.0 * std::log10(std::min(level, 100.0) / 100.0);
    const double share = std::max(0.0, 1.0 + db / RangeDb);
    return std::clamp(int(std::lround(share * h)), 1, h);
}

void SpectrumAnalyzer::paintEvent(QPaintEvent* event)
{
    if (m_background.isNull())
        buildBackground();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    const int h = height();
    int x = 0;
    for (int i = 0; i < BarCount; ++i) {
        const int top = h - barHeight(m_levels[i], h);
        if (top < h && m_widths[i] > 0)
            painter.drawImage(QPoint(x, top), m_bars[i], QRect(0, top, m_widths[i], h - top));
        if (event->region().intersects(QRect(x, 0, m_widths[i], h)))
            m_painted[i] = h - top;
        x += m_widths[i];
    }
}
