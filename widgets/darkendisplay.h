#pragma once

#include <QBitmap>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

// The whitish translucent veil laid over a host widget while a dialog is open. A frameless
// window owned by the host; the main window's rounded corners are cut out of it.
class DarkenDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit DarkenDisplay(QWidget* parent = nullptr);

    // Becomes a window over `host` (owned by it), at the host's place and size, and shows.
    void cover(QWidget* host);
    // Paints the veil at the current size.
    void buildVeil();

    QWidget* host() const { return m_host; }
    const QPixmap& veil() const { return m_veil; }

    // The veil's shape for `size`: everything except the fully transparent pixels of the
    // main window's corner pictures.
    static QBitmap shape(const QSize& size);

public slots:
    void onParentWindowMoved(const QPoint& pos);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_veil;
    QPointer<QWidget> m_host;
};
