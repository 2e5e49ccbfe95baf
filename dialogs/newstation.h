#pragma once

#include "popupwidget.h"

class LineEdit;

// Adds an own station (record id 0) or edits one (its id, with or without the 1000000 offset):
// its name and stream address, optionally its homepage. Only http and https addresses are
// taken; a rejected field flashes and the dialog stays open.
class NewStation : public PopupWidget
{
    Q_OBJECT
public:
    NewStation(int stationId, QWidget* host);

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;
    void buildFrame() override;

    LineEdit* nameField() const { return m_name; }
    LineEdit* urlField() const { return m_url; }
    LineEdit* homepageField() const { return m_homepage; }
    // The row id of the station stored last; 0 before a save.
    int savedId() const { return m_savedId; }

signals:
    void stationChanged();

public slots:
    void onOk() override;

private:
    int m_recordId;
    int m_savedId = 0;
    LineEdit* m_name = nullptr;
    LineEdit* m_url = nullptr;
    LineEdit* m_homepage = nullptr;
};
