#pragma once

#include "followwindow.h"
#include "leveltap.h"

#include <QBasicTimer>
#include <QImage>
#include <QPixmap>
#include <QRegion>

#include <array>
#include <memory>
#include <vector>

// The level meter of the main panel: 18 bars painted from skin pictures (slots 101..118,
// bars 119..136). Levels arrive as ten bands; each bar holds its peak and falls by FallStep on
// every tick (TickMs), which runs only while a bar is above 0 or a level tap has sound playing.
// A tick also takes the levels of what is being heard from the tap, and repaints only the bars
// whose height on screen changes. With a tap the meter beats twice a tick (TakeMs), each beat of
// the sound heard over it, from a quarter of it before the beat, so that a level shows at most
// TakeMs / 4 after it is heard and 3 x TakeMs / 4 before; the sound the output already holds is
// measured for the beats ahead as well, and the meter wakes only on the beats that change a
// bar's height on screen, or that need sound not measured yet. Hidden or minimised it holds no
// levels, says it wants none and does not tick.
class SpectrumAnalyzer : public followWindow
{
    Q_OBJECT
public:
    static constexpr int BarCount = 18;
    // How often the bars fall, take the levels heard and repaint.
    static constexpr int TickMs = 80;
    // How often a level tap's levels are taken: every tick and halfway between.
    static constexpr int TakeMs = TickMs / 2;
    static_assert(TakeMs == LevelTap::kParts * LevelTap::kPartMs &&
                      TakeMs == 4 * LevelTap::kBehindMs,
                  "a take measures its beat, from a quarter of it before the take");
    // What a level above it loses on each tick; a level at or below it becomes 0.
    static constexpr int FallStep = 5;
    // The beats measured ahead of the one heard, at most: a change of the sound the output
    // already holds (a pause) shows no later than this.
    static constexpr int AheadBeats = 3;

    explicit SpectrumAnalyzer(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Geometry at (x, y) with the size hint.
    void placeAt(int x, int y);
    // The parent's picture under the meter. While it is opaque and covers the meter, the meter
    // paints it itself, so its repaints leave the panel behind it alone.
    void setBackdrop(const QPixmap& backdrop);

    int level(int bar) const { return m_levels.at(bar); }
    // The height of a bar on screen as last painted.
    int paintedHeight(int bar) const { return m_painted.at(bar); }
    bool isTicking() const { return m_timer.isActive(); }
    // The height of a bar at a level (percent of full scale, linear) in a meter h pixels high:
    // the level in decibels over the meter's range, so that quiet sound shows as well as loud.
    static int barHeight(double level, int h);
    // Decibels below full scale that the meter shows; a level of 1 % is its lowest step.
    static constexpr int RangeDb = 40;
    // Levels the beats take from the tap (of the sound being heard), each part measured feeding
    // the bars as setLevel() does, while it runs; a resting tap, or one whose sound is measured
    // otherwise now, wakes the meter through setLevel().
    void setLevelTap(std::shared_ptr<LevelTap> tap);
    // Whether the next setLevel() feeds the odd bars (the choice alternates program-wide).
    static bool nextFeedsOddBars() { return !feedOddBars; }

signals:
    // True when the meter comes on screen, false when it leaves it (hidden or minimised).
    void levelsWanted(bool wanted);

public slots:
    void setLevel(int b1, int b2, int b3, int b4, int b5, int b6, int b7, int b8, int b9, int b10);
    // The tick: the bars fall, take the levels heard and repaint where they changed.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    using Levels = std::array<int, BarCount>;

    void buildBackground() const;
    // Lowers every level by one step.
    static void lower(Levels& levels);
    // Peak hold: the bands of one setLevel() into the levels, odd or even bars as feedOdd says
    // after it flips.
    static void raise(Levels& levels, bool& feedOdd, const LevelTap::Values& bands);
    // Raises the bars to the levels heard now (and measures the beats ahead), from the tap.
    void takeHeard(qint64 nowNs, int aheadBeats);
    // Repaints the bars whose height on screen changed.
    void repaintChanged();
    // Ticks while a bar is above 0 and the meter is on screen.
    void tickWhileRaised();
    // On screen, and a bar is above 0 or the tap has sound to play.
    bool wantsTicks();
    // The bars whose height differs from the one last painted.
    QRegion changedBars() const;
    // With a tap: the beats due by nowNs, each falling every second beat and raised by its parts
    // measured ahead; the last one due takes the sound heard if none were (when take is set).
    void beatUpTo(qint64 nowNs, bool take);
    // With a tap: the timer for the next beat that changes a height on screen or needs sound not
    // measured yet, or none while nothing sounds or is raised.
    void scheduleNextBeat();
    // Heights on screen of levels in this meter.
    bool showsAlike(const Levels& a, const Levels& b) const;

    static bool feedOddBars;

    Levels m_levels{};
    mutable std::array<int, BarCount> m_widths{};
    std::array<int, BarCount> m_painted{}; // bar heights on screen
    std::array<QImage, BarCount> m_bars;
    QPixmap m_backdrop;
    mutable QPixmap m_background;
    std::shared_ptr<LevelTap> m_tap;
    QBasicTimer m_timer;
    qint64 m_firstBeatNs = 0; // with a tap: when beat 0 was (steady clock); even beats tick
    int m_beat = 0;           // the last beat shown
    std::vector<LevelTap::Values> m_ahead; // the parts of the beats after it, measured ahead
    std::vector<LevelTap::Values> m_taken; // reused by every take
    bool m_onScreen = false;               // shown, and its window not minimised
};
