#pragma once

#include <QProxyStyle>
#include <QString>

// Application style of the player: forwards every call to a wrapped platform style, but
// paints no focus frames, tree branch lines, selected item-view rows or tooltip frames, so
// skinned lists and tooltips show no native decoration.
class ProxyStyle : public QProxyStyle
{
public:
    // Wraps the style the factory makes for `name`; an unknown name wraps the default style.
    explicit ProxyStyle(const QString& name);

    // The style the program wraps: "windows" (the current style's name only on Windows
    // versions this program does not run on).
    static QString baseStyleName();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
