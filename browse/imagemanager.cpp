/*
 * Answers image requests from memory first, then from the table logos, and last by starting a
 * download, so painting code gets a picture or a null image without waiting for the network.
 * startDownload() enters the request in m_downloads; loaded() finds its URL there, removes it,
 * checks the bytes, frames them if asked and writes them to the table. loaded() does not put a
 * good image into m_images: the next getImage() decodes it from the table and keeps it. Failures
 * do go into m_images, as a picture, so getImage() does not try them again.
 */
#include "imagemanager.h"

#include "cinternet.h"
#include "skinatlas.h"
#include "sqlhelpers.h"

#include <QBitmap>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

namespace
{

const char* const kNoGenreKey = "DEF_IMAGE_NO_GENRE";
const char* const kSelect = "select logo from logos where url = ?";
const char* const kInsert = "insert into logos ( url, logo ) values ( ?, ? )";
const char* const kDelete = "delete from logos where url = ?";
const char* const kNormaliseTag = "1";

// Gives a null image for empty or undecodable bytes; the reader detects the format from the
// content.
QImage decoded(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

bool fetchable(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

ImageManager* ImageManager::instance()
{
    // Lives for the whole run, like the lists that paint from it.
    static ImageManager* manager = new ImageManager;
    return manager;
}

ImageManager::ImageManager(QObject* parent) : QObject(parent) {}

QImage ImageManager::getImage(const QString& url, bool normalise)
{
    if (url == QLatin1String(kNoGenreKey))
        return SkinAtlas::instance()->picture(SkinPicture::NoGenreCover);
    const auto known = m_images.constFind(url);
    if (known != m_images.constEnd())
        return known.value();
    // Until loaded() has stored the bytes, asking the table again on each repaint would find
    // nothing.
    if (m_downloads.contains(url))
        return QImage();

    QByteArray blob;
    if (storedBlob(url, &blob)) {
        const QImage image = decoded(blob);
        // Stored bytes that do not decode are removed, and the failure picture answers for the
        // rest of this run.
        if (image.isNull()) {
            deleteStored(url);
            markFailed(url);
            return m_images.value(url);
        }
        if (normalise && image.height() > CoverSize) {
            // Stored before covers were normalised: shown once, fetched again next time.
            deleteStored(url);
            // Not kept in m_images, or the next call would be answered from memory and never reach
            // the download.
            return image;
        }
        m_images.insert(url, image);
        return image;
    }
    startDownload(url, normalise);
    // Null while the request runs, but the failure picture if startDownload() refused the address.
    return m_images.value(url);
}

void ImageManager::startDownload(const QString& url, bool normalise)
{
    if (m_downloads.contains(url))
        return;
    if (!fetchable(url)) {
        markFailed(url);
        return;
    }
    auto* request = new cInternet(this);
    // The tag stays with the request and tells loaded() to frame the cover before storing it.
    if (normalise)
        request->setTag(QLatin1String(kNormaliseTag));
    // Entered before the download starts, since loaded() can name the URL only through this table.
    m_downloads.insert(url, request);
    connect(request, &cInternet::RequestComplete, this, &ImageManager::loaded);
    request->Download(url, MaxDownloadBytes);
}

void ImageManager::loaded(int)
{
    auto* request = qobject_cast<cInternet*>(sender());
    if (!request)
        return;
    const QString url = urlOf(request);
    m_downloads.remove(url);
    // Freed once its signal has returned, whatever the outcome.
    request->deleteLater();
    if (url.isEmpty())
        return;

    QByteArray bytes;
    // An error status such as 404 can come with a body, which must not be stored as a picture.
    bool usable = request->getResponseHeader().statusCode() < 400 && request->success();
    if (usable) {
        bytes = request->getData();
        const QImage image = decoded(bytes);
        if (image.isNull()) {
            usable = false;
        } else if (request->getTag() == QLatin1String(kNormaliseTag)) {
            // The download is already decoded into image, so its array is emptied and refilled
            // with the PNG; without the tag the original bytes are stored unchanged.
            QBuffer buffer(&bytes);
            bytes.clear();
            buffer.open(QIODevice::WriteOnly);
            usable = normalisedCover(image).save(&buffer, "PNG");
        }
    }
    if (!usable) {
        // Rows painted while the download ran show nothing: they repaint with the failure's
        // picture.
        markFailed(url);
        emit imageLoaded(url);
        return;
    }
    store(url, bytes);
    emit imageLoaded(url);
}

QImage ImageManager::normalisedCover(const QImage& image)
{
    // A 200 x 100 picture is scaled to 58 x 29 and drawn at 1, 15, with white around it.
    const QImage scaled =
        image.scaled(CoverImageSize, CoverImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap cover(CoverSize, CoverSize);
    cover.fill(Qt::white);
    {
        // This painter must be gone before setMask(), which Qt refuses on a pixmap that is being
        // painted.
        QPainter painter(&cover);
        painter.drawImage((CoverSize - scaled.width()) / 2, (CoverSize - scaled.height()) / 2,
                          scaled);
    }
    SkinAtlas* atlas = SkinAtlas::instance();
    const QBitmap mask = atlas->mask(SkinPicture::NoGenreCover);
    // A mask of another size is skipped, and the cover stays square.
    if (mask.size() == cover.size())
        cover.setMask(mask);
    QPainter painter(&cover);
    atlas->draw(&painter, 0, 0, SkinPicture::CoverFrame);
    painter.end();
    return cover.toImage();
}

bool ImageManager::storedBlob(const QString& url, QByteArray* blob)
{
    QVariant value;
    // A failing lookup counts as no stored blob.
    if (!Sql::fetchFirst(QLatin1String(kSelect), {url}, &value) || value.isNull())
        return false;
    *blob = value.toByteArray();
    return true;
}

void ImageManager::store(const QString& url, const QByteArray& bytes)
{
    Sql::exec(QLatin1String(kInsert), {url, bytes});
}

void ImageManager::deleteStored(const QString& url)
{
    Sql::exec(QLatin1String(kDelete), {url});
}

void ImageManager::markFailed(const QString& url)
{
    m_images.insert(url, SkinAtlas::instance()->picture(SkinPicture::CoverFailed));
}

QString ImageManager::urlOf(const cInternet* request) const
{
    for (auto it = m_downloads.constBegin(); it != m_downloads.constEnd(); ++it) {
        if (it.value() == request)
            return it.key();
    }
    return QString();
}
