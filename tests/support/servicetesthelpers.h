#pragma once

// Helpers of the tests that send requests through the service client (they link the service
// library; this header is not part of the support library's own code).

#include "cinternet.h"
#include "dbcore.h"
#include "fakewebservice.h"
#include "sqltesthelpers.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

// Starts one request on the client it is given.
using ClientCall = std::function<void(cInternet&)>;
Q_DECLARE_METATYPE(ClientCall)

namespace ServiceTest
{
// One request on a fresh client, seen from its creator.
struct Outcome {
    QPointer<cInternet> client;
    QList<int> completions; // the types RequestComplete(int) carried
    bool success = false;   // success() when the request completed
    qint64 progress = -1;   // the last DownloadingProgress(qint64), -1 for none
};

// Makes a client, lets call start a request on it and waits up to 10 s for its completion, then
// a little longer so that a second completion would be seen. The client deletes itself or is
// left to the test, as its request type decides.
inline Outcome send(const ClientCall& call)
{
    Outcome outcome;
    outcome.client = new cInternet;
    QObject::connect(outcome.client.data(), &cInternet::RequestComplete, outcome.client.data(),
                     [&outcome](int type) {
                         outcome.completions.append(type);
                         outcome.success = outcome.client->success();
                     });
    QObject::connect(outcome.client.data(), &cInternet::DownloadingProgress, outcome.client.data(),
                     [&outcome](qint64 bytes) { outcome.progress = bytes; });
    call(*outcome.client);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!outcome.completions.isEmpty(), 10000); }();
    QTest::qWait(30); // nothing happens: no second completion
    return outcome;
}

// Starts a test afresh: the fake service forgets its requests and answers, the tables are
// emptied and the values stored (enciphered); false when a value could not be stored.
inline bool startAfresh(FakeWebService& service, const QStringList& tables,
                        const QList<QPair<QString, QString>>& values)
{
    service.reset();
    for (const QString& table : tables)
        SqlTest::rows("delete from " + table);
    for (const auto& value : values) {
        if (!DbCore::instance()->setSysVal(value.first, value.second, true))
            return false;
    }
    return true;
}

// A value of the sys_val table.
inline QString stored(const QString& key)
{
    return DbCore::instance()->getSysVal(key, true);
}
} // namespace ServiceTest
