#pragma once

#include "followwindow.h"
#include "leveltap.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QRegion>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

// The level meter of the main panel: 18 bars painted from skin pictures (slots 101..118,
// bars 119..136). Levels arrive as ten bands; each bar holds its peak and falls in decibels at a
// steady pace (the meter's whole range in FallMs), so that a quiet level stays in sight as long
// as a loud one and the bars drop as soon as the sound does. The bars fall and take the levels of
// what is being heard from a level tap on a tick every TickMs, which runs only while a bar is
// above 0 or the tap holds levels; a tick repaints only the bars whose height on screen changes.
// Hidden or minimised it holds no levels, says it wants none and does not tick.
class SpectrumAnalyzer : public followWindow
{
    Q_OBJECT
public:
    static constexpr int BarCount = 18;
    // How often the bars fall, take the levels heard since and repaint: often enough that the
    // bars rise and fall within 100 ms of the sound, seldom enough that a playing meter costs
    // few repaints. Each tick falls by the time gone since the last one.
    static constexpr int TickMs = 50;
    // A level falls the meter's whole range (RangeDb) in FallMs. A level at or below the lowest
    // step after a fall is 0.
    static constexpr int FallMs = 500;

    explicit SpectrumAnalyzer(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Geometry at (x, y) with the size hint.
    void placeAt(int x, int y);
    // The parent's picture under the meter. While it is opaque and covers the meter, the meter
    // paints it itself, so its repaints leave the panel behind it alone.
    void setBackdrop(const QPixmap& backdrop);

    int level(int bar) const { return int(std::lround(m_levels.at(bar))); }
    // The height of a bar on screen as last painted.
    int paintedHeight(int bar) const { return m_painted.at(bar); }
    // Lets the bars fall for ms milliseconds and repaints the bars whose height changed.
    void fall(qint64 ms);
    // The height of a bar at a level (percent of full scale, linear) in a meter h pixels high:
    // the level in decibels over the meter's range, so that quiet sound shows as well as loud.
    static int barHeight(double level, int h);
    // Decibels below full scale that the meter shows; a level of 1 % is its lowest step.
    static constexpr int RangeDb = 40;
    // Levels the tick takes from the tap (the sound as heard), one setLevel() per slice of
    // sound, while it runs; a resting tap wakes the meter through setLevel().
    void setLevelTap(std::shared_ptr<LevelTap> tap) { m_tap = std::move(tap); }
    // Whether the next setLevel() feeds the odd bars (the choice alternates program-wide).
    static bool nextFeedsOddBars() { return !feedOddBars; }

signals:
    // True when the meter comes on screen, false when it leaves it (hidden or minimised).
    void levelsWanted(bool wanted);

public slots:
    void setLevel(int b1, int b2, int b3, int b4, int b5, int b6, int b7, int b8, int b9, int b10);
    // The tick: falls by the time since the last tick.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildBackground() const;
    // Lowers every level by ms milliseconds of fall.
    void lower(qint64 ms);
    // Ticks on or stops, and repaints the bars whose height changed.
    void settle();
    // Ticks while a bar is above 0 and the meter is on screen.
    void tickWhileRaised();
    // The bars whose height differs from the one last painted.
    QRegion changedBars() const;

    static bool feedOddBars;

    std::array<double, BarCount> m_levels{};
    mutable std::array<int, BarCount> m_widths{};
    std::array<int, BarCount> m_painted{}; // bar heights on screen
    std::array<QImage, BarCount> m_bars;
    QPixmap m_backdrop;
    mutable QPixmap m_background;
    std::shared_ptr<LevelTap> m_tap;
    QBasicTimer m_timer;
    QElapsedTimer m_sinceFall;
    std::vector<LevelTap::Values> m_taken; // reused by every tick
    bool m_onScreen = false;               // shown, and its window not minimised
};
