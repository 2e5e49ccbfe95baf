#pragma once

#include "curlreply.h"

#include <QByteArray>
#include <QPointer>

class QIODevice;
class QNetworkReply;

// The body of a download's answers, taken as it arrives. The body of a final answer (2xx
// without a Location) goes straight to the sink, or is kept where there is none; of any other
// body only the first few KiB are kept, and one outside 2xx ends there. A body longer than the
// limit ends the transfer, and so does a failed write.
class DownloadBody : public CurlReply::BodyTaker
{
public:
    // Of a body that is not stored (an error page, a redirect's page), the bytes kept for the
    // creator.
    static constexpr qsizetype kKeptMessageBytes = 4096;

    // A negative limit means none; sink may be null.
    DownloadBody(qint64 limit, QIODevice* sink);

    void answerBegins(const QNetworkReply& reply) override;
    bool take(const char* data, qsizetype size) override;

    // The kept body of the last answer.
    QByteArray data() const { return m_data; }
    // Body bytes of the answer under way.
    qint64 answerBytes() const { return m_answerBytes; }
    // True when body bytes were stored since the last call.
    bool takeStored();
    bool overLimit() const { return m_overLimit; }
    bool sinkFailed() const { return m_sinkFailed; }
    bool diskFull() const { return m_diskFull; }
    // The answer was ended after the part of its body that is kept.
    bool cut() const { return m_cut; }

private:
    bool writeToSink(const char* data, qsizetype size);

    qint64 m_limit;
    QPointer<QIODevice> m_sink;
    bool m_stores = true;         // the answer under way is a final one
    bool m_endsAfterKept = false; // its status is outside 2xx
    QByteArray m_data;
    qint64 m_answerBytes = 0;
    bool m_stored = false;
    bool m_overLimit = false;
    bool m_sinkFailed = false;
    bool m_diskFull = false;
    bool m_cut = false;
};
