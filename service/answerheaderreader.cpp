/*
 * Parses an HTTP answer's header, one line per take() call. Each line goes to the status line,
 * field or end-of-header step, and these fill the same members. A status line has to come before
 * fields or the empty line. m_complete decides whether a later line is skipped as a trailer or
 * begins a further answer, and a failure text, once set, makes later calls return Invalid.
 */
#include "answerheaderreader.h"

#include <QCoreApplication>

namespace
{
QString tr(const char* text)
{
    return QCoreApplication::translate("AnswerHeaderReader", text);
}

bool isLengthName(const QByteArray& name)
{
    return name.compare("Content-Length", Qt::CaseInsensitive) == 0;
}
} // namespace

AnswerHeaderReader::Result AnswerHeaderReader::take(const char* data, qsizetype size)
{
    if (!m_failure.isEmpty())
        return Result::Invalid;
    QByteArray line(data, size);
    // Assigning a fresh reader also resets m_bytes, which clearAnswer() leaves alone.
    if (line.startsWith("HTTP/") && m_complete) { // a further answer: its own header and bound
        *this = AnswerHeaderReader();
    } else if (m_complete) {
        return Result::More; // trailer fields are not the answer's
    }
    m_bytes += size;
    if (m_bytes > kMaxHeaderBytes)
        return fail(tr("The answer's header is longer than %1 bytes").arg(kMaxHeaderBytes));
    // LF has to go first: in "Age: 5\r\n" the CR is the last byte only once the LF is gone.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return endOfHeader();
    if (line.startsWith("HTTP/"))
        return takeStatusLine(line);
    return takeField(line);
}

AnswerHeaderReader::Result AnswerHeaderReader::fail(const QString& why)
{
    m_failure = why;
    return Result::Invalid;
}

AnswerHeaderReader::Result AnswerHeaderReader::takeStatusLine(const QByteArray& line)
{
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = line.indexOf(' ', first + 1);
    // For "HTTP/1.1 404 Not Found" first is 8 and second 12, so mid(9, 3) gives "404". Without a
    // second space the -1 takes the rest of the line as the code, and the reason stays empty.
    const QByteArray code = line.mid(first + 1, second < 0 ? -1 : second - first - 1);
    bool ok = code.size() == 3 && first > 0;
    for (const char c : code)
        ok = ok && c >= '0' && c <= '9';
    if (!ok || code.toInt() < 100)
        return fail(tr("The server's answer is no HTTP answer"));
    clearAnswer();
    m_status = code.toInt();
    m_reason = second < 0 ? QString() : QString::fromLatin1(line.mid(second + 1)).trimmed();
    return Result::More;
}

void AnswerHeaderReader::clearAnswer()
{
    m_status = 0;
    m_reason.clear();
    m_fields.clear();
    m_length = -1;
    m_chunked = false;
}

AnswerHeaderReader::Result AnswerHeaderReader::takeField(const QByteArray& line)
{
    if (m_status == 0)
        return fail(tr("The server's answer is no HTTP answer"));
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_fields.isEmpty()) {
        Field& folded = m_fields.last(); // a line continued
        // A length is checked as its line arrives, so text added by a continuation would escape
        // that check.
        if (isLengthName(folded.first))
            return fail(tr("The answer's Content-Length is invalid"));
        folded.second += ' ' + line.trimmed();
        return Result::More;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return Result::More;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (isLengthName(name)) {
        // Read before takeLength() sets m_length: the first length line alone adds a field,
        // rebuilt from the number, so "007" is listed as "7".
        const bool first = m_length < 0;
        if (!takeLength(value))
            return fail(tr("The answer's Content-Length is invalid"));
        if (first)
            m_fields.append({name, QByteArray::number(m_length)});
        return Result::More;
    }
    if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        for (const QByteArray& coding : value.split(','))
            m_chunked = m_chunked || coding.trimmed().toLower() == "chunked";
    }
    for (Field& field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0) {
            field.second += ", " + value;
            return Result::More;
        }
    }
    m_fields.append({name, value});
    return Result::More;
}

bool AnswerHeaderReader::takeLength(const QByteArray& value)
{
    for (const QByteArray& item : value.split(',')) {
        // An empty item fails too: "5, 5" passes, "5, 6" and "5," do not. The digit test also
        // refuses "+5", which toLongLong() would accept.
        const QByteArray digits = item.trimmed();
        bool ok = !digits.isEmpty();
        for (const char c : digits)
            ok = ok && c >= '0' && c <= '9';
        bool fits = false;
        const qint64 length = digits.toLongLong(&fits);
        if (!ok || !fits || (m_length >= 0 && length != m_length))
            return false;
        m_length = length;
    }
    return true;
}

AnswerHeaderReader::Result AnswerHeaderReader::endOfHeader()
{
    if (m_status == 0)
        return fail(tr("The server's answer is no HTTP answer"));
    // m_complete stays false here, so the next status line is read by the same reader and its
    // bytes add to the same m_bytes.
    if (m_status < 200) { // an interim answer: the real one follows
        clearAnswer();
        return Result::More;
    }
    m_complete = true;
    return Result::Complete;
}
