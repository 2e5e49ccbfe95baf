#pragma once

#include "dbtransaction.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class BubblePopup;
class Button;
class Label;
class LineEdit;
class OptionsHost;
class QHBoxLayout;

// Pieces every settings page of the options panel shares: on/off rows with their help bubbles,
// the writes of one change, the notice of a failed write and the panel's tab order.
namespace SettingsPage
{
constexpr int TextFont = 10;
constexpr int TitleFont = 11;
constexpr int FieldFont = 34;
constexpr int FieldHeight = 22;
constexpr int BubbleWidth = 240;

// One on/off row: the switch (a latching button), its text (stretch 1) and, where the row has
// help, a help button without keyboard focus; all aligned to the top.
struct SwitchRow {
    QHBoxLayout* layout = nullptr;
    Button* check = nullptr;
    Label* label = nullptr;
    Button* help = nullptr;
};
SwitchRow makeSwitchRow(QWidget* page, const QString& text, bool withHelp);

bool isOn(const Button* check);
void setOn(Button* check, bool on);

// The text with every "##player##" replaced by the player's name.
QString withPlayerName(QString text);

// A help bubble above and to the left of the help button, closed when the pointer leaves it.
BubblePopup* showHelpBubble(QWidget* page, const Button* button, const QString& text);

// Puts the page's focusable widgets, in this order, into the options panel's tab order just
// before the page stack.
void addToTabOrder(QWidget* page, const QList<QWidget*>& widgets);

// A value of the skin's main panel; empty when there is none.
QString skinValue(const QString& key);

// The registered shell host, or one with the defaults.
OptionsHost* host();

// Tells the listener that a setting could not be stored; the page then shows what is stored.
void reportStoreFailure(QWidget* page);
} // namespace SettingsPage

// The settings writes of one change as one unit of work: all of them are stored, or none.
class SettingsWrite
{
public:
    SettingsWrite();
    void setText(const QString& key, const QString& value, bool enciphered);
    void setFlag(const QString& key, bool on);
    // Runs a write of another store within the unit; false from it fails the unit.
    void add(bool written);
    // True when every write and the unit itself succeeded.
    bool commit();

private:
    DbTransaction m_unit;
    bool m_ok;
};

// A folder field with its chooser button inside the right end and a line under it that says why
// a folder was refused. A folder is taken only when it exists or can be created and the user
// may write into it; a refused one never becomes the field's folder: the field shows the folder
// it had again, marked until it is edited, with the reason under it.
class FolderField : public QWidget
{
    Q_OBJECT
public:
    // Chooses a folder: (parent, caption, start folder) -> the folder, or empty when cancelled.
    using Chooser = std::function<QString(QWidget*, const QString&, const QString&)>;

    explicit FolderField(QWidget* parent = nullptr);

    LineEdit* edit() const { return m_edit; }
    Button* button() const { return m_button; }
    Label* reason() const { return m_reason; }

    // Shows the stored folder without announcing it.
    void setFolder(const QString& folder);
    // The folder the field holds: the last one set, never a refused text.
    QString folder() const { return m_shown; }
    // Shows the field's folder again, marked, and says why the text was refused; the mark goes
    // when the field is edited.
    void refuse(const QString& reason);

    // Empty when the folder is usable (it is created when missing), else why it is not.
    static QString checkFolder(const QString& folder);

    // The chooser that the folder button opens (the desktop's folder dialog by default).
    static void setChooser(Chooser chooser);
    static QString choose(QWidget* parent, const QString& caption, const QString& start);

signals:
    // The listener finished typing a folder, or chose one.
    void folderEntered(const QString& folder);
    // The folder button was pressed.
    void chooseRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();

    LineEdit* m_edit;
    Button* m_button;
    Label* m_reason;
    QString m_shown;
};
