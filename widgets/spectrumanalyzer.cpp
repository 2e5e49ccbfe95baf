/*
 * Turns ten band levels into 18 falling bars and repaints only what changed. Levels come in
 * through setLevel() or are pulled from a level tap, and both ways end in raise(), while lower()
 * lets the bars fall. Without a tap a plain repeating timer drives OnTimer(). With one,
 * timerEvent() catches up through beatUpTo(), repaints, and scheduleNextBeat() looks through the
 * beats measured ahead for the next one worth waking for. Painting records the heights shown in
 * m_painted, against which changedBars() compares.
 */
#include "spectrumanalyzer.h"

#include "skinatlas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
// One beat in nanoseconds: 40 ms is 40,000,000.
constexpr qint64 kBeatNs = qint64(SpectrumAnalyzer::TakeMs) * 1000000;

// Beats are counted on the steady clock, so a change of the system time does not shift them.
qint64 steadyNs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}
} // namespace

// Shared by every meter in the program; each raise() of real levels flips it.
bool SpectrumAnalyzer::feedOddBars = false;

SpectrumAnalyzer::SpectrumAnalyzer(QWidget* parent) : followWindow(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    const SkinAtlas* atlas = SkinAtlas::instance();
    for (int i = 0; i < BarCount; ++i)
        m_bars[i] = atlas->picture(SkinPicture::LevelBarFirst + i);
}

bool SpectrumAnalyzer::wantsTicks()
{
    // The tap is asked whether it rests only when the meter is on screen and no bar is raised.
    const bool raised =
        std::any_of(m_levels.begin(), m_levels.end(), [](int level) { return level != 0; });
    return m_onScreen && (raised || (m_tap && !m_tap->rest()));
}

void SpectrumAnalyzer::tickWhileRaised()
{
    // A timer that already runs is left alone, so calling this repeatedly does not move the beats.
    // A fresh start with a tap makes the present moment beat 0.
    if (!wantsTicks()) {
        m_timer.stop();
        m_ahead.clear();
    } else if (!m_timer.isActive()) {
        if (!m_tap) {
            m_timer.start(TickMs, this);
            return;
        }
        m_firstBeatNs = steadyNs();
        m_beat = 0;
        m_ahead.clear();
        scheduleNextBeat();
    }
}

void SpectrumAnalyzer::scheduleNextBeat()
{
    // The beats measured ahead, as they would raise and lower the bars, until one shows.
    Levels levels = m_levels;
    // A local copy, like the levels, so that the trial run changes neither the bars nor the shared
    // alternation. With m_beat at 4 and three beats measured, it tries 5, 6 and 7: if 6 changes a
    // height the timer aims at 6, and if none does, at 8, the first beat without measured sound.
    bool feedOdd = feedOddBars;
    int beat = m_beat + 1;
    for (size_t part = 0; part + LevelTap::kParts <= m_ahead.size(); ++beat) {
        if (beat % 2 == 0)
            lower(levels);
        for (int i = 0; i < LevelTap::kParts; ++i)
            raise(levels, feedOdd, m_ahead[part++]);
        if (!showsAlike(levels, m_levels))
            break;
    }
    // Counted from beat 0 rather than from the last wake, so timer delays do not add up. The wait
    // is rounded up to whole milliseconds (12.3 becomes 13), and a beat already past gives 0.
    const qint64 waitNs = m_firstBeatNs + beat * kBeatNs - steadyNs();
    m_timer.start(int(qMax<qint64>(0, (waitNs + 999999) / 1000000)), Qt::PreciseTimer, this);
}

bool SpectrumAnalyzer::showsAlike(const Levels& a, const Levels& b) const
{
    const int h = height();
    for (int i = 0; i < BarCount; ++i)
        if (barHeight(a[i], h) != barHeight(b[i], h))
            return false;
    return true;
}

void SpectrumAnalyzer::beatUpTo(qint64 nowNs, bool take)
{
    // A timer may fire a little before its millisecond.
    const int due = int((nowNs + 1000000 - m_firstBeatNs) / kBeatNs);
    // Goes through missed beats one by one, so the falls on even beats are not lost. With the 1 ms
    // allowance, a wake 79.5 ms after beat 0 already counts as beat 2.
    while (m_beat < due) {
        const bool measured = m_ahead.size() >= size_t(LevelTap::kParts);
        // Without leave to take, m_beat stops before the first unmeasured beat, which is then left
        // for the next timer event.
        if (!measured && !take)
            break;
        ++m_beat;
        if (m_beat % 2 == 0)
            lower(m_levels);
        // The fall above comes before the raise, as in scheduleNextBeat(); the two must stay in
        // step or the timer would be set for the wrong beat.
        if (measured) {
            for (int i = 0; i < LevelTap::kParts; ++i)
                raise(m_levels, feedOddBars, m_ahead[i]);
            m_ahead.erase(m_ahead.begin(), m_ahead.begin() + LevelTap::kParts);
        } else if (take && m_beat == due) {
            // Only the last beat due asks the tap; earlier unmeasured ones merely fall.
            takeHeard(nowNs, AheadBeats);
        }
    }
}

void SpectrumAnalyzer::setLevelTap(std::shared_ptr<LevelTap> tap)
{
    m_tap = std::move(tap);
    // The timer beats anew for it.
    if (m_timer.isActive()) {
        // Stopping first makes the timer inactive, without which tickWhileRaised() would keep the
        // old beat count.
        m_timer.stop();
        tickWhileRaised();
    }
}

void SpectrumAnalyzer::buildBackground() const
{
    // Besides the picture this fills m_widths, on which painting and changedBars() rely for the
    // bar positions.
    const SkinAtlas* atlas = SkinAtlas::instance();
    int total = 0;
    for (int i = 0; i < BarCount; ++i) {
        m_widths[i] = atlas->width(SkinPicture::LevelSlotFirst + i);
        total += m_widths[i];
    }
    m_background = QPixmap(qMax(total, 1), qMax(atlas->height(SkinPicture::LevelSlotFirst), 1));
    m_background.fill(Qt::transparent);
    QPainter painter(&m_background);
    // The backdrop goes in only when setBackdrop() found it opaque over the whole meter.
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
    // Measures by rebuilding, so each call also refreshes the cached background and the widths.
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
    // Opaque means that the backdrop covers the meter and that every pixel in that area has alpha
    // 255. The pixels are read only if the pixmap has an alpha channel.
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
    // sizeHint() built the background before the attribute was settled, so it is dropped here and
    // built again on the next paint.
    m_background = QPixmap();
    update();
}

void SpectrumAnalyzer::showEvent(QShowEvent* event)
{
    followWindow::showEvent(event);
    // Set before tickWhileRaised(), which would not start the timer for a meter off screen.
    m_onScreen = true;
    tickWhileRaised();
    emit levelsWanted(true);
}

void SpectrumAnalyzer::hideEvent(QHideEvent* event)
{
    followWindow::hideEvent(event);
    m_onScreen = false;
    m_timer.stop();
    m_ahead.clear();
    m_levels.fill(0);
    emit levelsWanted(false);
}

void SpectrumAnalyzer::setLevel(int b1, int b2, int b3, int b4, int b5, int b6, int b7, int b8,
                                int b9, int b10)
{
    const bool beating = m_tap && m_timer.isActive();
    // A wake from the tap: what was measured ahead is measured anew on the next beat due.
    if (beating) {
        // Beats already due are played from the old measurements first, without asking the tap;
        // only then are the rest discarded and the new levels raised.
        beatUpTo(steadyNs(), false);
        m_ahead.clear();
    }
    raise(m_levels, feedOddBars, {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10});
    if (beating)
        scheduleNextBeat();
    else
        tickWhileRaised();
}

void SpectrumAnalyzer::raise(Levels& levels, bool& feedOdd, const LevelTap::Values& bands)
{
    // The first eight bands feed every second bar: after a flip to odd, band 3 goes to bar 1 + 2 *
    // 3 = 7, otherwise to bar 6. The last two bands feed bars 16 and 17 on every call.
    feedOdd = !feedOdd;
    const int first = feedOdd ? 1 : 0;
    for (int band = 0; band < 8; ++band) {
        int& level = levels[first + 2 * band];
        level = std::max(level, bands[band]);
    }
    levels[16] = std::max(levels[16], bands[8]);
    levels[17] = std::max(levels[17], bands[9]);
}

void SpectrumAnalyzer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        followWindow::timerEvent(event);
        return;
    }
    if (!m_tap) {
        OnTimer();
        return;
    }
    beatUpTo(steadyNs(), true);
    repaintChanged();
    if (wantsTicks()) {
        scheduleNextBeat();
    } else {
        m_timer.stop();
        m_ahead.clear();
    }
}

void SpectrumAnalyzer::OnTimer()
{
    // The fall first: a bar that the sound heard now keeps up stays where it is.
    lower(m_levels);
    // Without a tap this returns at once and the tick only lowers the bars.
    takeHeard(steadyNs(), 1);
    tickWhileRaised();
    repaintChanged();
}

void SpectrumAnalyzer::takeHeard(qint64 nowNs, int aheadBeats)
{
    m_taken.clear();
    if (!m_tap || m_tap->takeAhead(m_taken, nowNs, aheadBeats) == 0)
        return;
    // The first kParts entries belong to the current beat and the rest to the beats after it, so a
    // nonzero answer must come with at least kParts entries.
    for (int i = 0; i < LevelTap::kParts; ++i)
        raise(m_levels, feedOddBars, m_taken[size_t(i)]);
    m_ahead.assign(m_taken.begin() + LevelTap::kParts, m_taken.end());
}

void SpectrumAnalyzer::repaintChanged()
{
    const QRegion changed = changedBars();
    if (!changed.isEmpty())
        update(changed);
}

void SpectrumAnalyzer::lower(Levels& levels)
{
    // A level of 12 goes to 7, 2 and then 0, never below.
    for (int& level : levels)
        level = level > FallStep ? level - FallStep : 0;
}

QRegion SpectrumAnalyzer::changedBars() const
{
    QRegion region;
    const int h = height();
    int x = 0;
    for (int i = 0; i < BarCount; ++i) {
        // Compared with the height last painted, not the last level, since different levels can
        // give the same height.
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
    // Level 10 is -20 dB, half of the 40 dB range, so a meter 40 pixels high shows 20. Levels
    // above 100 count as 100, and any level above 0 keeps at least one pixel.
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
        // Source and target start at the same top, so a rising bar uncovers more of a picture that
        // stays in place.
        if (top < h && m_widths[i] > 0)
            painter.drawImage(QPoint(x, top), m_bars[i], QRect(0, top, m_widths[i], h - top));
        // Painting is clipped to the event's region, so a bar outside it still shows its old
        // height and must stay reported as changed.
        if (event->region().intersects(QRect(x, 0, m_widths[i], h)))
            m_painted[i] = h - top;
        x += m_widths[i];
    }
}
