/*
 * Adapts the service client to the Transfer interface: start() marks the transfer as running, and
 * the client's completion signal clears the mark before finished() goes out.
 */
#include "servicetransfer.h"

#include "cinternet.h"

ServiceTransfer::ServiceTransfer(QObject* parent) : Transfer(parent), m_client(new cInternet(this))
{
    connect(m_client, &cInternet::DownloadingProgress, this, &Transfer::progress);
    connect(m_client, &cInternet::RequestComplete, this, [this] {
        // Cleared first, so slots of finished() already get the final answers from succeeded() and
        // header().
        m_running = false;
        Q_EMIT finished();
    });
}

ServiceTransfer::~ServiceTransfer() = default;

void ServiceTransfer::start(const QString& url, qint64 byteLimit, QIODevice* sink)
{
    // Set before the call, so a completion signalled from within Download() is not overwritten.
    m_running = true;
    m_client->Download(url, byteLimit, sink);
}

void ServiceTransfer::abort()
{
    m_client->DownloadAbbrechen();
}

bool ServiceTransfer::succeeded() const
{
    return !m_running && m_client->success() && !m_client->aborted();
}

QByteArray ServiceTransfer::body() const
{
    return m_client->getData();
}

QString ServiceTransfer::header(const QString& name) const
{
    return (m_running ? m_client->lastResponse() : m_client->getResponseHeader()).value(name);
}

bool ServiceTransfer::diskFull() const
{
    return m_client->diskFull();
}
