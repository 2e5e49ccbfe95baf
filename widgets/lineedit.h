#pragma once

#include <QLineEdit>
#include <QString>

#include <memory>

class Font;

// One-line input in a skin font with a gray border, a hint text shown while it is empty and
// unfocused, and a red border that flashes when an input is rejected.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent = nullptr);
    LineEdit(int fontIndex, const QString& text, QWidget* parent = nullptr);
    ~LineEdit() override;

    QString hintText() const { return m_hintText; }
    void setHintText(const QString& text);
    void setErrorStyle(bool error);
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
    QString m_hintText;
    std::unique_ptr<Font> m_font;
};
