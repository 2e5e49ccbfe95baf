/*
 * Decides for each piece of a body whether it is stored, sampled or refused. answerBegins() sets
 * the mode from status and header, and take() then counts the bytes and applies it. Count, kept
 * bytes and cut start afresh with each answer; the limit and sink failures stay set, so the
 * creator can still read why the transfer ended.
 */
#include "downloadbody.h"

#include "logcategories.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QNetworkReply>
#include <QStorageInfo>

#include <cerrno>
#include <utility>

DownloadBody::DownloadBody(qint64 limit, QIODevice* sink) : m_limit(limit), m_sink(sink) {}

void DownloadBody::answerBegins(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool success = status >= 200 && status < 300;
    m_stores = success && !reply.hasRawHeader("Location");
    m_endsAfterKept = !success;
    m_data.clear();
    m_answerBytes = 0;
    m_cut = false;
}

bool DownloadBody::take(const char* data, qsizetype size)
{
    if (size <= 0)
        return true;
    if (m_overLimit || m_sinkFailed || m_cut)
        return false;
    m_answerBytes += size;
    // Checked before storing, so the piece that crosses the limit is dropped whole: with limit
    // 1000 and 900 bytes taken, a piece of 200 leaves 900 stored.
    if (m_limit >= 0 && m_answerBytes > m_limit) {
        m_overLimit = true;
        return false;
    }
    if (!m_stores) {
        // Not stored: the first bytes are kept, the rest is dropped; a body outside 2xx ends
        // there. One within 2xx runs on against the limit, which keeps its Location for the
        // creator when it cuts the body off.
        m_data.append(data, qMin(size, qMax<qsizetype>(0, kKeptMessageBytes - m_data.size())));
        // With 4000 bytes kept, a piece of 200 adds 96 and ends the body; one of exactly 4096
        // bytes is not cut.
        m_cut = m_endsAfterKept && m_answerBytes > kKeptMessageBytes;
        return !m_cut;
    }
    if (m_sink) {
        if (!writeToSink(data, size)) {
            m_sinkFailed = true;
            return false;
        }
    } else {
        m_data.append(data, size);
    }
    m_stored = true;
    return true;
}

bool DownloadBody::takeStored()
{
    return std::exchange(m_stored, false);
}

bool DownloadBody::writeToSink(const char* data, qsizetype size)
{
    // Cleared so that an older error is not taken for this write's, and read right after it,
    // before other calls can change it.
    errno = 0;
    const qint64 written = m_sink ? m_sink->write(data, size) : -1;
    const int error = errno;
    if (written == size)
        return true;
    auto* file = qobject_cast<QFileDevice*>(m_sink.data());
    const QString name = file ? file->fileName() : QString();
    m_diskFull = error == ENOSPC || error == EDQUOT;
    // Where errno does not name a full disk, free space smaller than the piece counts as one.
    if (!m_diskFull && file) {
        const QStorageInfo storage(QFileInfo(name).absolutePath());
        m_diskFull = storage.isValid() && storage.bytesAvailable() < size;
    }
    qCDebug(lcService).noquote()
        << (m_diskFull ? "Download nicht geschrieben: der Datenträger ist voll: " + name
                       : "Download nicht geschrieben: " +
                             (m_sink ? m_sink->errorString() : QStringLiteral("kein Ziel")));
    return false;
}
