#pragma once

#include "popupwidget.h"

class LineEdit;

// Adds an own podcast by its feed address (id 0) or changes the address of one; the podcast is
// subscribed and its feed fetched. Only http and https addresses are taken.
class NewPodcasts : public PopupWidget
{
    Q_OBJECT
public:
    NewPodcasts(int podcastId, QWidget* host);

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;

    LineEdit* urlField() const { return m_url; }
    int savedId() const { return m_savedId; }

public slots:
    void onOk() override;

private:
    int m_podcastId;
    int m_savedId = 0;
    LineEdit* m_url = nullptr;
};
