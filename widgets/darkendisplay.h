#pragma once

#include <QBitmap>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>

// The whitish translucent veil laid over the part of the main window a dialog belongs to while
// the dialog is open. It is a child of the host's window, above everything in it, over the host
// or over the whole window when the dialog needs more room; when even the window is too small,
// the window grows for as long as the veil lasts. The veil goes with its host.
// The keyboard stays with what the veil holds: Tab and Backtab walk its controls only, and
// while it covers the whole window a focus that lands outside it comes back to them.
class DarkenDisplay : public QWidget
{
    Q_OBJECT
public:
    // Room kept around a dialog that needs the whole window.
    static constexpr int Margin = 8;

    explicit DarkenDisplay(QWidget* parent = nullptr);
    ~DarkenDisplay() override;

    // Lies over `host` (a widget inside a window, or a window) and shows.
    void cover(QWidget* host);
    // Makes room for a dialog of this size: the host when the dialog fits there, otherwise the
    // whole window, which grows (within its maximum size) when the dialog does not fit it
    // either.
    void makeRoomFor(const QSize& dialog);
    // Paints the veil at the current size.
    void buildVeil();

    QWidget* host() const { return m_host; }
    const QPixmap& veil() const { return m_veil; }
    bool coversWindow() const { return m_coversWindow; }

    // The veil's shape for `size`: everything except the fully transparent pixels of the
    // main window's corner pictures.
    static QBitmap shape(const QSize& size);

    // The control after (or before) `from` in the window's focus chain that lies inside the
    // veil and takes Tab; null when there is none.
    QWidget* nextFocus(QWidget* from, bool next) const;

signals:
    // The veil has a new place or size; the dialog centres itself again.
    void placed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void keepFocus(QWidget* now);

    QPixmap m_veil;
    QPointer<QWidget> m_host;
    QSize m_dialogSize;
    bool m_coversWindow = false;
    // The window's size before it grew for the dialog; invalid when it did not grow.
    QSize m_sizeBeforeGrowing;
    QSize m_grownSize;
    // The last control inside the veil that had the focus.
    QPointer<QWidget> m_lastFocus;
};
