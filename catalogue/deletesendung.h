#pragma once

#include "deletionrefusal.h"

#include <QObject>
#include <QPointer>

#include <functional>

class cSendung;

// One-shot action of the broadcast and recording views: deletes a broadcast with its files, or
// switches its protection, and tells the listener the outcome (a file that cannot be deleted by
// its name and the cause). Asking before a delete is the
// view's part. The object deletes itself once it has acted (a delete once its broadcast has
// gone); without a broadcast it does nothing and stays.
class deleteSendung : public QObject
{
    Q_OBJECT

public:
    // popupParent: where the result popups open (the views pass their browse screen).
    deleteSendung(cSendung* sendung, QObject* popupParent, QObject* parent = nullptr);
    ~deleteSendung() override;

    // Called with the outcome once a delete has finished, after the listener was told.
    void setDeleted(std::function<void(bool)> deleted) { m_deleted = std::move(deleted); }

public Q_SLOTS:
    // A recording running now is stopped first, without waiting: the files and rows go, and
    // the listener is told, once it has ended.
    void DoDelete();
    // protectedNow: the protection at the time of the click; the call switches it.
    void DoSchuetzen(bool protectedNow);

private:
    // A refusal names the file that kept the recording and why.
    void tellDeleted(bool removed, const DeletionRefusal& refusal);

    cSendung* m_sendung;
    QPointer<QObject> m_popupParent; // may go while a recording's end is awaited
    std::function<void(bool)> m_deleted;
};
