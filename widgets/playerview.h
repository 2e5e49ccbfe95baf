#pragma once

#include "skinapi.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class Button;
class HoverWidget;
class Label;
class PlayerControl;
class PlayerPresenter;
class SpectrumAnalyzer;
class Timebar;
class Volume;
class followWindow;

// The skinned main panel of the player window. The skin lays it out through the layout
// interface; the rest of the program finds its elements again by element id or line id.
//
// Element ids: 1 play, 2 stop, 3 record, 145 mute, 178 help, 179 minimise, 181 close,
// 182 pause, 183 back, 184 forward, 186 time bar. Display lines 0 and 1 scroll and float
// above the main window; 2 to 4 are plain lines.
class PlayerView : public QWidget, public cSkinLayoutInterface
{
    Q_OBJECT
public:
    static constexpr int TimebarId = 186;

    explicit PlayerView(QWidget* parent = nullptr);
    ~PlayerView() override;

    // The playback controller the panel shows and sends its presses to, handed in by whoever
    // builds the panel before the skin lays it out; null: the panel only reports its presses.
    void setPlayerControl(PlayerControl* control);

    // Background from skin picture 40, window shape from picture 41.
    void loadBackground();
    // Loads the background, takes its size and forgets the option hover panel.
    void adjustToBackground();
    // Widens the panel (never below its pictures' width): its pictures repeat the skin's
    // stretch column ("MAIN-StretchColumn"), and what lies right of that column keeps its
    // distance to the right edge. A skin without that column keeps the pictures' width.
    void setPanelWidth(int width);
    // The panel's shape at its width: a picture whose alpha is the shape.
    Q_INVOKABLE QPixmap shapePicture() const { return QPixmap::fromImage(m_shape); }

    // The element registered under the id (a Button, or the Timebar under 186), or null.
    QWidget* button(int id) const;
    Button* playerButton(int id) const;
    Timebar* timebar() const;
    Label* displayWidget(int lineId) const;
    Volume* volume() const;
    SpectrumAnalyzer* spectrum() const;
    HoverWidget* hoverWidget() const;
    // The value the skin set, or an empty string.
    QString getSkinValue(const QString& key) const;
    // Sets a display line's text and spoken name; line 1 also names the play button.
    void setDisplayText(int lineId, const QString& text);
    // Tooltip and spoken text of a main button; empty for other ids.
    static QString buttonText(int id);

    // The layout interface, called by the skin's SetupElements.
    void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override;
    int addButton(int id, int x, int y, int reserved, bool toggle) override;
    int addDisplay(int lineId, int fontIndex, bool clickable, QRect rect, int alignment) override;
    void setValue(QString key, QString value) override;
    int addSpectrum(int x, int y) override;
    int addTimebar(int x, int y) override;
    int addVolume(int x, int y) override;
    int addNavigationButton(int id, int x, int y, bool toggle) override;

signals:
    // A press of the element with the id.
    void elementPressed(int id);
    // The volume slider moved (also when the skin's layout sets the stored volume).
    void volumeChanged(int value);

public slots:
    // Builds the option hover panel of the item being played beside the option button
    // (play type 0 station, 1 broadcast, 3 podcast, 4 station without record).
    void initHoverWidget(int id = -1, int type = 0);
    void openHoverWidget();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void registerButton(int id, int x, int y, Button* button, bool toggle);
    void closeHoverWidget();
    // The pictures at that width.
    void widenPictures(int width);
    // The skin's stretch column; -1 when it has none inside the pictures.
    int stretchColumn() const;
    // Where a point the skin gives for its pictures' width lies at the panel's width.
    QPoint placed(const QPoint& skinPoint) const;
    // The option hover window's top left in area (beside the option button).
    QPoint hoverPlace(const QWidget* area) const;

    QPixmap m_background;
    QImage m_shape;
    int m_skinWidth = 0; // the pictures' own width
    QPointer<PlayerPresenter> m_presenter;
    QPointer<Volume> m_volume;
    QPointer<SpectrumAnalyzer> m_spectrum;
    QPointer<HoverWidget> m_hoverWidget;
    QPointer<followWindow> m_hoverWindow;
    QHash<int, QPointer<QWidget>> m_buttons;
    QHash<int, QPointer<Label>> m_displays;
    QHash<QString, QString> m_skinValues;
};
