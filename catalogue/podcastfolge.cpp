/*
 * Carries one episode from its enclosure URL to a finished file and its database row.
 * DownloadEpisode claims the URL, then one of the shared slots, opens a partial file and hands it
 * to a Transfer. Progress signals come back to ReceivedProgress and the end to ReceivedData, which
 * checks the length, renames the partial file and saves the row. A download that fails on the way
 * goes through failDownload. Slots and URLs are shared by all episode objects, so a path that ends
 * a download has to give back what it holds.
 */
#include "podcastfolge.h"

#include "database.h"
#include "episodefile.h"
#include "folderfile.h"
#include "folders.h"
#include "log.h"
#include "logcategories.h"
#include "noticehost.h"
#include "podcast.h"
#include "sqlhelpers.h"
#include "texthelpers.h"
#include "transfer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTimer>

namespace
{
// Downloads share these on the GUI thread: the slots taken and the URLs waiting or in transfer.
int s_running = 0;
QSet<QString> s_urls;

// A header value of at most this many bytes does not replace the size of the feed.
const qint64 kMinAnnouncedSize = 1000;

// A setting that is empty, no number, zero or negative gives the default: 2048 * 1024 * 1024 =
// 2147483648 bytes.
qint64 maxDownloadBytes()
{
    bool ok = false;
    const qint64 mb =
        Database::instance()->getSysVal("PODCAST_MAX_DOWNLOAD_MB", false).trimmed().toLongLong(&ok);
    return (ok && mb > 0 ? mb : cPodcastFolge::kDefaultMaxDownloadMb) * 1024 * 1024;
}

// The body length the server announced for its final answer: its Content-Length, else the
// span of its Content-Range; -1 when it announced none.
qint64 announcedLength(const Transfer& transfer)
{
    bool ok = false;
    const qint64 length = transfer.header("Content-Length").trimmed().toLongLong(&ok);
    if (ok && length >= 0)
        return length;
    // Used when Content-Length is missing or unreadable. Both ends of a range are inclusive, so
    // "bytes 500-1499/8000" gives 1499 - 500 + 1 = 1000; the total behind the slash is not the
    // length of this answer.
    static const QRegularExpression span(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/"));
    const QRegularExpressionMatch match = span.match(transfer.header("Content-Range").trimmed());
    if (!match.hasMatch())
        return -1;
    const qint64 first = match.captured(1).toLongLong();
    const qint64 last = match.captured(2).toLongLong();
    return last >= first ? last - first + 1 : -1;
}
} // namespace

cPodcastFolge::cPodcastFolge(QObject* parent) : QObject(parent) {}

cPodcastFolge::~cPodcastFolge()
{
    // Disconnected first, so that a signal raised by abort() cannot call a slot of an object being
    // destroyed. The transfer writes into m_part and therefore goes before the file is closed and
    // removed.
    if (m_request) {
        m_request->disconnect(this);
        m_request->abort();
    }
    m_request.reset();
    if (m_part.isOpen()) {
        m_part.close();
        m_part.remove();
    }
    releaseSlot();
    releaseUrl();
}

void cPodcastFolge::removeStaleDownloads()
{
    if (s_running > 0)
        return;
    const int removed = EpisodeFile::removeStaleParts(Folders::getPath(1));
    if (removed > 0)
        qCDebug(lcCatalogue).noquote()
            << QString("%1 abgebrochene Folgen-Downloads entfernt").arg(removed);
}

int cPodcastFolge::runningDownloads()
{
    return s_running;
}

bool cPodcastFolge::isTransferring(const QString& enclosureUrl)
{
    return s_urls.contains(enclosureUrl);
}

bool cPodcastFolge::save()
{
    // The count decides between update and insert, so a URL already stored keeps its row even when
    // podcast or title changed. When the count cannot be read, nothing is written.
    QVariant count;
    if (!Sql::fetchFirst("select count(podcast_id) from pdb_podcast_folgen where enclosure_url = ?",
                         {m_enclosureUrl}, &count))
        return false;
    const QString statement =
        count.toInt() > 0
            ? "update pdb_podcast_folgen set podcast_id = :podcast_id, titel = :titel, "
              "description = :description, enclosure_mime_type = :enclosure_mime_type, "
              "enclosure_size  = :enclosure_size, datei_pfad = :datei_pfad, schon_gehoert = "
              ":schon_gehoert, datum = :datum where enclosure_url = :enclosure_url"
            : "insert into pdb_podcast_folgen ( podcast_id, titel, description, enclosure_url, "
              "enclosure_mime_type,enclosure_size, datei_pfad, schon_gehoert, datum ) values ( "
              ":podcast_id, :titel, :description, :enclosure_url, :enclosure_mime_type,"
              ":enclosure_size, :datei_pfad, :schon_gehoert, :datum )";
    // The heard flag is kept as the text "true" or "false"; the unheard count looks for "false".
    const QSqlQuery query =
        Sql::runNamed(statement, {{":podcast_id", m_podcastId},
                                  {":titel", m_titel},
                                  {":description", m_description},
                                  {":enclosure_url", m_enclosureUrl},
                                  {":enclosure_mime_type", m_enclosureMimeType},
                                  {":enclosure_size", m_enclosureSize},
                                  {":datei_pfad", m_dateiPfad},
                                  {":schon_gehoert", m_schonGehoert ? "true" : "false"},
                                  {":datum", m_datum}});
    return query.isActive();
}

void cPodcastFolge::DownloadEpisode()
{
    // A cancel during the wait for a slot has no transfer to abort. It is carried out here when
    // the retry timer calls again, and only the URL has to be freed.
    if (m_downloadState == CancelRequested && !m_request) {
        m_downloadState = Idle;
        releaseUrl();
        return;
    }
    if (m_request)
        return;
    // On a retry this object already holds the URL and must not take its own entry for another's.
    if (!m_holdsUrl) {
        if (s_urls.contains(m_enclosureUrl))
            return; // another episode object fetches this file already
        s_urls.insert(m_enclosureUrl);
        m_holdsUrl = true;
    }
    m_downloadState = Running;
    if (m_waiting)
        return; // the retry comes back here
    if (s_running >= kMaxRunning) {
        m_waiting = true;
        // With this object as its context the timer does not fire after the episode is gone. A
        // cancel must come through too, since the call is what frees the URL then.
        QTimer::singleShot(kSlotPollMs, this, [this] {
            m_waiting = false;
            if (m_downloadState == Running || m_downloadState == CancelRequested)
                DownloadEpisode();
        });
        return;
    }
    // From here on the slot counts as taken; m_holdsSlot lets failDownload and the destructor give
    // it back exactly once.
    ++s_running;
    m_holdsSlot = true;
    m_bytesReceived = 0;

    m_limit = maxDownloadBytes();
    if (m_enclosureSize > m_limit) {
        failDownload(QString("Folge größer als erlaubt (%1 Bytes): %2")
                         .arg(m_enclosureSize)
                         .arg(urlForLog(m_enclosureUrl)));
        return;
    }
    if (!openTarget())
        return;
    m_request = Transfer::create();
    if (!m_request) {
        failDownload("Kein Download möglich: der Dienst-Client ist nicht eingerichtet");
        return;
    }
    connect(m_request.get(), &Transfer::progress, this, &cPodcastFolge::ReceivedProgress);
    connect(m_request.get(), &Transfer::finished, this, &cPodcastFolge::ReceivedData);
    notifyChanged();
    m_progressClock.start();
    m_request->start(m_enclosureUrl, m_limit, &m_part);
}

bool cPodcastFolge::openTarget()
{
    const QString root = Folders::getPath(1);
    QString folder = root;
    if (cPodcast* podcast = Database::instance()->getPodcast(m_podcastId))
        folder = EpisodeFile::subFolder(folder, podcast->getTitel());
    if (!QDir().mkpath(folder)) {
        failDownload("Podcast-Ordner kann nicht angelegt werden: " + folder);
        return false;
    }
    const QStorageInfo storage(folder);
    // A size of 0 is unknown and passes, as does a volume that cannot be queried; ReceivedProgress
    // checks again with the announced length.
    if (m_enclosureSize > 0 && storage.isValid() && storage.bytesAvailable() < m_enclosureSize) {
        failDownload("Zu wenig Platz für die Folge in " + folder);
        return false;
    }
    m_targetPath =
        EpisodeFile::freePath(folder, EpisodeFile::baseName(m_titel, m_datum, m_enclosureUrl),
                              EpisodeFile::extension(m_enclosureUrl, m_enclosureMimeType));
    if (m_targetPath.isEmpty()) {
        failDownload("Kein freier Dateiname für die Folge in " + folder);
        return false;
    }
    if (!FolderFile::staysInside(m_targetPath, root)) { // a podcast's folder links elsewhere
        failDownload("Podcast-Ordner liegt nicht im Podcast-Ordner: " + folder);
        return false;
    }
    m_part.setFileName(EpisodeFile::partPath(m_targetPath));
    if (!m_part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        failDownload("Datei kann nicht angelegt werden: " + m_part.fileName() + ": " +
                     m_part.errorString());
        return false;
    }
    return true;
}

void cPodcastFolge::cancelDownload()
{
    // Set before abort(), so that a finished signal raised by it already meets CancelRequested in
    // ReceivedData.
    m_downloadState = CancelRequested;
    if (m_request)
        m_request->abort();
}

void cPodcastFolge::ReceivedProgress(qint64 received)
{
    if (!m_request)
        return;
    // These checks run until the first bytes are counted. A missing Content-Length reads as 0 and
    // passes them.
    if (m_bytesReceived == 0) {
        const qint64 announced = m_request->header("Content-Length").trimmed().toLongLong();
        if (announced > kMinAnnouncedSize)
            m_enclosureSize = announced;
        // The bytes received so far already took their share of the free space, so they are added
        // back: with 100 MB announced, 5 MB received and 96 MB free, 101 MB are enough.
        const QStorageInfo storage(QFileInfo(m_part.fileName()).absolutePath());
        if (announced > m_limit ||
            (storage.isValid() && announced > storage.bytesAvailable() + received)) {
            qCDebug(lcCatalogue).noquote() << QString("Folge (%1 Bytes) passt nicht: %2")
                                                  .arg(announced)
                                                  .arg(urlForLog(m_enclosureUrl));
            // The state stays Running, so ReceivedData treats this end as a failure, not as a
            // cancel.
            m_request->abort();
            return;
        }
    }
    m_bytesReceived = received;
    if (m_progressClock.hasExpired(kSlotPollMs)) {
        m_progressClock.restart();
        notifyChanged();
    }
}

QString cPodcastFolge::getProgressText() const
{
    if (m_enclosureSize == 0)
        return "??%";
    // Whole percent, rounded down: 1500000 of 4000000 bytes gives 37%. The expected size can be
    // too small; 3145728 bytes of 1000000 would be 314% and show as 3 MB.
    const qint64 percent = m_bytesReceived * 100 / m_enclosureSize;
    if (percent <= 100)
        return QString("%1%").arg(percent);
    return QString("%1 MB").arg(m_bytesReceived / 1024 / 1024);
}

void cPodcastFolge::ReceivedData()
{
    if (!m_request)
        return;
    const bool ok = m_request->succeeded() && m_downloadState != CancelRequested;
    if (!ok && m_request->diskFull()) {
        NoticeHost::notice(nullptr, tr("TEXT_POPUP_DOWNLOAD_DISK_FULL_TITEL"),
                           tr("TEXT_POPUP_DOWNLOAD_DISK_FULL_TEXT"), 1);
        failDownload("Download fehlgeschlagen, der Datenträger ist voll: " +
                     urlForLog(m_enclosureUrl));
        return;
    }
    const qint64 announced = announcedLength(*m_request);
    endTransfer();
    if (!ok) {
        failDownload(m_downloadState == CancelRequested
                         ? "Download abgebrochen: " + urlForLog(m_enclosureUrl)
                         : "Download fehlgeschlagen: " + urlForLog(m_enclosureUrl));
        return;
    }
    // close() ignores a failed flush, so the buffer is flushed by hand first and the result kept;
    // the size taken afterwards counts all bytes written.
    const bool flushed = m_part.flush();
    const qint64 size = m_part.size();
    m_part.close();
    if (!flushed || m_part.error() != QFileDevice::NoError) {
        failDownload("Datei nicht vollständig geschrieben: " + m_part.fileName());
        return;
    }
    // Only a length the server announced for this answer makes the body short; the feed's
    // length is often stale and only a hint.
    if (announced >= 0 && size < announced) {
        failDownload(QString("Download unvollständig (%1 von %2 Bytes): %3")
                         .arg(size)
                         .arg(announced)
                         .arg(urlForLog(m_enclosureUrl)));
        return;
    }
    // The name was chosen before the transfer began, so one found taken now is replaced by a new
    // free one; an empty result fails in the next step.
    if (FolderFile::isTaken(m_targetPath)) { // the name was taken meanwhile
        const QFileInfo target(m_targetPath);
        m_targetPath = EpisodeFile::freePath(
            target.absolutePath() + "/", EpisodeFile::baseName(m_titel, m_datum, m_enclosureUrl),
            EpisodeFile::extension(m_enclosureUrl, m_enclosureMimeType));
    }
    // Never onto a link nor by a copy through one.
    if (m_targetPath.isEmpty() || !FolderFile::renameNew(m_part.fileName(), m_targetPath)) {
        failDownload("Datei kann nicht umbenannt werden: " + m_part.fileName());
        return;
    }
    // failDownload removes whatever file m_part names, so the name is cleared once the file has
    // moved.
    m_part.setFileName(QString());
    m_dateiPfad = QDir::toNativeSeparators(m_targetPath);
    if (!save())
        qCDebug(lcCatalogue).noquote() << "Folge nicht gespeichert: " + m_dateiPfad;
    m_downloadState = Idle;
    releaseSlot();
    releaseUrl();
    notifyChanged();
}

// Gives up ownership and leaves the deletion to the event loop, because deleting an object inside
// its own signal can crash on return. Needs a non-null m_request; afterwards ReceivedProgress and
// ReceivedData return at once.
void cPodcastFolge::endTransfer()
{
    // The transfer is still inside its finished() signal.
    Transfer* request = m_request.release();
    request->disconnect(this);
    request->deleteLater();
}

// Works with or without a transfer, an open file or a slot. The transfer ends before its file is
// closed and removed, and the views are told last, when isTransferring() is already false for the
// URL.
void cPodcastFolge::failDownload(const QString& reason)
{
    qCDebug(lcCatalogue).noquote() << reason;
    if (m_request)
        endTransfer();
    if (m_part.isOpen())
        m_part.close();
    if (!m_part.fileName().isEmpty())
        QFile::remove(m_part.fileName());
    m_part.setFileName(QString());
    m_downloadState = m_downloadState == CancelRequested ? Idle : Failed;
    releaseSlot();
    releaseUrl();
    notifyChanged();
}

void cPodcastFolge::releaseSlot()
{
    if (m_holdsSlot)
        --s_running;
    m_holdsSlot = false;
}

// Removes the URL as it stands now, so m_enclosureUrl must not change while it is held.
void cPodcastFolge::releaseUrl()
{
    if (m_holdsUrl)
        s_urls.remove(m_enclosureUrl);
    m_holdsUrl = false;
}

bool cPodcastFolge::deleteFile()
{
    // A file already gone counts as deleted. The empty path is then saved, and save() decides the
    // result.
    if (!QFile::remove(m_dateiPfad) && QFileInfo::exists(m_dateiPfad))
        return false;
    m_dateiPfad.clear();
    return save();
}

void cPodcastFolge::notifyChanged()
{
    // The podcast's views repaint this episode's row; a loose episode repaints the list.
    if (auto* podcast = qobject_cast<cPodcast*>(parent()))
        Q_EMIT podcast->folgeChanged(this);
    else
        NoticeHost::repaint();
}
