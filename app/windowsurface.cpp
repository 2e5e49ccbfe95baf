/*
 * Composes the window's outline from its panels and paints the layer colour through it. compose()
 * draws the panels' shapes into one image, derives the widget mask from it and keeps its alpha in
 * m_shape; paint() and background() then multiply that alpha into m_layer. resized() refits the
 * panels before composing, because compose() reads their current places and sizes. Veils laid over
 * the window reach compose() through the event filter. The geometry methods at the end exchange
 * size and position with DbCore.
 */
#include "windowsurface.h"

#include "browserdummy.h"
#include "darkendisplay.h"
#include "dbcore.h"
#include "logcategories.h"
#include "playeroptionbrowser.h"
#include "playerview.h"
#include "qlsizegrip.h"
#include "skinapi.h"
#include "skinatlas.h"
#include "skinframe.h"
#include "startupgeometry.h"
#include "windowframehandler.h"
#include "windowparts.h"
#include "windowshape.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace
{
// Stands in when the skin's value does not split into exactly four parts, which includes the time
// before there is a player view.
const QColor kDefaultLayerColour(255, 255, 255, 150);
} // namespace

WindowSurface::WindowSurface(QWidget* window, const WindowParts* parts)
    : m_window(window), m_parts(parts), m_translucent(WindowShape::translucent())
{
    // m_translucent is settled once, here: the mask threshold and the layer's alpha follow the
    // same value later, so they agree with this attribute.
    window->setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    m_frameHandler = new WindowFrameHandler(window);
}

// ---- background ---------------------------------------------------------------------------

QColor WindowSurface::layerColour() const
{
    PlayerView* view = m_parts->playerView();
    const QString value = view ? view->getSkinValue("RGBA_COLOR_LAYER") : QString();
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 4)
        return kDefaultLayerColour;
    // Red, green, blue, alpha: "255, 255, 255, 150" gives the default colour. A part that is no
    // number counts as 0, and a value outside 0 to 255 makes the whole colour invalid.
    return QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(),
                  parts[2].trimmed().toInt(), parts[3].trimmed().toInt());
}

// Asks the panel for its own picture first and falls back to its mask or rectangle. Without a
// panel the result is a null pixmap, which drawShape() skips.
QPixmap WindowSurface::shapeOf(QWidget* panel) const
{
    if (!panel)
        return QPixmap();
    if (auto* web = qobject_cast<BrowserDummy*>(panel))
        return web->shapePicture();
    if (auto* options = qobject_cast<PlayerOptionBrowser*>(panel))
        return options->shapePicture();
    // Another panel with a shape of its own offers it as an invokable "shapePicture".
    QPixmap picture;
    // Looked up before the call, because invokeMethod() logs a warning for a method that does not
    // exist.
    const QMetaObject* meta = panel->metaObject();
    if (meta->indexOfMethod("shapePicture()") >= 0 &&
        QMetaObject::invokeMethod(panel, "shapePicture", Qt::DirectConnection,
                                  Q_RETURN_ARG(QPixmap, picture)))
        return picture;
    // Otherwise the panel's widget mask, or its whole rectangle.
    picture = QPixmap(panel->size());
    // A new pixmap's contents are undefined; without this the area outside the mask would hold
    // random alpha.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRegion region = panel->mask().isEmpty() ? QRegion(panel->rect()) : panel->mask();
    painter.setClipRegion(region);
    painter.fillRect(panel->rect(), Qt::black);
    return picture;
}

// Until the next compose() background() is null and paint() draws nothing, since a null image has
// an empty rectangle.
void WindowSurface::resetPixmaps()
{
    m_shape = QImage();
}

void WindowSurface::compose()
{
    const QSize size = m_window->size();
    PlayerView* view = m_parts->playerView();
    PlayerOptionBrowser* options = m_parts->optionBrowser();
    QWidget* content = m_parts->contentArea();
    QWidget* browser = m_parts->browserPanel();
    // isVisibleTo() also counts a panel as shown while the window itself is still hidden, so the
    // shape can be composed before the window appears.
    const bool browserShown = browser && browser->isVisibleTo(m_window);

    // The panels' shapes are drawn one at a time and dropped: only the window's shape is kept.
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        // The content area's place stays part of the window while the area is hidden: the
        // layer colour fills it, and nothing behind the window shows through.
        if (content)
            drawShape(painter, content->pos(), shapeOf(content));
        // From here on pixel bits are ORed. Two overlapping edges of alpha 128 stay at 128, where
        // source-over would raise them to about 192, and transparent pixels leave the content
        // area's shape untouched.
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        if (view)
            drawShape(painter, view->pos(), shapeOf(view));
        if (options)
            drawShape(painter, options, shapeOf(options));
        if (browserShown)
            drawShape(painter, browser, shapeOf(browser));
    }

    applyWindowMask(mask);

    m_layer = layerColour();
    // Without a compositor nothing behind the window shows through: the layer is opaque.
    if (!m_translucent)
        m_layer.setAlpha(255);
    m_shape = mask.convertToFormat(QImage::Format_Alpha8);
    // A hidden content area leaves an empty screen in its place, not a see-through layer.
    const bool contentHidden = content && !content->isVisibleTo(m_window);
    // An empty rectangle while the content area is shown makes paint() skip the screen picture.
    m_emptyPlace = contentHidden ? content->geometry() : QRect();
    m_emptyScreen = contentHidden ? paintSkinFrame(m_emptyPlace.size(), kScreenFrame) : QPixmap();
    m_window->update();
    coverWebPage();
}

void WindowSurface::coverWebPage()
{
    auto* web = qobject_cast<BrowserDummy*>(m_parts->browserPanel());
    if (!web)
        return;
    // Built from the panel's current top and shown height rather than its full geometry, so a
    // partly slid-in page counts with its visible part.
    const QRect page(web->x(), web->currentTop(), web->width(), web->shownHeight());
    bool covered = false;
    for (const DarkenDisplay* veil :
         m_window->findChildren<DarkenDisplay*>(Qt::FindDirectChildrenOnly))
        covered = covered || (veil->isVisible() && veil->geometry().intersects(page));
    const PlayerOptionBrowser* options = m_parts->optionBrowser();
    covered =
        covered || (options && options->isVisible() && options->geometry().bottom() > page.top());
    web->setPageCovered(covered);
}

// Expects an area inside m_shape, as paint() and background() pass it. A layer alpha of 150 under
// a shape alpha of 128 comes out as about 75, and under 0 as nothing.
QImage WindowSurface::backgroundOf(const QRect& area) const
{
    QImage part(area.size(), QImage::Format_ARGB32_Premultiplied);
    part.fill(m_layer);
    // The shape's alpha multiplies the colour's.
    QPainter painter(&part);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPoint(0, 0), m_shape, area);
    return part;
}

QPixmap WindowSurface::background() const
{
    return m_shape.isNull() ? QPixmap() : QPixmap::fromImage(backgroundOf(m_shape.rect()));
}

void WindowSurface::drawShape(QPainter& painter, const QPoint& at, const QPixmap& shape)
{
    if (!shape.isNull())
        painter.drawPixmap(at, shape);
}

// A panel at y 100 and 200 high whose shape is 60 high gets it at y 240, filling rows 240 to 299.
void WindowSurface::drawShape(QPainter& painter, const QWidget* panel, const QPixmap& shape)
{
    // A sliding panel's shape is its visible part, placed against the panel's bottom edge.
    drawShape(painter, QPoint(panel->x(), panel->geometry().bottom() + 1 - shape.height()), shape);
}

void WindowSurface::applyWindowMask(const QImage& panels)
{
    QRegion shape = WindowShape::regionOf(panels, m_translucent ? 1 : 128);
    // A mask also clips child widgets, so a veil over the whole window would be cut to the panels'
    // outline unless its rectangle joined the region.
    for (const DarkenDisplay* veil :
         m_window->findChildren<DarkenDisplay*>(Qt::FindDirectChildrenOnly))
        if (veil->isVisible() && veil->coversWindow())
            shape += veil->geometry();
    if (shape.isEmpty())
        m_window->clearMask();
    else if (shape != m_window->mask())
        m_window->setMask(shape);
}

void WindowSurface::paint(const QRect& area)
{
    const QRect shown = area & m_shape.rect();
    if (shown.isEmpty())
        return;
    QPainter painter(m_window);
    // Source mode replaces the old pixels, alpha included; blending would make a half-transparent
    // layer denser with each repaint.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(shown.topLeft(), backgroundOf(shown));
    const QRect empty = shown & m_emptyPlace;
    if (!empty.isEmpty()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The source rectangle is relative to the place: with the place at (10, 200), an area
        // starting at (10, 250) is taken from (0, 50) of the picture.
        painter.drawPixmap(empty, m_emptyScreen, empty.translated(-m_emptyPlace.topLeft()));
    }
}

void WindowSurface::resized(const QSize& old, const QSize& now)
{
    qCDebug(lcApp) << old << " -> " << now;
    // Works by difference, so each change must be passed once with its true old size: 800x600 to
    // 900x650 adds 100x50.
    if (QWidget* content = m_parts->contentArea())
        content->resize(content->size() + (now - old));
    fitTopPart();
    resetPixmaps();
    compose();
    if (qlSizeGrip* grip = m_parts->sizeGrip())
        grip->updatePosition();
}

void WindowSurface::fitTopPart()
{
    PlayerView* view = m_parts->playerView();
    if (!view)
        return;
    // The options panel copies the view's width, so the view has to be fitted first.
    view->setPanelWidth(m_window->width() - view->x());
    if (PlayerOptionBrowser* options = m_parts->optionBrowser())
        options->setPanelWidth(view->width());
}

// The cast needs a fully constructed child: while a base constructor still runs it yields null and
// the veil stays unwatched.
void WindowSurface::watchChild(QObject* child)
{
    if (auto* veil = qobject_cast<DarkenDisplay*>(child))
        veil->installEventFilter(this);
}

bool WindowSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (qobject_cast<DarkenDisplay*>(watched)) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Resize:
        case QEvent::Move:
            // The filter runs before the veil handles the event, so composing waits for the event
            // loop. With this object as context the call is dropped if the surface is destroyed
            // first.
            QTimer::singleShot(0, this, &WindowSurface::compose);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- geometry -----------------------------------------------------------------------------

QPoint WindowSurface::openingPosition() const
{
    DbCore* db = DbCore::instance();
    const QPoint stored(db->getSysVal("PlayerMainWindowPosX", true).toInt(),
                        db->getSysVal("PlayerMainWindowPosY", true).toInt());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Uses the window's present size, so a stored size has to be restored before this is asked.
    return mainWindowPosition(available, stored, m_window->size());
}

void WindowSurface::restoreSize()
{
    DbCore* db = DbCore::instance();
    const QSize stored = storedWindowSize(db->getSysVal("PlayerMainWindowWidth", true),
                                          db->getSysVal("PlayerMainWindowHeight", true),
                                          m_window->minimumSize(), m_window->maximumSize());
    // An invalid size leaves the window as it is.
    if (stored.isValid())
        m_window->resize(stored);
}

// The keys must stay the same as those read in openingPosition() and restoreSize().
void WindowSurface::saveGeometry()
{
    DbCore* db = DbCore::instance();
    db->setSysVal("PlayerMainWindowWidth", QString::number(m_window->width()), true);
    db->setSysVal("PlayerMainWindowHeight", QString::number(m_window->height()), true);
    db->setSysVal("PlayerMainWindowPosX", QString::number(m_window->x()), true);
    db->setSysVal("PlayerMainWindowPosY", QString::number(m_window->y()), true);
}
