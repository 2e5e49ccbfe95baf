#include "playerextrascreen.h"

#include "abstractlistview.h"
#include "abstractviewdelegate.h"
#include "broadcastdelegate.h"
#include "broadcastview.h"
#include "channeldelegate.h"
#include "channelview.h"
#include "cinternet.h"
#include "database.h"
#include "detailview.h"
#include "detailviewfactory.h"
#include "firsthelppopup.h"
#include "label.h"
#include "listmodel.h"
#include "log.h"
#include "logcategories.h"
#include "navigationview.h"
#include "navigationviewtable.h"
#include "playercontrolhost.h"
#include "playerpopup.h"
#include "playerview.h"
#include "playerviewhost.h"
#include "podcastsdelegate.h"
#include "podcastsview.h"
#include "recordingview.h"
#include "resultarea.h"
#include "rowhoverpanels.h"
#include "screendialogs.h"
#include "skinatlas.h"
#include "skinframe.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegion>
#include <QResizeEvent>
#include <QTreeWidgetItem>

namespace
{
PlayerExtraScreen* g_screen = nullptr;

// The numbers of a comma list from the skin; missing numbers read as 0.
QList<int> skinNumbers(const QString& key, int count, const QString& fallback = QString())
{
    QString text;
    if (PlayerControlHost* host = PlayerControlHost::instance())
        if (PlayerView* view = host->playerView())
            text = view->getSkinValue(key);
    if (text.isEmpty())
        text = fallback;
    const QStringList parts = text.split(QLatin1Char(','));
    QList<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(i < parts.size() ? parts.at(i).trimmed().toInt() : 0);
    return numbers;
}

int averageCharWidth(int fontIndex)
{
    const Font* font = SkinAtlas::instance()->font(fontIndex);
    return font ? QFontMetrics(*font).averageCharWidth() : 0;
}

// Lets the event loop run for at most `ms` so that the update notice animates.
void runEvents(int ms)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        loop.processEvents(QEventLoop::AllEvents, ms - int(clock.elapsed()));
}

int kindOfGroup(int group)
{
    return FilterManager::listKind(group);
}

} // namespace

PlayerExtraScreen* PlayerExtraScreen::instance()
{
    if (!g_screen)
        new PlayerExtraScreen();
    return g_screen;
}

PlayerExtraScreen* PlayerExtraScreen::existingInstance()
{
    return g_screen;
}

PlayerExtraScreen::PlayerExtraScreen() : QWidget(nullptr)
{
    g_screen = this;
    setAttribute(Qt::WA_NoSystemBackground);
    FilterManager* manager = FilterManager::instance();
    // Created in this order: stations, podcasts, recordings, broadcasts.
    for (int kind : {Stations, Podcasts, Recordings, Broadcasts}) {
        auto* model = new ListModel(this);
        connect(manager, &FilterManager::selectChanged, model, &ListModel::setQuery);
        connect(manager, &FilterManager::imageLoaded, model, &ListModel::imageLoaded);
        connect(model, &ListModel::newResultCount, this, [this, kind] { followListRows(kind); });
        m_models[kind] = model;
    }
    connect(manager, &FilterManager::groupChanged, this, &PlayerExtraScreen::setGroup);
    connect(manager, &FilterManager::currentWishListIndexChanged, this,
            &PlayerExtraScreen::slotCurrentWishListIndexChanged);
    FilterManagerHost::setInstance(this);
    ListViewHost::setInstance(this);
}

PlayerExtraScreen::~PlayerExtraScreen()
{
    if (FilterManagerHost::instance() == this)
        FilterManagerHost::setInstance(nullptr);
    if (ListViewHost::instance() == this)
        ListViewHost::setInstance(nullptr);
    if (g_screen == this)
        g_screen = nullptr;
}

Label* PlayerExtraScreen::makeLabel(int fontIndex, const QString& text, bool clickable)
{
    auto* label = new Label(fontIndex, text, m_host);
    if (clickable) {
        label->setClickable(true);
        label->setHandCursor(true);
    }
    return label;
}

void PlayerExtraScreen::setupUi()
{
    if (m_navigation)
        return;
    m_barHeightKey =
        m_webPanelHeight >= 0
            ? m_webPanelHeight
            : skinNumbers(QStringLiteral("EXTRA-BrowserSize"), 2, QStringLiteral("619,260")).at(1);
    const QList<int> outer = skinNumbers(QStringLiteral("EXTRA-DisplayPos"), 4);
    m_outerMargins = outer;

    m_navigation = new NavigationView(0, this);

    auto* outerLayout = new QHBoxLayout(this);
    // The margins hold the host inside the frame, which ends where the bar below it starts.
    outerLayout->setContentsMargins(outer[0], outer[1], outer[2], outer[3] + m_barHeightKey);
    m_host = new QWidget(this);
    m_host->setObjectName(QStringLiteral("hostArea"));
    m_host->installEventFilter(this);
    outerLayout->addWidget(m_host);
    const QList<int> inner = skinNumbers(QStringLiteral("EXTRA-DisplayMargins"), 4);
    auto* hostLayout = new QHBoxLayout(m_host);
    hostLayout->setContentsMargins(inner[0], inner[1] - 4, inner[2], inner[3] - 4);
    m_content = new QWidget(m_host);
    m_content->setObjectName(QStringLiteral("contentArea"));
    m_content->setContentsMargins(0, 4, 0, 4);
    hostLayout->addWidget(m_content);
    m_listLayout = new QHBoxLayout(m_content);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    ExtraView* extra = ExtraView::instance();
    extra->setParent(m_content);
    extra->setMaximumWidth(ExtraView::MaxWidth);
    m_listLayout->addWidget(extra);
    for (ListModel* model : m_models)
        extra->connectResultModel(model);

    m_detailArea = new QWidget(m_host);
    m_detailArea->hide();

    m_addStation = makeLabel(18, tr("TEXT_SENDER_ADDOWN"), true);
    m_addStation->setGeometry(9, 1, 200, 16);
    connect(m_addStation, &Label::clicked, this, &PlayerExtraScreen::addStationBtn);
    m_addPodcast = makeLabel(18, tr("TEXT_PODCAST_PODOWN"), true);
    m_addPodcast->setGeometry(9, 1, 200, 16);
    m_addPodcast->hide();
    connect(m_addPodcast, &Label::clicked, this, &PlayerExtraScreen::slotAddNewPodcasts);
    m_newWishList = makeLabel(18, tr("TEXT_SENDUNGEN_WISHLIST_NEW"), true);
    m_newWishList->setTextSizeHint(true);
    m_newWishList->setWordWrap(false);
    m_newWishList->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_newWishList->adjustSize();
    m_newWishList->move(9, 3);
    m_newWishList->hide();
    connect(m_newWishList, &Label::clicked, this, &PlayerExtraScreen::slotAddNewWishlist);
    const int gap = averageCharWidth(17);
    m_separator = makeLabel(17, tr("TEXT_EXTRA_TRENNER"), false);
    m_separator->setFontState(4); // disabled: drawn in the quiet disabled colour
    m_separator->setGeometry(9 + m_newWishList->width() + gap, 1, 10, 16);
    m_separator->hide();
    m_deleteWishList = makeLabel(18, tr("TEXT_SENDUNGEN_WISHLIST_DELETE"), true);
    m_deleteWishList->setTextSizeHint(true);
    m_deleteWishList->setWordWrap(false);
    m_deleteWishList->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_deleteWishList->adjustSize();
    m_deleteWishList->move(m_separator->x() + gap + 4, 3);
    m_deleteWishList->hide();
    connect(m_deleteWishList, &Label::clicked, this, &PlayerExtraScreen::slotDeleteWishlist);
    m_detailsToggle = makeLabel(17, tr("TEXT_EXTRA_DET"), true);
    m_detailsToggle->setTextSizeHint(true);
    m_detailsToggle->adjustSize();
    m_detailsToggle->setSelected(false);
    m_detailsToggle->setAccessibleName(tr("TEXT_EXTRA_DET_ACCESSIBLE"));
    connect(m_detailsToggle, &Label::clicked, this, &PlayerExtraScreen::showDetailList);
    m_listToggle = makeLabel(17, tr("TEXT_EXTRA_LIST"), true);
    m_listToggle->setTextSizeHint(true);
    m_listToggle->adjustSize();
    m_listToggle->setSelected(true);
    m_listToggle->setAccessibleName(tr("TEXT_EXTRA_LIST_ACCESSIBLE"));
    connect(m_listToggle, &Label::clicked, this, &PlayerExtraScreen::showListView);
    m_toggleSeparator = makeLabel(17, tr("TEXT_EXTRA_TRENNER"), false);
    m_toggleSeparator->adjustSize();
    m_toggleSeparator->setFontState(4);

    const QList<int> naviPos = skinNumbers(QStringLiteral("EXTRA-Navi-Pos"), 4);
    m_navigation->setGeometry(naviPos[0], naviPos[1], naviPos[2], naviPos[3]);
    const SkinEntryPoints* skin = SkinAtlas::instance()->entryPoints();
    m_skinEntries = MainNavigation::fill(m_navigation, skin ? skin->getSkinDependNavi : nullptr);
    m_navigation->adjustHeight();
    connect(m_navigation, &NavigationView::menuChanged, this,
            &PlayerExtraScreen::slotNavMenuChanged);
    connect(m_navigation, &NavigationView::groupChosen, ExtraView::instance(),
            &ExtraView::setGroup);
    m_navigation->raise();

    restoreNavigation();

    layout()->activate();
    placeToggles();
    placeDetailArea();
    // Built while already shown: children that nobody hid must be shown themselves.
    if (isVisible())
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
    rebuildBackground();
    rebuildMask();
    if (PlayerViewHost* host = PlayerViewHost::instance())
        host->updateTabOrder();
}

void PlayerExtraScreen::restoreNavigation()
{
    if (!m_navigation)
        return;
    const QPair<int, int> position = MainNavigation::storedPosition();
    m_navigation->setCurrentNavItem(position.first, position.second);
}

QString PlayerExtraScreen::getSkinNaviValue(int group)
{
    for (const SkinNaviEntry* entry : m_skinEntries)
        if (entry->group == group)
            return entry->query;
    return QString();
}

QStringList PlayerExtraScreen::navigationText()
{
    QStringList texts{QString(), QString()};
    if (!m_navigation || !m_navigation->currentItem())
        return texts;
    QTreeWidgetItem* item = m_navigation->currentItem();
    if (item->parent())
        texts[0] = item->parent()->text(0);
    texts[1] = item->text(0);
    return texts;
}

AbstractListView* PlayerExtraScreen::listView(int kind) const
{
    return kind >= 0 && kind < KindCount ? m_views[kind] : nullptr;
}

ListModel* PlayerExtraScreen::resultModel(int kind) const
{
    return kind >= 0 && kind < KindCount ? m_models[kind] : nullptr;
}

DetailView* PlayerExtraScreen::currentDetailView() const
{
    return m_currentDetailView;
}

DetailView* PlayerExtraScreen::detailView(int kind) const
{
    return kind >= 0 && kind < KindCount ? m_detailViews[kind] : nullptr;
}

DetailView* PlayerExtraScreen::pendingDetailView(int kind) const
{
    return kind >= 0 && kind < KindCount ? m_pendingDetailViews[kind].data() : nullptr;
}

AbstractListView* PlayerExtraScreen::createListView(int kind)
{
    if (kind < 0 || kind >= KindCount)
        return nullptr;
    if (m_views[kind])
        return m_views[kind];
    QWidget* parent = m_content ? m_content : this;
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
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    FilterManager* manager = FilterManager::instance();
    connect(manager, &FilterManager::genreChanged, delegate,
            &AbstractViewDelegate::setCurrentGenreGroup);
    connect(manager, &FilterManager::groupChanged, delegate,
            [delegate](FilterManager::Group group) { delegate->setGroup(group); });
    connect(view, &QAbstractItemView::entered, delegate, &AbstractViewDelegate::setCurrentRow);
    connect(delegate, &AbstractViewDelegate::updateIndex, view,
            qOverload<const QModelIndex&>(&QAbstractItemView::update));

    if (kind != Stations)
        view->hide();
    if (kind == Podcasts) {
        auto* ratings = new cInternet(this);
        connect(ratings, &cInternet::RequestComplete, ratings, &QObject::deleteLater);
        ratings->UpdatePodRating();
    }
    if (m_listLayout)
        m_listLayout->addWidget(view);
    m_views[kind] = view;
    m_delegates[kind] = delegate;
    return view;
}

AbstractViewDelegate* PlayerExtraScreen::delegateOfKind(int kind)
{
    if (!createListView(kind))
        return nullptr;
    return m_delegates[kind];
}

void PlayerExtraScreen::makeKindCurrent(int kind)
{
    AbstractListView* view = createListView(kind);
    if (!view)
        return;
    m_currentListView = view;
    m_currentModel = m_models[kind];
}

int PlayerExtraScreen::currentKind() const
{
    for (int kind = 0; kind < KindCount; ++kind)
        if (m_views[kind] && m_views[kind] == m_currentListView)
            return kind;
    return Stations;
}

bool PlayerExtraScreen::isFavoriteGroup() const
{
    return FilterManager::instance()->currentGroup() == FilterManager::ChannelFavorite;
}

// ---- navigation --------------------------------------------------------------------------

void PlayerExtraScreen::setActionLabels(bool station, bool podcast, bool wishList)
{
    if (!m_addStation)
        return;
    m_addStation->setVisible(station);
    m_addPodcast->setVisible(podcast);
    m_newWishList->setVisible(wishList);
}

void PlayerExtraScreen::slotNavMenuChanged(int menuId)
{
    const int kind = MainNavigation::listKindOfTop(menuId);
    if (kind >= 0) {
        ensureDetailView(kind);
        makeKindCurrent(kind);
    } else if (menuId == 1) {
        setActionLabels(true, false, false);
        m_separator->hide();
        m_deleteWishList->hide();
    } else if (menuId == 9) {
        setActionLabels(false, true, false);
        m_separator->hide();
        m_deleteWishList->hide();
    } else if (menuId == 18) {
        // The separator and the delete label follow the wish-list index.
        setActionLabels(false, false, true);
    } else if (m_addStation) {
        setActionLabels(false, false, false);
        m_separator->hide();
        m_deleteWishList->hide();
    }
    showListView();
}

void PlayerExtraScreen::showListView()
{
    selectDetailsToggle(false);
    if (m_content)
        ExtraView::instance()->show();
    if (!m_currentListView)
        makeKindCurrent(Stations);
    const int kind = currentKind();
    for (int other = 0; other < KindCount; ++other) {
        if (other == kind)
            continue;
        if (m_views[other])
            m_views[other]->hide();
        if (m_detailViews[other])
            m_detailViews[other]->hide();
    }
    if (m_currentListView && !m_emptyList)
        m_currentListView->show();
    cancelSlide(kind);
    DetailView* page = ensureDetailView(kind);
    const QModelIndex index = page ? m_currentModel->index(page->row(), 0) : QModelIndex();
    // A shown page shrinks back into its row, which is scrolled into view first so that the
    // page ends where the row is; otherwise (or when the row went away) the page just goes.
    if (page && !page->isHidden() && index.isValid()) {
        if (AbstractViewDelegate* delegate = m_delegates[kind])
            delegate->setCurrentRow(index);
        m_currentListView->scrollTo(index, kind == Podcasts ? QAbstractItemView::PositionAtBottom
                                                            : QAbstractItemView::EnsureVisible);
        openDetailForRow(index, false);
        m_currentListView->viewport()->update();
    } else {
        if (page)
            page->hide();
        if (m_detailArea)
            m_detailArea->hide();
    }
    if (PlayerViewHost* host = PlayerViewHost::instance())
        host->updateTabOrder();
}

// ---- detail pages ------------------------------------------------------------------------

DetailView* PlayerExtraScreen::createPreparedDetailView(int kind)
{
    if (!m_detailArea)
        return nullptr;
    DetailView* page = createDetailView(kind, m_detailArea);
    if (!page)
        return nullptr;
    page->hide();
    connect(page, &DetailView::animFinishForVisble, this,
            &PlayerExtraScreen::slotDetailAnimFinishForVisble);
    connect(page, &DetailView::animFinished, this, &PlayerExtraScreen::slotDetailAnimFinish);
    connect(page, &DetailView::nextClicked, this, &PlayerExtraScreen::slotDetailNextClicked);
    connect(page, &DetailView::backClicked, this, &PlayerExtraScreen::slotDetailBackClicked);
    return page;
}

DetailView* PlayerExtraScreen::ensureDetailView(int kind)
{
    if (kind < 0 || kind >= KindCount)
        return nullptr;
    if (!m_detailViews[kind])
        m_detailViews[kind] = createPreparedDetailView(kind);
    return m_detailViews[kind];
}

void PlayerExtraScreen::hideOtherDetailViews(int kind)
{
    for (int other = 0; other < KindCount; ++other)
        if (other != kind && m_detailViews[other])
            m_detailViews[other]->hide();
}

void PlayerExtraScreen::selectDetailsToggle(bool details)
{
    if (!m_listToggle)
        return;
    m_listToggle->setSelected(!details);
    m_detailsToggle->setSelected(details);
}

int PlayerExtraScreen::idOfRow(int kind, int row) const
{
    const QModelIndex index = m_models[kind]->index(row, 0);
    return index.isValid() ? index.data().toInt() : 0;
}

DetailView* PlayerExtraScreen::showDetailsBtn(int row, int second)
{
    int kind = currentKind();
    hideOtherDetailViews(kind);
    if (!m_detailViews[kind]) {
        ensureDetailView(kind);
        makeKindCurrent(kind);
        showListView();
    }
    DetailView* page = m_detailViews[kind];
    const QModelIndex index = m_models[kind]->index(row, 0);
    if (!page || !index.isValid()) {
        Log::instance()->writeToFile(lcBrowse(),
                                     QStringLiteral("showDetailsBtn: no row %1").arg(row), false);
        return nullptr;
    }
    // A recording page is loaded again even while shown.
    if (kind != Recordings && !page->isHidden())
        return page;
    if (kind != Stations)
        m_detailArea->hide();
    for (int other = 0; other < KindCount; ++other)
        if (other != kind && m_views[other])
            m_views[other]->hide();
    selectDetailsToggle(true);
    page->show();
    page->setRow(row);
    page->SetId(index.data().toInt(), second);
    openDetailForRow(index, true);
    return page;
}

void PlayerExtraScreen::showDetails(int row, int position)
{
    showDetailsBtn(row, position);
}

void PlayerExtraScreen::showDetailList()
{
    const int kind = currentKind();
    hideOtherDetailViews(kind);
    DetailView* page = ensureDetailView(kind);
    if (!page || !page->isHidden() || m_models[kind]->rowCount() < 1)
        return;
    selectDetailsToggle(true);
    page->show();
    page->setRow(0);
    page->SetId(idOfRow(kind, 0), 0);
    openDetailForRow(m_models[kind]->index(0, 0), true);
}

void PlayerExtraScreen::openDetailForRow(const QModelIndex& index, bool zoomIn)
{
    const int kind = currentKind();
    DetailView* page = m_detailViews[kind];
    AbstractListView* list = m_views[kind];
    if (!page || !list || !m_detailArea)
        return;
    // The page becomes current first so that its own arrows follow its row.
    m_currentDetailView = page;
    updateDetailNavButtons();
    if (!zoomIn) {
        if (!m_emptyList)
            list->show();
        ExtraView::instance()->show();
        if (m_content && m_content->layout())
            m_content->layout()->activate();
    }
    m_detailArea->show();

    QRect rect = list->visualRect(index);
    rect.moveTopLeft(m_detailArea->mapFrom(this, list->viewport()->mapTo(this, rect.topLeft())));
    if (kind != Stations && list->isExpanded(index))
        if (AbstractViewDelegate* delegate = m_delegates[kind])
            rect.setHeight(delegate->collapsedRowHeight(index));
    page->startZoom(zoomIn, rect);
}

void PlayerExtraScreen::updateDetailNavButtons()
{
    if (!m_currentDetailView)
        return;
    Button* up = m_currentDetailView->upArrow();
    Button* down = m_currentDetailView->downArrow();
    if (!up || !down)
        return;
    up->setEnabled(true);
    down->setEnabled(true);
    const int row = m_currentDetailView->row();
    if (row < 1)
        up->setEnabled(false);
    if (m_currentModel && row >= m_currentModel->rowCount() - 1)
        down->setEnabled(false);
}

void PlayerExtraScreen::followListRows(int kind)
{
    const AbstractListView* list = m_views[kind];
    if (!list)
        return;
    for (DetailView* page : {m_detailViews[kind], m_pendingDetailViews[kind].data()}) {
        const int row = page && page->id() != 0 ? list->rowOfId(page->id()) : -1;
        if (row >= 0)
            page->setRow(row);
    }
    updateDetailNavButtons();
}

void PlayerExtraScreen::slotDetailAnimFinishForVisble()
{
    ExtraView::instance()->hide();
    if (m_currentListView)
        m_currentListView->hide();
    if (m_detailArea)
        m_detailArea->show();
    if (m_currentDetailView)
        m_currentDetailView->showContent(true);
}

void PlayerExtraScreen::slotDetailAnimFinish()
{
    if (DetailView* page = m_detailViews[currentKind()])
        page->hide();
    if (m_detailArea)
        m_detailArea->hide();
}

void PlayerExtraScreen::slotDetailNextClicked()
{
    slideToRow(1);
}

void PlayerExtraScreen::slotDetailBackClicked()
{
    slideToRow(-1);
}

void PlayerExtraScreen::slideToRow(int step)
{
    const int kind = currentKind();
    DetailView* old = m_detailViews[kind];
    if (!old || m_pendingDetailViews[kind] || old->row() + step < 0)
        return;
    const int row = old->row() + step;
    const int id = idOfRow(kind, row);
    if (id == 0)
        return;
    DetailView* incoming = createPreparedDetailView(kind);
    if (!incoming)
        return;
    m_pendingDetailViews[kind] = incoming;
    // The new page comes in from below for the next row, from above for the previous one.
    incoming->resize(m_detailArea->size());
    incoming->move(0, step > 0 ? m_detailArea->height() + 2 : -m_detailArea->height());
    incoming->show();
    incoming->SetId(id, 0);
    incoming->setRow(row);
    incoming->refresh();

    const auto slide = [](QWidget* page, const QPoint& end) {
        auto* animation = new QPropertyAnimation(page, "pos", page);
        animation->setDuration(SlideMs);
        animation->setStartValue(page->pos());
        animation->setEndValue(end);
        animation->setEasingCurve(QEasingCurve::InOutCirc);
        return animation;
    };
    QPropertyAnimation* out = slide(old, QPoint(0, step > 0 ? -old->height() : old->height()));
    connect(out, &QVariantAnimation::valueChanged, old, qOverload<>(&QWidget::update));
    QPropertyAnimation* in = slide(incoming, QPoint(0, m_detailArea->contentsRect().top()));
    connect(in, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(in, &QAbstractAnimation::finished, this, &PlayerExtraScreen::DetailAnimFinished);
    out->start(QAbstractAnimation::DeleteWhenStopped);
    in->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlayerExtraScreen::cancelSlide(int kind)
{
    if (!m_pendingDetailViews[kind])
        return;
    delete m_pendingDetailViews[kind];
    if (DetailView* page = m_detailViews[kind]) {
        for (QPropertyAnimation* animation : page->findChildren<QPropertyAnimation*>())
            if (animation->propertyName() == "pos")
                animation->stop();
        page->move(0, m_detailArea->contentsRect().top());
    }
}

void PlayerExtraScreen::DetailAnimFinished()
{
    // The slide that ended is the one of the page its animation moved (the list kind may
    // have changed meanwhile).
    int kind = currentKind();
    if (auto* animation = qobject_cast<QPropertyAnimation*>(sender()))
        for (int other = 0; other < KindCount; ++other)
            if (m_pendingDetailViews[other] &&
                m_pendingDetailViews[other] == animation->targetObject())
                kind = other;
    DetailView* incoming = m_pendingDetailViews[kind];
    if (!incoming)
        return;
    DetailView* old = m_detailViews[kind];
    m_pendingDetailViews[kind] = nullptr;
    m_detailViews[kind] = incoming;
    if (!m_currentDetailView || m_currentDetailView == old)
        m_currentDetailView = incoming;
    delete old;
    incoming->show();
    incoming->setArrowsVisible(true);
    incoming->placeArrows();
    incoming->scrollToTop();
    updateDetailNavButtons();
}

// ---- groups ----------------------------------------------------------------------------

void PlayerExtraScreen::setGroup(FilterManager::Group group)
{
    const int kind = kindOfGroup(group);
    if (kind >= 0)
        m_models[kind]->setGroup(group);

    if (group >= FilterManager::PodcastSearch && group <= FilterManager::PodcastTop &&
        !m_podcastRefreshStarted && isVisible()) {
        m_podcastRefreshStarted = true;
        showPodcastUpdatePopup();
        m_pendingPodcastRequests = PodcastRequestCount;
        int tag = 1;
        for (auto request : {&cInternet::UpdatePodcast, &cInternet::UpdatePodFolgen}) {
            auto* client = new cInternet();
            client->setTag(QString::number(tag++));
            connect(client, &cInternet::DownloadingProgress, this,
                    &PlayerExtraScreen::OnDownloadProgressPodcast);
            connect(client, &cInternet::DownloadComplete, this,
                    &PlayerExtraScreen::OnDownloadCompletePodcast);
            connect(client, &cInternet::RequestComplete, this,
                    &PlayerExtraScreen::OnCompletePodcast);
            // A processed reply disposes of the client itself, a failed one leaves it to us;
            // a second deleteLater() is harmless.
            connect(client, &cInternet::RequestComplete, client, &QObject::deleteLater);
            (client->*request)();
        }
    }

    if (m_firstHelp)
        delete m_firstHelp;
    if (m_emptyList)
        hideEmptyListPopup();
}

// ---- podcast refresh ---------------------------------------------------------------------

void PlayerExtraScreen::showPodcastUpdatePopup()
{
    if (m_podcastPopup || !m_host)
        return;
    auto* popup = new PlayerPopupBig(tr("TEXT_POPUP_PODCAST_UPDATE_TITEL"),
                                     tr("TEXT_POPUP_PODCAST_UPDATE_TEXT"), 3, m_host);
    popup->setAnimation(193);
    m_podcastPopup = popup;
}

void PlayerExtraScreen::OnDownloadProgressPodcast(qint64 bytes)
{
    Q_UNUSED(bytes);
    if (m_pendingPodcastRequests <= 0 || !isVisible() || m_podcastPopup)
        return;
    showPodcastUpdatePopup();
    runEvents(100);
}

void PlayerExtraScreen::OnDownloadCompletePodcast(int type)
{
    Q_UNUSED(type);
    if (m_pendingPodcastRequests <= 0 || !isVisible())
        return;
    showPodcastUpdatePopup();
    runEvents(10);
}

void PlayerExtraScreen::OnCompletePodcast(int type)
{
    Q_UNUSED(type);
    if (m_pendingPodcastRequests > 0)
        --m_pendingPodcastRequests;
    if (m_pendingPodcastRequests > 0) {
        if (isVisible())
            showPodcastUpdatePopup();
        return;
    }
    if (m_podcastPopup) {
        m_podcastPopup->closePopup();
        m_podcastPopup = nullptr;
    }
    if (m_emptyList)
        hideEmptyListPopup();
    FilterManager::instance()->updateModel();
}

// ---- panels ------------------------------------------------------------------------------

void PlayerExtraScreen::showCoveredContent()
{
    if (m_content)
        m_content->show();
}

void PlayerExtraScreen::showFirstHelp(int group)
{
    if (!m_currentListView || !m_host)
        return;
    if (m_firstHelp)
        delete m_firstHelp;
    auto* popup = new FirstHelpPopup(group, m_host);
    if (popup->pictureId() == 0) {
        delete popup;
        return;
    }
    m_firstHelp = popup;
    m_content->hide();
    popup->show();
}

void PlayerExtraScreen::hideFirstHelp()
{
    if (m_firstHelp)
        delete m_firstHelp;
    showCoveredContent();
}

void PlayerExtraScreen::removeEmptyListPopup()
{
    if (!m_emptyList)
        return;
    m_emptyList->hide();
    if (m_listLayout)
        m_listLayout->removeWidget(m_emptyList);
    delete m_emptyList;
}

void PlayerExtraScreen::showEmptyListPopup(int group)
{
    if (!m_currentListView || !m_content)
        return;
    removeEmptyListPopup();
    hideFirstHelp();
    auto* notice = new LeereListPopup(group, m_content);
    m_emptyList = notice;
    m_listLayout->addWidget(notice);
    m_currentListView->hide();
    notice->show();
}

void PlayerExtraScreen::hideEmptyListPopup()
{
    removeEmptyListPopup();
    if (m_currentListView)
        m_currentListView->show();
}

// ---- list hosts --------------------------------------------------------------------------

HoverWidget* PlayerExtraScreen::createHoverWidget(Panel panel, QWidget* parent)
{
    return RowHoverPanels::create(panel, parent);
}

HoverWidget* PlayerExtraScreen::createRelatedHoverWidget(const QRect& line, int n,
                                                         const QModelIndex& index, QWidget* parent)
{
    // The related rows of a podcast are its episodes; all others are broadcasts.
    const bool episode = index.isValid() && index.model() == m_models[Podcasts];
    return RowHoverPanels::createRelated(line, n, index, episode, parent);
}

// ---- actions -----------------------------------------------------------------------------

void PlayerExtraScreen::addStationBtn()
{
    if (ScreenDialogs* dialogs = ScreenDialogs::instance())
        dialogs->openNewStation(0, m_host);
}

void PlayerExtraScreen::slotAddNewPodcasts()
{
    if (ScreenDialogs* dialogs = ScreenDialogs::instance())
        dialogs->openNewPodcast(0, m_host);
}

void PlayerExtraScreen::slotAddNewWishlist()
{
    if (ScreenDialogs* dialogs = ScreenDialogs::instance())
        dialogs->openNewWishList(m_host);
}

void PlayerExtraScreen::slotDeleteWishlist()
{
    auto* question = new PlayerPopup(tr("TEXT_POPUP_DELETE_WISHLIST_TITEL"),
                                     tr("TEXT_POPUP_DELETE_WISHLIST_TEXT"), 4, m_host);
    question->addButton(1, tr("TEXT_POPUP_JA"));
    question->addButton(0, tr("TEXT_POPUP_NEIN"));
    QPointer<PlayerPopup> guard(question);
    const int answer = question->waitForClose();
    delete guard.data();
    if (answer != 1)
        return;
    if (ScreenDialogs* dialogs = ScreenDialogs::instance())
        dialogs->deleteWishList(m_wishListIndex, false);
    FilterManager::instance()->updateModel();
}

void PlayerExtraScreen::slotCurrentWishListIndexChanged(int index)
{
    m_wishListIndex = index;
    if (FilterManager::instance()->currentGroup() != FilterManager::BroadcastWishList)
        return;
    if (m_separator) {
        m_separator->setVisible(index > 0);
        m_deleteWishList->setVisible(index > 0);
    }
    const int rows = m_models[Broadcasts]->rowCount();
    Log::instance()->writeToFile(
        lcBrowse(), QStringLiteral("slotCurrentWishListIndexChanged %1").arg(rows), false);
    if (rows != 0 && m_emptyList)
        hideEmptyListPopup();
}

// ---- geometry ----------------------------------------------------------------------------

bool PlayerExtraScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_listToggle)
        placeToggles();
    return QWidget::eventFilter(watched, event);
}

void PlayerExtraScreen::setWebPanelHeight(int height)
{
    m_webPanelHeight = qMax(0, height);
    if (!m_navigation || m_barHeightKey == m_webPanelHeight)
        return;
    m_barHeightKey = m_webPanelHeight;
    const QList<int>& outer = m_outerMargins;
    layout()->setContentsMargins(outer[0], outer[1], outer[2], outer[3] + m_barHeightKey);
    layout()->activate();
    rebuildBackground();
    rebuildMask();
    placeDetailArea();
    if (m_currentDetailView && m_detailArea) {
        m_currentDetailView->resize(m_detailArea->size());
        m_currentDetailView->placeArrows();
    }
    update();
}

void PlayerExtraScreen::placeDetailArea()
{
    if (!m_host || !m_detailArea)
        return;
    const QRect inner = m_host->layout()->contentsRect();
    const QMargins margins = m_host->layout()->contentsMargins();
    // The pages cover the filter panel and the lists, not the navigation tree in the host's
    // left margin.
    const int left = qMax(4, inner.left());
    m_detailArea->move(left, inner.top() + 4);
    m_detailArea->resize(m_host->width() - 1 - left,
                         m_host->height() - margins.top() - margins.bottom() - 4);
}

void PlayerExtraScreen::placeToggles()
{
    if (!m_host)
        return;
    // Fixed places from the right edge; a text wider than its place pushes the labels left of
    // it further left instead of drawing over them, and the last one stays inside the host.
    const int width = m_host->width();
    int x = qMin(width - 71, width - 2 - m_listToggle->width());
    m_listToggle->move(x, 1);
    x = qMin(width - 79, x - m_toggleSeparator->width());
    m_toggleSeparator->move(x, 1);
    x = qMin(width - 132, x - m_detailsToggle->width());
    m_detailsToggle->move(x, 1);
}

void PlayerExtraScreen::rebuildBackground()
{
    const int width = this->width();
    const int height = this->height();
    const int barTop = qMax(0, height - m_barHeightKey);
    SkinAtlas* atlas = SkinAtlas::instance();
    const auto paint = [&](const SkinFrame& frame) {
        QPixmap pixmap(qMax(1, width), qMax(1, height));
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        if (barTop > 0)
            painter.drawPixmap(0, 0, paintSkinFrame(QSize(width, barTop), frame));
        const int rightWidth = atlas->width(190);
        const int barHeight = atlas->height(190);
        atlas->draw(&painter, 0, barTop, 189);
        atlas->drawStretched(&painter, atlas->width(189), barTop,
                             width - atlas->width(189) - rightWidth, barHeight, 191);
        atlas->draw(&painter, width - rightWidth, barTop, 190);
        return pixmap;
    };
    m_background = paint(SkinFrame{42, 47, 43, 48, 45, 46, 44, 49, 50});
    m_frame = paint(SkinFrame{63, 68, 64, 69, 66, 67, 65, 70, 71});
}

void PlayerExtraScreen::rebuildMask()
{
    // The screen shows where its frame is drawn, except where the main panel lies over it.
    QRegion shown(QBitmap::fromImage(m_frame.toImage().createAlphaMask()));
    if (PlayerControlHost* host = PlayerControlHost::instance()) {
        PlayerView* panel = host->playerView();
        if (panel && parentWidget() && panel->parentWidget() == parentWidget()) {
            const QBitmap panelShape = SkinAtlas::instance()->mask(41);
            if (!panelShape.isNull())
                shown -= QRegion(panelShape).translated(panel->x() - x() - 1, panel->y() - y());
        }
    }
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setClipRegion(shown);
    painter.fillRect(rect(), Qt::color1);
    painter.end();
    m_windowMask = mask;
    setMask(m_windowMask);
}

void PlayerExtraScreen::resizeEvent(QResizeEvent* event)
{
    rebuildBackground();
    rebuildMask();
    placeToggles();
    unsetCursor();
    emit resized();
    for (AbstractListView* view : m_views)
        if (view)
            view->viewport()->update();
    placeDetailArea();
    if (m_currentDetailView && m_detailArea) {
        m_currentDetailView->resize(m_detailArea->size());
        m_currentDetailView->refresh();
        m_currentDetailView->placeArrows();
    }
    QWidget::resizeEvent(event);
}

void PlayerExtraScreen::showEvent(QShowEvent* event)
{
    if (!m_navigation && SkinAtlas::instance()->entryPoints())
        setupUi();
    QWidget::showEvent(event);
}

void PlayerExtraScreen::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawPixmap(event->rect(), m_background, event->rect());
}
