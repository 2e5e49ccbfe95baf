/*
 * Builds the result lists of a screen, one per kind, and switches between them. The models exist
 * from the constructor on and are all connected to FilterManager's queries, each taking only those
 * of its own group; createView() makes the view and delegate of a kind when they are first needed.
 * makeCurrent() picks the view and model to work on, while hideOthers() and
 * showCurrentUnlessEmpty() change what is visible. The notice for an empty list takes the place of
 * the current view.
 */
#include "listpanels.h"

#include "abstractlistview.h"
#include "abstractviewdelegate.h"
#include "broadcastdelegate.h"
#include "broadcastview.h"
#include "channeldelegate.h"
#include "channelview.h"
#include "cinternet.h"
#include "filtermanager.h"
#include "listmodel.h"
#include "playercontrol.h"
#include "playerpopup.h"
#include "podcastsdelegate.h"
#include "podcastsview.h"
#include "recordingview.h"

#include <QHBoxLayout>

ListPanels::ListPanels(QWidget* screen) : QObject(screen), m_screen(screen)
{
    FilterManager* manager = FilterManager::instance();
    // Created in this order: stations, podcasts, recordings, broadcasts.
    for (int kind : {Stations, Podcasts, Recordings, Broadcasts}) {
        // Its group is still None, so queries for a chosen group pass it by until
        // ListModel::setGroup() is called.
        auto* model = new ListModel(screen);
        connect(manager, &FilterManager::selectChanged, model, &ListModel::setQuery);
        connect(manager, &FilterManager::imageLoaded, model, &ListModel::imageLoaded);
        // kind is captured by copy, as the loop variable is gone when the signal arrives.
        connect(model, &ListModel::newResultCount, this, [this, kind] { emit rowsChanged(kind); });
        m_models[kind] = model;
    }
}

// Call this before the first view is made: a view created earlier is a child of the screen and
// stays outside the layout.
void ListPanels::setContainer(QWidget* content, QHBoxLayout* layout)
{
    m_content = content;
    m_layout = layout;
}

AbstractListView* ListPanels::view(int kind) const
{
    return kind >= 0 && kind < KindCount ? m_views[kind] : nullptr;
}

ListModel* ListPanels::model(int kind) const
{
    return kind >= 0 && kind < KindCount ? m_models[kind] : nullptr;
}

AbstractViewDelegate* ListPanels::delegate(int kind) const
{
    return kind >= 0 && kind < KindCount ? m_delegates[kind] : nullptr;
}

void ListPanels::setPlayerControl(PlayerControl* control)
{
    // Kept for views made later; those that exist get it at once.
    m_control = control;
    for (AbstractListView* view : m_views)
        if (view)
            view->setPlayerControl(control);
}

// Returns the view of a kind, building it with its delegate on the first call only; a number
// outside the kinds gives null.
AbstractListView* ListPanels::createView(int kind)
{
    if (kind < 0 || kind >= KindCount)
        return nullptr;
    if (m_views[kind])
        return m_views[kind];
    QWidget* parent = m_content ? m_content : m_screen;
    AbstractListView* view = nullptr;
    AbstractViewDelegate* delegate = nullptr;
    switch (kind) {
    case Stations:
        view = new ChannelView(parent);
        delegate = new ChannelDelegate(view);
        break;
    case Broadcasts:
        view = new BroadcastView(parent);
        delegate = new BroadcastDelegate(view);
        break;
    case Recordings:
        view = new RecordingView(parent);
        delegate = new BroadcastDelegate(view);
        break;
    default:
        view = new PodcastsView(parent);
        delegate = new PodcastsDelegate(view);
        break;
    }
    view->setModel(m_models[kind]);
    view->setModelColumn(0);
    view->setItemDelegate(delegate);
    view->setPlayerControl(m_control);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Another filter, group or search shows its first rows.
    connect(m_models[kind], &ListModel::scrollToTop, view, &QAbstractItemView::scrollToTop);

    // These connections carry changes from now on; a genre or group chosen earlier is not sent by
    // them.
    FilterManager* manager = FilterManager::instance();
    connect(manager, &FilterManager::genreChanged, delegate,
            &AbstractViewDelegate::setCurrentGenreGroup);
    connect(manager, &FilterManager::groupChanged, delegate,
            [delegate](FilterManager::Group group) { delegate->setGroup(group); });
    // Entering a row tells the delegate which one is current, and updateIndex repaints a single
    // cell instead of the whole view.
    connect(view, &QAbstractItemView::entered, delegate, &AbstractViewDelegate::setCurrentRow);
    connect(delegate, &AbstractViewDelegate::updateIndex, view,
            qOverload<const QModelIndex&>(&QAbstractItemView::update));

    // Keeps a newly made view from appearing beside the list already shown.
    if (kind != Stations)
        view->hide();
    // Asked for once, when the podcast list is built; the request deletes itself on completion.
    if (kind == Podcasts) {
        auto* ratings = new cInternet(m_screen);
        connect(ratings, &cInternet::RequestComplete, ratings, &QObject::deleteLater);
        ratings->UpdatePodRating();
    }
    if (m_layout)
        m_layout->addWidget(view);
    m_views[kind] = view;
    m_delegates[kind] = delegate;
    return view;
}

// Unlike delegate(), this makes the view first if needed, so only an unknown kind is turned away.
AbstractViewDelegate* ListPanels::delegateOfKind(int kind)
{
    if (!createView(kind))
        return nullptr;
    return m_delegates[kind];
}

// kind must be a valid list kind. A row outside the model gives an invalid index and so 0, as does
// a cell that holds no number.
int ListPanels::idOfRow(int kind, int row) const
{
    const QModelIndex index = m_models[kind]->index(row, 0);
    return index.isValid() ? index.data().toInt() : 0;
}

// Records the choice without showing the view; an unknown kind leaves the former choice in place.
void ListPanels::makeCurrent(int kind)
{
    AbstractListView* view = createView(kind);
    if (!view)
        return;
    m_currentView = view;
    m_currentModel = m_models[kind];
}

int ListPanels::currentKind() const
{
    // The first test keeps a kind without a view from matching while no view is current; the
    // answer is then Stations.
    for (int kind = 0; kind < KindCount; ++kind)
        if (m_views[kind] && m_views[kind] == m_currentView)
            return kind;
    return Stations;
}

// The view of kind itself is left as it is, not shown.
void ListPanels::hideOthers(int kind)
{
    for (int other = 0; other < KindCount; ++other)
        if (other != kind && m_views[other])
            m_views[other]->hide();
}

void ListPanels::updateViewports()
{
    // Item views paint their cells on the viewport, so that is the widget to update.
    for (AbstractListView* view : m_views)
        if (view)
            view->viewport()->update();
}

LeereListPopup* ListPanels::emptyNotice() const
{
    return m_emptyNotice;
}

// Replaces an earlier notice. setContainer() and makeCurrent() must come first, as the notice goes
// into that layout and the current view is hidden.
void ListPanels::showEmptyNotice(int group)
{
    removeEmptyNotice();
    auto* notice = new LeereListPopup(group, m_content);
    m_emptyNotice = notice;
    m_layout->addWidget(notice);
    m_currentView->hide();
    notice->show();
}

// The list view stays hidden afterwards until showCurrentUnlessEmpty() is called.
void ListPanels::removeEmptyNotice()
{
    if (!m_emptyNotice)
        return;
    m_emptyNotice->hide();
    if (m_layout)
        m_layout->removeWidget(m_emptyNotice);
    delete m_emptyNotice;
}

void ListPanels::showCurrentUnlessEmpty()
{
    if (m_currentView && !m_emptyNotice)
        m_currentView->show();
}
