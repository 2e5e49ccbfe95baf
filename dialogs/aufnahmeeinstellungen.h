#pragma once

#include "popupwidget.h"
#include "recordingoptionentries.h"
#include "recordingsettings.h"

#include <QList>
#include <QPointer>
#include <QSet>

class BubblePopup;
class Button;
class ComboBox;
class Label;
class cSendung;

// The recording options of one or more broadcasts: lead, over-run, cutting, MP3 or WAV with the
// MP3 quality, and shutting down afterwards. The first broadcast's options (or, with the group
// flag, those of the regular recording it belongs to) are shown; OK stores them for every
// broadcast of the list and, with the group flag, for the regular recording as well, so that
// broadcasts it creates later take them. A stored value that no entry of its box matches leaves
// the box empty; OK then marks the row and stores nothing until an entry is chosen.
class AufnahmeEinstellungen : public PopupWidget
{
    Q_OBJECT
public:
    // Entries of the boxes; the stored values are their indexes.
    static constexpr int LeadSteps = RecordingOptionEntries::LeadSteps;
    static constexpr int CutRules = RecordingOptionEntries::CutRules;
    static constexpr int Formats = RecordingOptionEntries::Formats;
    static constexpr int QualityPresets = RecordingOptionEntries::QualityPresets;

    AufnahmeEinstellungen(const QList<int>& broadcastIds, bool group, QWidget* parent);

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;

    QList<int> broadcastIds() const { return m_ids; }
    const cRecordingSettings& settings() const { return m_settings; }
    ComboBox* leadBox() const { return m_lead; }
    ComboBox* overrunBox() const { return m_overrun; }
    ComboBox* cutBox() const { return m_cut; }
    ComboBox* formatBox() const { return m_format; }
    ComboBox* qualityBox() const { return m_quality; }
    Label* qualityDescription() const { return m_description; }
    Button* shutdownCheck() const { return m_shutdown; }
    Button* formatHelpButton() const { return m_help; }
    // The label that names a box (and turns to the warning look when its value is refused).
    Label* labelOf(const ComboBox* box) const;
    // True once OK has stored the options.
    bool isSaved() const { return m_saved; }

public slots:
    void onOk() override;
    void onFormatChanged(int);
    void slotShowFormatSetting();

private:
    // The regular recording the broadcast belongs to; 0 when none.
    static int groupOf(int broadcastId);
    QList<ComboBox*> boxes() const;
    // Marks every box without a valid entry; true when all have one.
    bool checkEntries();
    // Writes the options for every broadcast (and the group) at once; false when nothing was
    // written.
    bool store();
    Label* addLabel(const QString& key, QWidget* container);

    QList<int> m_ids;
    QPointer<cSendung> m_first;
    ComboBox* m_lead = nullptr;
    ComboBox* m_overrun = nullptr;
    ComboBox* m_cut = nullptr;
    ComboBox* m_format = nullptr;
    ComboBox* m_quality = nullptr;
    Label* m_description = nullptr;
    Button* m_shutdown = nullptr;
    Button* m_help = nullptr;
    cRecordingSettings m_settings;
    bool m_group;
    QWidget* m_container = nullptr;
    QPointer<QWidget> m_host;
    QPointer<BubblePopup> m_bubble;
    QList<QPair<const ComboBox*, Label*>> m_labels;
    QSet<Label*> m_warned;
    bool m_saved = false;
};
