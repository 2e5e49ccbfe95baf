#pragma once

#include "deletionrefusal.h"
#include "deletionrule.h"

#include <QString>
#include <QStringList>

// Deletes a broadcast with its recorded files so that neither the lists nor the recordings
// quota ever see it half done. A recording goes whole or not at all: when any of its files
// cannot be deleted, nothing is. Otherwise the rows go first, in one transaction whose every
// statement is checked: a failed or cut statement rolls it back and nothing is deleted. Only
// then do the files go. Until a file is gone its row stays registered as a leftover of the
// deletion (under the negated broadcast id), so a file that outlives the deletion (the program
// ended, the file resisted after all) is still deleted by the quota's next walk.
// Not for use inside another unit of work: its commit must precede the file deletions.
class RecordingDeletion
{
public:
    struct Outcome {
        bool changed = false;    // the transaction committed: rows went
        bool whole = false;      // the broadcast, its rows and all its files are gone
        DeletionRefusal refusal; // the file that kept it from going whole, if one did
    };

    // Deletes the broadcast, its rows and its files, unless a file cannot be deleted (logged
    // once, with the file and the cause) or the rule forbids it.
    static Outcome run(int broadcastId, DeletionRule rule);

    // Paths of the files that deletions left behind; false in *ok when the list was cut short.
    static QStringList leftovers(bool* ok = nullptr);
    // Deletes a leftover file (unless a broadcast has registered that path again) and forgets
    // it. True when the file is gone and its row with it.
    static bool finishLeftover(const QString& path);
};
