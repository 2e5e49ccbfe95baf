#pragma once

#include <QString>

// What the file system says about deleting a file, asked before anything is deleted.
namespace FileRemoval
{
// Why the entry at a path cannot be deleted by this process.
enum class Obstacle {
    None,            // it can be deleted
    NotAFile,        // a folder, or nothing that can be looked at
    FolderReadOnly,  // its folder cannot be written (for anyone but root)
    ReadOnlyDisk,    // its file system is mounted read-only
    FolderProtected, // its folder is immutable or append-only
    OthersFile,      // in a folder with the sticky bit, neither it nor the folder is ours
    FileProtected,   // the file itself is immutable or append-only
};

// Whether something is at the path (a link counts, even one that leads nowhere); a path that
// cannot be looked at counts as there.
bool present(const QString& path);

// What keeps this process from deleting the entry at the path, the folder asked first.
Obstacle obstacle(const QString& path);

inline bool possible(const QString& path)
{
    return obstacle(path) == Obstacle::None;
}
} // namespace FileRemoval
