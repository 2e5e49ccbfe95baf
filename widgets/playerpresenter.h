#pragma once

#include "playercontrol.h"

#include <QObject>
#include <QPointer>

class Button;
class QUrl;
class PlayerView;

// The player panel's side of the playback controller: shows what the controller reports on the
// panel's elements (display lines, buttons, time bar, level meter, option panel) and sends the
// panel's presses, volume and seeks to it. It owns the mapping between the controller's lines and
// controls and the panel's element ids; the window's own buttons (logo, help, minimise, close,
// browse screen, the skin's own) it serves itself. A child of the view, made by
// PlayerView::setPlayerControl() before the skin lays the panel out.
class PlayerPresenter : public QObject
{
    Q_OBJECT
public:
    PlayerPresenter(PlayerControl* control, PlayerView* view);

    // The panel's element id of a control.
    static int elementId(PlayerControl::Control control);
    // A press of the panel's element (its id).
    void buttonPressed(int id);
    // The panel's volume, level meter and time bar, once the skin has made them.
    void bindVolume();
    void bindSpectrum();
    void bindTimebar();

private:
    Button* button(PlayerControl::Control control) const;
    void setChecked(PlayerControl::Control control, bool checked);
    void resetControl(PlayerControl::Control control, bool keepChecked);
    void setBusy(bool busy);
    void setLine(PlayerControl::Line line, const QString& text);
    void showLine(PlayerControl::Line line, bool visible);
    void setTimebarActive(bool active);
    void resetTimebar();
    // The running recordings in the total line: one at a time when several run, each named
    // (shortened to what the line can show beside its time) in turn; the line's tooltip and
    // spoken name list them all.
    void showRecordings(const QList<RecordingShown>& recordings);
    // Opens a link or document with the desktop's handler; tells the listener when none opens it.
    void openOnDesktop(const QUrl& url);
    void pickFiles(const QString& caption, const QString& folder, const QString& filter,
                   const PlayerControl::FilesAnswer& answer);

    QPointer<PlayerControl> m_control;
    PlayerView* m_view;
    // The time bar seeks while the controller lets it.
    bool m_seeks = false;
    // Counts the reports of running recordings: whose turn it is in the total line.
    int m_recordingTurn = 0;
};
