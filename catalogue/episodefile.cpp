/*
 * Builds the file names for episode downloads and clears away partial files left behind. A name
 * starts from baseName() and extension(), and freePath() joins them and counts up until neither
 * the result nor its partial file exists. removeStaleParts() recognises its files by the same
 * suffix and cleaning that the other functions use, so a change to either must be made with the
 * clean-up in mind.
 */
#include "episodefile.h"

#include "folderfile.h"
#include "texthelpers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace
{
// Well below the 255-byte limit of a file name, with room for the counter and the extension.
const int kMaxComponent = 120;
// The last name tried ends in " (999)"; if that is taken too, freePath returns an empty string.
const int kMaxCounter = 999;
// Partial files carry a name no other program uses, so the clean-up touches only ours.
const char kPartSuffix[] = ".quillmere-part";

QString component(const QString& text)
{
    // Cut after the cleaning, so the limit holds for the final text.
    return makeFileName(text).left(kMaxComponent);
}

bool insideFolder(const QString& path, const QString& folder)
{
    // The added "/" keeps a sibling out: with the folder "/a/pod", the path "/a/podcast/x.mp3"
    // does not count as inside.
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + "/");
}
} // namespace

QString EpisodeFile::extension(const QString& enclosureUrl, const QString& mimeType)
{
    // The suffix comes from the feed and is used without makeFileName, so only letters and digits
    // may pass.
    static const QRegularExpression safe("^[A-Za-z0-9]{1,8}$");
    const QString name = QUrl(enclosureUrl.trimmed()).fileName();
    const int dot = name.lastIndexOf('.');
    if (dot >= 0) {
        const QString suffix = name.mid(dot + 1);
        if (safe.match(suffix).hasMatch())
            return "." + suffix;
    }
    static const QHash<QString, QString> byType = {
        {"audio/mpeg", ".mp3"},      {"audio/mp3", ".mp3"},       {"audio/mpeg3", ".mp3"},
        {"audio/x-mpeg", ".mp3"},    {"audio/mp4", ".m4a"},       {"audio/x-m4a", ".m4a"},
        {"audio/m4a", ".m4a"},       {"audio/aac", ".aac"},       {"audio/aacp", ".aac"},
        {"audio/ogg", ".ogg"},       {"application/ogg", ".ogg"}, {"audio/opus", ".opus"},
        {"audio/flac", ".flac"},     {"audio/x-flac", ".flac"},   {"audio/wav", ".wav"},
        {"audio/x-wav", ".wav"},     {"audio/x-ms-wma", ".wma"},  {"video/mp4", ".mp4"},
        {"video/x-m4v", ".m4v"},     {"video/quicktime", ".mov"}, {"video/webm", ".webm"},
        {"application/pdf", ".pdf"},
    };
    // Parameters are dropped and case is ignored: "Audio/MPEG; x=1" is looked up as "audio/mpeg".
    // An unlisted type yields an empty string.
    const QString type = mimeType.section(';', 0, 0).trimmed().toLower();
    return byType.value(type);
}

QString EpisodeFile::baseName(const QString& titel, const QString& datum,
                              const QString& enclosureUrl)
{
    if (!titel.trimmed().isEmpty())
        return component(titel);
    // A feed item without a date has the stand-in "20000000", which names nothing.
    if (QDate::fromString(datum.trimmed(), "yyyyMMdd").isValid())
        return component(datum);
    QString url = QUrl(enclosureUrl.trimmed())
                      .toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    const int slash = url.lastIndexOf('/');
    const int dot = url.lastIndexOf('.');
    // A dot before the last slash belongs to the host or a folder and must not cut the address
    // short.
    if (dot > slash)
        url.truncate(dot);
    return component(url);
}

QString EpisodeFile::freePath(const QString& folder, const QString& base, const QString& extension)
{
    const QString stem = folder + base;
    QString path = stem + extension;
    // The partial name is tested as well, since a download under way may not have created its
    // final file yet. With "News.mp3" taken, the next try is "News (2).mp3".
    for (int counter = 2; FolderFile::isTaken(path) || FolderFile::isTaken(partPath(path));
         ++counter) {
        if (counter > kMaxCounter)
            return QString();
        path = stem + QString(" (%1)").arg(counter) + extension;
    }
    return insideFolder(path, folder) ? path : QString();
}

QString EpisodeFile::partPath(const QString& path)
{
    return path + kPartSuffix;
}

int EpisodeFile::removeStaleParts(const QString& folder)
{
    // The first group has no dot in its set, so "News (2).mp3" plus the suffix captures "News (2)"
    // as the base.
    static const QRegularExpression ours(QString("^([A-Za-z0-9 ()_-]+)(\\.[A-Za-z0-9]{1,8})?%1$")
                                             .arg(QRegularExpression::escape(kPartSuffix)));
    int removed = 0;
    QStringList folders{folder};
    const QDir top(folder);
    for (const QString& sub : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        folders.append(top.filePath(sub));
    for (const QString& path : folders) {
        const QDir dir(path);
        for (const QString& name :
             dir.entryList({QString("*") + kPartSuffix}, QDir::Files | QDir::NoSymLinks)) {
            const QRegularExpressionMatch match = ours.match(name);
            // A base that makeFileName would change was not produced here, so that file stays. The
            // removal comes last in the chain, so just the files really removed are counted.
            if (match.hasMatch() && makeFileName(match.captured(1)) == match.captured(1) &&
                QFile::remove(dir.filePath(name)))
                ++removed;
        }
    }
    return removed;
}

QString EpisodeFile::subFolder(const QString& folder, const QString& name)
{
    return folder + component(name) + "/";
}
