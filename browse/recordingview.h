#pragma once

#include "broadcastview.h"

// The recording lists (all, new and planned recordings): broadcast rows painted by a
// BroadcastDelegate, with the broadcast list's clicks and series expansion.
class RecordingView : public BroadcastView
{
    Q_OBJECT
public:
    explicit RecordingView(QWidget* parent = nullptr);
};
