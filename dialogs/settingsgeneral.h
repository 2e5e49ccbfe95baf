#pragma once

#include "bubblepopup.h"
#include "settingspage.h"

#include <QPointer>
#include <QWidget>

class Button;

// The general page of the options panel: start with the desktop session, go to the tray when
// minimised, look for a new version at start. Every click stores all three.
class SettingsGeneral : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsGeneral(QWidget* parent = nullptr);

    void load();
    // Stores the three switches; false when a write failed (the page then shows what is
    // stored).
    bool save();

    Button* autostartCheck() const { return m_rows[0].check; }
    Button* systemTrayCheck() const { return m_rows[1].check; }
    Button* updateInfoCheck() const { return m_rows[2].check; }
    Button* helpButton(int row) const { return m_rows[row].help; }
    BubblePopup* bubble() const { return m_bubble; }

public slots:
    void slotCBClickedAutostart(int);
    void slotCBClickedSystemTray(int);
    void slotCBClickedUpdateInfo(int);
    void slotShowHelpAutostart();
    void slotShowHelpSystemTray();
    void slotShowHelpUpdateInfo();
    void showBubblePopupHelp(const Button* button, QString text);

private:
    SettingsPage::SwitchRow m_rows[3];
    QPointer<BubblePopup> m_bubble;
};
