#pragma once

#include "popupwidget.h"

#include <QDateTime>
#include <QPointer>

class ComboBox;
class Label;
class LineEdit;
class cSendung;

// A recording timer set by hand on a station (own stations as record id + 1000000): name,
// genre, day and the time span. OK stores it as a planned broadcast and arms its recording; an
// end before the start means the next day. loadSendung turns the dialog into the editor of an
// existing timer.
class ManuellAufnahme : public PopupWidget
{
    Q_OBJECT
public:
    ManuellAufnahme(int stationId, QWidget* host);

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;

    // Fills the dialog from the stored broadcast (after buildFrame, before show); false when
    // there is no such broadcast, and the dialog then makes a new timer.
    bool loadSendung(int id);

    int stationId() const { return m_stationId; }
    // The broadcast edited or stored last; null before a save of a new timer.
    cSendung* sendung() const { return m_sendung; }
    LineEdit* nameField() const { return m_name; }
    ComboBox* genreBox() const { return m_genre; }
    ComboBox* dayBox() const { return m_day; }
    ComboBox* monthBox() const { return m_month; }
    ComboBox* yearBox() const { return m_year; }
    LineEdit* fromHoursField() const { return m_fromHours; }
    LineEdit* fromMinutesField() const { return m_fromMinutes; }
    LineEdit* tillHoursField() const { return m_tillHours; }
    LineEdit* tillMinutesField() const { return m_tillMinutes; }
    Label* timeLabel() const { return m_timeLabel; }
    Label* fromLabel() const { return m_fromLabel; }
    Label* tillLabel() const { return m_tillLabel; }

public slots:
    void onOk() override;
    // A time field holding both digits hands the focus to the next one.
    void lineedit_text_changed();

private:
    void fillLists();
    // The entered day at the time of the two fields; invalid when a field is incomplete.
    QDateTime enteredTime(const LineEdit* hours, const LineEdit* minutes) const;
    void markTimes(bool startValid, bool endValid);
    void store(const QDateTime& start, const QDateTime& end);
    // Whether the broadcast's row holds the values just set on the record.
    static bool isStoredAsSet(const cSendung& sendung);

    int m_stationId;
    cSendung* m_sendung = nullptr; // a record of the cache, not owned
    QPointer<QWidget> m_host;
    ComboBox* m_genre = nullptr;
    LineEdit* m_name = nullptr;
    ComboBox* m_day = nullptr;
    ComboBox* m_month = nullptr;
    ComboBox* m_year = nullptr;
    Label* m_timeLabel = nullptr;
    Label* m_fromLabel = nullptr;
    Label* m_tillLabel = nullptr;
    LineEdit* m_fromHours = nullptr;
    LineEdit* m_fromMinutes = nullptr;
    LineEdit* m_tillHours = nullptr;
    LineEdit* m_tillMinutes = nullptr;
};
