#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>

#include <memory>

class Font;

// One-line input in a skin font with a gray border, a hint text shown while it is empty and
// unfocused, and a red border: the error style marks a refused input until the listener edits
// the text; a rejected keystroke or a search without hits only flashes it.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent = nullptr);
    LineEdit(int fontIndex, const QString& text, QWidget* parent = nullptr);
    ~LineEdit() override;

    QString hintText() const { return m_hintText; }
    void setHintText(const QString& text);
    // The red border; set, it stays until the text is edited by the listener.
    void setErrorStyle(bool error);
    // The border's colour in the error style.
    static QColor errorColour();
    bool hasErrorStyle() const { return m_error; }
    void setEnabled(bool enabled);
    Font* skinFont() const { return m_font.get(); }

signals:
    void resized();

public slots:
    void hideErrorSignal();
    // Puts a rejected input back and flashes the red border.
    void slotBack(const QString& text);
    void showErrorSignal();
    // Leaves room for a folder button laid over the right end.
    void setIsFolderLineEdit(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyBorder(const QString& colour);
    void clearErrorOnEdit();

    QString m_hintText;
    bool m_error = false;
    bool m_folder = false;
    std::unique_ptr<Font> m_font;
};
