#pragma once

#include <QString>

// What the file system says about deleting a file, asked before anything is deleted.
namespace FileRemoval
{
// Whether something is at the path (a link counts, even one that leads nowhere); a path that
// cannot be looked at counts as there.
bool present(const QString& path);

// Whether the entry at the path can be deleted by this process: no folder; its folder can be
// written (a read-only folder, or file system, for anyone but root) and is neither immutable
// nor append-only; in a folder with the sticky bit it or the folder is this process's; and the
// file itself is neither immutable nor append-only.
bool possible(const QString& path);
} // namespace FileRemoval
