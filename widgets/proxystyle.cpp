#include "proxystyle.h"

#include "windowhost.h"

#include <QComboBox>
#include <QStyleOption>
#include <QTreeWidget>

ProxyStyle::ProxyStyle(const QString& name) : QProxyStyle(name) {}

QString ProxyStyle::baseStyleName()
{
    return QStringLiteral("windows");
}

void ProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameFocusRect || element == PE_IndicatorBranch)
        return;
    if (element == PE_PanelTipLabel && option && option->state.testFlag(State_FocusAtBorder))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

namespace
{
// A selection box's open list: a view in the popup window the box owns.
bool inDropDown(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return window && window != widget && qobject_cast<const QComboBox*>(window->parentWidget());
}
} // namespace

void ProxyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // Selected rows are drawn by the lists' delegates alone; a selection box's list draws its
    // chosen line as the style does (left out, its first line would open empty).
    if (element == CE_ItemViewItem && option && option->state.testFlag(State_Selected) &&
        !inDropDown(widget))
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

int ProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const
{
    if (metric == PM_ToolTipLabelFrameWidth)
        return 0;
    if (metric == PM_FocusFrameHMargin && widget) {
        const WindowHost* host = WindowHost::instance();
        if (host && host->navigationTree() == widget)
            return -1;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    if (hint == SH_ComboBox_PopupFrameStyle || hint == SH_ToolTip_Mask)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
