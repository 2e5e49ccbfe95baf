#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QIODevice;

// One HTTP GET that a record starts (a podcast feed, an episode file). The service client carries
// it out (ServiceTrafficHost). A transfer ends in exactly one finished(), also when it could not
// start.
class Transfer : public QObject
{
    Q_OBJECT

public:
    explicit Transfer(QObject* parent = nullptr);
    ~Transfer() override;

    // GET of an http or https URL (other schemes fail); redirects are followed as the client
    // follows them. A negative byteLimit means no limit; a longer body fails the transfer. With a
    // sink, the body of the final answer is written there as it arrives and not kept; a failed
    // write fails the transfer.
    virtual void start(const QString& url, qint64 byteLimit, QIODevice* sink) = 0;
    // Stops the transfer; it finishes as failed.
    virtual void abort() = 0;
    // After finished(): the final answer had a status of 200 to 299 and its whole body arrived.
    virtual bool succeeded() const = 0;
    // The body of the final answer when no sink took it.
    virtual QByteArray body() const = 0;
    // A header field of the answer arriving now, or of the final one after finished().
    virtual QString header(const QString& name) const = 0;
    // After a failed finished(): the sink's disk was full.
    virtual bool diskFull() const { return false; }

    // A new transfer from the registered ServiceTrafficHost; null without one.
    static std::unique_ptr<Transfer> create();

Q_SIGNALS:
    // Bytes of the body received so far.
    void progress(qint64 bytes);
    void finished();
};
