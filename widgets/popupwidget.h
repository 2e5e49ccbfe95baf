#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class Button;
class DarkenDisplay;
class Fader;
class Label;
class QKeyEvent;

// The frame of every modal dialog: a veil over the host widget (or over the whole main window
// when the host is too small for the dialog) with the dialog in its middle,
// header with title and close button, content, and a footer with the OK label; both fade in
// and out. The veil is owned by the host and the dialog by the veil, so whichever goes first
// takes the rest with it. Opener: construct with the host, buildFrame(), show(); the dialog
// deletes itself when closed.
class PopupWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 367;
    static constexpr int DefaultHeight = 269;
    static constexpr int BarHeight = 48;
    static constexpr int TitleLeft = 18;
    static constexpr int TitleWidth = 309;
    // A title too long for one line takes the header's width up to the close button, less this
    // gap, and wraps to a second line there.
    static constexpr int TitleGap = 6;
    static constexpr int TitleLines = 2;

    explicit PopupWidget(QWidget* host);
    ~PopupWidget() override;

    virtual QString titleText() const;
    virtual QString buttonText() const;
    // Fills the content container; may resize the dialog.
    virtual void buildContent(QWidget* container);
    virtual void buildFrame();

    // Starts the fade-out without closing at its end.
    void fadeOut();

    DarkenDisplay* veil() const;
    Fader* fader() const { return m_fader; }
    QWidget* header() const { return m_header; }
    QWidget* content() const { return m_content; }
    QWidget* footer() const { return m_footer; }
    Label* titleLabel() const { return m_titleLabel; }
    Label* okLabel() const { return m_okLabel; }
    Button* closeButton() const { return m_closeButton; }

public slots:
    virtual void onOk();
    void onClose();
    void onParentWindowMoved(const QPoint& pos);
    virtual void onFadeOutReady();
    void show();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // Enter presses the OK label, Esc closes; keys a child used do not arrive here.
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool isDialogKey(const QKeyEvent* event);
    // The title in the header, whole where two lines hold it.
    void placeTitle();
    // Asks the veil for room for the dialog and centres the dialog on it.
    void makeRoom();
    void centreOnVeil();
    QPixmap paintBackground() const;

    // Typed as QWidget: the dialog is deleted from inside the veil's ~QWidget, where the
    // veil is no longer a DarkenDisplay and a downcast through the guard would be undefined.
    QPointer<QWidget> m_veil;
    Fader* m_fader;
    QPixmap m_background;
    QPointer<QWidget> m_host;
    QWidget* m_header = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_footer = nullptr;
    Label* m_titleLabel = nullptr;
    Label* m_okLabel = nullptr;
    Button* m_closeButton = nullptr;
};
