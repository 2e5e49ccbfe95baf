/*
 * Builds the panel from the skin's layout calls and finds its elements again by id, through weak
 * pointers that read null for ids the skin never used. Pictures come first: loadBackground() sets
 * m_skinWidth, against which the stretch column, placed points and panel width are measured. The
 * presenter has to exist before the layout too, because the meter and time bar are bound to it as
 * they are added. The option hover panel lives in a window of its own, built anew for the item and
 * moved when the panel's width changes.
 */
#include "playerview.h"

#include "button.h"
#include "followwindow.h"
#include "hoverwidget.h"
#include "label.h"
#include "logcategories.h"
#include "playerpanelhost.h"
#include "playerpresenter.h"
#include "scrolllabel.h"
#include "skinatlas.h"
#include "spectrumanalyzer.h"
#include "timebar.h"
#include "volume.h"
#include "windowhost.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPaintEvent>
#include <QPainter>

namespace
{
constexpr int HoverWindowWidth = 210;

// Two integers separated by a comma; missing parts read 0.
QPoint parsePair(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    return QPoint(parts.value(0).trimmed().toInt(), parts.value(1).trimmed().toInt());
}

// The height the option rows of a panel need: their lowest edge and the same margin below
// as above the first row, with the button's row above them.
int optionsHeight(const QWidget* panel)
{
    int top = -1;
    int bottom = -1;
    for (const QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Tests isHidden() and not isVisible(), because the panel is measured before it is shown,
        // when none of its children counts as visible.
        if (child->isHidden())
            continue;
        top = top < 0 ? child->y() : qMin(top, child->y());
        bottom = qMax(bottom, child->geometry().bottom());
    }
    if (bottom < 0)
        return 0;
    const int buttonRow = SkinAtlas::instance()->height(SkinPicture::OptionButton);
    // QRect::bottom() is the last pixel row inside, hence the 1. Rows from y 8 down to bottom 107
    // with a button 30 high need 107 + 1 + 8 + 30 = 146.
    return bottom + 1 + top + buttonRow;
}
} // namespace

PlayerView::PlayerView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

// Floating lines and the level meter are children and go with the panel; the hover window lies
// on the panel's parent.
PlayerView::~PlayerView()
{
    closeHoverWidget();
}

void PlayerView::setPlayerControl(PlayerControl* control)
{
    // The old presenter goes first and takes its connections with it. A new one is not bound to a
    // meter or time bar that already exists.
    delete m_presenter.data();
    m_presenter = control ? new PlayerPresenter(control, this) : nullptr;
}

void PlayerView::loadBackground()
{
    // Set before widenPictures(), since stretchColumn() rejects any column that is not below
    // m_skinWidth.
    m_skinWidth = SkinAtlas::instance()->width(SkinPicture::MainBackground);
    widenPictures(m_skinWidth);
}

void PlayerView::widenPictures(int width)
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    const int column = stretchColumn();
    m_background = QPixmap::fromImage(
        SkinAtlas::widened(atlas->picture(SkinPicture::MainBackground), width, column));
    m_shape = SkinAtlas::widened(atlas->picture(SkinPicture::MainShape), width, column);
    // The meter holds a cut of the background beneath it, which has to be renewed whenever the
    // picture changes.
    if (m_spectrum)
        m_spectrum->setBackdrop(m_background.copy(m_spectrum->geometry()));
    // Without a shape picture the panel stays rectangular rather than vanishing.
    if (m_shape.isNull())
        clearMask();
    else
        setMask(SkinAtlas::maskOf(m_shape));
}

void PlayerView::adjustToBackground()
{
    loadBackground();
    resize(m_background.size());
    m_hoverWidget = nullptr;
}

int PlayerView::stretchColumn() const
{
    // A missing or unreadable value fails toInt() and gives -1. So does any column while
    // m_skinWidth is still 0.
    bool ok = false;
    const int column = getSkinValue(QStringLiteral("MAIN-StretchColumn")).trimmed().toInt(&ok);
    return ok && column >= 0 && column < m_skinWidth ? column : -1;
}

QPoint PlayerView::placed(const QPoint& skinPoint) const
{
    // With pictures 400 wide, column 250 and a panel of 500, a point at x 300 moves to 400, while
    // one at x 250 stays.
    const int column = stretchColumn();
    if (column < 0 || skinPoint.x() <= column)
        return skinPoint;
    return skinPoint + QPoint(width() - m_skinWidth, 0);
}

void PlayerView::setPanelWidth(int width)
{
    if (m_skinWidth <= 0)
        return;
    const int column = stretchColumn();
    width = column < 0 ? m_skinWidth : qMax(width, m_skinWidth);
    const int shift = width - this->width();
    if (shift == 0)
        return;
    // The elements right of the stretch column keep their distance to the right edge.
    const int rightPart = column + this->width() - m_skinWidth;
    // With pictures 400 wide, column 250 and a present width of 500, rightPart is 350; going to
    // 560 moves a child at x 400 to 460. This comes before resize(), and widenPictures() after it
    // then cuts the meter's backdrop at its new place.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->x() > rightPart)
            child->move(child->x() + shift, child->y());
    resize(width, height());
    widenPictures(width);
    // Done after resize(), because hoverPlace() works out the option button's place from the
    // present width.
    if (m_hoverWindow)
        m_hoverWindow->move(hoverPlace(m_hoverWindow->parentWidget()));
    update();
}

QWidget* PlayerView::button(int id) const
{
    return m_buttons.value(id).data();
}

Button* PlayerView::playerButton(int id) const
{
    return qobject_cast<Button*>(button(id));
}

Timebar* PlayerView::timebar() const
{
    return qobject_cast<Timebar*>(button(TimebarId));
}

Volume* PlayerView::volume() const
{
    return m_volume.data();
}

SpectrumAnalyzer* PlayerView::spectrum() const
{
    return m_spectrum.data();
}

HoverWidget* PlayerView::hoverWidget() const
{
    return m_hoverWidget.data();
}

Label* PlayerView::displayWidget(int lineId) const
{
    return m_displays.value(lineId).data();
}

QString PlayerView::getSkinValue(const QString& key) const
{
    return m_skinValues.value(key);
}

void PlayerView::setDisplayText(int lineId, const QString& text)
{
    Label* line = displayWidget(lineId);
    if (!line)
        return;
    line->setText(text);
    line->setAccessibleName(text);
    // Put together from buttonText() each time, not from the button's present text, so earlier
    // line texts do not pile up.
    if (lineId == 1)
        if (Button* play = playerButton(SkinPicture::PlayButton))
            play->setAccessibleText(text + QLatin1Char(' ') + buttonText(SkinPicture::PlayButton));
}

QString PlayerView::buttonText(int id)
{
    const char* key = nullptr;
    switch (id) {
    case SkinPicture::PlayButton:
        key = "TEXT_BTN_PLAY";
        break;
    case SkinPicture::StopButton:
        key = "TEXT_BTN_STOP";
        break;
    case SkinPicture::RecordButton:
        key = "TEXT_BTN_RECORD";
        break;
    case SkinPicture::MuteButton:
        key = "TEXT_BTN_MUTE";
        break;
    case SkinPicture::HelpButton:
        key = "TEXT_MAIN_HELP";
        break;
    case SkinPicture::MinimiseButton:
        key = "TEXT_MAIN_MINIMIZE";
        break;
    case SkinPicture::CloseButton:
        key = "TEXT_MAIN_CLOSE";
        break;
    case SkinPicture::PauseButton:
        key = "TEXT_BTN_PAUSE";
        break;
    case SkinPicture::BackButton:
        key = "TEXT_BTN_BACK";
        break;
    case SkinPicture::ForwardButton:
        key = "TEXT_BTN_FORWARD";
        break;
    case SkinPicture::ExtraScreenButton:
        key = "TEXT_BTN_EXTRASCREEN";
        break;
    default:
        return QString();
    }
    return QCoreApplication::translate("PlayerView", key);
}

void PlayerView::setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    window->setMaximumSize(maxWidth, maxHeight);
    window->setMinimumSize(minWidth, minHeight);
}

int PlayerView::addButton(int id, int x, int y, int, bool toggle)
{
    registerButton(id, x, y, new Button(this), toggle);
    return 0;
}

int PlayerView::addNavigationButton(int id, int x, int y, bool toggle)
{
    // With a content area the button lies there, so x and y count from its corner and not the
    // panel's. It still shares the hash and the elementPressed signal with the panel's own
    // buttons.
    WindowHost* window = WindowHost::instance();
    QWidget* area = window ? window->contentArea() : nullptr;
    registerButton(id, x, y, new Button(area ? area : this), toggle);
    return 0;
}

void PlayerView::registerButton(int id, int x, int y, Button* button, bool toggle)
{
    button->setImageIndex(id);
    button->move(x, y);
    button->setToggle(toggle);
    const QString text = buttonText(id);
    button->setToolTip(text);
    button->setAccessibleText(text);
    if (id == 177 || id == 330 || id == 332)
        button->setFocusPolicy(Qt::NoFocus);
    connect(button, &Button::clicked, this, [this, id] { emit elementPressed(id); });
    m_buttons.insert(id, button);
}

int PlayerView::addDisplay(int lineId, int fontIndex, bool clickable, QRect rect, int alignment)
{
    Label* label = nullptr;
    if (lineId == 0 || lineId == 1) {
        auto* window = new followWindow(this);
        window->setGeometry(rect);
        label = new ScrollLabel(window);
        label->setGeometry(0, 0, rect.width(), rect.height());
        window->initFollow();
    } else {
        label = new Label(this);
        label->setGeometry(rect);
        if (lineId >= 2 && lineId <= 4)
            label->setFocusPolicy(Qt::NoFocus);
    }
    label->id = lineId;
    label->setSkinFont(SkinAtlas::instance()->font(fontIndex));
    label->setClickable(clickable);
    label->setAlignment(Qt::Alignment(alignment));
    label->setText(QString());
    label->setWordWrap(false);
    m_displays.insert(lineId, label);
    return 0;
}

void PlayerView::setValue(QString key, QString value)
{
    // Only stored: stretchColumn() and hoverPlace() read the values when needed, so a stretch
    // column set after loadBackground() shows in the pictures at the next widening.
    m_skinValues.insert(key, value);
}

int PlayerView::addSpectrum(int x, int y)
{
    auto* meter = new SpectrumAnalyzer(this);
    meter->placeAt(x, y);
    meter->setBackdrop(m_background.copy(meter->geometry()));
    meter->initFollow();
    // Stored before binding, since bindSpectrum() fetches the meter through spectrum().
    // addTimebar() keeps the same order.
    m_spectrum = meter;
    if (m_presenter)
        m_presenter->bindSpectrum();
    return 0;
}

int PlayerView::addTimebar(int x, int y)
{
    auto* bar = new Timebar(this, Qt::Horizontal);
    bar->move(x, y);
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setActive(false);
    m_buttons.insert(TimebarId, bar);
    if (m_presenter)
        m_presenter->bindTimebar();
    return 0;
}

int PlayerView::addVolume(int x, int y)
{
    auto* slider = new Volume(this, Qt::Horizontal);
    m_volume = slider;
    slider->move(x, y);
    // Connected before the stored value is set; the other way round the controller would not hear
    // of the starting volume.
    connect(slider, &QSlider::valueChanged, this, &PlayerView::volumeChanged);
    slider->setValue(Volume::storedVolume());
    return 0;
}

void PlayerView::closeHoverWidget()
{
    delete m_hoverWidget.data();
    if (m_hoverWindow)
        m_hoverWindow->close();
    m_hoverWidget = nullptr;
    m_hoverWindow = nullptr;
}

void PlayerView::initHoverWidget(int id, int type)
{
    qCDebug(lcWidgets) << "PlayerView::initHoverWidget";
    closeHoverWidget();

    const SkinAtlas* atlas = SkinAtlas::instance();
    // A fifth of the picture's width counts as the button's width, here and in hoverPlace(). A
    // picture 150 wide gives 30, so the closed panel is set up at x 180 of the window's 210.
    const int w = atlas->width(SkinPicture::OptionButton) / 5;
    const int h = atlas->height(SkinPicture::OptionButton);
    PlayerPanelHost* host = PlayerPanelHost::instance();

    // Open, the panel's rows come below its button, out of the panel onto what lies below it in
    // the window (the browse screen): the player's buttons above and beside the option button
    // stay in sight and within reach.
    QWidget* area = parentWidget() ? parentWidget() : this;
    auto* window = new followWindow(area);
    window->initFollow();
    HoverWidget* panel = host ? host->createHoverWidget(type, id, window) : nullptr;
    if (!panel) {
        // No panel for this play type: nothing beside the option button.
        delete window;
        return;
    }
    m_hoverWindow = window;
    m_hoverWidget = panel;

    panel->setup(HoverWindowWidth - w, 0, SkinPicture::OptionButton, SkinPicture::OptionPanelShape,
                 id);
    const QPoint place = hoverPlace(area);
    // Limited to what the area has below place, but never less than the button. With rows needing
    // 300, an area 500 high, place at y 260 and a button of 30, the height is qMax(30, qMin(300,
    // 240)) = 240.
    const int height = qMax(h, qMin(optionsHeight(panel), area->height() - place.y()));
    panel->setOpenHeight(height);
    window->setGeometry(place.x(), place.y(), HoverWindowWidth, height);
    // The window takes the mouse only where its panel is: the slider and buttons beside the
    // closed option button stay within reach.
    const auto followPanel = [window, panel] {
        // The panel's mask is built for its current rectangle at every animation step.
        const QRegion shape = panel->mask();
        // The mask is used only when the panel's geometry matches its current rectangle;
        // otherwise, or when it is empty, the plain rectangle serves. It is in the panel's
        // coordinates, hence the shift by pos().
        const bool shaped = !shape.isEmpty() && panel->geometry() == panel->currentRect();
        window->setMask(shaped ? shape.translated(panel->pos()) : QRegion(panel->geometry()));
        // Above the parts of the window shown since (the browse screen's pages).
        window->raise();
    };
    // With the window as context, the connections end with either the panel or the window, so
    // followPanel is not called through them with a dead pointer.
    connect(panel, &HoverWidget::animDisplayed, window, followPanel);
    connect(panel, &HoverWidget::geometrieChanged, window, followPanel);
    followPanel();
    panel->setVisible(true);
    panel->setCornerPictures(-1, -1);
    panel->update();
    window->show();
    update();
    activateWindow();
    if (WindowHost* windowHost = WindowHost::instance())
        windowHost->updateTabOrder();
}

QPoint PlayerView::hoverPlace(const QWidget* area) const
{
    const QPoint option = placed(parsePair(getSkinValue(QStringLiteral("MAIN-OptionButtonPos"))));
    const int w = SkinAtlas::instance()->width(SkinPicture::OptionButton) / 5;
    // The right edges align: an option button at x 300 and 30 wide puts the window's left edge at
    // 300 + 30 - 210 = 120. mapTo() requires area to be the panel or an ancestor of it.
    return mapTo(area, QPoint(option.x() + w - HoverWindowWidth, option.y()));
}

void PlayerView::openHoverWidget()
{
    if (!m_hoverWidget)
        return;
    m_hoverWidget->window()->activateWindow();
    // Opened from the keyboard: its first option takes the focus, and the panel closes when
    // the focus leaves it (or by Esc) as after any keyboard opening.
    m_hoverWidget->setFocus(Qt::ShortcutFocusReason);
    m_hoverWidget->open();
}

void PlayerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Source and target are the same rectangle, as the picture is drawn unscaled from the panel's
    // top left.
    painter.drawPixmap(dirty, m_background, dirty);
}
