#pragma once

#include "broadcastview.h"

#include <QStringList>

class cSendung;

// The recording lists (all, new and planned recordings): broadcast rows with the broadcast
// hover panels. A click plays the recording with every part of its regular recording, a
// related row plays from that part on; a planned recording opens its details instead. Rows
// expand through a flag on the cached broadcast, and the list is re-run whenever the recording
// schedule changes while it is shown.
class RecordingView : public BroadcastView
{
    Q_OBJECT
public:
    // What a click plays: the files of every part in order, their titles and the file to
    // start with. Files that are gone are left out.
    struct PlayList {
        QStringList files;
        QStringList titles;
        int start = 0;
    };

    explicit RecordingView(QWidget* parent = nullptr);

    bool isExpanded(const QModelIndex& index) const override;
    // The files of the parts listed for index (its related rows, numbered from 1), starting at
    // part; without parts the broadcast's own files.
    static PlayList playList(cSendung* broadcast, const QModelIndex& index, int part);

public slots:
    void handleLineClicked(const QModelIndex& index) override;
    // Re-runs the list when the schedule changed; nothing while the list is hidden.
    void onRecordingChanged();

protected:
    void relatedRowClicked(const QModelIndex& index, int n) override;
    void toggleExpanded(const QModelIndex& index) override;

private:
    void play(cSendung* broadcast, const QModelIndex& index, int part);
};
