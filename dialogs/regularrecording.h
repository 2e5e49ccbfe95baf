#pragma once

#include "popupwidget.h"

#include <array>

class Button;
class ComboBox;
class Label;

// Turns one broadcast into a regular recording: weekly, or on chosen weeks of the month, on
// chosen weekdays. OK stores the rule in the broadcast, makes it the template of a regular
// recording and re-arms the planned broadcasts of that recording.
class RegularRecording : public PopupWidget
{
    Q_OBJECT
public:
    enum Mode { Weekly = 0, Monthly = 1 };
    static constexpr int kDays = 7;
    static constexpr int kWeeks = 5;

    RegularRecording(int broadcastId, QWidget* host);

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;

    void retranslate();
    // Shows the stored rule of the broadcast; nothing when the broadcast is gone.
    void loadFromBroadcast();

    ComboBox* modeBox() const { return m_mode; }
    // day 0 Monday ... 6 Sunday; week 0 is the first week of the month.
    Button* weekdayBox(int day) const { return m_days.at(day); }
    Button* weekBox(int week) const { return m_weeks.at(week); }
    Label* weekdayLabel() const { return m_dayLabel; }
    Label* weekLabel() const { return m_weekLabel; }
    QWidget* weekStrip() const { return m_weekStrip; }
    // The regular recording stored by the last OK; 0 before or when it could not be stored.
    int savedGroupId() const { return m_groupId; }

public slots:
    void onOk() override;
    void slotModeComboxIndexChanged(int index);

private:
    Button* addCheckBox(QWidget* parent, Label** label);

    int m_broadcastId;
    int m_groupId = 0;
    ComboBox* m_mode = nullptr;
    Label* m_modeLabel = nullptr;
    Label* m_dayLabel = nullptr;
    std::array<Button*, kDays> m_days{};
    std::array<Label*, kDays> m_dayLabels{};
    Label* m_weekLabel = nullptr;
    QWidget* m_weekStrip = nullptr;
    std::array<Button*, kWeeks> m_weeks{};
    std::array<Label*, kWeeks> m_weekLabels{};
};
