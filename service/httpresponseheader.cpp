/*
 * Copies the status and raw fields out of a QNetworkReply, so that they can be asked for after the
 * reply is gone. Lookups scan the fields in the order received and compare lower-cased names; the
 * getters for length and type build on them.
 */
#include "httpresponseheader.h"

#include <QNetworkReply>
#include <QNetworkRequest>

HttpResponseHeader::HttpResponseHeader(int statusCode, const QString& reasonPhrase,
                                       const QList<Field>& fields)
    : m_statusCode(statusCode), m_reasonPhrase(reasonPhrase), m_fields(fields)
{
}

HttpResponseHeader HttpResponseHeader::fromReply(const QNetworkReply* reply)
{
    // Without a reply the result is a default header, whose isValid() is false.
    if (!reply)
        return {};
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return {};
    return HttpResponseHeader(
        status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
        reply->rawHeaderPairs());
}

bool HttpResponseHeader::hasKey(const QString& key) const
{
    const QByteArray wanted = key.toLatin1().toLower();
    for (const Field& field : m_fields) {
        if (field.first.toLower() == wanted)
            return true;
    }
    return false;
}

// An absent field and one with an empty value look alike here; hasKey() tells them apart.
QString HttpResponseHeader::value(const QString& key) const
{
    const QByteArray wanted = key.toLatin1().toLower();
    for (const Field& field : m_fields) {
        if (field.first.toLower() == wanted)
            return QString::fromLatin1(field.second);
    }
    return QString();
}

QStringList HttpResponseHeader::keys() const
{
    QStringList names;
    for (const Field& field : m_fields)
        names.append(QString::fromLatin1(field.first));
    return names;
}

bool HttpResponseHeader::hasContentLength() const
{
    return hasKey("Content-Length");
}

qint64 HttpResponseHeader::contentLength() const
{
    // A failed conversion gives 0, so a joined double field such as "12, 12" reads as 0.
    return value("Content-Length").trimmed().toLongLong();
}

QString HttpResponseHeader::contentType() const
{
    return value("Content-Type");
}
