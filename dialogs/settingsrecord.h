#pragma once

#include "bubblepopup.h"
#include "recordingsettings.h"

#include <QPointer>
#include <QWidget>

class Button;
class ComboBox;
class FolderField;
class Label;
class QStackedWidget;

// The recording defaults page of the options panel, on two screens: lead, over-run, cutting and
// format of new recordings (the defaults row of the recording settings), then the disk-space
// limit and the recordings folder. Every change is stored at once.
class SettingsRecord : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsRecord(QWidget* parent = nullptr);

    // Shows the stored values and stores them once.
    void load();

    const cRecordingSettings& settings() const { return m_settings; }
    QStackedWidget* screens() const { return m_screens; }
    ComboBox* leadBox() const { return m_lead; }
    ComboBox* overrunBox() const { return m_overrun; }
    ComboBox* cutBox() const { return m_cut; }
    ComboBox* formatBox() const { return m_format; }
    ComboBox* qualityBox() const { return m_quality; }
    ComboBox* diskSpaceBox() const { return m_diskSpace; }
    Label* qualityDescription() const { return m_description; }
    Label* stepLabel() const { return m_step; }
    Label* backLink() const { return m_back; }
    Label* forwardLink() const { return m_forward; }
    Button* diskSpaceHelp() const { return m_help; }
    FolderField* folderField() const { return m_folder; }

public slots:
    // Stores the boxes and the folder shown as one change; false when that failed (the page
    // then shows what is stored).
    bool save();
    void onFormatChanged(int);
    void onResizeLineEdit();
    void slotOpenSaveDir();
    void slotShowHelpUseHddCache();
    void slotNext();
    void slotBack();

private:
    void showStored();
    void takeFolder(const QString& folder);
    void setStep(int step);

    cRecordingSettings m_settings;
    QStackedWidget* m_screens;
    Label* m_overtimeTitle;
    Label* m_startLabel;
    ComboBox* m_lead;
    Label* m_stopLabel;
    ComboBox* m_overrun;
    Label* m_cutTitle;
    ComboBox* m_cut;
    Label* m_formatTitle;
    ComboBox* m_format;
    ComboBox* m_quality;
    Label* m_description;
    Label* m_diskSpaceTitle;
    Button* m_help;
    ComboBox* m_diskSpace;
    Label* m_folderTitle;
    FolderField* m_folder;
    Label* m_step;
    Label* m_back;
    Label* m_forward;
    QPointer<BubblePopup> m_bubble;
    bool m_filling = false;
};
