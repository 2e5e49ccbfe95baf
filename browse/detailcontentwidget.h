#pragma once

#include "seqwidget.h"

#include <QPointer>
#include <QWidget>

class Label;
class QPixmap;

// The content column of a detail page: logo, title, subtitle, description and the item's
// pop-up episode list. The owner refills it for every item.
class DetailContentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DetailContentWidget(QWidget* parent = nullptr);

    // Title, subtitle and description are HTML fragments, shown as safeHtml() keeps them, with
    // their plain text as accessible names. A plain text (a stored podcast title) comes escaped
    // (toHtmlEscaped()).
    void setTitle(const QString& html);
    void setSubTitle(const QString& html);
    void setDescription(const QString& html);
    void setPixmap(const QPixmap& pixmap);
    // Replaces the episode list (null: none). A new list opens on the detail page's container,
    // the content widget's grandparent.
    void setSequenceWidget(SeqWidget* list);

    Label* titleLabel() const { return m_title; }
    Label* subTitleLabel() const { return m_subTitle; }
    Label* descriptionLabel() const { return m_description; }
    SeqWidget* sequenceWidget() const { return m_sequence; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Label* m_picture = nullptr;
    Label* m_title = nullptr;
    Label* m_subTitle = nullptr;
    Label* m_description = nullptr;
    QPointer<SeqWidget> m_sequence;
};
