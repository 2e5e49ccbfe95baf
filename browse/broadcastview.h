#pragma once

#include "abstractlistview.h"

#include <QSet>

// The broadcast lists: a click opens the broadcast's details, a related row opens its own,
// the expand bar shows or hides all related rows of a series. Rows are painted again whenever a
// recording is planned, starts or ends.
class BroadcastView : public AbstractListView
{
    Q_OBJECT
public:
    explicit BroadcastView(QWidget* parent = nullptr);

    // Whether the row shows all its related rows; false for a broadcast that cannot be loaded.
    bool isExpanded(const QModelIndex& index) const override;

public slots:
    void handleLineClicked(const QModelIndex& index) override;

protected:
    void showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                         AbstractListView* view) override;
    void showSmallHoverWidget(const QRect& line, int n, const QModelIndex& index,
                              AbstractListView* view) override;
    void relatedRowClicked(const QModelIndex& index, int n) override;
    void toggleExpanded(const QModelIndex& index) override;

private:
    // Broadcast ids of the expanded rows; they stay expanded across list refreshes.
    QSet<int> m_expanded;
};
