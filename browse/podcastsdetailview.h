#pragma once

#include "detailview.h"

// The detail page of a podcast or one of its episodes.
class PodcastsDetailView : public DetailView
{
    Q_OBJECT
public:
    explicit PodcastsDetailView(QWidget* parent = nullptr);

public slots:
    void SetId(int id, int second) override;
};
