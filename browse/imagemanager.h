#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class cInternet;

// Station logos, broadcast pictures and podcast covers in three tiers: a hash in memory, the
// table logos (url, logo) that survives restarts, and a download for what is in neither.
// Painting never waits: a missing image is requested and a null image returned; imageLoaded()
// tells the lists to repaint once the download is stored or has failed. Covers asked for with
// normalise are stored as a 60 x 60 PNG with the skin's mask and frame.
//
// A URL is new, downloading, stored (table), loaded (memory) or failed (picture 98 in memory
// for the rest of the run). Only http and https addresses are fetched, at most
// MaxDownloadBytes each, and only bytes that decode as an image are stored. GUI thread only.
class ImageManager : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxDownloadBytes = 1000000;
    static constexpr int CoverSize = 60;
    static constexpr int CoverImageSize = 58;

    static ImageManager* instance();

    // The image at once: from memory, from the table, or null while it is being fetched.
    QImage getImage(const QString& url, bool normalise);
    // Fetches url unless a request for it is running.
    void startDownload(const QString& url, bool normalise);

    // Whether a request for url is running.
    bool isDownloading(const QString& url) const { return m_downloads.contains(url); }

    // The 60 x 60 cover made from an image: scaled to 58 on its longer side, centred on white,
    // cut to the shape of picture 259 with picture 337 over it.
    static QImage normalisedCover(const QImage& image);

signals:
    void imageLoaded(const QString& url);

public slots:
    void loaded(int type);

private:
    explicit ImageManager(QObject* parent = nullptr);

    bool storedBlob(const QString& url, QByteArray* blob);
    void store(const QString& url, const QByteArray& bytes);
    void deleteStored(const QString& url);
    void markFailed(const QString& url);
    QString urlOf(const cInternet* request) const;

    QHash<QString, QPointer<cInternet>> m_downloads;
    QHash<QString, QImage> m_images;
};
