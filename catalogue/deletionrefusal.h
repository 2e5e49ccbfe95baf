#pragma once

#include "fileremoval.h"

#include <QString>

// A file that kept a recording from being deleted, and why.
struct DeletionRefusal {
    QString path;
    FileRemoval::Obstacle cause = FileRemoval::Obstacle::None; // None: the system said no
    bool isNull() const { return path.isEmpty(); }

    // The cause in the program's words, one sentence.
    QString causeText() const;
    // What the listener reads: the recording stays, which file (by name, in which folder)
    // cannot be deleted, and why.
    QString text() const;
};
