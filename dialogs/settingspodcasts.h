#pragma once

#include <QWidget>

class FolderField;
class Label;
class RadioButton;

// The podcast page of the options panel: which episodes of a subscribed podcast are fetched
// after its feed was read (the newest, all, none) and the folder episodes are saved in. Every
// choice is stored at once; a folder is stored once it is usable.
class SettingsPodcasts : public QWidget
{
    Q_OBJECT
public:
    enum Choice { Newest = 0, All = 1, None = 2 };

    explicit SettingsPodcasts(QWidget* parent = nullptr);

    void load();

    RadioButton* choiceButton(int choice) const { return m_choices[choice]; }
    FolderField* folderField() const { return m_folder; }

public slots:
    void slotOpenSaveDir();
    // Stores the choice and the folder shown as one change; false when that failed.
    bool slotSave();
    void slotTextChanged(QString folder);

private:
    void showStored();
    int choice() const;

    Label* m_title;
    RadioButton* m_choices[3];
    Label* m_folderTitle;
    FolderField* m_folder;
};
