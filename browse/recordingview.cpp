#include "recordingview.h"

RecordingView::RecordingView(QWidget* parent) : BroadcastView(parent)
{
    setAccessibleName(tr("Aufnahmen"));
}
