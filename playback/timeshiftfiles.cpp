/*
 * Hands out numbered names for pause files and clears such files away again. Both functions rest
 * on one name form, so fileName() and the pattern in removeLeftovers() must change together.
 */
#include "timeshiftfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{
QString fileName(int n)
{
    return QStringLiteral("playfile_%1.mp3").arg(n);
}
} // namespace

QString TimeShiftFiles::freePath(const QString& folder)
{
    for (int n = 0;; ++n) {
        const QString path = folder + fileName(n);
        // exists() follows links and takes a dangling one for missing; the second test keeps its
        // name from being handed out.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

int TimeShiftFiles::removeLeftovers(const QString& folder)
{
    static const QRegularExpression ours(QStringLiteral("^playfile_[0-9]+\\.mp3$"));
    const QDir dir(folder);
    int removed = 0;
    for (const QFileInfo& entry :
         dir.entryInfoList({QStringLiteral("playfile_*.mp3")}, QDir::Files | QDir::NoSymLinks)) {
        if (entry.isSymLink() || !entry.isFile() || !ours.match(entry.fileName()).hasMatch())
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}
