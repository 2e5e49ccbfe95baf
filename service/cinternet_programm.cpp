// Reply processors of the programme requests of cInternet.

#include "cinternet.h"

#include "database.h"
#include "log.h"
#include "programmxmlhandler.h"
#include "requestdocument.h"
#include "requestresult.h"
#include "storedvalues.h"

// Reads programme replies into the result record, asks for further pages and merges the broadcasts
// into the guide. Programme updates go through all their pages before one write, and then store a
// time stamp unless they were a search. The programme of one channel is written at once, and its
// record stays in the client for getSendungen(). A reply that cannot be read ends the request
// before anything is written.
bool cInternet::readProgramme(ProgrammResult& result)
{
    ProgrammXMLHandler handler;
    handler.sendungList = &result.sendungen;
    handler.timestamp = &result.timestamp;
    if (!readReply(handler))
        return false;
    result.page = handler.getPage();
    result.morePages = handler.getMorePages();
    return true;
}

bool cInternet::writeProgramme(const ProgrammResult& result)
{
    return Database::instance()->writeSendungen(result.sendungen, result.orderKind, result.orderId);
}

QString cInternet::nextProgrammePage(const ProgrammResult& result) const
{
    const QString pid = storedValue("PlayerId");
    if (m_requestType == TypeUpdateSkinDependSendungen) {
        // The skin's broadcasts go on with the request they started with.
        return RequestDocument("UpdateSkinDependSendungen")
            .add("PId", pid)
            .add("Skin", storedValue("SkinId"))
            .add("timestamp", result.sentTimestamp)
            .addNumber("Page", result.page + 1)
            .text();
    }
    // The document is rebuilt from the record, so each further page repeats the same search
    // values. An orderKind of 0 sends tipps 1 without them, any other kind sends tipps 0. This
    // request stores DB_Sendungen_Time only after its last page, so it does not move the stamp
    // between pages itself.
    RequestDocument next("UpdateSendungen");
    next.add("PId", pid).add("timestamp", storedValue("DB_Sendungen_Time"));
    if (result.orderKind != 0) {
        next.add("tipps", "0")
            .addNumber("sendungId", result.seriesId)
            .add("stichwort", result.keyword)
            .addNumber("anzahl_tage", result.days)
            .addNumber("genre_id", result.genreId);
    } else {
        next.add("tipps", "1");
    }
    return next.addNumber("Page", result.page + 1).text();
}

void cInternet::ProcessUpdateSendungen()
{
    auto* result = resultOf<ProgrammResult>();
    if (!result || !readProgramme(*result))
        return;
    if (result->morePages == 1) {
        requestPage(*result, nextProgrammePage(*result));
        return;
    }

    std::unique_ptr<ServiceResult> held;
    if (!runWriters(
            held, [&] { return writeProgramme(*result); },
            QString("Programm vom Typ %1 nicht gespeichert").arg(m_requestType)))
        return;
    // A search for an order or a series covers only part of the programme, so it moves no time
    // stamp and still counts as stored.
    bool stored = true;
    if (m_requestType == TypeUpdateSkinDependSendungen)
        stored = storeValue("DB_Sendungen_Time_SKIN", result->timestamp);
    else if (result->orderKind == 0 && result->seriesId == 0)
        stored = storeValue("DB_Sendungen_Time", result->timestamp);
    m_success = stored;
    finishReply(true);
}

void cInternet::ProcessSucheSendung()
{
    auto* result = resultOf<ProgrammResult>();
    if (!result || !readProgramme(*result))
        return;
    // The record stays for the creator, which reads the broadcasts.
    std::unique_ptr<ServiceResult> held;
    if (!runWriters(
            held, [&] { return writeProgramme(*result); }, "Programm des Kanals nicht gespeichert",
            true))
        return;
    // finishReply() would free the record before the slot of RequestComplete(int) could read its
    // broadcasts, so the two closing steps are made here without it.
    releaseConnection();
    complete(m_requestType);
}

QList<cSendung*> cInternet::getSendungen() const
{
    // Gives an empty list when the client holds no record or one of another kind. The list is a
    // copy, but its pointers are valid only as long as the record.
    const auto* result = dynamic_cast<const ProgrammResult*>(m_result.get());
    return result ? result->sendungen : QList<cSendung*>();
}
