/*
 * Turns the obstacle that stopped a file removal into translated text for the listener. text()
 * builds the full message and takes its last part from causeText(), which looks up the key that
 * causeKey() chooses.
 */
#include "deletionrefusal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
const char* const kContext = "DeletionRefusal";

const char* causeKey(FileRemoval::Obstacle cause)
{
    using Obstacle = FileRemoval::Obstacle;
    switch (cause) {
    case Obstacle::FolderReadOnly:
        return "TEXT_DELETE_CAUSE_FOLDER_READONLY";
    case Obstacle::ReadOnlyDisk:
        return "TEXT_DELETE_CAUSE_READONLY_DISK";
    case Obstacle::FolderProtected:
        return "TEXT_DELETE_CAUSE_FOLDER_PROTECTED";
    case Obstacle::OthersFile:
        return "TEXT_DELETE_CAUSE_OTHERS_FILE";
    case Obstacle::FileProtected:
        return "TEXT_DELETE_CAUSE_FILE_PROTECTED";
    case Obstacle::NotAFile:
        return "TEXT_DELETE_CAUSE_NOT_A_FILE";
    case Obstacle::None:
        break;
    }
    // Reached for None, so a removal refused without a known obstacle still gets a sentence.
    return "TEXT_DELETE_CAUSE_REFUSED";
}
} // namespace

QString DeletionRefusal::causeText() const
{
    return QCoreApplication::translate(kContext, causeKey(cause));
}

QString DeletionRefusal::text() const
{
    // A path ending in "News/a.mp3" gives "a.mp3" and "News", so the full path is not shown.
    const QFileInfo file(path);
    return QCoreApplication::translate(kContext, "TEXT_POPUP_DELETE_FAIL_FILE_TEXT")
        .arg(file.fileName(), QDir(file.absolutePath()).dirName(), causeText());
}
