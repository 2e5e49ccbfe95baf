#pragma once

#include "rowhoverwidget.h"

#include <QModelIndex>

class cSendung;

// The hover panel of a broadcast or recording row (and of the main panel's option button while
// a broadcast plays). Its icons follow the broadcast's status, also while the panel is open: a
// programme entry can be recorded, a planned or running recording stopped, set up or made
// regular, a recording protected, categorised or deleted.
class BroadcastHoverWidget : public RowHoverWidget
{
    Q_OBJECT
public:
    BroadcastHoverWidget(int row, QWidget* parent);

    void setup(int x, int y, int pictureId, int secondPictureId, int broadcastId) override;

    cSendung* broadcast() const { return m_broadcast; }
    Label* protectLabel() const { return m_protect; }

public slots:
    void slotDetail();
    void slotRecord();
    void slotToogleRegular();
    void slotStopRecord();
    void slotHomepage();
    void slotRecommend();
    void slotSettings();
    void slotAddCategory();
    void slotProtect();
    void slotDeleteRecording();

private:
    void addIcons();
    // The broadcast's status changed since its icons were made: the icons of the new one.
    void followStatus();

    cSendung* m_broadcast = nullptr;
    int m_broadcastId = -1;
    int m_shownStatus = -1;
    Label* m_protect = nullptr;
};

// The small hover panel of one related row under a broadcast row: the tool icons for the
// related broadcast, by its status, also while the panel is open.
class BroadcastSmallHoverWidget : public RowHoverWidget
{
    Q_OBJECT
public:
    BroadcastSmallHoverWidget(int row, QWidget* parent);

    // index: the broadcast row; relatedRow: the position in its list of related broadcasts.
    void setupRelated(int x, int y, int pictureId, int secondPictureId, const QModelIndex& index,
                      int relatedRow);

    cSendung* rowBroadcast() const { return m_rowBroadcast; }
    cSendung* relatedBroadcast() const { return m_related; }
    int recordId() const { return m_recordId; }
    int relatedRow() const { return m_relatedRow; }

public slots:
    void slotButtonDetails();
    void slotButtonSettings();
    void slotButtonRecRegularily();
    void slotButtonStopRecording();
    void slotButtonTimer();
    void slotButtonAddCategory();
    void slotButtonProtectSequence();
    void slotButtonDeleteSequence();
    void slotButtonGotoHomepage();
    void slotButtonMitnehmen();
    void slotButtonRecommend();

private:
    void addTools();
    void followStatus();
    void repaintParent();

    cSendung* m_rowBroadcast = nullptr;
    cSendung* m_related = nullptr;
    int m_recordId = -1;
    int m_relatedRow = -1;
    int m_shownStatus = -1;
};
