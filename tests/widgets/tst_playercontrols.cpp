#include "colourskin.h"
#include "cwavoutputdsp.h"
#include "equilizerslider.h"
#include "panelhost.h"
#include "playercontrol.h"
#include "progress.h"
#include "skinatlas.h"
#include "spectrumanalyzer.h"
#include "testenv.h"
#include "timebar.h"
#include "tooltippopup.h"
#include "volume.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>
#include <QWindow>
#include <QtEndian>
#include <QtTest>

#include <chrono>
#include <memory>

namespace
{
// Counts the paint events a widget receives and gathers the regions they paint.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    int timers = 0; // the timer events, each a wake-up of the window's thread
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        } else if (event->type() == QEvent::Timer) {
            ++timers;
        }
        return false;
    }
};

// Shows the meter at the window's corner with its paints counted, once its first paint came.
bool showCounted(SpectrumAnalyzer& meter, PaintCounter& counter)
{
    meter.placeAt(0, 0);
    meter.installEventFilter(&counter);
    meter.show();
    return QTest::qWaitForWindowExposed(&meter) &&
           QTest::qWaitFor([&counter] { return counter.paints > 0; }, 5000);
}

// Every bar of the meter at 0.
bool isDark(const SpectrumAnalyzer& meter)
{
    for (int bar = 0; bar < SpectrumAnalyzer::BarCount; ++bar)
        if (meter.level(bar) != 0)
            return false;
    return true;
}

// Steady-clock nanoseconds, as the sound device stamps its play position.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A device that has played `played` bytes and holds `held` in all, stopped there.
WaveOutPosition playedUpTo(qint64 played, qint64 held)
{
    WaveOutPosition position;
    position.played = played;
    position.handedOver = held;
    position.atNs = nowNs();
    return position;
}

// The settings of 16-bit stereo at 44.1 kHz through a flat equaliser, as the loudspeaker's.
cWavOutputDsp::LevelSettings flatStereo()
{
    cWavOutputDsp dsp;
    dsp.equalizer().setGainValues(QString());
    dsp.setFormat(PcmFormat::make(44100, 2, 16));
    return dsp.levelSettings();
}

// ms of a 1 kHz tone or of silence, 16-bit stereo at 44.1 kHz.
QByteArray stereoPcm(int ms, bool tone, double amplitude = 0.5)
{
    const int frames = 44100 * ms / 1000;
    QByteArray pcm(frames * 4, '\0');
    for (int i = 0; tone && i < frames; ++i) {
        const qint16 value =
            qint16(std::lrint(amplitude * 32767 * std::sin(2 * M_PI * 1000.0 * i / 44100)));
        qToLittleEndian(value, pcm.data() + 4 * i);
        qToLittleEndian(value, pcm.data() + 4 * i + 2);
    }
    return pcm;
}

// A mouse move over the widget without a button held.
void hover(QWidget* widget, QPoint at)
{
    widget->setAttribute(Qt::WA_UnderMouse, true);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void press(QWidget& widget, QPoint at)
{
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, at);
}
} // namespace

class TestPlayerControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelHost> host;

private slots:
    void init()
    {
        ColourSkin::load();
        host = std::make_unique<PanelHost>();
    }
    void cleanup() { host.reset(); }

    void timeText()
    {
        QCOMPARE(Timebar::timeText(3725), QString("01:02:05"));
        QCOMPARE(Timebar::timeText(0), QString("00:00:00"));
    }

    void timebarFollowsTheReportedTime_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("no length") << 10 << 0 << false << 1 << 0;
        QTest::newRow("negative length") << 10 << -1 << false << 1 << 0;
        QTest::newRow("playing") << 65 << 3725 << true << 3725 << 65;
    }
    void timebarFollowsTheReportedTime()
    {
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(bool, enabled);
        QFETCH(int, maximum);
        QFETCH(int, value);
        PlayerControl source;
        Timebar bar;
        bar.setTimeSource(&source);
        bar.setActive(true);
        bar.OnTimeChanged(position, duration);
        QCOMPARE(bar.isEnabled(), enabled);
        // Without a length it follows on: the next report with one makes it active again.
        QVERIFY(bar.isFollowingTime());
        QCOMPARE(bar.maximum(), maximum);
        QCOMPARE(bar.value(), value);
        if (!enabled) {
            emit source.TimeChanged(5, 100);
            QTRY_VERIFY(bar.isEnabled());
            QCOMPARE(bar.maximum(), 100);
            bar.OnTimeChanged(position, duration);
        }
        // Painted from the track and played part, or the disabled picture.
        const int w = SkinAtlas::instance()->width(187);
        if (enabled) {
            QCOMPARE(ColourSkin::shownFrame(bar, 0, 1).first, 186);
            QCOMPARE(ColourSkin::shownFrame(bar, w - 1, 1).first, 187);
        } else {
            QCOMPARE(ColourSkin::shownFrame(bar, 0, 1).first, 240);
        }
    }

    void timebarPressSeeksWithoutMoving()
    {
        Timebar bar;
        QSignalSpy seek(&bar, &Timebar::MoveToTime);
        const int w = SkinAtlas::instance()->width(187);
        // Active before the source told its length: a press would seek to the start.
        bar.setActive(true);
        press(bar, QPoint(w / 2, 1));
        QCOMPARE(seek.count(), 0);
        // Deactivation keeps the bar's own receivers.
        bar.setActive(false);
        bar.OnTimeChanged(0, 3600);
        press(bar, QPoint(w / 2, 1));
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek.at(0).at(0).toInt(), w % 2 ? (w / 2) * 3600 / w : 1800);
        QCOMPARE(bar.value(), 0);
        QCOMPARE(bar.secondsAt(0), 0);
    }

    // A drag of the knob, as the window system delivers it: the bar follows the pointer and
    // seeks once more where the knob is let go.
    void timebarDragSeeksWhereLetGo()
    {
        QWidget panel;
        auto* bar = new Timebar(&panel);
        bar->move(20, 80);
        bar->OnTimeChanged(10, 1200);
        panel.resize(400, 120);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy seek(bar, &Timebar::MoveToTime);
        const int w = SkinAtlas::instance()->width(187);
        QWindow* window = panel.windowHandle();
        const QPoint middle(20 + w / 2, 81);
        const QPoint quarter(20 + w / 4, 81);
        QTest::mousePress(window, Qt::LeftButton, {}, middle);
        QTest::mouseMove(window, quarter + QPoint(20, 0));
        QTest::mouseMove(window, quarter);
        QCOMPARE(bar->value(), bar->secondsAt(w / 4));
        bar->OnTimeChanged(700, 1200); // the player reports meanwhile
        QCOMPARE(bar->value(), bar->secondsAt(w / 4));
        QTest::mouseRelease(window, Qt::LeftButton, {}, quarter);
        QCOMPARE(seek.count(), 2);
        QCOMPARE(seek.at(0).at(0).toInt(), bar->secondsAt(w / 2));
        QCOMPARE(seek.at(1).at(0).toInt(), bar->secondsAt(w / 4));
        bar->OnTimeChanged(310, 1200);
        QCOMPARE(bar->value(), 310);
    }

    void timebarTooltipShowsTheTimeUnderTheMouse()
    {
        QWidget panel;
        auto* bar = new Timebar(&panel);
        bar->move(20, 80);
        bar->setActive(false); // as the panel creates it
        bar->OnTimeChanged(0, 7450);
        panel.show();
        const int w = SkinAtlas::instance()->width(187);
        const int h = SkinAtlas::instance()->height(187);
        hover(bar, QPoint(0, 1));
        QPointer<TooltipPopup> tooltip = bar->tooltip();
        QVERIFY(tooltip);
        QCOMPARE(tooltip->parentWidget(), &panel);
        QCOMPARE(tooltip->text(), QString("00:00:00"));
        QCOMPARE(tooltip->pos(), QPoint(20, 80 - 2 * h));

        hover(bar, QPoint(w / 2, 1));
        QCOMPARE(bar->tooltip(), tooltip.data());
        QCOMPARE(tooltip->text(), Timebar::timeText(bar->secondsAt(w / 2)));
        QCOMPARE(tooltip->x(), 20 + w / 2 - tooltip->width() * (w / 2) / w);
        QTRY_VERIFY(bar->tooltipShown());

        // Leaving closes it; a stream without length closes a new one too.
        bar->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(bar, &leave);
        QVERIFY(!bar->tooltip());
        QTRY_VERIFY(!tooltip);
        hover(bar, QPoint(2, 1));
        tooltip = bar->tooltip();
        bar->OnTimeChanged(0, 0);
        QVERIFY(!bar->tooltip());
        QTRY_VERIFY(!tooltip);
    }

    void volumeMapsPressesAndReports()
    {
        Volume volume;
        QSignalSpy reports(&volume, &QSlider::valueChanged);
        QCOMPARE(volume.value(), 100);
        QCOMPARE(volume.accessibleName(), QString("Lautstärke"));
        const int w = SkinAtlas::instance()->width(142);
        press(volume, QPoint(w / 4, 1));
        QCOMPARE(volume.value(), (w / 4) * 100 / w);
        QCOMPARE(reports.last().first().toInt(), volume.value());
        // The knob sits at the end of the filled part.
        volume.setValue(0);
        QCOMPARE(ColourSkin::shownFrame(volume, 1, 0), qMakePair(185, 0));
    }

    void equaliserMapsItsHeight_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("expected");
        QTest::newRow("top edge") << 0 << 360;
        QTest::newRow("bottom edge") << -1 << 0; // -1: the widget's height
    }
    void equaliserMapsItsHeight()
    {
        QFETCH(int, y);
        QFETCH(int, expected);
        equilizerSlider slider;
        QCOMPARE(slider.value(), 360);
        QCOMPARE(slider.size(),
                 QSize(SkinAtlas::instance()->width(324), SkinAtlas::instance()->height(324)));
        press(slider, QPoint(1, y < 0 ? slider.height() : y));
        QCOMPARE(slider.value(), expected);
    }

    void progressFollowsTheTime_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("no length") << 5 << 0 << 1 << 0;
        QTest::newRow("half") << 50 << 100 << 100 << 50;
    }
    void progressFollowsTheTime()
    {
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(int, maximum);
        QFETCH(int, value);
        progress bar(187, 186);
        bar.OnTimeChanged(position, duration);
        QCOMPARE(bar.maximum(), maximum);
        QCOMPARE(bar.value(), value);
        QCOMPARE(bar.isEnabled(), duration > 0);
        QCOMPARE(ColourSkin::shownFrame(bar, 0, 1).first, duration > 0 ? 186 : 187);
    }

    void levelMeterFeedsOddAndEvenBars()
    {
        SpectrumAnalyzer meter;
        const bool odd = SpectrumAnalyzer::nextFeedsOddBars();
        meter.setLevel(50, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        QCOMPARE(meter.level(odd ? 1 : 0), 50);
        QCOMPARE(meter.level(odd ? 0 : 1), 0);
        meter.setLevel(40, 0, 0, 0, 0, 0, 0, 0, 30, 20);
        QCOMPARE(meter.level(odd ? 0 : 1), 40);
        QCOMPARE(meter.level(odd ? 1 : 0), 50);
        // Bars 16 and 17 take bands 9 and 10 on every call and hold their peak.
        meter.setLevel(0, 0, 0, 0, 0, 0, 0, 0, 10, 60);
        QCOMPARE(meter.level(16), 30);
        QCOMPARE(meter.level(17), 60);
        // Band 8 lands on bar 15 or 14.
        meter.setLevel(0, 0, 0, 0, 0, 0, 0, 70, 0, 0);
        QCOMPARE(meter.level(odd ? 14 : 15), 70);
    }

    // The meter's height is the level in decibels over its range, full scale at the top: a
    // quiet tone shows, where a linear height would leave it at the bottom.
    void levelMeterHeightIsInDecibels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("height");
        QTest::newRow("silence") << 0 << 0;
        QTest::newRow("full scale") << 100 << 16;
        QTest::newRow("over full scale") << 140 << 16;
        QTest::newRow("-6 dB") << 50 << 14;
        QTest::newRow("-12 dB, music peaking near full scale") << 25 << 11;
        QTest::newRow("-20 dB, a tone at -18 dBFS in its band") << 10 << 8;
        QTest::newRow("-26 dB") << 5 << 6;
        QTest::newRow("-40 dB, the lowest step") << 1 << 1;
    }
    void levelMeterHeightIsInDecibels()
    {
        QFETCH(int, level);
        QFETCH(int, height);
        QCOMPARE(SpectrumAnalyzer::barHeight(level, 16), height);
    }

    // Each tick lowers every level above the step by the step; a level at or below it goes to
    // 0. Full bars are dark after 20 ticks.
    void levelMeterFallsAStepEachTick_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("after");
        QTest::newRow("full, one tick") << 100 << 1 << 95;
        QTest::newRow("full, four ticks") << 100 << 4 << 80;
        QTest::newRow("full, nineteen ticks") << 100 << 19 << 5;
        QTest::newRow("full, twenty ticks") << 100 << 20 << 0;
        QTest::newRow("seven, one tick") << 7 << 1 << 2;
        QTest::newRow("seven, two ticks") << 7 << 2 << 0;
        QTest::newRow("the step itself") << 5 << 1 << 0;
        QTest::newRow("one") << 1 << 1 << 0;
    }
    void levelMeterFallsAStepEachTick()
    {
        QFETCH(int, level);
        QFETCH(int, ticks);
        QFETCH(int, after);
        QCOMPARE(SpectrumAnalyzer::TickMs, 80);
        QCOMPARE(SpectrumAnalyzer::FallStep, 5);
        SpectrumAnalyzer meter;
        for (int call = 0; call < 2; ++call)
            meter.setLevel(level, level, level, level, level, level, level, level, level, level);
        for (int tick = 0; tick < ticks; ++tick)
            meter.OnTimer();
        for (int bar = 0; bar < SpectrumAnalyzer::BarCount; ++bar)
            QCOMPARE(meter.level(bar), after);
    }

    // Known signals through a level tap as a device plays them, and the bars as every tick
    // paints them (16 pixels high), which first falls and then takes the levels heard: a tone
    // at -18 dBFS stands steadily at about half height in its band, music at -10 dBFS lights
    // most bars, silence none.
    void levelMeterShowsKnownSignals_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::newRow("1 kHz tone at -18 dBFS") << QStringLiteral("tone");
        QTest::newRow("music-like noise peaking at -10 dBFS") << QStringLiteral("music");
        QTest::newRow("silence") << QStringLiteral("silence");
    }
    void levelMeterShowsKnownSignals()
    {
        QFETCH(QString, signal);
        const int rate = 44100;
        const int frameSamples = rate / 40; // a decoder's buffer
        cWavOutputDsp dsp;
        dsp.equalizer().setGainValues(QString());
        dsp.setFormat(PcmFormat::make(rate, 2, 16));
        SpectrumAnalyzer meter;
        auto tap = std::make_shared<LevelTap>();
        meter.setLevelTap(tap);

        QRandomGenerator random(7);
        double pink[3] = {};
        double phase = 0;
        std::vector<double> music;
        const auto sample = [&](qint64 n) {
            if (signal == "tone")
                return 0.1259 * std::sin(2 * M_PI * 1000.0 * double(n) / rate);
            if (signal == "silence")
                return 0.0;
            // Pink-ish noise: three leaky sums of white noise, with a bass line.
            const double white = random.generateDouble() * 2 - 1;
            pink[0] = 0.99765 * pink[0] + white * 0.0990460;
            pink[1] = 0.96300 * pink[1] + white * 0.2965164;
            pink[2] = 0.57000 * pink[2] + white * 1.0526913;
            phase += 2 * M_PI * 110.0 / rate;
            return pink[0] + pink[1] + pink[2] + 0.1848 * white + 0.5 * std::sin(phase);
        };
        const int seconds = 4;
        std::vector<double> signalSamples(size_t(seconds) * rate);
        double peak = 0;
        for (size_t n = 0; n < signalSamples.size(); ++n) {
            signalSamples[n] = sample(qint64(n));
            peak = std::max(peak, std::fabs(signalSamples[n]));
        }
        if (signal == "music")
            for (double& value : signalSamples)
                value *= 0.3162 / peak;

        // Heights painted at each tick after the first second: per bar, the lowest and highest.
        std::array<int, SpectrumAnalyzer::BarCount> lowest;
        std::array<int, SpectrumAnalyzer::BarCount> highest{};
        lowest.fill(16);
        int litTicks = 0;
        int ticks = 0;
        qint64 nextTickMs = SpectrumAnalyzer::TickMs;
        qint64 written = 0;
        for (size_t start = 0; start + frameSamples <= signalSamples.size();
             start += frameSamples) {
            QByteArray pcm(frameSamples * 4, Qt::Uninitialized);
            for (int i = 0; i < frameSamples; ++i) {
                const qint16 value = qint16(std::lrint(signalSamples[start + i] * 32767));
                qToLittleEndian(value, pcm.data() + 4 * i);
                qToLittleEndian(value, pcm.data() + 4 * i + 2);
            }
            tap->add(written, pcm.constData(), quint32(pcm.size()), dsp.levelSettings());
            written += pcm.size();
            const qint64 nowMs = qint64(start + frameSamples) * 1000 / rate;
            if (nowMs < nextTickMs)
                continue;
            // The device has played all of it by the tick.
            tap->setPosition(playedUpTo(written, written));
            meter.OnTimer();
            nextTickMs += SpectrumAnalyzer::TickMs;
            if (nowMs < 1000)
                continue;
            ++ticks;
            int lit = 0;
            for (int bar = 0; bar < SpectrumAnalyzer::BarCount; ++bar) {
                const int height = SpectrumAnalyzer::barHeight(meter.level(bar), 16);
                lowest[bar] = std::min(lowest[bar], height);
                highest[bar] = std::max(highest[bar], height);
                lit += height > 0 ? 1 : 0;
            }
            litTicks += lit >= 12 ? 1 : 0;
        }
        QVERIFY(ticks >= 15);
        const auto heights = [&] {
            QStringList text;
            for (int bar = 0; bar < SpectrumAnalyzer::BarCount; ++bar)
                text << QStringLiteral("%1-%2").arg(lowest[bar]).arg(highest[bar]);
            return text.join(' ');
        };
        if (signal == "tone") {
            // 1 kHz is the fifth band: bars 8 and 9.
            for (int bar : {8, 9})
                QVERIFY2(lowest[bar] >= 5 && highest[bar] <= 11, qPrintable(heights()));
        } else if (signal == "music") {
            QVERIFY2(litTicks >= ticks * 3 / 4, qPrintable(heights()));
        } else {
            QVERIFY2(*std::max_element(highest.begin(), highest.end()) == 0, qPrintable(heights()));
        }
    }

    // With a level tap the tick takes the levels of the sound as the device plays it: sound
    // that comes while the meter ticks needs no wake and shows once played, and a meter whose
    // bars have fallen rests until sound wakes it again.
    void levelMeterTakesTheTappedLevelsOnItsTick()
    {
        SpectrumAnalyzer meter;
        PaintCounter counter;
        QVERIFY(showCounted(meter, counter));
        auto tap = std::make_shared<LevelTap>();
        meter.setLevelTap(tap);
        const QByteArray quiet = stereoPcm(100, false);
        const QByteArray loud = stereoPcm(100, true);
        QVERIFY(tap->add(0, quiet.constData(), quint32(quiet.size()), flatStereo())); // a wake
        meter.setLevel(0, 0, 0, 0, 0, 0, 0, 0, 0, 0); // through the signal
        QVERIFY(meter.isTicking());
        QVERIFY(!tap->add(quiet.size(), loud.constData(), quint32(loud.size()),
                          flatStereo())); // a ticking meter is not woken ...
        QTest::qWait(3 * SpectrumAnalyzer::TickMs);
        QVERIFY(isDark(meter)); // ... and shows nothing before it is played
        tap->setPosition(playedUpTo(quiet.size() + loud.size(), quiet.size() + loud.size()));
        QTRY_VERIFY_WITH_TIMEOUT(meter.level(8) > 10 || meter.level(9) > 10, 3000);

        // All played: the bars fall to 0, the meter stops ticking, and new sound wakes it.
        QTRY_VERIFY_WITH_TIMEOUT(isDark(meter) && !meter.isTicking(), 30000);
        QVERIFY(tap->add(quiet.size() + loud.size(), loud.constData(), quint32(loud.size()),
                         flatStereo()));
    }

    // Played as a device plays it, a tone that comes and goes shows on screen: the bars rise
    // within 30 ms of the tone's start (and no more than 40 ms before it: the levels taken twice
    // a tick are of the sound heard over the beat) and begin to fall within 110 ms of its end, in
    // all but one of the edges. The edges fall on every place between two beats.
    void levelMeterRisesAndFallsWithTheSoundPlayed()
    {
        SpectrumAnalyzer meter;
        PaintCounter counter;
        QVERIFY(showCounted(meter, counter));
        auto tap = std::make_shared<LevelTap>();
        meter.setLevelTap(tap);
        // 600 ms quiet, 410 ms of a 1 kHz tone (the fifth band: bars 8 and 9), eight times: each
        // edge a quarter beat later against the meter's beat than the one before. The bars may
        // not fall dark in between: a rise is a rise from where they had fallen to.
        const int cycleMs = 1010;
        const int quietMs = 600;
        const int cycles = 8;
        QByteArray pcm;
        for (int cycle = 0; cycle < cycles; ++cycle)
            pcm += stereoPcm(quietMs, false) + stereoPcm(cycleMs - quietMs, true, 0.25);
        pcm += stereoPcm(quietMs, false);
        // Added a cycle at a time, a cycle ahead of the play position, as a writer adds it: the
        // tap keeps less than the whole.
        const qint64 cycleBytes = qint64(cycleMs) * 44100 / 1000 * 4;
        qint64 added = 0;
        const auto addUpTo = [&](qint64 bytes) {
            for (; added < qMin(bytes, qint64(pcm.size())); added += cycleBytes)
                tap->add(added, pcm.constData() + added,
                         quint32(qMin(cycleBytes, pcm.size() - added)), flatStereo());
        };
        addUpTo(cycleBytes);
        meter.setLevel(0, 0, 0, 0, 0, 0, 0, 0, 0, 0); // the wake
        QElapsedTimer clock;
        clock.start();
        WaveOutPosition position = playedUpTo(0, pcm.size());
        position.bytesPerSecond = 44100 * 4;
        tap->setPosition(position);

        // The moments the bars were seen to rise and to fall, against the tone's edges.
        QList<qint64> edges;
        QList<qint64> seen;
        int held = 0; // the height the tone held
        int low = 0;  // the lowest height since the last fall
        while (seen.size() < 2 * cycles && clock.elapsed() < cycles * cycleMs + 200) {
            QCoreApplication::processEvents();
            const qint64 now = clock.elapsed();
            addUpTo((now + cycleMs) * 44100 / 1000 * 4);
            const int height = std::max(meter.paintedHeight(8), meter.paintedHeight(9));
            const bool rising = seen.size() % 2 == 0;
            low = std::min(low, height);
            if (rising && height > low) {
                seen << now;
                edges << (now / cycleMs) * cycleMs + quietMs;
                held = height;
            } else if (!rising) {
                if (now < edges.last() + (cycleMs - quietMs))
                    held = std::max(held, height);
                else if (height < held) {
                    seen << now;
                    edges << edges.last() + (cycleMs - quietMs);
                    low = height;
                }
            }
            QThread::msleep(2);
        }
        QStringList seenText;
        for (int i = 0; i < seen.size(); ++i)
            seenText << QStringLiteral("%1@%2").arg(seen[i]).arg(edges[i]);
        QVERIFY2(seen.size() == 2 * cycles, qPrintable(seenText.join(", ")));
        QStringList delays;
        int late = 0;
        for (int i = 0; i < seen.size(); ++i) {
            delays << QString::number(seen[i] - edges[i]);
            const int early = SpectrumAnalyzer::TakeMs * 3 / 4 + 10;
            const int bound = i % 2 == 0 ? 30 : 110;
            late += seen[i] - edges[i] > bound || seen[i] < edges[i] - early ? 1 : 0;
        }
        qInfo("rise, fall after (ms): %s", qPrintable(delays.join(", ")));
        QVERIFY2(late <= 1, qPrintable("rise, fall after (ms): " + delays.join(", ")));
    }

    // While a steady sound plays, as a sound server plays it (200 ms held ahead of the play
    // position, handed over every 40 ms), the meter wakes only when a bar's height on screen
    // changes or it needs sound it has not measured yet: at most once a tick, not on every beat;
    // the tone stands in its bars meanwhile. Once all is played and the bars have fallen, it does
    // not wake at all.
    void levelMeterWakesOnlyWhenItsBarsChange_data()
    {
        QTest::addColumn<bool>("tone");
        QTest::newRow("a steady tone") << true;
        QTest::newRow("silence played") << false;
    }
    void levelMeterWakesOnlyWhenItsBarsChange()
    {
        QFETCH(bool, tone);
        SpectrumAnalyzer meter;
        PaintCounter counter;
        QVERIFY(showCounted(meter, counter));
        auto tap = std::make_shared<LevelTap>();
        meter.setLevelTap(tap);
        const int bytesPerMs = 44100 * 4 / 1000;
        const QByteArray pcm = stereoPcm(4000, tone, 0.25);
        const qint64 heldMs = 200;
        QElapsedTimer clock;
        clock.start();
        qint64 added = 0;
        qint64 handedMs = -1;
        const auto play = [&](qint64 untilMs) {
            while (clock.elapsed() < untilMs) {
                const qint64 now = clock.elapsed();
                if (now / 40 != handedMs / 40) {
                    handedMs = now;
                    const qint64 held = qMin<qint64>(pcm.size(), (now + heldMs) * bytesPerMs);
                    if (added < held) {
                        if (tap->add(added, pcm.constData() + added, quint32(held - added),
                                     flatStereo()))
                            meter.setLevel(0, 0, 0, 0, 0, 0, 0, 0, 0, 0); // the wake
                        added = held;
                    }
                    WaveOutPosition position =
                        playedUpTo(qMin<qint64>(pcm.size(), now * bytesPerMs), held);
                    position.bytesPerSecond = 44100 * 4;
                    tap->setPosition(position);
                }
                QCoreApplication::processEvents();
                QThread::msleep(2);
            }
        };
        play(1000); // the bars rise and stand
        counter.timers = 0;
        const qint64 from = clock.elapsed();
        play(3000);
        const double perSecond = counter.timers * 1000.0 / double(clock.elapsed() - from);
        qInfo("the meter woke %.1f times a second", perSecond);
        if (tone)
            QVERIFY(meter.paintedHeight(8) > 0 || meter.paintedHeight(9) > 0);
        else
            QVERIFY(isDark(meter));
        QVERIFY2(perSecond <= 1000.0 / SpectrumAnalyzer::TickMs,
                 qPrintable(QStringLiteral("%1 wake-ups a second").arg(perSecond)));

        // All played: the bars fall and the meter rests.
        play(4000 + heldMs);
        QTRY_VERIFY_WITH_TIMEOUT(isDark(meter) && !meter.isTicking(), 30000);
        counter.timers = 0;
        QTest::qWait(1000);
        QCOMPARE(counter.timers, 0);
    }

    // A take measures the beats ahead of the one heard only as far as the output holds all their
    // sound and while the device plays on; the reader is woken to measure anew when the sound
    // is measured otherwise from now on (the volume) or the device restarted, not by more of the
    // same.
    void levelTapMeasuresTheBeatsAheadThatTheOutputHolds_data()
    {
        QTest::addColumn<int>("heldMs"); // past the play position
        QTest::addColumn<bool>("plays");
        QTest::addColumn<int>("beats");
        const int beat = SpectrumAnalyzer::TakeMs;
        const int rest = beat - LevelTap::kBehindMs; // of the beat heard, past the position
        QTest::newRow("its own beat held") << rest + 5 << true << 1;
        QTest::newRow("one beat more held") << rest + beat + 5 << true << 2;
        QTest::newRow("two beats more held") << rest + 2 * beat + 5 << true << 3;
        QTest::newRow("all held, as many as asked") << 900 << true << 4;
        QTest::newRow("all held, the device paused") << 900 << false << 1;
        QTest::newRow("less than its own beat held") << 5 << true << 1;
    }
    void levelTapMeasuresTheBeatsAheadThatTheOutputHolds()
    {
        QFETCH(int, heldMs);
        QFETCH(bool, plays);
        QFETCH(int, beats);
        const int bytesPerMs = 44100 * 4 / 1000;
        LevelTap tap;
        const QByteArray pcm = stereoPcm(1000, true);
        tap.add(0, pcm.constData(), quint32(pcm.size()), flatStereo());
        WaveOutPosition position = playedUpTo(100 * bytesPerMs, (100 + heldMs) * bytesPerMs);
        position.bytesPerSecond = plays ? 44100 * 4 : 0;
        tap.setPosition(position);
        std::vector<LevelTap::Values> taken;
        QCOMPARE(tap.takeAhead(taken, nowNs(), 4), beats);
        QCOMPARE(int(taken.size()), beats * LevelTap::kParts);
        for (const LevelTap::Values& v : taken)
            QVERIFY(v[4] > 20); // the tone in its band, in every part

        // More of the same sound wakes nobody; another volume, or a restart, does.
        const auto add = [&](qint64 at, float gain) {
            cWavOutputDsp::LevelSettings settings = flatStereo();
            settings.gain = gain;
            return tap.add(at, pcm.constData(), quint32(pcm.size()), settings);
        };
        QVERIFY(!add(pcm.size(), 1.0f));
        QVERIFY(add(2 * pcm.size(), 0.5f));
        QVERIFY(!add(3 * pcm.size(), 0.5f));
        tap.restart();
        QVERIFY(add(0, 0.5f));
    }

    // The tap measures no more often than the meter ticks: however much sound has played since
    // the last tick, a tick takes the levels of what is being heard around then, over the beat
    // to come, in two parts (one for the odd bars and one for the even), not of every slice
    // played since.
    void levelMeterTakesTheSoundHeardAtItsTick()
    {
        LevelTap tap;
        const QByteArray pcm = stereoPcm(500, true) + stereoPcm(500, false);
        tap.add(0, pcm.constData(), quint32(pcm.size()), flatStereo());
        tap.setPosition(playedUpTo(pcm.size(), pcm.size()));
        std::vector<LevelTap::Values> taken;
        QVERIFY(tap.take(taken));
        QCOMPARE(int(taken.size()), LevelTap::kParts);
        for (const LevelTap::Values& v : taken)
            QCOMPARE(*std::max_element(v.begin(), v.end()), 0); // the silence heard last
        QVERIFY(!tap.take(taken));                              // nothing played since
        QCOMPARE(int(taken.size()), LevelTap::kParts);

        // Before the tone ends, it is heard in both parts, in its band; the device's position
        // need not fall between two frames.
        LevelTap toneTap;
        toneTap.add(0, pcm.constData(), quint32(pcm.size()), flatStereo());
        toneTap.setPosition(playedUpTo(pcm.size() / 2 - 8001, pcm.size()));
        taken.clear();
        QVERIFY(toneTap.take(taken));
        QCOMPARE(int(taken.size()), LevelTap::kParts);
        for (const LevelTap::Values& v : taken)
            QVERIFY2(v[4] > 20 && v[4] == *std::max_element(v.begin(), v.end()),
                     qPrintable(QString::number(v[4])));

        // A tone that the device holds and plays 20 ms later is in the second part, to show
        // while it is heard.
        const QByteArray rising = stereoPcm(500, false) + stereoPcm(500, true);
        LevelTap risingTap;
        risingTap.add(0, rising.constData(), quint32(rising.size()), flatStereo());
        risingTap.setPosition(playedUpTo(rising.size() / 2 - 20 * 44100 / 1000 * 4, rising.size()));
        taken.clear();
        QVERIFY(risingTap.take(taken));
        QCOMPARE(int(taken.size()), LevelTap::kParts);
        QCOMPARE(*std::max_element(taken[0].begin(), taken[0].end()), 0);
        QVERIFY2(taken[1][4] > 20, qPrintable(QString::number(taken[1][4])));
    }

    // Left alone, full bars fall a step a tick and reach 0 after 20 ticks, repainting at most
    // once a tick on the way; then the timer stops and the meter stops repainting.
    void levelMeterFallsInTimeWithFewRepaintsThenRests()
    {
        SpectrumAnalyzer meter;
        PaintCounter counter;
        QVERIFY(showCounted(meter, counter));
        const int before = counter.paints;
        QElapsedTimer clock;
        clock.start();
        for (int call = 0; call < 2; ++call)
            meter.setLevel(100, 100, 100, 100, 100, 100, 100, 100, 100, 100);
        QVERIFY(meter.isTicking());
        QTRY_VERIFY_WITH_TIMEOUT(isDark(meter), 30000);
        const qint64 elapsed = clock.elapsed();
        // 20 ticks; a tick may come up to 5 % early.
        QVERIFY2(elapsed >= 20 * SpectrumAnalyzer::TickMs * 95 / 100,
                 qPrintable(QString::number(elapsed)));
        QVERIFY(!meter.isTicking());
        QTest::qWait(3 * SpectrumAnalyzer::TickMs); // paints already due arrive
        // Every paint comes from a tick until then.
        const int paints = counter.paints;
        const int ticks = int(elapsed * 100 / (SpectrumAnalyzer::TickMs * 95)) + 1;
        QVERIFY(paints > before);
        QVERIFY2(
            paints - before <= ticks,
            qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints - before).arg(elapsed)));
        QTest::qWait(3 * SpectrumAnalyzer::TickMs); // nothing happens: no paint
        QCOMPARE(counter.paints, paints);
    }

    // A tick whose fall leaves every bar's height on screen as it was repaints nothing: a full
    // bar falls from 100 to 95, which is the same 16 pixels in decibels.
    void levelMeterTickWithoutChangeRepaintsNothing()
    {
        SpectrumAnalyzer meter;
        PaintCounter counter;
        QVERIFY(showCounted(meter, counter));
        QCOMPARE(meter.height(), 16);
        QCOMPARE(SpectrumAnalyzer::barHeight(100 - SpectrumAnalyzer::FallStep, 16),
                 SpectrumAnalyzer::barHeight(100, 16));
        meter.setLevel(0, 0, 0, 0, 0, 0, 0, 0, 100, 0); // bar 16 alone
        QVERIFY(meter.isTicking());
        // The first tick paints bar 16 at 95; the second lowers it to 90, the same height.
        QVERIFY(QTest::qWaitFor([&] { return meter.paintedHeight(16) == 16; }, 5000));
        const int paints = counter.paints;
        QElapsedTimer clock;
        clock.start();
        while (meter.level(16) > 90 && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        QCOMPARE(meter.level(16), 90);
        QCoreApplication::processEvents(); // a paint the tick asked for
        QCOMPARE(counter.paints, paints);
    }

    // A tick repaints the bars whose height changes, not the whole meter.
    void levelMeterRepaintsOnlyChangedBars()
    {
        SpectrumAnalyzer meter;
        PaintCounter counter;
        QVERIFY(showCounted(meter, counter));
        int x = 0;
        for (int bar = 0; bar < 16; ++bar)
            x += SkinAtlas::instance()->width(SkinPicture::LevelSlotFirst + bar);
        const QRect bar16(x, 0, SkinAtlas::instance()->width(SkinPicture::LevelSlotFirst + 16),
                          meter.height());
        QVERIFY(!bar16.isEmpty());
        counter.painted = QRegion();
        meter.setLevel(0, 0, 0, 0, 0, 0, 0, 0, 100, 0); // the ninth band feeds bar 16 alone
        meter.OnTimer();
        QTRY_VERIFY(!counter.painted.isEmpty());
        QCOMPARE(counter.painted.boundingRect(), bar16);
    }

    // Over an opaque backdrop the meter paints the panel's picture itself: its repaints leave
    // the panel alone. Hidden or minimised it holds no levels and wants none.
    void levelMeterRepaintsAloneAndOnlyWhileShown()
    {
        QWidget panel;
        panel.resize(300, 80);
        auto* meter = new SpectrumAnalyzer(&panel);
        meter->placeAt(10, 10);
        QPixmap backdrop(meter->size());
        backdrop.fill(Qt::darkBlue);
        meter->setBackdrop(backdrop);
        QVERIFY(meter->testAttribute(Qt::WA_OpaquePaintEvent));
        QSignalSpy wanted(meter, &SpectrumAnalyzer::levelsWanted);
        PaintCounter panelPaints;
        PaintCounter meterPaints;
        panel.installEventFilter(&panelPaints);
        meter->installEventFilter(&meterPaints);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(wanted.last().at(0).toBool(), true);
        QTRY_VERIFY(meterPaints.paints > 0);
        const int panelBefore = panelPaints.paints;
        const int meterBefore = meterPaints.paints;
        meter->setLevel(80, 80, 80, 80, 80, 80, 80, 80, 80, 80);
        meter->OnTimer();
        QTRY_VERIFY(meterPaints.paints > meterBefore);
        QCOMPARE(panelPaints.paints, panelBefore);
        // Painting alone, it leaves nothing unpainted.
        const QImage shot = meter->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                QCOMPARE(qAlpha(shot.pixel(x, y)), 255);

        // A backdrop with holes shows the panel through: the panel paints under the meter.
        QPixmap holed(meter->size());
        holed.fill(Qt::transparent);
        meter->setBackdrop(holed);
        QVERIFY(!meter->testAttribute(Qt::WA_OpaquePaintEvent));

        for (const bool minimise : {false, true}) {
            meter->setLevel(80, 80, 80, 80, 80, 80, 80, 80, 80, 80);
            if (minimise)
                panel.setWindowState(Qt::WindowMinimized);
            else
                panel.hide();
            QCOMPARE(wanted.last().at(0).toBool(), false);
            for (int bar = 0; bar < SpectrumAnalyzer::BarCount; ++bar)
                QCOMPARE(meter->level(bar), 0);
            // Levels still on their way arrive, but out of sight nothing ticks.
            meter->setLevel(80, 80, 80, 80, 80, 80, 80, 80, 80, 80);
            QTest::qWait(3 * SpectrumAnalyzer::TickMs);
            QCOMPARE(meter->level(16), 80);
            if (minimise)
                panel.setWindowState(Qt::WindowNoState);
            else
                panel.show();
            QCOMPARE(wanted.last().at(0).toBool(), true);
            QTRY_COMPARE(meter->level(16), 0);
        }
    }

    void levelMeterSizeFromItsSlots()
    {
        SpectrumAnalyzer meter;
        const SkinAtlas* atlas = SkinAtlas::instance();
        int width = 0;
        for (int id = 101; id <= 118; ++id)
            width += atlas->width(id);
        QCOMPARE(meter.sizeHint(), QSize(width, atlas->height(101)));
        QVERIFY(width > 0);
        meter.placeAt(3, 4);
        QCOMPARE(meter.geometry(), QRect(QPoint(3, 4), meter.sizeHint()));
        // A full bar shows its bar picture at the bottom, the slot picture above an empty one.
        meter.setLevel(0, 0, 0, 0, 0, 0, 0, 0, 100, 0);
        const int x16 = width - atlas->width(118) - atlas->width(117);
        QCOMPARE(ColourSkin::shownFrame(meter, x16 + 1, meter.height() - 1).first, 119 + 16);
        QCOMPARE(ColourSkin::shownFrame(meter, 1, meter.height() - 1).first, 101);
    }

    void controlsSurviveASkinWithoutPictures()
    {
        SkinFixture::load("nullimage");
        Timebar bar;
        bar.OnTimeChanged(10, 100);
        press(bar, QPoint(5, 1));
        Volume volume;
        press(volume, QPoint(5, 1));
        QCOMPARE(volume.value(), 100);
        equilizerSlider slider;
        press(slider, QPoint(0, 0));
        progress meter(206, 207);
        meter.OnTimeChanged(5, 10);
        SpectrumAnalyzer spectrum;
        spectrum.setLevel(100, 100, 100, 100, 100, 100, 100, 100, 100, 100);
        for (QWidget* widget :
             std::initializer_list<QWidget*>{&bar, &volume, &slider, &meter, &spectrum})
            widget->grab();
    }
};

QL_TEST_MAIN_IMPL(QApplication, TestPlayerControls)
#include "moc_panelhost.cpp"
#include "tst_playercontrols.moc"
