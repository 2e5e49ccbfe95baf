/*
 * Builds the browse screen from skin values and keeps its lists, detail pages, labels and painted
 * background in step. A chosen navigation entry ends in showListView(), which shows the current
 * kind's list and folds an open detail page back into its row; showDetailsBtn() and
 * showDetailList() go the other way, from a row to its page. Group changes arrive from
 * FilterManager and pass to the list model of the matching kind. The result models exist from
 * construction, but the widgets only after setupUi(), so several methods test m_navigation, m_host
 * or m_labels first. Size changes redo the background, then the window mask derived from it, then
 * the detail area.
 */
#include "playerextrascreen.h"

#include "abstractlistview.h"
#include "abstractviewdelegate.h"
#include "database.h"
#include "detailview.h"
#include "firsthelppopup.h"
#include "label.h"
#include "listmodel.h"
#include "log.h"
#include "logcategories.h"
#include "navigationview.h"
#include "navigationviewtable.h"
#include "playercontrol.h"
#include "playerpopup.h"
#include "playerview.h"
#include "resultarea.h"
#include "rowhoverpanels.h"
#include "screendialoghost.h"
#include "skinatlas.h"
#include "skinframe.h"
#include "windowhost.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTreeWidgetItem>

namespace
{
// Set by the constructor and cleared by the destructor, so instance() builds a new screen once the
// old one is gone.
PlayerExtraScreen* g_screen = nullptr;

// The numbers of a comma list from the skin; missing numbers read as 0.
QList<int> skinNumbers(const QString& key, int count, const QString& fallback = QString())
{
    // The text stays empty without a window host or player view. The fallback replaces only a
    // wholly empty value, not single missing numbers: with count 2 and fallback "619,260", an
    // empty value gives 619 and 260, but a skin value of "700" gives 700 and 0. Parts that are no
    // integer also read as 0, and parts beyond count are ignored.
    QString text;
    if (WindowHost* host = WindowHost::instance())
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

int kindOfGroup(int group)
{
    return FilterManager::listKind(group);
}

} // namespace

PlayerExtraScreen* PlayerExtraScreen::instance()
{
    // The result of new is not stored here because the constructor puts itself into g_screen.
    if (!g_screen)
        new PlayerExtraScreen();
    return g_screen;
}

// Members are initialised in the order the class declares them, so m_lists must stay declared
// before m_pager, whose constructor receives it. These initialisers run before g_screen is set: a
// part that called instance() in its constructor would start building a second screen.
PlayerExtraScreen::PlayerExtraScreen()
    : QWidget(nullptr), m_lists(new ListPanels(this)), m_pager(new DetailPager(m_lists, this)),
      m_refresh(new PodcastRefresh(this))
{
    g_screen = this;
    // paintEvent() fills the exposed area from m_background, so Qt need not erase it first.
    setAttribute(Qt::WA_NoSystemBackground);
    connect(m_lists, &ListPanels::rowsChanged, m_pager, &DetailPager::followRows);
    // A list that shows rows again needs no notice that it is empty (a list opened again
    // first runs its former query, which may have found nothing, then the current one).
    connect(m_lists, &ListPanels::rowsChanged, this, [this](int kind) {
        const ListModel* model = m_lists->model(kind);
        if (m_lists->emptyNotice() && kind == m_lists->currentKind() && model->rowCount() > 0)
            hideEmptyListPopup();
    });
    connect(m_refresh, &PodcastRefresh::finished, this, [this] {
        if (m_lists->emptyNotice())
            hideEmptyListPopup();
        FilterManager::instance()->updateModel();
    });
    // Connected here rather than in setupUi(), so that group changes reach the result models
    // before there are widgets.
    FilterManager* manager = FilterManager::instance();
    connect(manager, &FilterManager::groupChanged, this, &PlayerExtraScreen::setGroup);
    connect(manager, &FilterManager::currentWishListIndexChanged, this,
            &PlayerExtraScreen::slotCurrentWishListIndexChanged);
}

void PlayerExtraScreen::setPlayerControl(PlayerControl* control)
{
    m_control = control;
    m_lists->setPlayerControl(control);
}

PlayerControl* PlayerExtraScreen::playerControl() const
{
    return m_control;
}

PlayerExtraScreen::~PlayerExtraScreen()
{
    // Cleared only when this screen is the registered host, so that another registered host stays
    // in place.
    if (ListScreenHost::instance() == this)
        ListScreenHost::setInstance(nullptr);
    if (g_screen == this)
        g_screen = nullptr;
}

void PlayerExtraScreen::setupUi()
{
    // m_navigation marks the screen as built. It is assigned before the other widgets are made, so
    // a nested or repeated call returns here instead of building them twice.
    if (m_navigation)
        return;
    // A height from setWebPanelHeight() wins over the skin, even when it is 0; -1 means none was
    // given. Otherwise the second number of the skin value counts, which is 260 with the fallback.
    m_barHeightKey =
        m_webPanelHeight >= 0
            ? m_webPanelHeight
            : skinNumbers(QStringLiteral("EXTRA-BrowserSize"), 2, QStringLiteral("619,260")).at(1);
    const QList<int> outer = skinNumbers(QStringLiteral("EXTRA-DisplayPos"), 4);
    // Kept without the bar height, so that setWebPanelHeight() can add a new height to the skin's
    // own bottom margin. With a bottom margin of 10, a change from 260 to 300 gives 310, not 570.
    m_outerMargins = outer;

    m_navigation = new NavigationView(0, this);

    auto* outerLayout = new QHBoxLayout(this);
    // The margins hold the host inside the frame, which ends where the bar below it starts.
    outerLayout->setContentsMargins(outer[0], outer[1], outer[2], outer[3] + m_barHeightKey);
    m_host = new QWidget(this);
    m_host->setObjectName(QStringLiteral("hostArea"));
    // The host can change size while the screen keeps its own, as when the bottom margin changes;
    // resizeEvent() would miss that.
    m_host->installEventFilter(this);
    outerLayout->addWidget(m_host);
    const QList<int> inner = skinNumbers(QStringLiteral("EXTRA-DisplayMargins"), 4);
    auto* hostLayout = new QHBoxLayout(m_host);
    // The 4 pixels taken off above and below come back as the contents margins of m_content. With
    // a skin top margin of 40, m_content starts at 36 and its lists at 40. Change both places
    // together.
    hostLayout->setContentsMargins(inner[0], inner[1] - 4, inner[2], inner[3] - 4);
    m_content = new QWidget(m_host);
    m_content->setObjectName(QStringLiteral("contentArea"));
    m_content->setContentsMargins(0, 4, 0, 4);
    hostLayout->addWidget(m_content);
    m_listLayout = new QHBoxLayout(m_content);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    ExtraView* extra = ExtraView::instance();
    extra->setScreen(this);
    // The shared filter panel becomes a child of m_content and is deleted with it. A change of
    // parent also hides a widget in Qt; showListView() shows it again.
    extra->setParent(m_content);
    extra->setMaximumWidth(ExtraView::MaxWidth);
    m_listLayout->addWidget(extra);
    for (int kind = 0; kind < KindCount; ++kind)
        extra->connectResultModel(m_lists->model(kind));
    m_lists->setContainer(m_content, m_listLayout);

    // Not added to the host's layout, because it has to lie over the lists; placeDetailArea() sets
    // its geometry by hand.
    m_detailArea = new QWidget(m_host);
    m_detailArea->hide();
    m_pager->setAreas(m_detailArea, m_content);
    m_refresh->setHost(m_host);

    m_labels = new ActionLabels(m_host, this);
    connect(m_labels->addStation(), &Label::clicked, this, &PlayerExtraScreen::addStationBtn);
    connect(m_labels->addPodcast(), &Label::clicked, this, &PlayerExtraScreen::slotAddNewPodcasts);
    connect(m_labels->newWishList(), &Label::clicked, this, &PlayerExtraScreen::slotAddNewWishlist);
    connect(m_labels->deleteWishList(), &Label::clicked, this,
            &PlayerExtraScreen::slotDeleteWishlist);
    connect(m_labels->detailsToggle(), &Label::clicked, this, &PlayerExtraScreen::showDetailList);
    connect(m_labels->listToggle(), &Label::clicked, this, &PlayerExtraScreen::showListView);

    const QList<int> naviPos = skinNumbers(QStringLiteral("EXTRA-Navi-Pos"), 4);
    m_navigation->setGeometry(naviPos[0], naviPos[1], naviPos[2], naviPos[3]);
    const SkinEntryPoints* skin = SkinAtlas::instance()->entryPoints();
    m_skinEntries = MainNavigation::fill(m_navigation, skin ? skin->getSkinDependNavi : nullptr);
    m_navigation->adjustHeight();
    connect(m_navigation, &NavigationView::menuChanged, this,
            &PlayerExtraScreen::slotNavMenuChanged);
    connect(m_navigation, &NavigationView::groupChosen, ExtraView::instance(),
            &ExtraView::setGroup);
    // The host was created after the tree and would otherwise be stacked above it where the two
    // overlap.
    m_navigation->raise();

    // Runs after the menu and group connections are made, so that signals sent while the stored
    // entry is selected find their receivers.
    restoreNavigation();

    // Applies the layout at once instead of waiting for the event loop, because the toggles and
    // the detail area are placed from the host's size.
    layout()->activate();
    m_labels->placeToggles();
    placeDetailArea();
    // Built while already shown: children that nobody hid must be shown themselves.
    if (isVisible())
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
    rebuildBackground();
    rebuildMask();
    if (WindowHost* host = WindowHost::instance())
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
    // The first entry with this group wins if several carry it.
    for (const SkinNaviEntry* entry : m_skinEntries)
        if (entry->group == group)
            return entry->query;
    return QString();
}

QStringList PlayerExtraScreen::navigationText()
{
    // The result has two texts in every case: the parent's, then the entry's own. For a top entry
    // the first is empty; with no current entry both are.
    QStringList texts{QString(), QString()};
    if (!m_navigation || !m_navigation->currentItem())
        return texts;
    QTreeWidgetItem* item = m_navigation->currentItem();
    if (item->parent())
        texts[0] = item->parent()->text(0);
    texts[1] = item->text(0);
    return texts;
}

AbstractListView* PlayerExtraScreen::createListView(int kind)
{
    return m_lists->createView(kind);
}

AbstractViewDelegate* PlayerExtraScreen::delegateOfKind(int kind)
{
    return m_lists->delegateOfKind(kind);
}

bool PlayerExtraScreen::isFavoriteGroup() const
{
    return FilterManager::instance()->currentGroup() == FilterManager::ChannelFavorite;
}

// ---- navigation --------------------------------------------------------------------------

void PlayerExtraScreen::slotNavMenuChanged(int menuId)
{
    // Top ids select a list kind: id 6 gives kind 3, so the podcast page and list are made ready.
    // Leaf ids give -1 and only set the action labels: 1 turns on the first flag, 9 the second, 18
    // the last two, and other leaves turn all four off. Both paths end in the list view.
    const int kind = MainNavigation::listKindOfTop(menuId);
    if (kind >= 0) {
        m_pager->ensurePage(kind);
        m_lists->makeCurrent(kind);
    } else if (m_labels) {
        // The wish lists keep their delete label as the wish-list index has it.
        m_labels->setActions(menuId == 1, menuId == 9, menuId == 18, menuId == 18);
    }
    showListView();
}

void PlayerExtraScreen::showListView()
{
    selectDetailsToggle(false);
    if (m_content)
        ExtraView::instance()->show();
    // Without a current list the stations are opened, so that the code below has a kind and a view
    // to work on.
    if (!m_lists->currentView())
        m_lists->makeCurrent(Stations);
    // Lists and pages of the other kinds are hidden and a running slide is cancelled before the
    // page's row is read, since that row decides where the page shrinks to.
    const int kind = m_lists->currentKind();
    m_lists->hideOthers(kind);
    m_pager->hideOthers(kind);
    m_lists->showCurrentUnlessEmpty();
    m_pager->cancelSlide(kind);
    DetailView* page = m_pager->ensurePage(kind);
    AbstractListView* list = m_lists->currentView();
    const QModelIndex index = page ? m_lists->currentModel()->index(page->row(), 0) : QModelIndex();
    // A shown page shrinks back into its row, which is scrolled into view first so that the
    // page ends where the row is; otherwise (or when the row went away) the page just goes.
    if (page && !page->isHidden() && index.isValid()) {
        if (AbstractViewDelegate* delegate = m_lists->delegate(kind))
            delegate->setCurrentRow(index);
        list->scrollTo(index, kind == Podcasts ? QAbstractItemView::PositionAtBottom
                                               : QAbstractItemView::EnsureVisible);
        m_pager->openForRow(index, false);
        list->viewport()->update();
    } else {
        // With no zoom to run, the page and the detail area are hidden directly. The branch above
        // leaves both visible because the page is still shrinking.
        if (page)
            page->hide();
        if (m_detailArea)
            m_detailArea->hide();
    }
    if (WindowHost* host = WindowHost::instance())
        host->updateTabOrder();
    ExtraView::instance()->chainTabOrderTo(list);
}

// ---- detail pages ------------------------------------------------------------------------

void PlayerExtraScreen::selectDetailsToggle(bool details)
{
    if (m_labels)
        m_labels->selectDetails(details);
}

DetailView* PlayerExtraScreen::showDetailsBtn(int row, int second)
{
    // Works on the current kind only, so the row counts within the list now shown. If the kind has
    // no page yet, one is made and the list view is set up first, which also puts the toggles into
    // a known state before the page opens.
    int kind = m_lists->currentKind();
    m_pager->hideOthers(kind);
    if (!m_pager->page(kind)) {
        m_pager->ensurePage(kind);
        m_lists->makeCurrent(kind);
        showListView();
    }
    DetailView* page = m_pager->page(kind);
    const QModelIndex index = m_lists->model(kind)->index(row, 0);
    // Checked before the toggle changes and the page is filled, so a row that is not there opens
    // nothing.
    if (!page || !index.isValid()) {
        qCDebug(lcBrowse).noquote() << QStringLiteral("showDetailsBtn: no row %1").arg(row);
        return nullptr;
    }
    // A recording page is loaded again even while shown.
    if (kind != Recordings && !page->isHidden())
        return page;
    if (kind != Stations)
        m_detailArea->hide();
    m_lists->hideOthers(kind);
    selectDetailsToggle(true);
    page->show();
    // The row is stored in the page because showListView() later reads it back to find where to
    // shrink the page. The id comes from the row's display data in column 0.
    page->setRow(row);
    page->SetId(index.data().toInt(), second);
    m_pager->openForRow(index, true);
    return page;
}

void PlayerExtraScreen::showDetails(int row, int position)
{
    showDetailsBtn(row, position);
}

void PlayerExtraScreen::showDetailList()
{
    const int kind = m_lists->currentKind();
    m_pager->hideOthers(kind);
    DetailView* page = m_pager->ensurePage(kind);
    ListModel* model = m_lists->model(kind);
    // Opens the first row only. A page that is already open keeps its row, and an empty list
    // leaves the toggle as it was.
    if (!page || !page->isHidden() || model->rowCount() < 1)
        return;
    selectDetailsToggle(true);
    page->show();
    page->setRow(0);
    page->SetId(m_lists->idOfRow(kind, 0), 0);
    m_pager->openForRow(model->index(0, 0), true);
}

void PlayerExtraScreen::openDetailForRow(const QModelIndex& index, bool zoomIn)
{
    m_pager->openForRow(index, zoomIn);
}

void PlayerExtraScreen::updateDetailNavButtons()
{
    m_pager->updateArrows();
}

void PlayerExtraScreen::slotDetailAnimFinishForVisble()
{
    m_pager->zoomOutFinished();
}

void PlayerExtraScreen::slotDetailAnimFinish()
{
    m_pager->zoomInFinished();
}

void PlayerExtraScreen::slotDetailNextClicked()
{
    // Next moves one row down the list (1), back moves one row up (-1).
    m_pager->slideToRow(1);
}

void PlayerExtraScreen::slotDetailBackClicked()
{
    m_pager->slideToRow(-1);
}

void PlayerExtraScreen::DetailAnimFinished()
{
    m_pager->finishSlide(m_lists->currentKind());
}

// ---- groups ----------------------------------------------------------------------------

void PlayerExtraScreen::setGroup(FilterManager::Group group)
{
    // A group without a list kind gives a negative value and reaches no model; the notices below
    // are still removed.
    const int kind = kindOfGroup(group);
    if (kind >= 0)
        m_lists->model(kind)->setGroup(group);
    // Depends on the order of the Group values: the refresh starts only for podcast groups lying
    // from PodcastSearch to PodcastTop, so a group added outside that range will not trigger it.
    if (group >= FilterManager::PodcastSearch && group <= FilterManager::PodcastTop)
        m_refresh->startOnce();
    if (m_firstHelp)
        delete m_firstHelp;
    if (m_lists->emptyNotice())
        hideEmptyListPopup();
}

// ---- podcast refresh ---------------------------------------------------------------------

void PlayerExtraScreen::OnDownloadProgressPodcast(qint64 bytes)
{
    m_refresh->downloadProgress(bytes);
}

void PlayerExtraScreen::OnDownloadCompletePodcast(int type)
{
    m_refresh->downloadComplete(type);
}

void PlayerExtraScreen::OnCompletePodcast(int type)
{
    m_refresh->requestComplete(type);
}

// ---- panels ------------------------------------------------------------------------------

void PlayerExtraScreen::showCoveredContent()
{
    if (m_content)
        m_content->show();
}

void PlayerExtraScreen::showFirstHelp(int group)
{
    if (!m_lists->currentView() || !m_host)
        return;
    // The old popup is deleted before the new one is made. m_firstHelp is a QPointer and turns
    // null by itself, so it needs no reset.
    if (m_firstHelp)
        delete m_firstHelp;
    auto* popup = new FirstHelpPopup(group, m_host);
    // Picture id 0 means there is nothing to show for this group. The popup is dropped before it
    // is stored and before the content is hidden.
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

void PlayerExtraScreen::showEmptyListPopup(int group)
{
    if (!m_lists->currentView() || !m_content)
        return;
    // Removes an older notice first, then the first-steps popup; hideFirstHelp() also brings back
    // the content that popup had hidden.
    m_lists->removeEmptyNotice();
    hideFirstHelp();
    m_lists->showEmptyNotice(group);
}

void PlayerExtraScreen::hideEmptyListPopup()
{
    m_lists->removeEmptyNotice();
    m_lists->showCurrentUnlessEmpty();
}

// ---- list hosts --------------------------------------------------------------------------

HoverWidget* PlayerExtraScreen::createHoverWidget(Panel panel, QWidget* parent)
{
    return RowHoverPanels::create(panel, parent, this);
}

HoverWidget* PlayerExtraScreen::createRelatedHoverWidget(const QRect& line, int n,
                                                         const QModelIndex& index, QWidget* parent)
{
    // The related rows of a podcast are its episodes; all others are broadcasts.
    const bool episode = index.isValid() && index.model() == m_lists->model(Podcasts);
    return RowHoverPanels::createRelated(line, n, index, episode, parent, this);
}

// ---- actions -----------------------------------------------------------------------------

void PlayerExtraScreen::addStationBtn()
{
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openNewStation(0, m_host);
}

void PlayerExtraScreen::slotAddNewPodcasts()
{
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openNewPodcast(0, m_host);
}

void PlayerExtraScreen::slotAddNewWishlist()
{
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openNewWishList(m_host);
}

void PlayerExtraScreen::slotDeleteWishlist()
{
    auto* question = new PlayerPopup(tr("TEXT_POPUP_DELETE_WISHLIST_TITEL"),
                                     tr("TEXT_POPUP_DELETE_WISHLIST_TEXT"), 4, m_host);
    question->addButton(1, tr("TEXT_POPUP_JA"));
    question->addButton(0, tr("TEXT_POPUP_NEIN"));
    // Only the answer 1, the id of the yes button, deletes. m_wishListIndex is read when the
    // answer arrives, and the model is updated after the deletion so that it no longer works from
    // the old wish lists.
    question->ask(this, [this](int answer) {
        if (answer != 1)
            return;
        if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
            dialogs->deleteWishList(m_wishListIndex, false, m_host);
        FilterManager::instance()->updateModel();
    });
}

void PlayerExtraScreen::slotCurrentWishListIndexChanged(int index)
{
    // Stored before the group test, so that slotDeleteWishlist() has the current index even if the
    // change came while another group was shown.
    m_wishListIndex = index;
    if (FilterManager::instance()->currentGroup() != FilterManager::BroadcastWishList)
        return;
    // Index 0 and the initial -1 cannot be deleted; from 1 on the label is enabled.
    if (m_labels)
        m_labels->setWishListDeletable(index > 0);
    const int rows = m_lists->model(Broadcasts)->rowCount();
    qCDebug(lcBrowse).noquote() << QStringLiteral("slotCurrentWishListIndexChanged %1").arg(rows);
    if (rows != 0 && m_lists->emptyNotice())
        hideEmptyListPopup();
}

// ---- geometry ----------------------------------------------------------------------------

bool PlayerExtraScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        if (m_labels)
            m_labels->placeToggles();
        // The host may get its size only after the screen was built (built while being shown,
        // it is laid out once it shows itself): the detail area and its page follow.
        placeDetailArea();
        m_pager->fitCurrentPage(false);
        // The first-steps notice stays centred on the host, also when the host first gets its
        // size after the notice was made (on a first start, behind the wizard).
        if (m_firstHelp)
            m_firstHelp->onResize();
    }
    // The event is only observed: the base class result lets the host handle its resize as usual.
    return QWidget::eventFilter(watched, event);
}

void PlayerExtraScreen::setWebPanelHeight(int height)
{
    // Negative heights become 0, because a negative m_webPanelHeight means that none was set.
    // Before setupUi() the value is only stored and setupUi() uses it; an unchanged height ends
    // here without a repaint.
    m_webPanelHeight = qMax(0, height);
    if (!m_navigation || m_barHeightKey == m_webPanelHeight)
        return;
    m_barHeightKey = m_webPanelHeight;
    const QList<int>& outer = m_outerMargins;
    layout()->setContentsMargins(outer[0], outer[1], outer[2], outer[3] + m_barHeightKey);
    // The host takes its new height here; the detail area follows it (eventFilter).
    layout()->activate();
    // The screen's own size has not changed, so no resizeEvent() comes to redo the background and
    // mask for the moved bar.
    rebuildBackground();
    rebuildMask();
    update();
}

void PlayerExtraScreen::placeDetailArea()
{
    if (!m_host || !m_detailArea)
        return;
    // From the host's own size: its layout may not have placed anything yet.
    const QMargins margins = m_host->layout()->contentsMargins();
    const QRect inner = m_host->rect().marginsRemoved(margins);
    // The pages cover the filter panel and the lists, not the navigation tree in the host's
    // left margin.
    const int left = qMax(4, inner.left());
    // Example: an 800 by 600 host with margins of 200 left and 36 above and below puts the area at
    // 200, 40 with a size of 599 by 524. It ends at 564, where the bottom margin starts, but runs
    // over the right margin to one pixel before the host's edge. A left margin below 4 is raised
    // to 4.
    m_detailArea->move(left, inner.top() + 4);
    m_detailArea->resize(m_host->width() - 1 - left,
                         m_host->height() - margins.top() - margins.bottom() - 4);
}

void PlayerExtraScreen::rebuildBackground()
{
    const int width = this->width();
    const int height = this->height();
    // The frame fills the space above the bar: height 700 with a bar of 260 gives a frame 440 high
    // and the bar drawn from 440. If the screen is lower than the bar, no frame is drawn and the
    // bar starts at 0.
    const int barTop = qMax(0, height - m_barHeightKey);
    SkinAtlas* atlas = SkinAtlas::instance();
    const auto paint = [&](const SkinFrame& frame) {
        // At least 1 by 1, since a painter cannot work on an empty pixmap.
        QPixmap pixmap(qMax(1, width), qMax(1, height));
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        if (barTop > 0)
            painter.drawPixmap(0, 0, paintSkinFrame(QSize(width, barTop), frame));
        // The end pieces keep their width and the middle is stretched between them: at width 1000
        // with ends of 30 and 50 it covers 920. The height of the right piece is used for the
        // middle too.
        const int rightWidth = atlas->width(SkinPicture::ScreenBarRight);
        const int barHeight = atlas->height(SkinPicture::ScreenBarRight);
        atlas->draw(&painter, 0, barTop, SkinPicture::ScreenBarLeft);
        atlas->drawStretched(&painter, atlas->width(SkinPicture::ScreenBarLeft), barTop,
                             width - atlas->width(SkinPicture::ScreenBarLeft) - rightWidth,
                             barHeight, SkinPicture::ScreenBarMiddle);
        atlas->draw(&painter, width - rightWidth, barTop, SkinPicture::ScreenBarRight);
        return pixmap;
    };
    m_background = paint(kScreenFrame);
    // Of the frame picture only its shape is kept.
    const QPixmap frame = paint(SkinFrame{
        SkinPicture::ScreenFrameTopLeft, SkinPicture::ScreenFrameTopRight,
        SkinPicture::ScreenFrameBottomLeft, SkinPicture::ScreenFrameBottomRight,
        SkinPicture::ScreenFrameTop, SkinPicture::ScreenFrameBottom, SkinPicture::ScreenFrameLeft,
        SkinPicture::ScreenFrameRight, SkinPicture::ScreenFrameMiddle});
    // The pixmap starts transparent, so places where neither frame nor bar is drawn fall out of
    // the region. rebuildMask() starts from this shape and must therefore run after this method.
    m_frameShape = QRegion(QBitmap::fromImage(frame.toImage().createAlphaMask()));
}

void PlayerExtraScreen::rebuildMask()
{
    // The screen shows where its frame is drawn, except where the main panel lies over it.
    QRegion shown = m_frameShape;
    if (WindowHost* host = WindowHost::instance()) {
        PlayerView* panel = host->playerView();
        // The panel's position can be compared with the screen's only when both have the same
        // parent, as x() and y() are relative to it. A panel at x 10 over a screen at x 4 is cut
        // out from 5, which is one pixel further left than the plain difference.
        if (panel && parentWidget() && panel->parentWidget() == parentWidget()) {
            const QBitmap panelShape = SkinAtlas::instance()->mask(SkinPicture::MainShape);
            if (!panelShape.isNull())
                shown -= QRegion(panelShape).translated(panel->x() - x() - 1, panel->y() - y());
        }
    }
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setClipRegion(shown);
    painter.fillRect(rect(), Qt::color1);
    // Painting must end before the bitmap is copied and set as the window mask.
    painter.end();
    m_windowMask = mask;
    setMask(m_windowMask);
}

void PlayerExtraScreen::resizeEvent(QResizeEvent* event)
{
    // May run before setupUi(): the lists and the pager exist from construction, the labels are
    // tested for null, and placeDetailArea() returns without a host. The bar height is then still
    // its initial 260.
    rebuildBackground();
    rebuildMask();
    if (m_labels)
        m_labels->placeToggles();
    unsetCursor();
    emit resized();
    m_lists->updateViewports();
    placeDetailArea();
    m_pager->fitCurrentPage(true);
    QWidget::resizeEvent(event);
}

void PlayerExtraScreen::showEvent(QShowEvent* event)
{
    // Without the skin's entry points nothing is built yet; a later show or a direct setupUi()
    // call does it. Qt has already shown the existing children by now, which is why setupUi()
    // shows the new ones itself.
    if (!m_navigation && SkinAtlas::instance()->entryPoints())
        setupUi();
    QWidget::showEvent(event);
}

void PlayerExtraScreen::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The pixmap has the widget's size, so the exposed rectangle serves as both source and target.
    // Nothing is composed here; a changed look needs rebuildBackground() first.
    painter.drawPixmap(event->rect(), m_background, event->rect());
}
