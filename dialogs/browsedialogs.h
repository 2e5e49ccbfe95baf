#pragma once

#include <QString>

class Label;
class LineEdit;
class QGridLayout;
class QWidget;

// Registers the dialogs the browse screen opens (new station, podcast and wish list). The main
// window calls it once at start.
void registerBrowseDialogs();

namespace BrowseDialogForm
{
// The grid of a dialog's content: labels on the left, fields on the right.
QGridLayout* makeGrid(QWidget* container);
// A label (skin font 32) and a text field (skin font 34) as the next row of the grid.
LineEdit* addField(QGridLayout* grid, const QString& label, const QString& text = QString());
// Whether the text is an http or https address with a host.
bool isWebAddress(const QString& text);
// Flashes the field's error border when `valid` is false; returns `valid`.
bool check(LineEdit* field, bool valid);
// A notice on the host of the browse screen's dialogs.
void showNotice(QWidget* host, const QString& title, const QString& text, int kind);
} // namespace BrowseDialogForm
