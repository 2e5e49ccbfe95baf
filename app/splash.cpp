/*
 * Runs a timed start-up window from its layout to its hand-over to the main window. setup() has to
 * come first: it gathers the skin's values, composes the picture once into m_frame, which
 * paintEvent() only copies, and starts the time line. Each tick goes through timeInterval(), which
 * records m_elapsed; onSetSplashTimer() builds on that number to lengthen a running splash.
 * Timeout and close link meet in timeFinished(), where m_closedSent lets the signal out once.
 * closeOnceShown() then waits for the other window's expose event through eventFilter(), with a
 * timer as the limit.
 */
#include "splash.h"

#include "label.h"
#include "progress.h"
#include "skinatlas.h"
#include "skinentrypoints.h"
#include "windowshape.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimeLine>
#include <QWindow>

namespace
{
constexpr int kLabelFont = 43;

// The close link's place; a splash picture too small for it gets the link at its bottom.
const QRect kCloseLabelRect(QPoint(115, 405), QPoint(284, 454));
constexpr int kCloseLabelBottomMargin = 8;

// The skin's layout values, read without building the main panel.
class SkinValues final : public cSkinLayoutInterface
{
public:
    void setSizeLimits(int, int, int, int) override {}
    int addButton(int, int, int, int, bool) override { return 0; }
    int addDisplay(int, int, bool, QRect, int) override { return 0; }
    // The one callback that keeps anything: a key set twice holds its last value, while the
    // element calls around it are dropped and answer 0.
    void setValue(QString key, QString value) override { values.insert(key, value); }
    int addSpectrum(int, int) override { return 0; }
    int addTimebar(int, int) override { return 0; }
    int addVolume(int, int) override { return 0; }
    int addNavigationButton(int, int, int, bool) override { return 0; }

    QHash<QString, QString> values;
};

// The name goes in after the translation lookup, so each language can put the placeholder where
// its sentence needs it.
QString withPlayerName(const char* key, const QString& name)
{
    return Splash::tr(key).replace(QStringLiteral("##player##"), name);
}
} // namespace

Splash::Splash(const QString& playerName, QWidget* parent)
    : QWidget(parent), m_playerName(playerName), m_timeLine(new QTimeLine(1000, this)),
      m_infoLabel(new Label(this)),
      m_progress(new progress(SkinPicture::SplashProgressTrack, SkinPicture::SplashProgressFill,
                              this, Qt::Horizontal)),
      m_closeLabel(new Label(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Translucent only where a compositor runs; otherwise the frame's outline is the window's
    // mask (buildFrame()).
    const bool translucent = WindowShape::translucent();
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setAttribute(Qt::WA_NoSystemBackground, translucent);
    setAutoFillBackground(false);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint);
}

// A key the skin did not set, or a value that is no number, gives 0, so the built-in positions
// apply unshifted.
int Splash::skinValue(const char* key) const
{
    return m_skinValues.value(QString::fromLatin1(key)).toInt();
}

// Needs the final widget size and m_skinValues, so setup() calls it after both are set.
void Splash::buildFrame()
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    m_frame = QPixmap(size());
    m_frame.fill(Qt::transparent);
    QPainter painter(&m_frame);
    atlas->draw(&painter, 0, 0, SkinPicture::SplashFrame);
    // The logo is centred on a band 30 pixels high that starts at y 68, then shifted by the skin:
    // a logo 20 high with no shift lands at (30 - 20) / 2 + 68 = 73.
    atlas->draw(&painter, skinValue("SplashScreen-LogoPlusLeft") + 101,
                (30 - atlas->height(SkinPicture::SplashLogo)) / 2 +
                    skinValue("SplashScreen-LogoPlusTop") + 68,
                SkinPicture::SplashLogo);
    // Centres the wave in the width less 86, then moves it right by 90: frame 500 and wave 300
    // give (500 - 300 - 86) / 2 + 90 = 147.
    atlas->draw(&painter, (width() - atlas->width(SkinPicture::SplashWave) - 86) / 2 + 90, 148,
                SkinPicture::SplashWave);
    painter.end();
    WindowShape::applyShape(this, m_frame);
}

void Splash::setup()
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    SkinValues layout;
    if (const SkinEntryPoints* skin = atlas->entryPoints(); skin && skin->SetupElements)
        skin->SetupElements(&layout);
    // Kept as a member because buildFrame() and the label placement below read it through
    // skinValue(), while layout ends with this method.
    m_skinValues = layout.values;
    resize(atlas->width(SkinPicture::SplashFrame), atlas->height(SkinPicture::SplashFrame));
    buildFrame();

    m_infoLabel->setSkinFont(SkinAtlas::instance()->font(kLabelFont));
    // The right edge stays at 473, so a positive skin value widens the label to the left: 20 moves
    // the left edge from 219 to 199.
    const int left = 219 - skinValue("SplashScreen-InfoLabelPlusLeft");
    m_infoLabel->setGeometry(QRect(QPoint(left, 76), QPoint(473, 87)));
    m_infoLabel->setText(withPlayerName("TEXT_SPLASH_PLUS", m_playerName));
    m_infoLabel->setEnabled(false);

    m_duration = kStartDurationMs;
    m_elapsed = 0;
    m_progress->move(220, 99);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.topLeft() +
             QPoint((available.width() - width()) / 2, (available.height() - height()) / 2));
    }

    m_closeLabel->setSkinFont(SkinAtlas::instance()->font(kLabelFont));
    m_closeLabel->setText(withPlayerName("TEXT_SPLASH_CLOSE", m_playerName));
    QRect closeRect = kCloseLabelRect;
    // moveTo() keeps the size of 170 x 50. In a picture of 400 x 300 with text 20 high the link
    // moves to (115, 272) and would reach below the picture; the intersection then cuts it to 28
    // rows, the text plus the margin.
    if (!rect().contains(closeRect))
        closeRect.moveTo((width() - closeRect.width()) / 2,
                         height() - kCloseLabelBottomMargin - m_closeLabel->textHeight());
    m_closeLabel->setGeometry(closeRect.intersected(rect()));
    m_closeLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_closeLabel->hide();
    m_closeLabel->setClickable(true);
    m_closeLabel->setHandCursor(true);
    connect(m_closeLabel, &Label::clicked, this, &Splash::closeNow);

    connect(m_timeLine, &QTimeLine::valueChanged, this, &Splash::timeInterval);
    connect(m_timeLine, &QTimeLine::finished, this, &Splash::timeFinished);
    m_progress->setRange(0, m_duration);
    m_progress->setValue(0);

    timerStart();
    m_progress->setFocus(Qt::OtherFocusReason);
    show();
    raise();
}

void Splash::timerStart()
{
    // Linear is required: timeInterval() turns the curve's value back into milliseconds, and any
    // other curve would make m_elapsed differ from the real time.
    m_timeLine->setEasingCurve(QEasingCurve::Linear);
    m_timeLine->setDuration(m_duration);
    m_timeLine->setUpdateInterval(kStartUpdateMs);
    m_timeLine->start();
}

void Splash::timeInterval(qreal value)
{
    // The value runs from 0 to 1, so 0.2 of 3000 ms is 600.
    m_elapsed = int(m_duration * value);
    // The starting duration ends long before this limit, so the link appears only after
    // onSetSplashTimer() has lengthened the run.
    if (m_elapsed > kCloseLabelAfterMs && m_closeLabelAfter25s)
        m_closeLabel->show();
    m_progress->setValue(m_elapsed);
}

void Splash::onSetSplashTimer(int seconds)
{
    if (seconds < 1 || seconds > kMaxExtraSeconds)
        seconds = kDefaultExtraSeconds;
    // The bar continues from where it stands instead of starting again: 30 seconds asked for at
    // 1200 ms give a total of 31200. This is set before setCurrentTime(), whose value change
    // reaches timeInterval() and is multiplied by the new duration.
    m_duration = seconds * 1000 + m_elapsed;
    m_timeLine->stop();
    m_timeLine->setDuration(m_duration);
    m_progress->setRange(0, m_duration);
    m_timeLine->setUpdateInterval(kExtendedUpdateMs);
    // resume() goes on from this time, whereas start() would go back to 0. The new length must
    // already be set, since the position is a share of it.
    m_timeLine->setCurrentTime(m_elapsed);
    m_timeLine->resume();
}

void Splash::timeFinished()
{
    if (m_closedSent)
        return;
    // Set before the signal goes out, so a slot that leads back here cannot send it again.
    m_closedSent = true;
    // On the close link's path the time line is still running; stopping it ends the ticks.
    m_timeLine->stop();
    m_progress->setValue(m_duration);
    emit splash_closed();
}

void Splash::closeNow()
{
    // Does nothing when the time ran out earlier, so a late click only closes.
    timeFinished();
    close();
}

void Splash::closeOnceShown(QWidget* window)
{
    // Without a native window there is no expose event to wait for, so a null or not yet created
    // window closes the splash at once.
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || handle->isExposed()) {
        close();
        return;
    }
    m_awaited = handle;
    handle->installEventFilter(this);
    // While both show, the splash is a window of the main window's; the window system reads
    // the owner when the splash is mapped.
    if (QWindow* own = windowHandle(); own && own->transientParent() != handle) {
        // The hide and show map the splash again so that the new owner takes effect; hiding does
        // not count as closing, so WA_DeleteOnClose stays out of it.
        own->setTransientParent(handle);
        hide();
        show();
    }
    // Covers a window that is never exposed. The splash is the timer's context, so the call lapses
    // if the splash is deleted first.
    QTimer::singleShot(kHandOverLimitMs, this, &QWidget::close);
}

bool Splash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_awaited && event->type() == QEvent::Expose && m_awaited->isExposed()) {
        // Later expose events would otherwise queue further closes.
        m_awaited->removeEventFilter(this);
        // After the window's first frame.
        QTimer::singleShot(0, this, &QWidget::close);
    }
    // The event is only observed and still reaches the window.
    return QWidget::eventFilter(watched, event);
}

void Splash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_frame);
    // Queued: the paint reaches the screen when this event is over.
    if (!m_shownSent && windowHandle() && windowHandle()->isExposed()) {
        // Later repaints, such as the one after closeOnceShown() maps the splash again, must not
        // announce it a second time.
        m_shownSent = true;
        QMetaObject::invokeMethod(this, &Splash::shownOnScreen, Qt::QueuedConnection);
    }
}
