#pragma once

#include <QRadioButton>
#include <QString>

// Radio button with a skin font and 11 x 11 indicator pictures.
class RadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit RadioButton(QWidget* parent = nullptr);
    RadioButton(int fontIndex, const QString& text, QWidget* parent = nullptr);

    // Highlighted text uses the emphasised skin font, plain text the normal one.
    void setHighlighted(bool on);
    // Gray text in the normal skin font's disabled colour, the button stays usable.
    void setGrayed(bool on);

private:
    // Uses the skin font entry in state 0 as the widget font; returns it.
    const class Font& useSkinFont(int fontIndex);
};
