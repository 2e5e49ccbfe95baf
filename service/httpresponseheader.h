#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QNetworkReply;

// Status line and header fields of one HTTP answer. Keys are matched without regard to case,
// as HTTP defines them ("Location", "Content-Length", ...).
class HttpResponseHeader
{
public:
    using Field = QPair<QByteArray, QByteArray>;

    HttpResponseHeader() = default;
    HttpResponseHeader(int statusCode, const QString& reasonPhrase, const QList<Field>& fields);
    // The header a reply has received so far; invalid while no status line has arrived.
    static HttpResponseHeader fromReply(const QNetworkReply* reply);

    // True once a status line was received.
    bool isValid() const { return m_statusCode > 0; }
    int statusCode() const { return m_statusCode; }
    QString reasonPhrase() const { return m_reasonPhrase; }
    // True for a status of 200 to 299.
    bool isSuccess() const { return m_statusCode >= 200 && m_statusCode < 300; }

    bool hasKey(const QString& key) const;
    // The value of the first field of that name; empty when absent.
    QString value(const QString& key) const;
    QStringList keys() const;

    bool hasContentLength() const;
    // The "Content-Length" value; 0 when absent or unreadable.
    qint64 contentLength() const;
    QString contentType() const;

private:
    int m_statusCode = 0;
    QString m_reasonPhrase;
    QList<Field> m_fields;
};
