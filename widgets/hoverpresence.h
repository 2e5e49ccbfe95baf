#pragma once

#include <QObject>

class QTimer;

// Where the pointer and the keyboard stand towards a hover panel, and the one rule on whether
// they keep it open. The pointer that comes onto the panel asks for its opening once it has
// rested there for the delay; the pointer that goes asks for its closing once it has been away
// for the delay. A panel that Tab opened is the keyboard's until the pointer has been over it.
class HoverPresence : public QObject
{
    Q_OBJECT
public:
    explicit HoverPresence(int delayMs, QObject* parent = nullptr);

    bool pointerInside() const { return m_pointerInside; }
    bool keyboardOpened() const { return m_keyboardOpened; }
    // Whether the panel stays open: the pointer is over it, or Tab opened it and the keyboard
    // (keyboardInside: the panel or one of its icons has the focus) is still in it.
    bool keepsOpen(bool keyboardInside) const;

    // The pointer has come onto the panel, or gone from it; false where it stood so already.
    bool pointerArrived();
    bool pointerLeft();
    // Tab has opened the panel.
    void keyboardOpens() { m_keyboardOpened = true; }
    // The pointer has taken over a panel that Tab opened.
    void pointerTakesOver() { m_keyboardOpened = false; }
    // The panel closes: no opening is due, and the keyboard no longer holds it.
    void closing();
    // The panel snaps shut: no delay runs.
    void reset();

signals:
    // The pointer has rested on the panel for the delay.
    void openDue();
    // The pointer has been away from the panel for the delay.
    void closeDue();

private:
    QTimer* m_openDelay;
    QTimer* m_closeDelay;
    bool m_pointerInside = false;
    bool m_keyboardOpened = false;
};
