#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>

#include <memory>

class Transfer;

// One episode of a podcast: a row of pdb_podcast_folgen (keyed by its enclosure URL) and the
// state of its download into the podcast folder. Downloads run on the GUI thread.
class cPodcastFolge : public QObject
{
    Q_OBJECT

public:
    enum DownloadState { Idle = 0, Running = 1, Failed = 2, CancelRequested = 3 };

    // At most this many downloads run at once; further episodes wait for a free slot.
    static constexpr int kMaxRunning = 9;
    static constexpr int kSlotPollMs = 1000;
    // Default of the setting "PODCAST_MAX_DOWNLOAD_MB" that caps one episode file.
    static constexpr qint64 kDefaultMaxDownloadMb = 2048;

    explicit cPodcastFolge(QObject* parent = nullptr);
    ~cPodcastFolge() override;

    // Updates the row of the enclosure URL, or inserts one.
    bool save();
    // Asks a running or waiting download to stop.
    void cancelDownload();
    // "??%", "0%" to "100%", or the megabytes received when more arrived than announced.
    QString getProgressText() const;
    // Removes the downloaded file and forgets its path; false (nothing changed) when the file
    // stays.
    bool deleteFile();

    // Downloads running now, in the whole program.
    static int runningDownloads();
    // Removes the partial files that downloads ended by a kill or quit left in the podcast
    // folder; nothing while a download runs.
    static void removeStaleDownloads();
    // Whether a download of the URL is waiting or running.
    static bool isTransferring(const QString& enclosureUrl);

    QString getTitel() const { return m_titel; }
    void setTitel(const QString& text) { m_titel = text; }
    QString getDescription() const { return m_description; }
    void setDescription(const QString& text) { m_description = text; }
    QString getDatum() const { return m_datum; }
    void setDatum(const QString& text) { m_datum = text; }
    QString getEnclosureUrl() const { return m_enclosureUrl; }
    void setEnclosureUrl(const QString& url) { m_enclosureUrl = url; }
    QString getEnclosureMimeType() const { return m_enclosureMimeType; }
    void setEnclosureMimeType(const QString& type) { m_enclosureMimeType = type; }
    QString getDateiPfad() const { return m_dateiPfad; }
    void setDateiPfad(const QString& path) { m_dateiPfad = path; }
    int getPodcastId() const { return m_podcastId; }
    void setPodcastId(int id) { m_podcastId = id; }
    qint64 getEnclosureSize() const { return m_enclosureSize; }
    void setEnclosureSize(qint64 size) { m_enclosureSize = size; }
    qint64 getBytesReceived() const { return m_bytesReceived; }
    void setBytesReceived(qint64 bytes) { m_bytesReceived = bytes; }
    bool getSchonGehoert() const { return m_schonGehoert; }
    void setSchonGehoert(bool heard) { m_schonGehoert = heard; }
    int getDownloadState() const { return m_downloadState; }
    void setDownloadState(int state) { m_downloadState = state; }

public Q_SLOTS:
    void ReceivedData();
    void ReceivedProgress(qint64 received);
    // Starts the download, or waits for a free slot. Skipped while another episode object
    // transfers the same URL.
    void DownloadEpisode();

private:
    bool openTarget();
    void endTransfer();
    // Frees the slot and the URL, removes the partial file and marks the download failed (or
    // idle after a cancel).
    void failDownload(const QString& reason);
    void notifyChanged();
    void releaseSlot();
    void releaseUrl();

    QString m_titel;
    QString m_description;
    QString m_datum;
    QString m_enclosureUrl;
    QString m_enclosureMimeType;
    QString m_dateiPfad;
    int m_podcastId = 0;
    qint64 m_enclosureSize = 0;
    qint64 m_bytesReceived = 0;
    bool m_schonGehoert = false;
    int m_downloadState = Idle;
    std::unique_ptr<Transfer> m_request;
    QElapsedTimer m_progressClock;

    bool m_holdsSlot = false;
    bool m_holdsUrl = false;
    bool m_waiting = false;
    qint64 m_limit = -1;
    QString m_targetPath; // the file the download becomes
    QFile m_part;         // EpisodeFile::partPath(target) while the body arrives
};
