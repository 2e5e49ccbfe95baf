/*
 * Turns the ids of the options tree into pages of one stacked widget. A tree item reaches
 * slotNavigationItem(), which reads the id stored in the item and passes it to showPage();
 * Refresh() takes the same path with the id remembered from the last request. Beside this runs a
 * list of widgets for the tab order, whose growth is announced by a signal.
 */
#include "preferencewidget.h"

#include "apppaths.h"
#include "contactform.h"
#include "impressum.h"
#include "settingschannel.h"
#include "settingsequilizer.h"
#include "settingsgeneral.h"
#include "settingsinternet.h"
#include "settingspodcasts.h"
#include "settingsrecord.h"

#include <QStackedWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace
{
// This player has no equaliser page.
const char* const kRecorderName = "wyvane-Recorder";
} // namespace

PreferenceWidget::PreferenceWidget(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    setFocusProxy(m_stack);
    m_stack->setFocusPolicy(Qt::StrongFocus);
    resize(173, 279);
}

// The slot is a QPointer, so it turns null when its page is destroyed and the next request builds
// a new one. The stack takes over as the page's parent in addWidget().
template <class Page> Page* PreferenceWidget::pageOf(QPointer<Page>& slot)
{
    if (!slot) {
        slot = new Page(this);
        m_stack->addWidget(slot);
    }
    return slot;
}

void PreferenceWidget::showPage(int id)
{
    // Stored before the id is checked, so it names the last request and not always the visible
    // page: after showPage(21) the old page stays on screen while currentPageId() returns 21.
    m_currentId = id;
    if (id == EqualizerPage && AppPaths::playerName() == QLatin1String(kRecorderName))
        return;
    QWidget* page = nullptr;
    switch (id) {
    case EqualizerPage:
        pageOf(m_equalizer)->load();
        page = m_equalizer;
        break;
    case SettingsTopPage:
    case GeneralPage:
        pageOf(m_general)->load();
        page = m_general;
        break;
    case StationPage:
        pageOf(m_station)->load();
        page = m_station;
        break;
    case RecordPage:
        pageOf(m_record)->load();
        page = m_record;
        break;
    case PodcastPage:
        pageOf(m_podcasts)->load();
        page = m_podcasts;
        break;
    case InternetPage:
        pageOf(m_internet)->load();
        page = m_internet;
        break;
    // The contact and imprint pages get no load() call, so showing them again leaves their
    // contents alone.
    case ContactTopPage:
    case ContactPage:
        page = pageOf(m_contact);
        break;
    case ImprintPage:
        page = pageOf(m_imprint);
        break;
    default:
        return; // the empty rows of a group, or an unknown id: nothing changes on screen
    }
    m_stack->setCurrentWidget(page);
}

QWidget* PreferenceWidget::currentPage() const
{
    return m_stack->count() > 0 ? m_stack->currentWidget() : nullptr;
}

void PreferenceWidget::slotNavigationItem(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    if (!item)
        return;
    // An item without this data yields 0, which showPage() ignores in its default branch.
    showPage(item->data(0, Qt::UserRole).toInt());
}

void PreferenceWidget::Refresh()
{
    showPage(m_currentId);
}

QList<QWidget*> PreferenceWidget::tabWidgets() const
{
    QList<QWidget*> widgets;
    for (const QPointer<QWidget>& widget : m_tabWidgets)
        if (widget)
            widgets.append(widget);
    return widgets;
}

void PreferenceWidget::addTabWidgets(const QList<QWidget*>& widgets)
{
    for (QWidget* widget : widgets)
        m_tabWidgets.append(widget);
    // Sent once after the whole batch is appended, so a listener that calls tabWidgets() sees the
    // complete list.
    emit tabOrderChanged();
}
