/*
 * Switches one tree view between filter models, one per group, and turns what the user picks there
 * into queries for the result list. setGroup() creates a model on first use, keeps it for later
 * visits and shows it. Clicks and typed text go to the current model, whose signals come back here
 * and are passed on with the group attached. Models stay connected while another is shown, so the
 * slots handling their signals check the sender or the index first. Nothing is shown until
 * setFilterView() has supplied a view.
 */
#include "filtermanager.h"

#include "abstractfiltermodel.h"
#include "database.h"
#include "filtermodelfactory.h"
#include "imagemanager.h"
#include "listmodel.h"
#include "playerview.h"
#include "recordingstate.h"
#include "windowhost.h"

#include <QItemSelectionModel>
#include <QTimer>
#include <QTreeView>

namespace
{

bool oneOf(int group, std::initializer_list<int> groups)
{
    for (int g : groups) {
        if (g == group)
            return true;
    }
    return false;
}
} // namespace

// Maps a group to the list kind by ranges, so it relies on the order of the enum: a group inserted
// inside a range silently takes that range's kind. Groups outside all four give -1.
int FilterManager::listKind(int group)
{
    if (group >= ChannelSearch && group <= ChannelNew)
        return 0;
    if (group >= BroadcastMy && group <= SkinDependBroadcastProgramTip)
        return 1;
    if (group >= RecordingMy && group <= RecordingPlanned)
        return 2;
    if (group >= PodcastSearch && group <= PodcastMy)
        return 3;
    return -1;
}

FilterManager* FilterManager::instance()
{
    // Created on first use and never deleted, so its connections last as long as the program.
    static FilterManager* manager = new FilterManager();
    return manager;
}

FilterManager::FilterManager()
{
    qRegisterMetaType<FilterManager::Group>("FilterManager::Group");
    Database* db = Database::instance();
    connect(db, &Database::groupModelRefreshRequested, this, &FilterManager::updateGroupModel);
    connect(db, &Database::currentModelRefreshRequested, this, &FilterManager::updateModel);
    connect(ImageManager::instance(), &ImageManager::imageLoaded, this,
            &FilterManager::slotImageLoaded);
}

AbstractFilterModel* FilterManager::model(int group) const
{
    // Groups count from 1. Null means either a number out of range or a group whose model has not
    // been created.
    return group >= 1 && group <= GroupCount ? m_models[group] : nullptr;
}

void FilterManager::setFilterView(QTreeView* view)
{
    // Without this, clicks in the replaced view would still drive the current model.
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (!view)
        return;
    connect(view, &QTreeView::clicked, this,
            qOverload<const QModelIndex&>(&FilterManager::slotClicked));
    // activated() adds the keyboard: Enter on a row acts like a click.
    connect(view, &QTreeView::activated, this,
            qOverload<const QModelIndex&>(&FilterManager::slotClicked));
}

void FilterManager::connectModel(AbstractFilterModel* model)
{
    connect(model, &AbstractFilterModel::selectChanged, this, &FilterManager::slotSelectChanged);
    connect(model, &AbstractFilterModel::searchStringChanged, this,
            &FilterManager::slotSearchStringChanged);
    connect(model, &AbstractFilterModel::searchStringError, this,
            &FilterManager::slotSearchStringError);
    connect(model, &AbstractFilterModel::itemExpanded, this, &FilterManager::slotItemExpanded);
    connect(model, &AbstractFilterModel::spanColumns, this,
            qOverload<>(&FilterManager::slotSpanColumn));
}

void FilterManager::setGroup(int group)
{
    if (!m_view)
        return;
    // A number out of range changes no group; the current model, if there is one, is simply shown
    // again.
    const bool valid = group >= 1 && group <= GroupCount;
    if (valid) {
        m_group = group;
        Q_EMIT groupChanged(Group(group));
        // Connecting happens only at creation, so returning to a group does not deliver its
        // signals twice.
        if (!m_models[group]) {
            AbstractFilterModel* created = FilterModelFactory::create(group);
            if (created) {
                m_models[group] = created;
                connectModel(created);
                // The top-stations model declares genreChanged(int) of its own.
                if (group == ChannelTop &&
                    created->metaObject()->indexOfSignal("genreChanged(int)") >= 0)
                    connect(created, SIGNAL(genreChanged(int)), this, SIGNAL(genreChanged(int)));
            }
        }
        AbstractFilterModel* model = m_models[group];
        if (model) {
            // These groups open without a current row, so an earlier choice is not restored; the
            // channel searches also close their open branch.
            if (oneOf(group, {ChannelSearch, SkinDependChannelSearch})) {
                model->clearOpenBranch();
                model->setCurrentRow(-1);
            } else if (oneOf(group, {BroadcastMy, SkinDependBroadcastMy, BroadcastProgramTip,
                                     SkinDependBroadcastProgramTip, SkinDependPodcastSearch})) {
                model->setCurrentRow(-1);
            }
            m_model = model;
        }
    }
    if (!m_model)
        return;
    // The model has to be set first: QTreeView drops its spans and expanded rows with the old one,
    // and the next two calls set them up again for the new one.
    m_view->setModel(m_model);
    slotSpanColumn();
    slotItemExpanded(m_model->currentIndex());
    Q_EMIT searchStringChanged(m_model->pendingSearchString());
    // A statement of its own makes getQuery() run before getRelatedQuery(); as arguments of one
    // call their order would be unspecified.
    const QString query = m_model->getQuery();
    Q_EMIT selectChanged(query, m_model->getRelatedQuery(), Group(m_group));
    m_model->forceUpdate();
}

void FilterManager::updateGroupModel(int group)
{
    if (oneOf(group, {SkinDependChannelSearch, SkinDependBroadcastMy, SkinDependBroadcastProgramTip,
                      SkinDependPodcastSearch}))
        return;
    // A group that was never opened has no model and needs no refresh. A model that exists is
    // updated even while another is shown.
    if (AbstractFilterModel* m = model(group))
        m->forceUpdate();
}

void FilterManager::updateModel()
{
    if (m_model)
        m_model->forceUpdate();
}

void FilterManager::slotLineEditTextChanged(const QString& text)
{
    if (m_model)
        m_model->changeSearchString(text);
}

void FilterManager::slotClicked(const QModelIndex& index)
{
    if (!m_view || !m_model)
        return;
    if (oneOf(m_group, {ChannelSearch, BroadcastMy, SkinDependBroadcastMy, BroadcastProgramTip,
                        PodcastSearch, SkinDependPodcastSearch}))
        m_view->clearSelection();
    // A click on an open branch closes it and leaves no current row, without selecting anything in
    // the model.
    if (m_view->isExpanded(index)) {
        m_view->collapse(index);
        m_model->setCurrentRow(-1);
        return;
    }
    // A back link (second column) has no children: it goes to the model like a leaf.
    if (!m_model->hasChildren(index)) {
        if (ListScreenHost* host = ListScreenHost::instance()) {
            host->hideEmptyListPopup();
            // The list goes back to its top before the model handles the new choice.
            if (ListModel* list = host->currentResultModel())
                Q_EMIT list->scrollToTop();
        }
        m_model->selectIndex(index);
        return;
    }
    // Closing everything first keeps a single branch open at a time.
    m_view->collapseAll();
    m_view->expand(index);
}

void FilterManager::slotClicked()
{
    slotClicked(QModelIndex());
}

bool FilterManager::showsEmptyListPanel(int group) const
{
    switch (group) {
    case BroadcastMy:
    case BroadcastNowRunning:
        return RecordingState::hasPlannedRecordings();
    case BroadcastWishList:
        // Reads the current model without a check; slotEmptyResult() has made sure that it exists
        // and belongs to the group.
        return m_model->rowCount() > 1;
    case BroadcastProgramTip:
    case PodcastSearch:
        return true;
    case RecordingNew:
        return RecordingState::hasRecordings();
    case RecordingPlanned:
        return m_model->currentRow() != 0;
    default:
        return false;
    }
}

void FilterManager::slotEmptyResult(FilterManager::Group group)
{
    // Results can arrive after the user has moved to another group; those are dropped.
    if (!m_model || m_model != model(group))
        return;
    // A search without hits keeps its text (taking letters back would run the shorter search,
    // which may find nothing either, until the field is empty): the field shows the error and
    // the result area says that nothing was found.
    if (!m_model->pendingSearchString().isEmpty()) {
        Q_EMIT searchStringError();
        return;
    }
    ListScreenHost* host = ListScreenHost::instance();
    if (!host)
        return;
    if (showsEmptyListPanel(group))
        host->showEmptyListPopup(group);
    else
        host->showFirstHelp(group);
}

void FilterManager::slotSpanColumn(const QModelIndex& parent)
{
    if (!m_view || !m_model)
        return;
    for (int i = 0; i < m_model->rowCount(parent); ++i) {
        const QModelIndex row = m_model->index(i, 0, parent);
        // Children are handled before their parent row, down to the deepest level. A row spans
        // both columns when its second cell has no display value; spans are only set here, never
        // removed.
        slotSpanColumn(row);
        if (!m_model->index(i, 1, parent).data(Qt::DisplayRole).isValid())
            m_view->setFirstColumnSpanned(i, parent, true);
    }
}

void FilterManager::slotSpanColumn()
{
    slotSpanColumn(QModelIndex());
}

void FilterManager::slotDataChanged()
{
    if (!m_model)
        return;
    // The search field is emptied along with the reset model, so it shows no text from before.
    m_model->reset();
    Q_EMIT searchStringChanged(QString());
}

void FilterManager::slotRefreshListModel()
{
    if (!m_model)
        return;
    const QString query = m_model->getQuery();
    Q_EMIT selectChanged(query, m_model->getRelatedQuery(), Group(m_group));
}

void FilterManager::slotImageLoaded(const QString& url)
{
    // The group sent is the one shown now, whichever group the image was loaded for.
    Q_EMIT imageLoaded(url, Group(m_group));
}

bool FilterManager::senderIsCurrent() const
{
    // sender() is set only while a slot runs in response to a signal, so a plain direct call
    // counts as not current.
    return m_model && sender() == m_model;
}

void FilterManager::slotSearchStringChanged(const QString& text)
{
    if (senderIsCurrent())
        Q_EMIT searchStringChanged(text);
}

void FilterManager::slotSelectChanged(const QString& query, const QString& relatedQuery)
{
    if (senderIsCurrent())
        Q_EMIT selectChanged(query, relatedQuery, Group(m_group));
}

void FilterManager::slotItemExpanded(const QModelIndex& index)
{
    if (!m_view || !m_model)
        return;
    // A model rebuilt in the background never moves the tree of the shown one.
    auto* from = qobject_cast<AbstractFilterModel*>(sender());
    // When setGroup() calls this directly, no filter model is normally the sender, and the index
    // alone is checked. An invalid index passes and leaves the whole tree collapsed.
    if ((from && from != m_model) || (index.isValid() && index.model() != m_model))
        return;
    // Read before collapseAll(), after which it would be false for every row. The saved value
    // makes this a toggle: an open row ends up closed.
    const bool expanded = m_view->isExpanded(index);
    m_view->collapseAll();
    m_view->setExpanded(index, !expanded);
    // Three cases: the first groups lose their current row and selection, the skin-dependent ones
    // keep whatever the view has, and the rest get this row selected as the only one.
    if (oneOf(m_group, {ChannelSearch, BroadcastMy, BroadcastProgramTip, PodcastSearch})) {
        m_view->setCurrentIndex(QModelIndex());
        m_view->clearSelection();
    } else if (!oneOf(m_group, {SkinDependChannelSearch, SkinDependBroadcastMy,
                                SkinDependBroadcastProgramTip, SkinDependPodcastSearch})) {
        m_view->setCurrentIndex(index);
        if (QItemSelectionModel* selection = m_view->selectionModel())
            selection->select(index, QItemSelectionModel::ClearAndSelect);
    }
    if (m_group == BroadcastWishList)
        Q_EMIT currentWishListIndexChanged(index.data(AbstractFilterModel::IdRole).toInt());
}

void FilterManager::slotSearchStringError()
{
    if (senderIsCurrent())
        Q_EMIT searchStringError();
}
