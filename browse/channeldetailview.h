#pragma once

#include "detailview.h"

// The detail page of one station.
class ChannelDetailView : public DetailView
{
    Q_OBJECT
public:
    explicit ChannelDetailView(QWidget* parent = nullptr);

public slots:
    void SetId(int id, int second) override;
};
