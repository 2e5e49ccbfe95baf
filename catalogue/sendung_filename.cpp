// Names of a recording's files.
#include "sendung.h"

#include "channel.h"
#include "folderfile.h"
#include "folders.h"
#include "log.h"
#include "logcategories.h"
#include "texthelpers.h"

#include <QDir>

namespace
{
// Titles from the service can be long; every generated name component stays well below the
// 255-byte limit of a file name, leaving room for the part suffix.
const int kMaxComponent = 120;
// Part numbers tried before the file name is given up.
const int kMaxParts = 10000;

// The text is cut after makeFileName has cleaned it, so the limit of 120 counts the characters
// that really end up in the name.
QString component(const QString& text)
{
    return makeFileName(text).left(kMaxComponent);
}

// Pads to two digits so that names sort in part order: 0 gives _00, 7 gives _07, 12 gives _12.
QString partSuffix(int part)
{
    return part < 10 ? "_0" + QString::number(part) : "_" + QString::number(part);
}

// By its name and, its links resolved, by its place: a series folder that is a link to
// another place is not inside.
bool insideFolder(const QString& path, const QString& root)
{
    // The closing slash keeps a sibling with the same beginning out: /rec2/a does not count as
    // inside /rec. cleanPath resolves ".." by text only, hence the second check through
    // staysInside.
    const QString cleanRoot = QDir::cleanPath(root) + "/";
    return QDir::cleanPath(path).startsWith(cleanRoot) && FolderFile::staysInside(path, root);
}
} // namespace

QString cSendung::getDetailText(const cChannel* channel) const
{
    const QString title = getPlainVorschauTitel();
    const QString channelName = channel ? channel->getPlainDisplayName() : QString();
    const QString name = getPlainSendungName();
    const QString genre = " - " + getPlainGenreName();
    if (title.isEmpty())
        return channelName + ", " + name + genre;

    const QString performer = htmlToPlainLine(m_inhaltInterpret);
    const QString place = htmlToPlainLine(m_inhaltWo);
    const QString year = htmlToPlainLine(m_inhaltJahr);
    // The comma appears only between two filled texts, so a place or a year alone stands without
    // one.
    auto placeAndYear = [&]() {
        QString text = place;
        if (!place.isEmpty() && !year.isEmpty())
            text += ", ";
        return text + year;
    };
    const bool hasPlaceOrYear = !place.isEmpty() || !year.isEmpty();
    QString text = title;
    // Each kind picks its own details and drops empty ones with their brackets. With performer P,
    // place O and year 1990, kind 3 gives "Title (P) - O, 1990", kind 2 "Title (O, 1990)" and kind
    // 1 "Title (P) - 1990". Any other kind keeps the bare title; the genre follows in every case.
    switch (m_vorschauDarstellungsart) {
    case 0:
        text += " (" + channelName + ", " + name + ")";
        break;
    case 1:
        if (!performer.isEmpty())
            text += " (" + performer + ")";
        if (!year.isEmpty())
            text += " - " + year;
        break;
    case 2:
        if (hasPlaceOrYear)
            text += " (" + placeAndYear() + ")";
        break;
    case 3:
        if (!performer.isEmpty())
            text += " (" + performer + ")";
        if (hasPlaceOrYear)
            text += " - " + placeAndYear();
        break;
    default:
        break;
    }
    return text + genre;
}

QString cSendung::buildFileBase(const cChannel* channel)
{
    return fileBaseIn(channel, Folders::getPath(2));
}

QString cSendung::fileBaseIn(const cChannel* channel, const QString& root)
{
    const QString channelName = channel ? channel->getPlainDisplayName() : QString();
    const QString name = getPlainSendungName();
    // A broadcast with programme id 0 returns before loadGroupInfo and therefore gets no
    // sub-folder.
    if (m_sendungId == 0) {
        const QString genre = m_genre > 0 ? " - " + getPlainGenreName() : QString();
        return component(name + "(" + channelName + ")" + genre);
    }

    QString folder;
    QString file;
    // loadGroupInfo also sets the group id. ManualGroup and NoGroup both take the default branch,
    // a plain name directly in the root.
    switch (loadGroupInfo()) {
    case ProgrammeGroup:
        folder = component(channelName + ", " + name);
        file = component(dateTimeFromString(m_datum).toString("yyyy-MM-dd") + " " +
                         getDetailText(channel));
        break;
    case SeriesGroup: {
        folder = component(getPlainVorschauTitel());
        // The part number is padded to the width of the total, so files sort by part: part 3 of 12
        // becomes 03. An unknown total of 0 counts as one digit, and a longer part number is not
        // cut.
        const int digits = QString::number(qMax(m_vorschauAnzahlTeile, 0)).size();
        const QString part = QString::number(m_vorschauAktuellerTeil).rightJustified(digits, '0');
        file = component(part + " " + getDetailText(channel));
        break;
    }
    default:
        return component(getDetailText(channel));
    }
    // The result is not looked at here; CreateFileName learns from canCreate whether the folder
    // takes a file.
    QDir().mkpath(QDir(root).filePath(folder));
    return QDir::toNativeSeparators(folder + "/" + file);
}

QString cSendung::CreateFileName(const cChannel* channel)
{
    const QString extension =
        m_settings.getAufnahmeFormat() != 0 ? QString(".wav") : QString(".mp3");
    QString root = Folders::getPath(2);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Built anew for each root, because fileBaseIn creates the series folder below the root it
        // is given.
        const QString base = fileBaseIn(channel, root);
        for (int part = m_filePart; part < m_filePart + kMaxParts; ++part) {
            // Root and base are joined without a separator, so root must end with one; otherwise
            // insideFolder turns the path down.
            const QString path = root + base + partSuffix(part) + extension;
            if (!insideFolder(path, root))
                break;
            if (FolderFile::isTaken(path)) // a dangling link as well
                continue;
            // A higher part number would meet the same folder, so this leaves the part loop and
            // goes on to the default folder. A taken name, in contrast, only moves on to the next
            // number, and m_filePart stays as it is.
            if (!FolderFile::canCreate(path))
                break;
            // The path is registered before anything is written to it; removeDatei takes it back
            // if the file never comes to be.
            addDatei(path);
            qCDebug(lcCatalogue).noquote()
                << "CreateFileName " + path + " id " + QString::number(m_id);
            return path;
        }
        qCDebug(lcCatalogue).noquote() << "CreateFileName: keine Datei in " + root + " anlegbar";
        // This file goes to the default folder; the listener's setting stays.
        const QString fallback = Folders::defaultPath(2);
        if (QDir::cleanPath(fallback) == QDir::cleanPath(root))
            break;
        root = fallback;
    }
    return QString();
}
