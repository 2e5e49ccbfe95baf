#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Keeps the recordings folder within the size limit the listener chose (setting
// "MaxFileSystemSpace"): when the recorded files take more, whole recordings are deleted,
// oldest first: heard ones, and if that is not enough unheard ones too. Only files registered
// to a broadcast count and go (series sub-folders included); protected recordings and running
// ones are never deleted. Files an earlier deletion left behind count too and go first; they
// go also when no limit is set. The views hear of a walk's deletions once, at its end. Runs on
// any thread.
class RecordingQuota
{
public:
    // The limit in GB of a stored setting value 1..6 (5, 10, 20, 40, 60, 80); -1 for no limit.
    static int limitGb(const QString& stored);

    struct Result {
        qint64 limitKb = -1; // -1: no limit
        qint64 totalKb = 0;  // registered files, after deleting
        int deleted = 0;     // recordings deleted
    };
    // Enforces the limit on the folder (limitGb -1: none). stopRequested is asked for every
    // file of the walk and before every deletion; when it answers true the walk ends there.
    static Result enforce(const QString& folder, int limitGb,
                          const std::function<bool()>& stopRequested = {});
};
