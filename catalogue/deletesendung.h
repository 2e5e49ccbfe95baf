#pragma once

#include <QObject>

class cSendung;

// One-shot action of the broadcast and recording views: deletes a broadcast with its files, or
// switches its protection, and tells the listener the outcome. Asking before a delete is the
// view's part. The object deletes itself once it has acted; without a broadcast it does nothing
// and stays.
class deleteSendung : public QObject
{
    Q_OBJECT

public:
    // popupParent: where the result popups open (the views pass their browse screen).
    deleteSendung(cSendung* sendung, QObject* popupParent, QObject* parent = nullptr);
    ~deleteSendung() override;

public Q_SLOTS:
    // A recording running now is stopped first; then the files and rows go.
    void DoDelete();
    // protectedNow: the protection at the time of the click; the call switches it.
    void DoSchuetzen(bool protectedNow);

private:
    cSendung* m_sendung;
    QObject* m_popupParent;
};
