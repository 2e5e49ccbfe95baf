#pragma once

#include <QWidget>

// A panel floating above the other parts of the panel it belongs to (the scrolling display
// lines, the level meter, the option hover panel): a child widget of that panel, kept on top of
// its siblings, at its place inside the panel. Being a child it moves, hides and minimises with
// the main window.
class followWindow : public QWidget
{
    Q_OBJECT
public:
    explicit followWindow(QWidget* parent = nullptr);

    // Puts the panel above its siblings; it is deleted when closed.
    void initFollow();

public slots:
    void onChangeGeometrie(QRect rect);
};
