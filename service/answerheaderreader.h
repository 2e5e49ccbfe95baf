#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Reads the header of an HTTP answer line by line as libcurl hands the lines over: interim
// answers (1xx) are skipped, and all header bytes of one answer, interim ones included, count
// against one bound. Differing Content-Length values make the answer invalid; equal ones count
// once.
class AnswerHeaderReader
{
public:
    using Field = QPair<QByteArray, QByteArray>;
    enum class Result { More, Complete, Invalid };

    static constexpr int kMaxHeaderBytes = 64 * 1024;

    // Takes one line with its line end. Complete when the header of a final answer ends;
    // Invalid (failure() tells why) when the answer cannot be used. A status line after a
    // complete header starts a further answer (one that follows a challenge).
    Result take(const char* line, qsizetype size);

    bool isComplete() const { return m_complete; }
    int statusCode() const { return m_status; }
    QString reasonPhrase() const { return m_reason; }
    // The fields in order; fields of one name are joined by ", ", Content-Length held once.
    const QList<Field>& fields() const { return m_fields; }
    // The body comes in chunks.
    bool isChunked() const { return m_chunked; }
    QString failure() const { return m_failure; }

private:
    Result fail(const QString& why);
    Result takeStatusLine(const QByteArray& line);
    Result takeField(const QByteArray& line);
    Result endOfHeader();
    void clearAnswer();
    // False when the value is no list of equal decimal lengths, or differs from one before.
    bool takeLength(const QByteArray& value);

    qsizetype m_bytes = 0;
    int m_status = 0;
    QString m_reason;
    QList<Field> m_fields;
    qint64 m_length = -1;
    bool m_chunked = false;
    bool m_complete = false;
    QString m_failure;
};
