#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class Label;

// The first-steps notice laid over an empty list screen: a title, a text and a picture
// chosen by the list group, centred 10 px below the middle of its parent.
class FirstHelpPopup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 416;
    static constexpr int DefaultHeight = 266;

    FirstHelpPopup(int listKind, QWidget* parent);

    int listKind() const { return m_listKind; }
    QString text() const { return m_text; }
    // The group's picture, 0 when the group has no first-steps help.
    int pictureId() const { return m_pictureId; }
    Label* titleLabel() const { return m_titleLabel; }
    Label* textLabel() const { return m_textLabel; }
    const QPixmap& background() const { return m_background; }

    // Translation key and picture of a list group's first-steps help (empty key and 0 when
    // it has none).
    static const char* textKey(int listKind);
    static int picture(int listKind);

public slots:
    // Re-centres 500 ms later.
    void onParentResize();
    void onResize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Follows the parent's size: the card stays in its middle.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centre();
    QPixmap paintBackground() const;

    int m_listKind;
    Label* m_titleLabel;
    Label* m_textLabel;
    QString m_text;
    int m_pictureId;
    int m_pictureWidth;
    QPixmap m_background;
    bool m_squeezed = false; // placed at the top left of a parent smaller than itself
};
