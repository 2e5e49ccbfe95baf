#pragma once

#include <QComboBox>

#include <memory>

class Font;

// Selection box in its own copy of a skin font; its frame comes from the program's selection
// box style sheet, rebuilt on every change of the enabled state.
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(int fontIndex, QWidget* parent = nullptr);
    ~ComboBox() override;

    Font* skinFont() const { return m_font.get(); }

public slots:
    void setEnabled(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Font> m_font;
};
