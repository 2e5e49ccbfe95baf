/*
 * Shows messages and questions in a skinned dialog window that sizes, places and shows itself
 * while it is constructed, so answers are added to a popup already on screen. Clicking an answer
 * stores its id in chosenAnswer and closes the window; the hide event then emits closed(), and the
 * callback given to ask() reads chosenAnswer. Text that needs more room makes the label, the
 * answer row and the window grow together, and a resize redraws the background to give the window
 * its new outline. A SkinAtlas instance must exist before the first popup is built, while a
 * missing WindowHost only means that the popup follows no window.
 */
#include "playerpopup.h"

#include "animpicture.h"
#include "fader.h"
#include "label.h"
#include "skinatlas.h"
#include "windowhost.h"
#include "windowshape.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace
{
enum FontIndex { AnswerFont = 33, TitleFont = 36, TextFont = 37, NoticeFont = 46 };
constexpr int MainWindowLift = 140;
constexpr int AnswerRowInset = 12;
// Between an answer and a separator.
constexpr int AnswerSpacing = 4;
// Distance to an area the popup keeps clear of.
constexpr int ClearGap = 4;

// Global top left corner of `parent`, and its size; the primary screen without a parent.
QRect area(const QWidget* parent)
{
    if (parent)
        return QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Where a popup of `size` placed at `pos` goes so that it does not cover the area the window
// keeps clear: above that area, or below it when there is no room above on the screen.
QPoint clearOfKeptArea(const QPoint& pos, const QSize& size)
{
    // Only the vertical position changes. With rows 500 to 599 kept clear, a popup 150 px high
    // moves to rows 347 to 496; if the screen's available area starts below row 347, it goes to
    // rows 604 to 753 instead.
    const WindowHost* host = WindowHost::instance();
    const QRect clear = host ? host->keptClear() : QRect();
    QRect popup(pos, size);
    if (!clear.isValid() || !clear.intersects(popup))
        return pos;
    const QScreen* screen = QGuiApplication::screenAt(clear.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    popup.moveBottom(clear.top() - ClearGap);
    // Without any screen to measure against, the place above the kept area is taken as it is.
    if (!screen || popup.top() >= screen->availableGeometry().top())
        return popup.topLeft();
    popup.moveTop(clear.bottom() + 1 + ClearGap);
    return popup.topLeft();
}

void setPainterHints(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
}
} // namespace

PlayerPopup::PlayerPopup(const QString& title, const QString& text, int kind, QWidget* parent)
    : QLabel(parent), m_title(title), m_text(text), m_kind(kind), m_parent(parent)
{
    m_fader = new Fader(this, this);
    WindowHost* host = WindowHost::instance();
    if (host) {
        connect(host, &WindowHost::windowMoved, this, &PlayerPopup::onParentWindowMoved);
        connect(host, &WindowHost::keptClearChanged, this, &PlayerPopup::placeOverParent);
    }

    const int picture =
        hasBigBackground() ? SkinPicture::PopupBigBackground : SkinPicture::PopupBackground;
    const SkinAtlas* atlas = SkinAtlas::instance();
    // The size comes first because the child geometries below are computed from width().
    resize(atlas->width(picture), atlas->height(picture));

    setAttribute(Qt::WA_NoSystemBackground);
    setEnabled(true);

    // The answer row spans the card but its rounded edges; the answers and their separators
    // take all of its width ("Weiter aufnehmen | Aufnahme beenden" needs 273 px in the skin's
    // answer font).
    m_answerRow = new QWidget(this);
    m_answerRow->setGeometry(AnswerRowInset, 92, width() - 2 * AnswerRowInset, 35);
    auto* answerLayout = new QHBoxLayout(m_answerRow);
    answerLayout->setContentsMargins(0, 0, 0, 0);
    answerLayout->setSpacing(AnswerSpacing);

    m_titleLabel = new Label(TitleFont, title, this);
    // Plain text keeps markup characters in a caller's title literal instead of formatting them.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFocusPolicy(Qt::NoFocus);
    m_titleLabel->setAccessibleName(title + text);
    m_titleLabel->setGeometry(19, 14, width() - 40, 53);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The title box reaches 4 px into the text line below it: lift the title clear of it.
    m_titleLabel->setContentsMargins(0, 0, 0, 6);

    m_textLabel = new Label(TextFont, text, this);
    m_textLabel->setTextFormat(Qt::PlainText);
    // The keyboard goes to the answers, or to the popup itself when it has none.
    m_textLabel->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    m_textLabel->setGeometry(22, 63, width() - 40, 35);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Needs the answer row and the label's final width, since it moves the one and wraps the text
    // to the other. It also has to run before placeOverParent(), which centres by the final
    // height.
    fitTextHeight();

    // For kind 3 the timer stays null, so every use of m_autoClose checks it first.
    if (kind != 3) {
        m_autoClose = new QTimer(this);
        m_autoClose->setInterval(AutoCloseMs);
        connect(m_autoClose, &QTimer::timeout, this, &PlayerPopup::closePopup);
        m_autoClose->start();
    }

    // A dialog of the main window even when it names no parent of its own.
    WindowShape::makeTopLevel(this, Qt::Dialog,
                              parent ? nullptr : (host ? host->mainWindow() : nullptr));
    // Kinds 4 and 5 outlive their closing so that chosenAnswer can still be read; the callback set
    // up in ask() deletes them.
    if (kind != 4 && kind != 5)
        setAttribute(Qt::WA_DeleteOnClose);

    placeOverParent();

    if (kind != 2 && kind != 4)
        m_fader->fadeIn();
    show();
}

void PlayerPopup::placeOverParent()
{
    // Example: over a main window of 1000 x 700 at (100, 50), a popup of 320 x 140 is centred at
    // (440, 330) and then lifted to (440, 190). Over another parent it would stay at (440, 330),
    // before the kept area is considered.
    const QRect over = area(m_parent);
    QPoint pos =
        over.topLeft() + QPoint((over.width() - width()) / 2, (over.height() - height()) / 2);
    const WindowHost* host = WindowHost::instance();
    if (m_parent && host && m_parent == host->mainWindow())
        pos.ry() -= MainWindowLift;
    move(clearOfKeptArea(pos, size()));
}

Label* PlayerPopup::addButton(int id, const QString& text)
{
    // A question must wait for its answer, however long that takes.
    if (m_autoClose)
        m_autoClose->stop();

    auto* answer = new Label(AnswerFont, text, this);
    answer->setTextFormat(Qt::PlainText);
    answer->setWordWrap(false);
    // Wide enough for the answer in every state of its font: a focused or hovered answer grows.
    answer->setFixedWidth(answer->widestTextWidth(answer->text()) + 2);
    answer->id = id;
    answer->setHandCursor(true);
    answer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    answer->setClickable(true);

    auto* row = static_cast<QHBoxLayout*>(m_answerRow->layout());
    // The first answer is preceded by a stretch that pushes the row to the right edge; each later
    // one is preceded by a separator. Separators are not entered in m_answers, so the keyboard
    // handling never picks one.
    if (!m_answers.isEmpty()) {
        auto* separator = new Label(AnswerFont, tr("TEXT_EXTRA_TRENNER"), m_answerRow);
        separator->setFocusPolicy(Qt::NoFocus);
        separator->setWordWrap(false);
        row->addWidget(separator, 0, Qt::AlignRight);
        separator->setEnabled(false);
        separator->show();
    } else {
        row->addStretch();
    }
    m_answers.append(answer);
    row->addWidget(answer, 0, Qt::AlignRight);
    answer->show();
    // Connected before the caller receives the answer, so with direct connections the popup has
    // already stored the id and closed when the caller's own slots run.
    connect(answer, &Label::clicked, this, &PlayerPopup::btn_clicked);
    if (m_answers.size() == 1) {
        // A question takes the keyboard, its first answer the focus.
        answer->setFocus(Qt::PopupFocusReason);
        if (isVisible())
            activateWindow();
    }
    return answer;
}

void PlayerPopup::removeButtons()
{
    if (m_autoClose)
        m_autoClose->start(AutoCloseMs);
    for (Label* answer : qAsConst(m_answers)) {
        m_answerRow->layout()->removeWidget(answer);
        // An answer taken out of the row no longer shows or answers.
        answer->hide();
    }
}

void PlayerPopup::ask(QObject* context, std::function<void(int)> onAnswer)
{
    // The flag is shared by all copies of the callback, so a popup that is hidden, shown and
    // hidden again still reports only once.
    auto answered = std::make_shared<bool>(false);
    auto finish = [this, answered, onAnswer = std::move(onAnswer)] {
        if (std::exchange(*answered, true))
            return;
        // The answer is copied before the callback runs. deleteLater() only schedules the
        // deletion, so the popup still exists while onAnswer executes, unless that starts work
        // which processes the deletion.
        const int answer = chosenAnswer;
        deleteLater();
        if (onAnswer)
            onAnswer(answer);
    };
    // The receiver bounds the connection's life: once context is destroyed, closing the popup no
    // longer calls onAnswer.
    QObject* receiver = context ? context : this;
    // An already hidden popup will not emit closed() for this caller, so the callback is queued
    // instead. It therefore runs after ask() has returned, never inside it.
    if (!isWindow() || !isVisible()) {
        QMetaObject::invokeMethod(receiver, finish, Qt::QueuedConnection);
        return;
    }
    connect(this, &PlayerPopup::closed, receiver, finish);
}

void PlayerPopup::setText(const QString& text)
{
    m_text = text;
    m_textLabel->setText(text);
    fitTextHeight();
}

void PlayerPopup::fitTextHeight()
{
    // The text is measured word-wrapped at the label's inner width, with a height limit large
    // enough not to matter. If a label 35 px high needs 60 px including its margins, extra is 25:
    // the label becomes 60 px high, the answer row moves from y 92 to 117 and the popup grows by
    // 25 px.
    const QMargins margins = m_textLabel->contentsMargins();
    const int textWidth = m_textLabel->width() - margins.left() - margins.right();
    const QRect needed =
        QFontMetrics(m_textLabel->font())
            .boundingRect(QRect(0, 0, qMax(1, textWidth), 100000),
                          int(m_textLabel->alignment()) | Qt::TextWordWrap, m_textLabel->text());
    const int extra = needed.height() + margins.top() + margins.bottom() - m_textLabel->height();
    // Growth is one-way: a shorter text set later leaves the size as it is.
    if (extra <= 0)
        return;
    // The whole text shows: the text, the answers below it and the popup grow together.
    m_textLabel->resize(m_textLabel->width(), m_textLabel->height() + extra);
    m_answerRow->move(m_answerRow->x(), m_answerRow->y() + extra);
    resize(width(), height() + extra);
}

void PlayerPopup::drawBackground(QPainter& painter) const
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    const bool big = hasBigBackground();
    const int picture = big ? SkinPicture::PopupBigBackground : SkinPicture::PopupBackground;
    if (height() <= atlas->height(picture)) {
        atlas->draw(&painter, 0, 0, picture);
        return;
    }
    // Taller than the picture (a long text or the big form): top and bottom pieces with the
    // middle stretched between them.
    const int top = big ? SkinPicture::PopupBigTallTop : SkinPicture::PopupTallTop;
    const int bottom = big ? SkinPicture::PopupBigTallBottom : SkinPicture::PopupTallBottom;
    const int middle = big ? SkinPicture::PopupBigTallMiddle : SkinPicture::PopupTallMiddle;
    atlas->draw(&painter, 0, 0, top);
    atlas->draw(&painter, 0, height() - atlas->height(bottom), bottom);
    // With a popup 200 px high, a top piece of 40 and a bottom piece of 50, the middle is
    // stretched over 110 px from y 40 and the bottom starts at y 150. When the two end pieces
    // already meet, no middle is drawn.
    const int middleHeight = height() - atlas->height(top) - atlas->height(bottom);
    if (middleHeight > 0)
        atlas->drawStretched(&painter, 0, atlas->height(top), width(), middleHeight, middle);
}

void PlayerPopup::closePopup()
{
    if (m_kind == 2 || m_kind == 4) {
        close();
        return;
    }
    // A second request during the fade-out, such as another timer tick, must not start the fade
    // again.
    if (m_fader->isFadingOut() && m_fader->isRunning())
        return;
    // The window closes only when the fade has ended. The unique connection keeps repeated
    // requests from adding further close() calls.
    connect(m_fader, &Fader::FadeOutFinished, this, &QWidget::close, Qt::UniqueConnection);
    m_fader->fadeOut();
}

void PlayerPopup::closeNoticesOver(const QWidget* window)
{
    if (!window)
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        auto* popup = qobject_cast<PlayerPopup*>(widget);
        const QWidget* over = popup ? popup->parentWidget() : nullptr;
        // The parent may be any widget inside the window, so its top-level window is compared.
        // Popups without a parent widget are left open.
        if (popup && popup->isVisible() && popup->m_kind <= 2 && over && over->window() == window)
            popup->closePopup();
    }
}

void PlayerPopup::onParentWindowMoved(const QPoint&)
{
    const QRect over = area(m_parent);
    move(clearOfKeptArea(
        over.topLeft() + QPoint((over.width() - width()) / 2, (over.height() - height() + 30) / 2),
        size()));
}

void PlayerPopup::btn_clicked()
{
    // The id has to be stored before close(), because closing emits closed() and the callback of
    // ask() reads chosenAnswer then. The id is taken from the sender, so a direct call leaves
    // chosenAnswer unchanged.
    if (const auto* answer = qobject_cast<const Label*>(sender()))
        chosenAnswer = answer->id;
    close();
}

void PlayerPopup::mousePressEvent(QMouseEvent*)
{
    // A click closes a plain message at once, without the fade-out that closePopup() gives most
    // kinds.
    if (m_answers.isEmpty() && m_kind != 3)
        close();
}

void PlayerPopup::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool confirm = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    const bool cancel = key == Qt::Key_Escape;
    // The keypad modifier is ignored because the Enter key of the number pad carries it.
    // Combinations such as Shift+Enter go on to the base class.
    if ((!confirm && !cancel) || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    const QList<Label*> answers = shownAnswers();
    // The key was accepted above, so a kind 3 popup without answers swallows it and stays open.
    if (answers.isEmpty()) {
        if (m_kind != 3)
            close();
        return;
    }
    if (confirm) {
        // Focus may be on no answer or on one that was removed; the first shown answer then stands
        // in.
        auto* focused = qobject_cast<Label*>(focusWidget());
        answerWith(answers.contains(focused) ? focused : answers.first());
        return;
    }
    for (Label* answer : answers) {
        if (answer->id == 0) {
            answerWith(answer);
            return;
        }
    }
    // With answers 1 and 2 shown, Esc finds no id 0 and no single answer, so the popup closes and
    // ask() reports the initial 0.
    answerWith(answers.size() == 1 ? answers.first() : nullptr);
}

QList<Label*> PlayerPopup::shownAnswers() const
{
    QList<Label*> shown;
    // m_answers still holds what removeButtons() took out of the row. isHidden() tests the
    // answer's own state, so the result does not depend on whether the popup itself is visible.
    for (Label* answer : m_answers) {
        if (!answer->isHidden())
            shown.append(answer);
    }
    return shown;
}

void PlayerPopup::answerWith(Label* answer)
{
    if (!answer) {
        close();
        return;
    }
    // As a click: the callers' own connections to the answer run too.
    emit answer->clicked();
}

void PlayerPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    setPainterHints(painter);
    drawBackground(painter);
}

void PlayerPopup::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The background is drawn on a transparent pixmap, so whatever the pictures leave uncovered
    // stays outside the outline. The inner block ends the painter before the pixmap is handed on.
    QPixmap outline(size());
    outline.fill(Qt::transparent);
    {
        QPainter painter(&outline);
        drawBackground(painter);
    }
    WindowShape::applyShape(this, outline);
}

void PlayerPopup::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    // Every way of hiding passes through here, hide() as well as close(), so ask() is answered in
    // either case.
    emit closed();
}

PlayerPopupBig::PlayerPopupBig(const QString& title, const QString& text, int kind, QWidget* parent)
    : PlayerPopup(title, text, kind, parent)
{
    // The base constructor has already placed and shown the popup at its normal size. The resize
    // must precede the move, which checks the new size against the kept area.
    resize(width(), height() + ExtraHeight);
    // Grown downwards, it still keeps clear of what the window keeps clear.
    move(clearOfKeptArea(pos(), size()));
    answerRow()->move(answerRow()->x(), answerRow()->y() + ExtraHeight);
    textLabel()->resize(textLabel()->width(), textLabel()->height() + ExtraHeight);
}

void PlayerPopupBig::setAnimation(int pictureId)
{
    auto* animation = new animPicture(this);
    animation->setAnimation(pictureId, 120);
    animation->move(21, 65);
    animation->show();

    const SkinAtlas* atlas = SkinAtlas::instance();
    // The strip holds its frames side by side: 400 px with 10 frames gives 40 px each, so the text
    // starts at x 66 and is 215 px wide. Its right edge is x 281 for any frame width.
    const int frameWidth = atlas->width(pictureId) / qMax(1, atlas->frameCount(pictureId));
    textLabel()->setGeometry(frameWidth + 26, 64, 255 - frameWidth, 30);
    // The narrower label may wrap into more lines, so the height is fitted again.
    fitTextHeight();
}

void PlayerPopupBig::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    setPainterHints(painter);
    drawBackground(painter);
}

// The keys are only marked for translation here; the constructor looks them up with tr(). A group
// not listed gets the general notice, for example 9, while 15 gets the one for new recordings.
const char* LeereListPopup::textKey(int listKind)
{
    switch (listKind) {
    case 8:
        return QT_TR_NOOP("TEXT_LISTEMPTY_SENDUNGEN_MY");
    case 10:
        return QT_TR_NOOP("TEXT_LISTEMPTY_SENDUNGEN_NOW");
    case 11:
        return QT_TR_NOOP("TEXT_LISTEMPTY_SENDUNGEN_WISHLIST");
    case 15:
        return QT_TR_NOOP("TEXT_LISTEMPTY_RECORD_NEW");
    case 16:
        return QT_TR_NOOP("TEXT_LISTEMPTY_RECORD_OVERLAP");
    default:
        return QT_TR_NOOP("TEXT_LISTEMPTY_DEFAULT");
    }
}

LeereListPopup::LeereListPopup(int listKind, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The unequal side margins put the centred text 7.5 px left of the middle: in a list 400 px
    // wide the label spans x 25 to 360.
    layout->setContentsMargins(25, 0, 40, 0);
    m_label = new Label(NoticeFont, QString(), this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setText(tr(textKey(listKind)));
    layout->addWidget(m_label);
}
