/*
 * Builds a fixed-size card of title, text and picture and keeps it placed in its parent. The list
 * kind picks the text key and the picture in the constructor, which also lays out the labels and
 * paints the background a single time. After that the position is what changes: centre() runs on
 * show, at once from the event filter where the card does not fit inside its parent, and after a
 * delay when the host reports a resize.
 */
#include "firsthelppopup.h"

#include "apppaths.h"
#include "label.h"
#include "skinatlas.h"
#include "skinframe.h"
#include "windowhost.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace
{
enum FontIndex { TitleFont = 45, TextFont = 46 };
constexpr int ResizeDelayMs = 500;
} // namespace

const char* FirstHelpPopup::textKey(int listKind)
{
    switch (listKind) {
    case 3:
        return QT_TR_NOOP("TEXT_FIRSTSTEPS_FAV");
    case 8:
        return QT_TR_NOOP("TEXT_FIRSTSTEPS_SENDUNGEN_MY");
    case 10:
        return QT_TR_NOOP("TEXT_FIRSTSTEPS_SENDUNGEN_NOW");
    case 11:
        return QT_TR_NOOP("TEXT_FIRSTSTEPS_SENDUNGEN_WISHLIST");
    case 12:
    case 17:
    case 19:
    case 20:
        return QT_TR_NOOP("TEXT_FIRSTSTEPS_PODCASTS");
    case 14:
        return QT_TR_NOOP("TEXT_FIRSTSTEPS_RECORD_ALL");
    case 15:
        return QT_TR_NOOP("TEXT_FIRSTSTEPS_RECORD_NEW");
    case 16:
        return QT_TR_NOOP("TEXT_FIRSTSTEPS_RECORD_TIMER");
    default:
        return "";
    }
}

int FirstHelpPopup::picture(int listKind)
{
    switch (listKind) {
    case 3:
        return SkinPicture::FirstStepsFavorites;
    case 8:
    case 10:
        return SkinPicture::FirstStepsPodcasts;
    case 11:
        return SkinPicture::FirstStepsDownloads;
    case 12:
    case 17:
    case 19:
    case 20:
        return SkinPicture::FirstStepsLists;
    case 14:
    case 15:
        return SkinPicture::FirstStepsRecordings;
    case 16:
        return SkinPicture::FirstStepsTimer;
    default:
        return 0;
    }
}

FirstHelpPopup::FirstHelpPopup(int listKind, QWidget* parent)
    : QWidget(parent), m_listKind(listKind), m_pictureId(picture(listKind))
{
    resize(DefaultWidth, DefaultHeight);
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    setPalette(transparent);
    setAutoFillBackground(true);

    const char* key = textKey(listKind);
    if (*key)
        m_text = tr(key).replace("##player##", AppPaths::playerName());
    m_pictureWidth = m_pictureId ? SkinAtlas::instance()->width(m_pictureId) : 0;

    centre();
    m_titleLabel = new Label(TitleFont, tr("TEXT_FIRSTSTEPS_TITEL"), this);
    m_titleLabel->setGeometry(19, 14, width() - 40, m_titleLabel->textHeight());
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    m_textLabel = new Label(TextFont, m_text, this);
    const int textTop = m_titleLabel->textHeight() + 24;
    // With a picture 120 wide the text gets 416 - 120 - 60 = 236 px and ends at x 258, 8 px left
    // of the picture, which paintEvent() draws at 416 - 120 - 30 = 266. Without a picture the
    // width is 236 as well.
    const int textWidth = m_pictureWidth < 2 ? width() - 180 : width() - m_pictureWidth - 60;
    m_textLabel->setGeometry(22, textTop, textWidth, height() - textTop);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setWordWrap(true);
    // Painted once for the size set above; a later resize() of the card would need it painted
    // again.
    m_background = paintBackground();

    if (WindowHost* host = WindowHost::instance())
        connect(host, &WindowHost::contentResized, this, &FirstHelpPopup::onParentResize);
    // Made before its parent has its size (a first start), it would stay at the top left.
    if (parent)
        parent->installEventFilter(this);
}

void FirstHelpPopup::showEvent(QShowEvent* event)
{
    // Catches up with a parent that got or changed its size since the last placing.
    centre();
    QWidget::showEvent(event);
}

bool FirstHelpPopup::eventFilter(QObject* watched, QEvent* event)
{
    // A card placed before its parent had a size, or pushed to its top left by a parent
    // smaller than itself, moves at once; one centred inside follows the content area's
    // resizes after their delay.
    if (watched == parentWidget() && event->type() == QEvent::Resize &&
        (m_squeezed || !parentWidget()->rect().contains(geometry())))
        centre();
    return QWidget::eventFilter(watched, event);
}

void FirstHelpPopup::centre()
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    // An area smaller than the card keeps its title and text in sight.
    const QPoint centred((parent->width() - width()) / 2, (parent->height() - height()) / 2 + 10);
    // In a parent of 800 x 600 the card goes to (192, 177). In one of 300 x 200 the centred place
    // would be (-58, -23), so it goes to (0, 0) and counts as squeezed, which makes eventFilter()
    // place it again at the parent's next resize.
    const QPoint pos(qMax(0, centred.x()), qMax(0, centred.y()));
    m_squeezed = pos != centred;
    if (pos != this->pos())
        move(pos);
}

void FirstHelpPopup::onParentResize()
{
    // Each resize starts its own timer. With the card as context object, Qt drops the call when
    // the card is destroyed before the delay is over.
    QTimer::singleShot(ResizeDelayMs, this, &FirstHelpPopup::onResize);
}

void FirstHelpPopup::onResize()
{
    centre();
}

QPixmap FirstHelpPopup::paintBackground() const
{
    return paintSkinFrame(size(), kPanelFrame);
}

void FirstHelpPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    if (m_pictureId)
        SkinAtlas::instance()->draw(&painter, width() - m_pictureWidth - 30, 68, m_pictureId);
}
