#pragma once

#include "detailview.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QTimer>

class cRecordingSettings;
class cSendung;
class QWidget;

// The detail page of a broadcast or recording: one programme entry, planned or running
// recording, or finished recording of the current result list, with the actions that fit its
// status. The second SetId value picks the row's own broadcast (0) or its k-th related one.
class BroadcastDetailView : public DetailView
{
    Q_OBJECT
public:
    explicit BroadcastDetailView(QWidget* parent = nullptr);

    cSendung* rowBroadcast() const { return m_rowBroadcast; }
    cSendung* shownBroadcast() const { return m_shownBroadcast; }
    // The row speaks for its related broadcasts as a whole.
    bool groupMode() const { return m_groupMode; }

public slots:
    void SetId(int id, int second) override;
    void SetBild();
    void slotTimer();
    void slotAufnahmeEinstellungen();
    void slotRegelmaessigAufnehmen();
    void slotAufnahmeAbbrechen();
    void slotSendungsEinstellungen();
    void slotWiedergebenSender();
    void slotWiedergeben();
    void slotProtect();
    void slotAddCategory();
    void slotDelete();
    void slotGoHome();
    void slotRecommend();

private:
    // The row's related broadcasts (empty without a list row).
    QList<cSendung*> related();
    void setHeader();
    void setProgramContent(bool programmeTip);
    void fillInfo();
    void addRecordingOptions();
    int settingsKey() const;
    QString shownFormat(const cRecordingSettings& settings) const;
    // What the page shows of its broadcasts' recording: their states, the shown one's
    // protection, length and overlap, and the format given.
    QString recordingState(const QString& format) const;
    // After a change of the recordings: the page is laid out again when what it shows of them
    // changed.
    void followRecording();
    void fillStatus();
    void fillFunctions();
    // The texts the laid-out page shows (its status, info and function lines), to the trace.
    void traceShown() const;
    void popup(const char* title, const char* text, int kind);
    // Back to a neighbouring row, else to the list, once the shown row went away.
    void leaveItem();
    // Deletes the shown broadcast's recording (the listener said yes).
    void deleteShown();

    bool m_groupMode = false;
    cSendung* m_rowBroadcast = nullptr;   // the cache's
    cSendung* m_shownBroadcast = nullptr; // the cache's
    QPersistentModelIndex m_listIndex;
    QList<int> m_relatedIds;
    // What the last layout showed of the recording (recordingState()).
    QString m_recordingState;
    QTimer m_recordingChange;
};
