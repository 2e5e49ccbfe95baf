/*
 * Carries out one delete or one protection switch on a broadcast and shows the outcome in a popup.
 * Both slots clear m_sendung, so whichever acts first uses up the object and a later call returns
 * at once. A delete finishes in the callback handed to remove(), which shows the popup, runs
 * m_deleted and then schedules the object's own deletion.
 */
#include "deletesendung.h"

#include "noticehost.h"
#include "sendung.h"

#include <utility>

deleteSendung::deleteSendung(cSendung* sendung, QObject* popupParent, QObject* parent)
    : QObject(parent), m_sendung(sendung), m_popupParent(popupParent)
{
}

deleteSendung::~deleteSendung() = default;

void deleteSendung::DoDelete()
{
    if (!m_sendung)
        return;
    // Cleared before remove() is called, so a second click while the recording's end is awaited
    // finds null and returns.
    cSendung* sendung = std::exchange(m_sendung, nullptr);
    // The view that made this action may be gone by the recording's end.
    sendung->remove(
        [self = QPointer<deleteSendung>(this), record = QPointer<cSendung>(sendung)](bool removed) {
            // If the record is gone by now, an empty refusal is passed and tellDeleted falls back
            // to the general failure text.
            if (self)
                self->tellDeleted(removed, record ? record->removalRefusal() : DeletionRefusal());
        });
}

void deleteSendung::tellDeleted(bool removed, const DeletionRefusal& refusal)
{
    if (removed)
        NoticeHost::notice(m_popupParent, tr("TEXT_POPUP_DELETE_OK_TITEL"),
                           tr("TEXT_POPUP_DELETE_OK_TEXT"), 0);
    else
        NoticeHost::notice(m_popupParent, tr("TEXT_POPUP_DELETE_FAIL_TITEL"),
                           refusal.isNull() ? tr("TEXT_POPUP_DELETE_FAIL_TEXT") : refusal.text(),
                           1);
    if (m_deleted)
        m_deleted(removed);
    deleteLater();
}

void deleteSendung::DoSchuetzen(bool protectedNow)
{
    if (!m_sendung)
        return;
    if (!m_sendung->setGeschuetzt(protectedNow))
        NoticeHost::notice(m_popupParent, tr("TEXT_POPUP_PROTECT_FAIL_TITEL"),
                           tr("TEXT_POPUP_PROTECT_FAIL_TEXT"), 1);
    else if (protectedNow)
        NoticeHost::notice(m_popupParent, tr("TEXT_POPUP_PROTECT_OFF_TITEL"),
                           tr("TEXT_POPUP_PROTECT_OFF_TEXT"), 0);
    else
        NoticeHost::notice(m_popupParent, tr("TEXT_POPUP_PROTECT_ON_TITEL"),
                           tr("TEXT_POPUP_PROTECT_ON_TEXT"), 0);
    m_sendung = nullptr;
    deleteLater();
}
