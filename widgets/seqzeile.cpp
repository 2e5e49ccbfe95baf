/*
 * Shows a title and a right-hand text in one line and reports a click with the row's id. Both
 * labels feed their clicks into one slot, which waits briefly before the signal goes out. Enter
 * and leave events only ask for a repaint; painting then asks the labels whether the mouse is over
 * them.
 */
#include "seqzeile.h"

#include "label.h"
#include "skinatlas.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

SeqZeile::SeqZeile(QWidget* parent)
    : QWidget(parent), m_title(new Label(this)), m_rightText(new Label(this)),
      m_layout(new QHBoxLayout(this))
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    m_layout->setContentsMargins(5, 2, 2, 2);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_title);
    m_layout->addWidget(m_rightText);
    connect(m_title, &Label::clicked, this, &SeqZeile::onClicked);
    connect(m_rightText, &Label::clicked, this, &SeqZeile::onClicked);
}

void SeqZeile::setText(const QString& title, const QString& right)
{
    const Font* font = SkinAtlas::instance()->font(RowFont);
    for (Label* label : {m_title, m_rightText}) {
        label->setSkinFont(font);
        label->setWordWrap(false);
    }
    m_rightText->setText(right);
    const int textHeight = m_rightText->textHeight();
    m_rightText->setFixedSize(m_rightText->textWidth(right), textHeight);
    m_title->setFixedHeight(textHeight);
    setFixedHeight(textHeight + 4);
    // The title gets what the right text and 30 px of reserve leave: 200 px in a 300 px row with a
    // 70 px right text. The row needs its final width before this call, as a later resize does not
    // elide again.
    const int room = qMax(0, width() - m_rightText->width() - 30);
    m_title->setText(QFontMetrics(m_title->font()).elidedText(title, Qt::ElideRight, room));
}

void SeqZeile::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        for (Label* label : {m_title, m_rightText})
            label->setFontState(4);
    update();
    QWidget::setEnabled(enabled);
}

bool SeqZeile::isHighlighted() const
{
    return m_enabled && (m_title->underMouse() || m_rightText->underMouse());
}

void SeqZeile::onClicked()
{
    // With the row as context, destroying it within the delay drops the pending call. The id is
    // read when the timer fires, so a setId() in between changes what is sent.
    QTimer::singleShot(ClickDelayMs, this, &SeqZeile::SendClicked);
}

void SeqZeile::SendClicked()
{
    emit clicked(m_id);
}

void SeqZeile::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    update();
}

void SeqZeile::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    update();
}

void SeqZeile::paintEvent(QPaintEvent*)
{
    // Not highlighted, the list's background shows through: the row leaves its pixels alone
    // (erasing them would leave holes that an X server without compositing shows black).
    QPainter painter(this);
    painter.fillRect(rect(), isHighlighted() ? QColor("#f6e097") : QColor(Qt::transparent));
}
