#pragma once

#include "animpicture.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <memory>

class Font;

// Text label in a skin font whose state follows hover, focus, press and selection, with optional
// state pictures behind it and an animated icon before the text. Its text is plain text, as
// shown (a name like "Jazz <im> Keller" keeps its "<im>"); a label that composes markup of its
// own sets Qt::RichText and escapes the texts it puts in.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    Label(int fontIndex, const QString& text, QWidget* parent = nullptr);
    ~Label() override;

    // Takes a copy of the skin font entry, in state 0.
    void setSkinFont(const Font* entry);
    // The label's own font copy; null when it has none.
    Font* skinFont() const { return m_font.get(); }
    void setFontState(int state);
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isPressed() const { return m_pressed; }
    void setHoverPicture(int pictureId);
    void setBackgroundPicture(int pictureId);
    void setHandCursor(bool on);
    int textWidth(const QString& text) const;
    int textWidth() const;
    // The width of text in the widest of the font's states (hover and pressed may be larger).
    int widestTextWidth(const QString& text) const;
    int textHeight() const;
    void setTextSizeHint(bool on);
    void setTextColor(const QColor& color);
    animPicture* icon() const { return m_icon; }

    int id = 0;

    QSize sizeHint() const override;

public slots:
    virtual void setText(const QString& text);
    virtual void setIcon(int pictureId, int y, int x, int gap, int interval);
    virtual void removeIcon();

signals:
    void clicked();
    void hovered();
    void leaved();

protected:
    // The font text is drawn in: the skin font copy, else the widget's font.
    QFont textFont() const;
    QColor textColor() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Puts the font copy into the state, then applies its weight, colour and the font itself.
    void applyFontState(int state);

    std::unique_ptr<Font> m_font;
    bool m_pressed = false;
    bool m_clickable = false;
    bool m_selected = false;
    int m_hoverPicture = 0;
    int m_backgroundPicture = 0;
    QPointer<animPicture> m_icon;
    bool m_textSizeHint = false;
};
