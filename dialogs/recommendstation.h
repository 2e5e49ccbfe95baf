#pragma once

#include "cinternet.h"
#include "popupwidget.h"

#include <QPointer>

class Label;
class LineEdit;
class MultiTextEdit;
class QGridLayout;

// Recommends a station, a broadcast or a podcast by e-mail: the listener's own address (kept
// for the next time), the recipient's address and a message go to the web service, which
// sends the mail. The dialog stays open while the request runs; after a failure the listener
// can correct and send again.
class RecommendStation : public PopupWidget
{
    Q_OBJECT
public:
    enum Kind { Station = 0, Broadcast = 1, Podcast = 2 };
    // The settings key of the listener's own address.
    static const char* const SenderKey;

    // itemId: a channel id (own stations with the 1000000 offset), a broadcast row id or a
    // podcast id, by kind.
    RecommendStation(int itemId, int kind, QWidget* host);

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;

    LineEdit* senderField() const { return m_sender; }
    LineEdit* recipientField() const { return m_recipient; }
    MultiTextEdit* messageField() const { return m_message; }
    Label* senderLabel() const { return m_senderLabel; }
    Label* recipientLabel() const { return m_recipientLabel; }
    // The request under way; null while none runs.
    cInternet* request() const { return m_request; }

public slots:
    void onOk() override;
    void OnVerschickt(int type);

protected:
    void changeEvent(QEvent* event) override;

private:
    Label* addLabel(QGridLayout* grid, int row);
    void markInvalid(Label* label, LineEdit* field);
    void retranslateLabels();
    void showFailure();

    int m_itemId;
    int m_kind;
    QPointer<QWidget> m_host;
    QPointer<cInternet> m_request;
    Label* m_senderLabel = nullptr;
    LineEdit* m_sender = nullptr;
    Label* m_recipientLabel = nullptr;
    LineEdit* m_recipient = nullptr;
    Label* m_messageLabel = nullptr;
    MultiTextEdit* m_message = nullptr;
};
