#pragma once

#include <QString>
#include <QWidget>

// Push or on/off button painted from one frame of a five-frame skin picture strip. The frame
// follows the state bits: 1 hover (mouse over or keyboard focus), 2 checked, 4 disabled.
class Button : public QWidget
{
    Q_OBJECT
public:
    enum StateBit { Hover = 1, Checked = 2, Disabled = 4 };

    explicit Button(QWidget* parent = nullptr);
    Button(int pictureId, QWidget* parent = nullptr);

    int id() const { return m_id; }
    int state() const { return m_state; }
    bool isChecked() const { return m_state == 2 || m_state == 3; }
    // An on/off button keeps the checked bit when the mouse or key is released.
    bool isToggle() const { return m_toggle; }
    void setToggle(bool on) { m_toggle = on; }
    int extraHeight() const { return m_extraHeight; }
    QString text() const { return m_text; }

    void setImageIndex(int pictureId);
    void setExtraHeight(int height);
    void setAccessibleText(const QString& text);
    // While the mouse or a key holds a push button down, its checked bit shows the press; a
    // state set meanwhile (by the press's own receiver) outlasts the release.
    void setState(int bits);

signals:
    // Emitted on press with the button's id; also connects as clicked().
    void clicked(int id = 0);
    // The mouse has stayed on the button 500 ms; once until hoverActionEnd().
    void hoverActionStart();
    // The mouse has stayed off the button 500 ms after a hoverActionStart().
    void hoverActionEnd();
    void leaveSignal();

public slots:
    void setEnabled(bool enabled);
    void fireStartHoverAction();
    void fireStopHoverAction();
    void firePressedEvent();

protected:
    // The value clicked(int) reports.
    virtual int clickId() const { return m_id; }
    void flipChecked() { m_state ^= Checked; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fixSize(int width, int height);
    // Flips the checked bit unless disabled and reports the press; true when the button is
    // still there and enabled.
    bool press();
    void applyState(int bits);
    // The mouse or a key holds the button down; at the release, true when the press look is
    // to be taken back (a push button whose state nobody set meanwhile).
    void hold();
    bool release();

    int m_id = 0;
    int m_state = 0;
    bool m_toggle = false;
    int m_extraHeight = 0;
    QString m_text;
    // hoverActionStart() was emitted and hoverActionEnd() not yet.
    bool m_hoverAction = false;
    // Held down, and whether the state was set from outside meanwhile.
    bool m_held = false;
    bool m_setWhileHeld = false;
};
