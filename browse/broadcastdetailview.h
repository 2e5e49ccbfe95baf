#pragma once

#include "detailview.h"

// The detail page of a broadcast or recording.
class BroadcastDetailView : public DetailView
{
    Q_OBJECT
public:
    explicit BroadcastDetailView(QWidget* parent = nullptr);

public slots:
    void SetId(int id, int second) override;
};
