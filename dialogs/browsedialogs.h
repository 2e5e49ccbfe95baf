#pragma once

#include <QString>
#include <QStringList>

#include <QList>
#include <QString>

#include <memory>

class BubblePopup;
class Button;
class ComboBox;
class Font;
class Label;
class LineEdit;
class QGridLayout;
class QWidget;

class ScreenDialogHost;

// The dialogs the browse screen opens (new station, podcast and wish list; it lives until the
// program ends). The shell registers them at start.
ScreenDialogHost* browseDialogs();

namespace BrowseDialogForm
{
// The grid of a dialog's content: labels on the left, fields on the right.
QGridLayout* makeGrid(QWidget* container);
// A label (skin font 32) and a text field (skin font 34) as the next row of the grid.
LineEdit* addField(QGridLayout* grid, const QString& label, const QString& text = QString());
// Whether the text is an http or https address with a host.
bool isWebAddress(const QString& text);
// Whether the text is a mail address as the recommendation form takes it (a dot-atom address).
bool isMailAddress(const QString& text);
// Flashes the field's error border when `valid` is false; returns `valid`.
bool check(LineEdit* field, bool valid);
// A notice on the host of the browse screen's dialogs.
void showNotice(QWidget* host, const QString& title, const QString& text, int kind);
// Adds "http://" in front of a non-empty address that names no scheme.
QString withWebScheme(const QString& address);
// Fills a genre box from a query of (name, id) rows: a "choose" entry first, then each name
// with its id as item data; the names are appended to `names`. Nothing when the query gives no
// row.
void fillGenreBox(ComboBox* box, QStringList* names, const QString& sql);
// A help bubble (width 240) for a hovered help button: its bottom right corner 60 px right of
// and 5 px below the button's top left corner; it closes when the pointer leaves the button.
BubblePopup* showHelpBubble(Button* help, const QString& text, QWidget* parent);
} // namespace BrowseDialogForm

// The line of a dialog that says why an input was refused. refuse() gives the field's label the
// warning font (skin font 35) and the field its error border, and shows the reason; the first
// refused field takes the focus with its text selected. Editing a field takes its marks away;
// the line then tells the reason of the next refused field, or goes empty.
class RefusalNote
{
public:
    explicit RefusalNote(Label* line);
    ~RefusalNote();

    // Keeps room for a caption in the bolder warning font, so that marking it moves nothing
    // beside it; returns the width kept.
    static int reserveRoom(Label* caption);

    void refuse(Label* caption, LineEdit* field, const QString& reason);
    // Takes every mark away.
    void clear();
    Label* line() const { return m_line; }
    QString reason() const;

private:
    struct Refusal {
        Label* caption;
        LineEdit* field;
        QString reason;
        std::shared_ptr<Font> font; // the caption's font before it was marked
    };
    void release(LineEdit* field);
    void showFirst();

    Label* m_line;
    QList<Refusal> m_refused;
};
