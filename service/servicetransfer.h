#pragma once

#include "transfer.h"

class cInternet;

// The records' HTTP transfers, carried out by the service client (plain downloads with its
// scheme rule, redirects, proxy and time-out).
class ServiceTransfer : public Transfer
{
    Q_OBJECT

public:
    explicit ServiceTransfer(QObject* parent = nullptr);
    ~ServiceTransfer() override;

    void start(const QString& url, qint64 byteLimit, QIODevice* sink) override;
    void abort() override;
    bool succeeded() const override;
    QByteArray body() const override;
    QString header(const QString& name) const override;
    bool diskFull() const override;

private:
    cInternet* m_client; // child
    bool m_running = false;
};
