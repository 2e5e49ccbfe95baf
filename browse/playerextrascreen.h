#pragma once

#include "actionlabels.h"
#include "browsescreen.h"
#include "detailpager.h"
#include "filtermanager.h"
#include "firsthelppopup.h"
#include "listpanels.h"
#include "listscreenhost.h"
#include "playerpopup.h"
#include "podcastrefresh.h"
#include "skinapi.h"

#include <QBitmap>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class NavigationView;
class PlayerControl;
class QHBoxLayout;

// The content area of the main window: the navigation tree, the result area beside one result
// list per list kind (stations, broadcasts, recordings, podcasts), the action labels above the
// list and the host area that dialogs and popups open on. Built in two steps: the constructor
// makes the result models and wires them to the list groups; setupUi() builds the widgets from
// the skin once it is loaded. One instance for the process; GUI thread only.
//
// Made of owned parts: the result lists (ListPanels), the detail pages (DetailPager), the labels
// above the lists (ActionLabels) and the podcast refresh (PodcastRefresh); the screen switches
// between them as the navigation and the toggles ask, and lays them out.
class PlayerExtraScreen : public QWidget,
                          public ListScreenHost,
                          public BrowseScreen,
                          public ListKinds
{
    Q_OBJECT
public:
    static PlayerExtraScreen* instance();
    ~PlayerExtraScreen() override;

    // The playback controller the station list plays through.
    void setPlayerControl(PlayerControl* control);
    PlayerControl* playerControl() const override;

    void setupUi();
    // Opens the navigation entry stored in the settings (favourites when none is).
    void restoreNavigation();

    // The list query the skin supplies for a skin-dependent group; empty when it has none.
    QString getSkinNaviValue(int group) override;
    QStringList navigationText() override;
    void showFirstHelp(int group) override;
    void hideFirstHelp() override;
    void showEmptyListPopup(int group) override;
    void hideEmptyListPopup() override;
    ListModel* currentResultModel() override { return m_lists->currentModel(); }

    HoverWidget* createHoverWidget(Panel panel, QWidget* parent) override;
    HoverWidget* createRelatedHoverWidget(const QRect& line, int n, const QModelIndex& index,
                                          QWidget* parent) override;
    void showDetails(int row, int position) override;

    bool isFavoriteGroup() const;
    AbstractViewDelegate* delegateOfKind(int kind) override;
    AbstractListView* createListView(int kind);
    void showCoveredContent() override;

    // Opens the detail page of a row: updates the page's arrows, shows the detail area and
    // zooms the kind's page out of the row (zoomIn) or back into it; the page becomes current.
    void openDetailForRow(const QModelIndex& index, bool zoomIn);
    // Enables the current page's arrows, then disables up on the first row and down on the
    // last.
    void updateDetailNavButtons();

    QWidget* screenWidget() override { return this; }
    NavigationView* navigation() const override { return m_navigation; }
    AbstractListView* currentListView() const override { return m_lists->currentView(); }
    AbstractListView* listView(int kind) const override { return m_lists->view(kind); }
    ListModel* resultModel(int kind) const { return m_lists->model(kind); }
    DetailView* currentDetailView() const override { return m_pager->currentPage(); }
    DetailView* detailView(int kind) const { return m_pager->page(kind); }
    // The page sliding in during a next/back slide, else null.
    DetailView* pendingDetailView(int kind) const { return m_pager->pendingPage(kind); }
    QWidget* hostArea() const override { return m_host; }
    QWidget* contentArea() const { return m_content; }
    QWidget* detailArea() const override { return m_detailArea; }
    FirstHelpPopup* firstHelpPopup() const { return m_firstHelp; }
    LeereListPopup* emptyListPopup() const { return m_lists->emptyNotice(); }
    PlayerPopupBig* podcastUpdatePopup() const { return m_refresh->popup(); }
    int pendingPodcastRequests() const { return m_refresh->pendingRequests(); }
    bool podcastRefreshStarted() const { return m_refresh->started(); }
    int currentWishListIndex() const { return m_wishListIndex; }
    const QList<SkinNaviEntry*>& skinEntries() const { return m_skinEntries; }
    const QBitmap& windowMask() const { return m_windowMask; }
    const QPixmap& backgroundPixmap() const { return m_background; }

    // The action labels; null until the screen is built.
    ActionLabels* actionLabels() const { return m_labels; }
    Label* addStationLabel() const { return m_labels ? m_labels->addStation() : nullptr; }
    Label* addPodcastLabel() const { return m_labels ? m_labels->addPodcast() : nullptr; }
    Label* newWishListLabel() const { return m_labels ? m_labels->newWishList() : nullptr; }
    Label* wishListSeparator() const { return m_labels ? m_labels->wishListSeparator() : nullptr; }
    Label* deleteWishListLabel() const { return m_labels ? m_labels->deleteWishList() : nullptr; }
    Label* detailsToggle() const { return m_labels ? m_labels->detailsToggle() : nullptr; }
    Label* listToggle() const { return m_labels ? m_labels->listToggle() : nullptr; }
    Label* toggleSeparator() const { return m_labels ? m_labels->toggleSeparator() : nullptr; }

signals:
    // Emitted from every resize, after the widgets are placed.
    void resized();

public slots:
    // The web panel below the lists shows this many lines: the lists and the bar under them end
    // above it. Without a call the skin's "EXTRA-BrowserSize" height is kept free.
    void setWebPanelHeight(int height);
    void addStationBtn();
    void slotAddNewPodcasts();
    void slotAddNewWishlist();
    void slotDeleteWishlist();
    // Opens the detail page of a row of the current list (second: passed on to SetId); returns
    // the page, or null for a row that is not there.
    DetailView* showDetailsBtn(int row, int second = 0);
    void showListView() override;
    void showDetailList();
    void DetailAnimFinished();
    void setGroup(FilterManager::Group group);
    void slotNavMenuChanged(int menuId);
    void OnDownloadProgressPodcast(qint64 bytes);
    void OnDownloadCompletePodcast(int type);
    void OnCompletePodcast(int type);
    void slotDetailAnimFinishForVisble();
    void slotDetailAnimFinish();
    void slotDetailNextClicked();
    void slotDetailBackClicked();
    void slotCurrentWishListIndexChanged(int index);

protected:
    // The host follows the web panel's height: the labels along its top edge follow its width.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Builds the widgets the first time the screen is shown, unless setupUi() ran before.
    void showEvent(QShowEvent* event) override;

private:
    PlayerExtraScreen();
    void selectDetailsToggle(bool details);
    void rebuildBackground();
    void rebuildMask();
    void placeDetailArea();

    // The parts; the labels exist once the screen is built.
    ListPanels* m_lists;
    QPointer<PlayerControl> m_control;
    DetailPager* m_pager;
    PodcastRefresh* m_refresh;
    ActionLabels* m_labels = nullptr;

    NavigationView* m_navigation = nullptr;
    QWidget* m_host = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_listLayout = nullptr;
    QWidget* m_detailArea = nullptr;
    QPixmap m_background;
    QRegion m_frameShape; // where the frame picture is drawn
    QBitmap m_windowMask;
    int m_barHeightKey = 260;
    // Set by setWebPanelHeight(); negative until then.
    int m_webPanelHeight = -1;
    QList<int> m_outerMargins;
    QList<SkinNaviEntry*> m_skinEntries;
    QPointer<FirstHelpPopup> m_firstHelp;
    int m_wishListIndex = -1;
};
