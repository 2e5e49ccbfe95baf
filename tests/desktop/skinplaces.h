#pragma once

#include "fontdescription.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLibrary>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// The default skin's layout and pictures as the program gets them: the places of the main
// panel's buttons and display lines relative to the main window, its skin values, and its
// pictures for finding them on the screen.
class SkinPlaces
{
public:
    bool load(const QString& skinFile);
    QString errorString() const { return m_error; }

    // A button of the main panel, in main window coordinates (the panel sits at "MAIN-Pos").
    QRect button(int id) const;
    QRect displayLine(int id) const;
    QPoint spectrum() const { return m_spectrum + panelOrigin(); }
    // The volume slider and the time bar, sized by their skin pictures.
    QRect volume() const;
    QRect timebar() const;
    QString value(const QString& key) const { return m_values.value(key); }
    QList<int> numbers(const QString& key) const;

    QImage picture(int id) const;
    // A skin font in its normal state, set up from the skin's description as the program does.
    QFont font(int index) const;
    // The colour of a skin font's normal state.
    QColor fontColour(int index) const;
    // One state of a button's picture (a button picture holds five states side by side).
    QImage buttonPicture(int id, int state = 0) const;
    QSize buttonSize(int id) const;

private:
    friend class LayoutRecorder;
    QPoint panelOrigin() const;
    // A skin font's description as the skin gives it; none without the skin.
    std::optional<FontDescription> fontDescription(int index) const;

    QLibrary m_library;
    QString m_error;
    QImage m_atlas;
    QRect (*m_rect)(int) = nullptr;
    QHash<int, QPoint> m_buttons;
    QHash<int, QRect> m_lines;
    QHash<QString, QString> m_values;
    QPoint m_spectrum;
    QPoint m_volume;
    QPoint m_timebar;
};
