/*
 * Runs the options panel, which slides in and out from under a fixed line and holds a navigation
 * tree and a stack of settings pages. The option button's checked bit is the open or closed state;
 * a click starts a slide, while setCollapsed() jumps there at once. Both report each position to
 * slotValueChanged(), which moves the mask and decides how much of the panel picture to keep. That
 * picture starts at m_pictureTop, so whatever reads it first subtracts that row. setPlacement()
 * supplies the geometry the rest relies on, and the tree is built when the panel first opens.
 */
#include "playeroptionbrowser.h"

#include "animpicture.h"
#include "button.h"
#include "database.h"
#include "navigationview.h"
#include "preferencewidget.h"
#include "settingspage.h"
#include "skinatlas.h"

#include <QAccessible>
#include <QApplication>
#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace
{
constexpr int kAnimationInterval = 1000;
const QPoint kStackPos(92, 18);
const char* const kPositionKey = "NavigationViewOption";

// Where the options tree lies in the panel: the skin's "MAIN-Navi-Option-Pos" (x, y, width),
// else left of the page stack.
QRect treeRect()
{
    const QStringList parts =
        SettingsPage::skinValue(QStringLiteral("MAIN-Navi-Option-Pos")).split(QLatin1Char(','));
    // A missing or malformed skin value, or a width of 0 or less, takes the fallback. The height
    // stays 0 in both cases, because the tree finds its own height from its entries.
    if (parts.size() >= 3 && parts[2].trimmed().toInt() > 0)
        return QRect(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(),
                     parts[2].trimmed().toInt(), 0);
    return QRect(16, kStackPos.y(), 150, 0);
}

void drawFrame(QPainter* painter, const QSize& size, int top, int middle, int bottom)
{
    // Wider than its pictures, the panel repeats their middle column.
    const auto piece = [&size](int id) {
        const QImage picture = SkinAtlas::instance()->picture(id);
        return SkinAtlas::widened(picture, size.width(), picture.width() / 2);
    };
    const QImage topPiece = piece(top);
    const QImage bottomPiece = piece(bottom);
    painter->drawImage(0, 0, topPiece);
    // The middle picture fills what the end pieces leave: a panel 300 high with pieces of 40 and
    // 60 gets 200 rows from row 40. When nothing is left it is not drawn, and the bottom piece,
    // painted last, covers any overlap.
    const int middleHeight = size.height() - bottomPiece.height() - topPiece.height();
    if (middleHeight > 0)
        painter->drawImage(QRect(0, topPiece.height(), size.width(), middleHeight), piece(middle));
    painter->drawImage(0, size.height() - bottomPiece.height(), bottomPiece);
}

// The navigation entries of the options tree: top text, top id, row text, row id.
struct NaviEntry {
    const char* top;
    int topId;
    // Null for an entry without a row text; setupNavigation() then passes an empty string, and
    // rowId holds one of the NavigationView limits instead of a page.
    const char* row;
    int rowId;
};
const NaviEntry kEntries[] = {
    {"TEXT_CONFIG_NAVI_EQUALIZER", 20, nullptr, NavigationView::FirstRowId},
    {"TEXT_CONFIG_NAVI_SETTINGS", 22, nullptr, NavigationView::FirstRowId},
    {"TEXT_CONFIG_NAVI_SETTINGS", 22, "TEXT_CONFIG_NAVI_SETTINGS_GENERAL", 23},
    {"TEXT_CONFIG_NAVI_SETTINGS", 22, "TEXT_CONFIG_NAVI_SETTINGS_STATION", 24},
    {"TEXT_CONFIG_NAVI_SETTINGS", 22, "TEXT_CONFIG_NAVI_SETTINGS_RECORD", 25},
    {"TEXT_CONFIG_NAVI_SETTINGS", 22, "TEXT_CONFIG_NAVI_SETTINGS_PODCAST", 26},
    {"TEXT_CONFIG_NAVI_SETTINGS", 22, "TEXT_CONFIG_NAVI_SETTINGS_INTERNET", 27},
    {"TEXT_CONFIG_NAVI_SETTINGS", 22, nullptr, NavigationView::LastRowId},
    {"TEXT_CONFIG_NAVI_KONTAKT", 29, nullptr, NavigationView::FirstRowId},
    {"TEXT_CONFIG_NAVI_KONTAKT_IMPRINT", 33, nullptr, NavigationView::FirstRowId},
};
} // namespace

PlayerOptionBrowser::PlayerOptionBrowser(QWidget* parent)
    : QWidget(parent), m_optionButton(new Button(SkinPicture::PanelToggleButton, this)),
      m_pages(new PreferenceWidget(this)), m_animation(new animPicture(this))
{
    // As a toggle the button flips its checked bit on each click, which is what isCollapsed()
    // reads.
    m_optionButton->setToggle(true);
    setButtonText("TEXT_OPTIONEN_OEFFNEN");
    connect(m_optionButton, &Button::clicked, this, &PlayerOptionBrowser::slotOptionButtonClicked);
    connect(m_pages, &PreferenceWidget::tabOrderChanged, this,
            &PlayerOptionBrowser::updateTabOrder);
    m_pages->move(kStackPos);
    m_pages->hide();

    m_animation->setAnimation(SkinPicture::OptionsAnimation, kAnimationInterval);
    const QImage frame = SkinAtlas::instance()->pictureFrame(SkinPicture::OptionsAnimation, 0);
    // Clips the animation to the opaque part of its first frame, so its surroundings do not cover
    // the panel.
    if (!frame.isNull())
        m_animation->setMask(QBitmap::fromImage(frame.createAlphaMask()));

    const SkinAtlas* atlas = SkinAtlas::instance();
    resize(atlas->width(SkinPicture::OptionsTop),
           atlas->height(SkinPicture::OptionsBottom) + atlas->height(SkinPicture::OptionsTop));
    show();
}

void PlayerOptionBrowser::setButtonText(const char* key)
{
    const QString text = tr(key);
    m_optionButton->setAccessibleText(text);
    m_optionButton->setToolTip(text);
    // Changing the text alone need not reach a screen reader, so the new name is announced as
    // well.
    QAccessibleEvent event(m_optionButton, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void PlayerOptionBrowser::setPlacement(int width, int height, int expandedTop,
                                       int visibleWhenCollapsed, int buttonOffset)
{
    // Size and position fields come first, because setAnimationPos() and setCollapsed() at the end
    // compute the picture and the target rectangle from them.
    resize(width, height);
    m_expandedTop = expandedTop;
    m_currentTop = expandedTop;
    m_visibleWhenCollapsed = visibleWhenCollapsed;
    // The page stack fills the panel beside the tree, above the bottom strip.
    const SkinAtlas* atlas = SkinAtlas::instance();
    const int stackHeight = height - kStackPos.y() - atlas->height(SkinPicture::OptionsBottom) - 4;
    // The pages keep clear of a wide tree: the fallback tree ends at column 165, so they start at
    // 189 rather than 92.
    const int stackX = qMax(kStackPos.x(), treeRect().right() + 24);
    m_pages->move(stackX, kStackPos.y());
    // The width is held between 173 and 420: a 400 wide panel with the pages at 189 gives 195, a
    // 700 wide one is capped at 420. The height never drops below 279.
    m_pages->resize(qBound(173, width - stackX - 16, 420), qMax(279, stackHeight));
    setAnimationPos(buttonOffset);
    setCollapsed(true);
}

void PlayerOptionBrowser::setPanelWidth(int width)
{
    if (width == this->width())
        return;
    resize(width, height());
    // The picture is as wide as the panel and the button is centred in it, so both have to be
    // redone.
    setAnimationPos(m_buttonOffset);
    // The earlier mask has the old width and would cut off columns gained by widening.
    setMask(QRegion(0, cutRow(), width, height() - cutRow()));
}

void PlayerOptionBrowser::setExpandedTop(int top)
{
    m_expandedTop = top;
    m_currentTop = top;
    // If the cut now lies above the first row kept, painting would ask for rows the picture does
    // not have, so it is rebuilt in full.
    if (cutRow() < m_pictureTop)
        rebuildPixmaps(0);
}

void PlayerOptionBrowser::setVisibleWhenCollapsed(int rows)
{
    // The panel is not moved here; the value counts the next time collapsedRect() is used.
    m_visibleWhenCollapsed = rows;
}

void PlayerOptionBrowser::setAnimationPos(int buttonOffset)
{
    m_buttonOffset = buttonOffset;
    rebuildPixmaps();
    // The offset counts up from the bottom edge: at height 400 an offset of 30 puts the button at
    // row 370.
    m_optionButton->move((width() - m_optionButton->width()) / 2, height() - buttonOffset);
    update();
}

void PlayerOptionBrowser::rebuildPixmaps()
{
    rebuildPixmaps(isCollapsed() ? cutRow() : 0);
}

void PlayerOptionBrowser::rebuildPixmaps(int fromRow)
{
    // The panel paints itself opaque: the frame over a solid base, cut to the shape, so the
    // content area under it never shows through where no compositor blends. Only the rows from
    // fromRow down are kept: at rest collapsed that is the strip in view.
    fromRow = qBound(0, fromRow, qMax(0, height() - 1));
    const QSize pictureSize(width(), height() - fromRow);
    QImage shape(pictureSize, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        // drawFrame() works in whole-panel coordinates; the shift makes row fromRow land on the
        // picture's row 0.
        painter.translate(0, -fromRow);
        drawFrame(&painter, size(), SkinPicture::OptionsShapeTop, SkinPicture::OptionsShapeMiddle,
                  SkinPicture::OptionsShapeBottom);
    }
    QImage panel(pictureSize, QImage::Format_ARGB32_Premultiplied);
    const QImage middle = SkinAtlas::instance()->picture(SkinPicture::OptionsMiddle);
    QColor base = middle.isNull() ? palette().color(QPalette::Window)
                                  : middle.pixelColor(middle.width() / 2, middle.height() / 2);
    // The base must be opaque, or the shape's alpha would not be the only transparency left after
    // the cut.
    base.setAlpha(255);
    panel.fill(base);
    {
        QPainter painter(&panel);
        painter.translate(0, -fromRow);
        drawFrame(&painter, size(), SkinPicture::OptionsTop, SkinPicture::OptionsMiddle,
                  SkinPicture::OptionsBottom);
        // The shape image already begins at fromRow, so drawing it with the shift still set would
        // move it twice.
        painter.resetTransform();
        // DestinationIn keeps the panel's colours and multiplies them by the shape's alpha,
        // clearing everything outside the shape.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, shape);
    }
    // Cut to the shape over an opaque base, the panel's alpha is the shape's: it serves as the
    // mask too.
    m_panelPicture = QPixmap::fromImage(std::move(panel));
    m_pictureTop = fromRow;
    emit MaskChanged();
}

QRect PlayerOptionBrowser::expandedRect() const
{
    return QRect(0, m_expandedTop, width(), height());
}

QRect PlayerOptionBrowser::collapsedRect() const
{
    // Places the bottom edge m_visibleWhenCollapsed rows below the expanded top: with top 50, 20
    // visible rows and height 400 the panel starts at -330 and ends at 70.
    return QRect(0, m_expandedTop + m_visibleWhenCollapsed - height(), width(), height());
}

bool PlayerOptionBrowser::isCollapsed() const
{
    // Taken from the button and not from the geometry, so during a slide this already tells where
    // the panel is heading.
    return !m_optionButton->isChecked();
}

void PlayerOptionBrowser::setCollapsed(bool collapsed)
{
    // A slide still running would overwrite the geometry set below.
    if (m_slide)
        m_slide->stop();
    const QRect target = collapsed ? collapsedRect() : expandedRect();
    // The state is changed before slotValueChanged() runs, since that asks isCollapsed() whether
    // the picture may be trimmed. A disabled button is left as it is.
    if (!(m_optionButton->state() & Button::Disabled))
        m_optionButton->setState(collapsed ? 0 : Button::Checked);
    setGeometry(target);
    // No animation reports this jump, so the mask and picture are updated by hand.
    slotValueChanged(target);
    if (collapsed) {
        // Focus moves out before the widgets are hidden; otherwise Qt would choose the next focus
        // widget itself.
        returnFocus();
        if (m_navigation)
            m_navigation->hide();
        m_pages->hide();
    } else {
        setupNavigation();
        if (m_navigation)
            m_navigation->show();
        m_pages->show();
    }
    // Above the other panels: its mask keeps it below the line it comes out at, where the main
    // panel's lowest rows would otherwise cover the option button.
    raise();
}

QPixmap PlayerOptionBrowser::maskPixmap() const
{
    const int cut = cutRow();
    // Converts panel rows to picture rows: with the cut at 370, a full picture is copied from row
    // 370 and a strip kept from row 370 is copied from row 0.
    return m_panelPicture.copy(0, cut - m_pictureTop, m_panelPicture.width(),
                               m_panelPicture.height() - (cut - m_pictureTop));
}

void PlayerOptionBrowser::slideTo(const QRect& target)
{
    if (m_slide)
        m_slide->stop();
    auto* slide = new QPropertyAnimation(this, "geometry", this);
    slide->setDuration(SlideMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // Starting from the present geometry lets a click in mid-slide turn the panel round without a
    // jump.
    slide->setStartValue(geometry());
    slide->setEndValue(target);
    connect(slide, &QPropertyAnimation::valueChanged, this, &PlayerOptionBrowser::slotValueChanged);
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlayerOptionBrowser::slotOptionButtonClicked()
{
    // The button has already toggled its checked bit.
    switch (m_optionButton->state()) {
    case 0:
    case 1: {
        returnFocus();
        slideTo(collapsedRect());
        // The contents are hidden a fixed time after the click. The panel may have been opened
        // again by then, so the state is checked once more; with this as context the timer is
        // dropped if the panel is destroyed.
        QTimer::singleShot(EarlyHideMs, this, [this] {
            if (isCollapsed())
                slotCollapsed();
        });
        break;
    }
    case 2:
    case 3:
        setupNavigation();
        raise();
        slideTo(expandedRect());
        // A slide stopped before its end does not emit finished, so closing the panel halfway out
        // does not bring up the pages.
        connect(m_slide, &QPropertyAnimation::finished, this, &PlayerOptionBrowser::slotExpanded);
        break;
    default:
        break; // disabled
    }
}

void PlayerOptionBrowser::slotValueChanged(const QVariant& value)
{
    m_currentTop = value.toRect().top();
    const int cut = cutRow();
    // The first step out of the strip rebuilds the whole picture and sets m_pictureTop to 0; later
    // steps reuse it, and trimming waits for the exact collapsed position.
    if (cut < m_pictureTop)
        rebuildPixmaps(0); // coming out: the rows above the strip are needed
    else if (cut != m_pictureTop && isCollapsed() && value.toRect() == collapsedRect())
        rebuildPixmaps(cut); // at rest collapsed: only the strip is kept
    m_animation->move(9, cut + 2);
    // Neither painted nor under the mouse above the line the panel comes out at.
    setMask(QRegion(0, cut, width(), height() - cut));
    // maskPixmap() begins at the cut row, so its result can change with each step even when the
    // picture was not rebuilt.
    emit MaskChanged();
}

void PlayerOptionBrowser::slotExpanded()
{
    if (m_navigation)
        m_navigation->show();
    m_pages->show();
    setButtonText("TEXT_OPTIONEN_SCHLIESSEN");
}

void PlayerOptionBrowser::slotCollapsed()
{
    // Focus may have entered the tree or pages again between the click and the delayed call.
    returnFocus();
    if (m_navigation)
        m_navigation->hide();
    m_pages->hide();
    setButtonText("TEXT_OPTIONEN_OEFFNEN");
}

bool PlayerOptionBrowser::focusInside() const
{
    const QWidget* focus = QApplication::focusWidget();
    // There is no focus widget while none of the application's windows is active.
    return focus &&
           (m_pages->isAncestorOf(focus) ||
            (m_navigation && (focus == m_navigation || m_navigation->isAncestorOf(focus))));
}

void PlayerOptionBrowser::returnFocus()
{
    if (focusInside())
        m_optionButton->setFocus(Qt::OtherFocusReason);
}

void PlayerOptionBrowser::setupNavigation()
{
    // The tree is built once; later calls leave its selection and the current page alone.
    if (m_navigation)
        return;
    auto* tree = new NavigationView(1, this);
    m_navigation = tree;
    const QRect place = treeRect();
    tree->move(place.topLeft());
    tree->resize(place.width(), tree->height());
    for (const NaviEntry& entry : kEntries)
        tree->addNavItem(tr(entry.top), entry.topId, entry.row ? tr(entry.row) : QString(),
                         entry.rowId, 0);
    tree->adjustHeight();
    tree->setCursor(Qt::PointingHandCursor);
    // A click and keyboard activation lead to the same slot; where the desktop activates items on
    // a single click, it can run for both signals.
    connect(tree, &QTreeWidget::itemClicked, m_pages, &PreferenceWidget::slotNavigationItem);
    connect(tree, &QTreeWidget::itemActivated, m_pages, &PreferenceWidget::slotNavigationItem);

    // Without a stored position the general settings open. A stored "22|25" selects the recording
    // entry instead; text without a "|" keeps the defaults.
    int top = 22;
    int row = 23;
    const QString stored = Database::instance()->getSysVal(QLatin1String(kPositionKey), true);
    const QStringList parts = stored.split(QLatin1Char('|'));
    if (!stored.isEmpty() && parts.size() > 1) {
        top = parts[0].toInt(nullptr, 10);
        row = parts[1].toInt(nullptr, 10);
    }
    // A child created after its parent was shown stays hidden until told otherwise.
    tree->setVisible(!isCollapsed());
    tree->setCurrentNavItem(top, row);
    m_pages->showPage(row);
    updateTabOrder();
}

void PlayerOptionBrowser::updateTabOrder()
{
    // Tab goes from the button to the tree, then the page's widgets and the page stack. The tree
    // is left out until it exists, which is why setupNavigation() calls this again.
    QList<QWidget*> order{m_optionButton};
    if (m_navigation)
        order.append(m_navigation);
    order.append(m_pages->tabWidgets());
    order.append(m_pages);
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void PlayerOptionBrowser::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int cut = cutRow();
    // Only rows from the cut down are painted, read from the picture at the matching offset.
    painter.drawPixmap(0, cut, m_panelPicture, 0, cut - m_pictureTop, m_panelPicture.width(),
                       m_panelPicture.height() - (cut - m_pictureTop));
}

void PlayerOptionBrowser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Brings the panel above its siblings again each time it is shown.
    raise();
}

void PlayerOptionBrowser::mousePressEvent(QMouseEvent* event)
{
    // Presses on the panel (and those its buttons pass on) stay here: the main window would take
    // them as the start of moving the window, and never see their release.
    event->accept();
}

void PlayerOptionBrowser::mouseReleaseEvent(QMouseEvent* event)
{
    // QWidget's own handler ignores the event, which would hand the release to the parent although
    // the press was kept here.
    event->accept();
}
