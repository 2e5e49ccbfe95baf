/*
 * Puts a dialog on a darkening veil over a host widget and runs its life from fade-in to deletion.
 * The constructor sets up only the veil and the fader; buildFrame() then creates the header,
 * content and footer, and show() asks the veil for room, fades in and settles the keyboard focus.
 * Esc, the close button, a click in the navigation tree and, by default, the OK label all end in
 * onClose(), which starts the fade-out. When that fade finishes, onFadeOutReady() closes the
 * dialog and then the veil.
 */
#include "popupwidget.h"

#include "button.h"
#include "darkendisplay.h"
#include "fader.h"
#include "label.h"
#include "playerpopup.h"
#include "skinatlas.h"
#include "skinframe.h"
#include "windowhost.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QSpacerItem>
#include <QStringList>
#include <QTextLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPopupFocus, "quillmere.widgets.popupfocus", QtInfoMsg)

namespace
{
enum FontIndex { TitleFont = 31, OkFont = 33 };
const QMargins SideMargins(32, 0, 35, 0);
const QColor ContentColour(0xfd, 0xf9, 0xed);
// The text in at most maxLines lines of width, broken between words (within a word only when
// it alone is too wide); what the lines cannot hold ends the last one with an ellipsis.
QString titleLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line holds no text until its width is set: textStart() and textLength() below, and the
        // next createLine(), depend on this call.
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just its own share, so that
        // the ellipsis appears when something is left over. With maxLines 2, the first pass adds a
        // wrapped line and the second ends here; a remainder that fits is returned unchanged.
        if (lines.size() == maxLines - 1) {
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).trimmed(),
                                                   Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}
} // namespace

PopupWidget::PopupWidget(QWidget* host) : QWidget(nullptr)
{
    auto* veil = new DarkenDisplay;
    m_veil = veil;
    m_fader = new Fader(veil, this);
    m_host = host;
    if (WindowHost* windowHost = WindowHost::instance()) {
        if (QTreeWidget* tree = windowHost->navigationTree())
            connect(tree, &QTreeWidget::itemClicked, this, &PopupWidget::onClose);
    }
    veil->cover(host);
    setParent(veil);
    // The veil can change its place or size under the dialog, so each placement centres the dialog
    // again; the point passed on is not used.
    connect(veil, &DarkenDisplay::placed, this, [this] { onParentWindowMoved(QPoint()); });
}

PopupWidget::~PopupWidget()
{
    // Deleted by other means than the veil (the veil's own deletion is harmless here).
    if (m_veil)
        m_veil->deleteLater();
}

DarkenDisplay* PopupWidget::veil() const
{
    // Null once the veil is gone, and also while its ~QWidget runs, because qobject_cast goes by
    // the class the object has at that moment. Callers have to test the result.
    return qobject_cast<DarkenDisplay*>(m_veil.data());
}

QString PopupWidget::titleText() const
{
    return QString();
}

QString PopupWidget::buttonText() const
{
    return QString();
}

void PopupWidget::buildContent(QWidget*) {}

void PopupWidget::buildFrame()
{
    // This makes the close() in onFadeOutReady() delete the dialog as well.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(DefaultWidth, DefaultHeight);

    m_header = new QWidget(this);
    m_content = new QWidget(this);
    m_footer = new QWidget(this);

    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_content->setContentsMargins(SideMargins);
    // Runs before width() is read for the bars and the close button, so an override that resizes
    // the dialog gets a matching frame. The title label, OK label and close button are still null
    // at this point.
    buildContent(m_content);

    for (QWidget* bar : {m_header, m_footer}) {
        bar->setFixedHeight(BarHeight);
        bar->setFixedWidth(width());
    }
    m_footer->setFocusPolicy(Qt::NoFocus);

    m_closeButton = new Button(SkinPicture::CloseButton, m_header);
    m_closeButton->move(width() - m_closeButton->width() - 11, 9);
    m_closeButton->setToolTip(tr("TEXT_POPUP_CLOSE"));
    connect(m_closeButton, &Button::clicked, this, &PopupWidget::onClose);

    m_titleLabel = new Label(TitleFont, QString(), m_header);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setWordWrap(false);
    m_titleLabel->setClickable(false);
    // Needs the close button already moved to its final place, because a long title is measured up
    // to its x().
    placeTitle();

    auto* footerLayout = new QHBoxLayout(m_footer);
    footerLayout->setContentsMargins(SideMargins);
    footerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_okLabel = new Label(OkFont, buttonText(), m_footer);
    m_okLabel->setTextFormat(Qt::PlainText);
    m_okLabel->setWordWrap(false);
    m_okLabel->setClickable(true);
    m_okLabel->setHandCursor(true);
    m_okLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_okLabel->setFocusPolicy(Qt::StrongFocus);
    footerLayout->addWidget(m_okLabel);

    // The header is not in the layout; it stays at the dialog's top left corner, and this spacing
    // keeps its height free above the content.
    layout->addSpacing(BarHeight);
    layout->addWidget(m_content);
    layout->addWidget(m_footer);

    // Painted after buildContent() has had its chance to resize the dialog, since paintEvent()
    // only copies this pixmap.
    m_background = paintBackground();
    connect(m_okLabel, &Label::clicked, this, &PopupWidget::onOk);
    makeRoom();
    m_titleLabel->setFocus();
}

// A long title never gets less than TitleWidth. With the close button at x 400 it gets 400 - 6 -
// 18 = 376 px; where the sum falls below 309, it stays at 309.
void PopupWidget::placeTitle()
{
    const QFont titleFont = m_titleLabel->skinFont() ? QFont(*m_titleLabel->skinFont()) : font();
    const QFontMetrics metrics(titleFont);
    // A title wider than its place takes the header's room left of the close button.
    const int width = metrics.horizontalAdvance(titleText()) <= TitleWidth
                          ? int(TitleWidth)
                          : qMax(int(TitleWidth), m_closeButton->x() - TitleGap - TitleLeft);
    const QString text = titleLines(titleText(), titleFont, width, TitleLines);
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    // One line where it always stood; two share the header around the same middle.
    const int height = qMax(30, lines * metrics.lineSpacing());
    // The label is centred on y 19: the usual height of 30 puts its top at 4, while two lines of
    // 18 px make it 36 high with its top at 1.
    m_titleLabel->setGeometry(TitleLeft, 19 - height / 2, width, height);
    m_titleLabel->setText(text);
    // Screen readers get the full title, without the line break or the ellipsis.
    m_titleLabel->setAccessibleName(titleText());
}

void PopupWidget::makeRoom()
{
    if (DarkenDisplay* veil = this->veil())
        veil->makeRoomFor(size());
    // Comes after makeRoomFor(), which may have changed the size that the centring is computed
    // from.
    centreOnVeil();
}

QPixmap PopupWidget::paintBackground() const
{
    QPixmap background =
        paintSkinFrame(size(), {SkinPicture::DialogTopLeft, SkinPicture::DialogTopRight,
                                SkinPicture::DialogBottomLeft, SkinPicture::DialogBottomRight,
                                SkinPicture::DialogTop, SkinPicture::DialogBottom,
                                SkinPicture::DialogLeft, SkinPicture::DialogRight, 0});
    // The frame has no middle picture; left open, the veiled list would show through the
    // content, so it takes the content colour.
    const SkinAtlas* atlas = SkinAtlas::instance();
    // A QRect built from two points includes both of them, hence the - 1: with a width of 367 and
    // a right border of 10, the last filled column is 356.
    const QRect middle(
        QPoint(atlas->width(SkinPicture::DialogLeft), atlas->height(SkinPicture::DialogTopLeft)),
        QPoint(width() - atlas->width(SkinPicture::DialogRight) - 1,
               height() - atlas->height(SkinPicture::DialogBottomLeft) - 1));
    // In a dialog smaller than its borders the corners cross and there is no middle to fill.
    if (middle.isValid())
        QPainter(&background).fillRect(middle, ContentColour);
    return background;
}

void PopupWidget::centreOnVeil()
{
    if (m_veil)
        move((m_veil->width() - width()) / 2, (m_veil->height() - height()) / 2);
}

// QWidget::show() is not virtual, so a call through a QWidget pointer bypasses this method and its
// fade, placing and focus handling.
void PopupWidget::show()
{
    // The frame may have grown since it was built.
    makeRoom();
    // A notice over the window would cover the dialog.
    PlayerPopup::closeNoticesOver(window());
    m_fader->fadeIn();
    QWidget::show();
    raise();
    // A child that already asked for focus, such as the title in buildFrame(), keeps it. Otherwise
    // the dialog takes it, so that Enter and Esc reach keyPressEvent().
    if (!focusWidget() || !isAncestorOf(focusWidget()))
        setFocus(Qt::PopupFocusReason);
}

bool PopupWidget::event(QEvent* event)
{
    // Enter and Esc belong to the open dialog, not to shortcuts of the window below it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isDialogKey(key)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which then
            // arrives in keyPressEvent().
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PopupWidget::keyPressEvent(QKeyEvent* event)
{
    if (!isDialogKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when the OK label is hidden or disabled, so an Enter without effect does not
    // travel on to the parent widgets.
    event->accept();
    if (event->key() == Qt::Key_Escape)
        onClose();
    else if (m_okLabel && m_okLabel->isVisible() && m_okLabel->isEnabled())
        onOk();
}

bool PopupWidget::isDialogKey(const QKeyEvent* event)
{
    // Enter on the numeric keypad carries the keypad modifier, so that one is ignored; Ctrl+Enter
    // or Shift+Esc is not a dialog key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    return event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
           event->key() == Qt::Key_Enter;
}

void PopupWidget::fadeOut()
{
    m_fader->fadeOut();
}

void PopupWidget::onOk()
{
    onClose();
}

void PopupWidget::onClose()
{
    // A second close while fading out keeps the running fade.
    if (m_fader->isFadingOut() && m_fader->isRunning())
        return;
    // Connected here and not in the constructor, so that a plain fadeOut() does not close the
    // dialog. The unique connection keeps repeated calls from running onFadeOutReady() more than
    // once per fade.
    connect(m_fader, &Fader::FadeOutFinished, this, &PopupWidget::onFadeOutReady,
            Qt::UniqueConnection);
    m_fader->fadeOut();
}

void PopupWidget::onFadeOutReady()
{
    // With WA_DeleteOnClose, close() only schedules the deletion, so m_veil can still be read
    // below.
    close();
    if (m_veil)
        m_veil->close();
}

void PopupWidget::onParentWindowMoved(const QPoint&)
{
    centreOnVeil();
}

void PopupWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    qCDebug(lcPopupFocus) << "focus widget: " << QApplication::focusWidget() << focusWidget();
}
