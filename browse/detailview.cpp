/*
 * Draws a framed page, builds its blocks and navigation arrows, and animates its geometry between
 * a list row and the detail area. The constructor makes just the shortcuts; buildWidgets() does
 * the rest and reads the screen, so setScreen() has to come first. Arrow clicks and page keys end
 * up as nextClicked() or backClicked(), and whoever listens picks the new item and calls SetId().
 * A zoom hides the content, runs the animation and reports its end by a signal, after which
 * showContent() can bring the content back. Visibility and the arrows' enabled state together
 * decide which shortcuts are active.
 */
#include "detailview.h"

#include "browsescreen.h"
#include "detailcontentwidget.h"
#include "detailfunctionwidget.h"
#include "detailinfowidget.h"
#include "detailstatuswidget.h"
#include "playercontrol.h"
#include "skinapi.h"
#include "skinframe.h"
#include "skinwidgethelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{

// The page frame: corners at their own size, edges and centre stretched between them.
constexpr SkinFrame kPageFrame{
    SkinPicture::RowTopLeft,     SkinPicture::RowTopRight, SkinPicture::RowBottomLeft,
    SkinPicture::RowBottomRight, SkinPicture::RowTop,      SkinPicture::RowBottom,
    SkinPicture::RowLeft,        SkinPicture::RowRight,    SkinPicture::RowMiddle};

void makeTransparent(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, QBrush(Qt::transparent));
    widget->setPalette(palette);
}

// The cast is unchecked, so callers may pass nothing but key events; ShortcutOverride and key
// presses both qualify. Escape with a modifier held does not count.
bool isPlainEscape(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

DetailView::DetailView(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
    setStyleSheet(resourceText(QStringLiteral(":/channel_scrollbar")));
    setFocusPolicy(Qt::StrongFocus);

    // Esc belongs to the page while the focus is on it; the main window's own Esc would
    // otherwise make the key ambiguous (see event()).
    m_escShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_escShortcut, &QShortcut::activated, this, &DetailView::backToTheList);
    m_pageUpShortcut = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(m_pageUpShortcut, &QShortcut::activated, this, &DetailView::backItem);
    // Qt emits activatedAmbiguously() instead of activated() when another active shortcut has the
    // same key. Both are connected so that the key turns the page either way.
    connect(m_pageUpShortcut, &QShortcut::activatedAmbiguously, this, &DetailView::backItem);
    m_pageDownShortcut = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(m_pageDownShortcut, &QShortcut::activated, this, &DetailView::nextItem);
    connect(m_pageDownShortcut, &QShortcut::activatedAmbiguously, this, &DetailView::nextItem);
}

// The arrows belong to the host area; they go with the page.
DetailView::~DetailView()
{
    // The pointers are guarded: if the host area was destroyed first, they are already null and
    // the deletes do nothing.
    delete m_upArrow;
    delete m_downArrow;
}

void DetailView::buildWidgets()
{
    // Everything scrollable is a child of the inner widget, while the arrows hang on the host
    // outside the scroll area and so stay put when the content scrolls.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->verticalScrollBar()->setCursor(Qt::PointingHandCursor);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(m_scrollArea);
    makeTransparent(inner);
    m_scrollArea->setWidget(inner);
    // Lets the inner widget follow the viewport's width; with the horizontal bar switched off,
    // anything wider could not be reached.
    m_scrollArea->setWidgetResizable(true);
    makeTransparent(m_scrollArea->viewport());

    m_content = new DetailContentWidget(inner);
    m_info = new DetailInfoWidget(inner);
    if (m_screen)
        m_info->setTooltipArea(m_screen->screenWidget());
    m_status = new DetailStatusWidget(inner);
    m_function = new DetailFunctionWidget(inner);

    // Without a browse screen the arrows stay on the page rather than becoming windows.
    QWidget* host = m_screen ? m_screen->hostArea() : nullptr;
    // The parent also decides how placeArrows() computes positions, since a child's coordinates
    // are relative to its host.
    if (!host)
        host = this;
    m_upArrow = makeArrow(SkinPicture::DetailUpArrow, tr("TEXT_DETAILS_PFEIL_UP"), host);
    connect(m_upArrow, &Button::clicked, this, &DetailView::backItem);
    m_downArrow = makeArrow(SkinPicture::DetailDownArrow, tr("TEXT_DETAILS_PFEIL_DOWN"), host);
    connect(m_downArrow, &Button::clicked, this, &DetailView::nextItem);

    auto* page = new QHBoxLayout(this);
    page->setSpacing(0);
    page->setContentsMargins(0, 4, 8, 6);
    page->addWidget(m_scrollArea);

    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(10, 5, 0, 0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row);
    column->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_leftSpacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_rightSpacer = new QSpacerItem(12, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* right = new QWidget(inner);
    right->setFixedWidth(239);
    right->setMinimumHeight(263);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(1, 2, 0, 0);
    rightColumn->addWidget(m_info);
    rightColumn->addItem(new QSpacerItem(1, 13, QSizePolicy::Fixed, QSizePolicy::Fixed));
    rightColumn->addWidget(m_status);
    rightColumn->addStretch();
    rightColumn->addWidget(m_function);

    row->addItem(m_leftSpacer);
    // Only the content has a stretch factor, so it comes first for spare width, while the right
    // column stays at its fixed 239 pixels.
    row->addWidget(m_content, 1);
    row->addWidget(right, 0, Qt::AlignTop);
    row->addItem(m_rightSpacer);
}

Button* DetailView::makeArrow(int picture, const QString& text, QWidget* host)
{
    auto* arrow = new Button(picture, host);
    arrow->setAccessibleText(text);
    arrow->hide();
    // The filter sees enabled changes made from outside the page, which is how the page keys learn
    // that a neighbour has appeared or gone.
    arrow->installEventFilter(this);
    return arrow;
}

bool DetailView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and still reaches the arrow.
    if (event->type() == QEvent::EnabledChange &&
        (watched == m_upArrow.data() || watched == m_downArrow.data()))
        updateShortcuts();
    return QWidget::eventFilter(watched, event);
}

bool DetailView::event(QEvent* event)
{
    // Esc with the focus on the page: taken as a key press here, ahead of any shortcut of the
    // window with the same key.
    if (event->type() == QEvent::ShortcutOverride && isPlainEscape(event) &&
        m_escShortcut->isEnabled()) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void DetailView::keyPressEvent(QKeyEvent* event)
{
    // Accepting the ShortcutOverride in event() makes Qt deliver Escape as an ordinary key press,
    // which arrives here. The enabled check matches the one in event(), so both agree on whether
    // the page takes the key.
    if (isPlainEscape(event) && m_escShortcut->isEnabled()) {
        backToTheList();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DetailView::setVisible(bool visible)
{
    // Has to run first: updateShortcuts() asks isVisible(), which would still give the old state
    // before this call.
    QWidget::setVisible(visible);
    // The arrows live on the host area above the page: a page put away takes them along.
    if (!visible)
        setArrowsVisible(false);
    updateShortcuts();
    if (visible)
        setFocus(Qt::OtherFocusReason);
}

void DetailView::backToTheList()
{
    if (m_screen)
        m_screen->showListView();
}

void DetailView::updateShortcuts()
{
    // isVisible() is also false while a parent is hidden. For the page keys the arrows' enabled
    // state counts, not whether they are shown, so they keep working while setArrowsVisible(false)
    // has hidden the arrows.
    const bool visible = isVisible();
    m_escShortcut->setEnabled(visible);
    m_pageUpShortcut->setEnabled(visible && m_upArrow && m_upArrow->isEnabled());
    m_pageDownShortcut->setEnabled(visible && m_downArrow && m_downArrow->isEnabled());
}

void DetailView::SetId(int id, int second)
{
    // Another item lays its action lines out afresh; a refresh keeps them where they were.
    if (m_function && (id != m_id || second != m_second))
        m_function->forgetPlaces();
    m_id = id;
    m_second = second;
}

void DetailView::nextItem()
{
    emit nextClicked();
}

void DetailView::backItem()
{
    emit backClicked();
}

void DetailView::startZoom(bool zoomIn, const QRect& rowRect)
{
    if (m_scrollArea)
        m_scrollArea->hide();
    setArrowsVisible(false);
    QWidget* area = m_screen ? m_screen->detailArea() : nullptr;
    if (!area)
        return;
    // Both rectangles are stored before the animation starts, because zoomIn() and zoomOut() take
    // their end points from them. The page is a child of the detail area, so contentsRect() is
    // already in its coordinates.
    m_targetRect = area->contentsRect();
    m_startRect = rowRect;
    if (zoomIn) {
        setGeometry(m_startRect);
        this->zoomIn();
    } else {
        setGeometry(m_targetRect);
        zoomOut();
    }
    refresh();
}

void DetailView::animateGeometry(const QRect& end, void (DetailView::*finished)())
{
    // Stopping a zoom before its end does not emit finished(), so the replaced zoom reports
    // nothing. DeleteWhenStopped then frees it, and the guarded pointer becomes null by itself.
    if (m_zoom)
        m_zoom->stop();
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(ZoomMs);
    // Starts from the current geometry, so calling zoomIn() or zoomOut() directly during a zoom
    // continues from where the page is, without a jump.
    animation->setStartValue(geometry());
    animation->setEndValue(end);
    animation->setEasingCurve(QEasingCurve::Linear);
    connect(animation, &QPropertyAnimation::finished, this, finished);
    m_zoom = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DetailView::zoomIn()
{
    animateGeometry(m_targetRect, &DetailView::zoomInReady);
}

void DetailView::zoomOut()
{
    // The end of the animation is passed straight on to the animFinished() signal; zooming in goes
    // through zoomInReady() instead, as there is more to do.
    animateGeometry(m_startRect, &DetailView::animFinished);
}

void DetailView::zoomInReady()
{
    // Only the arrows come back here. The scroll area that startZoom() hid stays hidden until
    // showContent(true).
    setArrowsVisible(true);
    emit animFinishForVisble();
    refresh();
}

void DetailView::refresh()
{
    // A virtual call with the unchanged item, so a subclass loads and shows it again. Code in an
    // overriding SetId() must not call refresh(), or the two would call each other without end.
    SetId(m_id, m_second);
    if (m_info) {
        m_info->updateGeometry();
        m_info->update();
    }
    for (QWidget* block : {static_cast<QWidget*>(m_function), static_cast<QWidget*>(m_content),
                           static_cast<QWidget*>(m_status)})
        if (block)
            block->update();
    rebuildBackground();
    update();
}

void DetailView::showContent(bool show)
{
    if (m_scrollArea)
        m_scrollArea->setVisible(show);
    setArrowsVisible(show);
    refresh();
}

void DetailView::setArrowsVisible(bool visible)
{
    for (Button* arrow : {m_upArrow.data(), m_downArrow.data()})
        if (arrow)
            arrow->setVisible(visible);
    updateShortcuts();
}

bool DetailView::moveToNeighbour()
{
    // The enabled state of the arrows is the page's only knowledge of its neighbours. Downwards is
    // tried first, and the result tells whether a signal was sent, not whether the item changed.
    if (m_downArrow && m_downArrow->isEnabled()) {
        emit nextClicked();
        return true;
    }
    if (m_upArrow && m_upArrow->isEnabled()) {
        emit backClicked();
        return true;
    }
    return false;
}

void DetailView::placeArrows()
{
    QWidget* host = m_downArrow ? m_downArrow->parentWidget() : nullptr;
    if (host && m_upArrow) {
        const QRect inner = host->contentsRect();
        // Centred on the page wherever it sits in the host.
        const int left = host == this || !host->isAncestorOf(this) ? 0 : mapTo(host, QPoint()).x();
        // With the page 200 pixels into the host, 600 wide and an arrow 40 wide, x is 200 + 300 -
        // 20 - 3 = 477. The down arrow's width serves for both, so their left edges line up.
        const int x = left + width() / 2 - m_downArrow->width() / 2 - 3;
        m_upArrow->move(x, inner.top() + m_upArrow->height() - 2);
        m_downArrow->move(x, inner.bottom() - m_downArrow->height() + 2);
    }
    // The frame depends on the page size, and resizeEvent() gets here for each new size, including
    // the steps of a zoom that change it.
    rebuildBackground();
}

void DetailView::scrollToTop()
{
    if (m_scrollArea)
        m_scrollArea->verticalScrollBar()->setValue(0);
}

void DetailView::rebuildBackground()
{
    m_background = paintSkinFrame(size(), kPageFrame);
}

void DetailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painting only copies the stored pixmap; rebuildBackground() has to run whenever the size
    // changes.
    painter.drawPixmap(0, 0, m_background);
}

void DetailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeArrows();
}

void DetailView::setPlayerControl(PlayerControl* control)
{
    // Held by a guarded pointer, so playerControl() returns null once the controller is destroyed.
    m_control = control;
}

PlayerControl* DetailView::playerControl() const
{
    return m_control;
}
