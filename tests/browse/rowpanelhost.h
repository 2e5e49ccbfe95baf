#pragma once

#include "listscreenhost.h"
#include "rowhoverpanels.h"

#include <QList>
#include <QPair>

// The browse screen's part for lists shown on their own: the real row panels (without a screen);
// the details a row asks for are recorded. Related rows are podcast episodes when `episodes` is
// true, else related broadcasts.
class RowPanelHost : public ListScreenHost
{
public:
    explicit RowPanelHost(bool episodes = false) : m_episodes(episodes) { setInstance(this); }
    ~RowPanelHost() override { setInstance(nullptr); }
    HoverWidget* createHoverWidget(Panel panel, QWidget* parent) override
    {
        return RowHoverPanels::create(panel, parent, nullptr);
    }
    HoverWidget* createRelatedHoverWidget(const QRect& line, int n, const QModelIndex& index,
                                          QWidget* parent) override
    {
        return RowHoverPanels::createRelated(line, n, index, m_episodes, parent, nullptr);
    }
    void showDetails(int row, int position) override { details.append({row, position}); }

    QList<QPair<int, int>> details;

private:
    bool m_episodes;
};
