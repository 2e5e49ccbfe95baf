#pragma once

#include "bubblepopup.h"
#include "settingspage.h"

#include <QPointer>
#include <QWidget>

class Button;

// The station page of the options panel: three switches for how stations are played. Every
// click stores all three.
class SettingsChannel : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsChannel(QWidget* parent = nullptr);

    void load();
    // Stores the three switches as one change; false when that failed (the page then shows
    // the stored values again).
    bool save();

    Button* playLastChannelCheck() const { return m_rows[0].check; }
    Button* bigCacheCheck() const { return m_rows[1].check; }
    Button* httpStreamCheck() const { return m_rows[2].check; }
    Button* bigCacheHelp() const { return m_rows[1].help; }
    Button* httpStreamHelp() const { return m_rows[2].help; }
    BubblePopup* bubble() const { return m_bubble; }

public slots:
    void slotCBClickedPlayLastChannel(int);
    void slotCBClickedUseBigCache(int);
    void slotCBClickedUseHttpStream(int);
    void slotShowHelpUseBigCache();
    void slotShowHelpUseHttpStream();
    void showBubblePopupHelp(const Button* button, QString text);

private:
    SettingsPage::SwitchRow m_rows[3];
    QPointer<BubblePopup> m_bubble;
};
