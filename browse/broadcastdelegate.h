#pragma once

#include "abstractviewdelegate.h"

class cSendung;

// The painter of broadcast rows: the broadcast's picture, a genre line with the station, date
// and time with the duration or end, the title, status icons (recording now, planned, planned
// and overlapping, programme entry, shutdown afterwards, protected, the "new" badge) and below
// it its related rows (the other broadcasts of its regular recording or series), the first one
// while collapsed, all of them while expanded. Rows of the wish-list and programme-tip groups
// have no related rows.
class BroadcastDelegate : public AbstractViewDelegate
{
    Q_OBJECT
public:
    enum FontIndex {
        GenreFont = 19,
        TitleFont = 20,
        RelatedTitleFont = 22,
        RelatedDateFont = 23,
        BadgeFont = 25
    };

    explicit BroadcastDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    QList<QRect> smallHoverWidgetRects(const QModelIndex& index) const override;
    int relatedArea(const QModelIndex& index, QRect& area) const override;
    int visibleRelatedCount(const QModelIndex& index) const override;
    int relatedCount(const QModelIndex& index) const override;
    bool hasRelated(const QModelIndex& index) const override;

    // The genre line of a row without related rows: the genre and the station (with the
    // broadcast's name for a programme-feed preview).
    static QString genreLine(const cSendung& broadcast);
    // Start date and time, then the duration of a recorded broadcast or the end of any other.
    static QString dateText(const cSendung& broadcast, bool compact);
    // The title of a row (related: whether it has related rows).
    QString titleText(cSendung& broadcast, bool related) const;
    // The title of a related row: the part of a series, else the display title.
    static QString relatedTitle(cSendung& broadcast);
    // The bottom of the last related row painted.
    int relatedBottom() const { return m_relatedBottom; }

private:
    // Left edge and size of the related rows' buttons.
    int relatedLeft() const;
    int relatedLineHeight() const;
    // The related broadcasts a row shows, in list order (none in groups without them).
    QList<cSendung*> relatedBroadcasts(const QModelIndex& index) const;
    // Draws dateText; see the painting rules in the source.
    int drawDate(QPainter* painter, const cSendung& broadcast, int fontIndex, int right, int top,
                 bool compact) const;
    void drawStatus(QPainter* painter, cSendung& broadcast, const QList<cSendung*>& related, int x,
                    int y) const;
    void drawRelatedRows(QPainter* painter, const QList<cSendung*>& rows, int x, int y,
                         int textRight) const;

    mutable int m_relatedBottom = 0;
};
