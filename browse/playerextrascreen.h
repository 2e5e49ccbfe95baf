#pragma once

#include "filtermanager.h"
#include "firsthelppopup.h"
#include "listviewhost.h"
#include "playerpopup.h"
#include "skinapi.h"

#include <QBitmap>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>

class AbstractListView;
class AbstractViewDelegate;
class DetailView;
class Label;
class ListModel;
class NavigationView;
class QHBoxLayout;

// The content area of the main window: the navigation tree, the result area beside one result
// list per list kind (stations, broadcasts, recordings, podcasts), the action labels above the
// list and the host area that dialogs and popups open on. Built in two steps: the constructor
// makes the result models and wires them to the list groups; setupUi() builds the widgets from
// the skin once it is loaded. One instance for the process; GUI thread only.
class PlayerExtraScreen : public QWidget, public FilterManagerHost, public ListViewHost
{
    Q_OBJECT
public:
    // List kinds.
    enum Kind { Stations = 0, Broadcasts = 1, Recordings = 2, Podcasts = 3 };
    static constexpr int KindCount = 4;
    // Pending podcast refresh requests at start.
    static constexpr int PodcastRequestCount = 2;
    // Duration of the slide between the detail pages of neighbouring rows.
    static constexpr int SlideMs = 500;

    static PlayerExtraScreen* instance();
    // The screen when it exists; never creates it.
    static PlayerExtraScreen* existingInstance();
    ~PlayerExtraScreen() override;

    void setupUi();
    // Opens the navigation entry stored in the settings (favourites when none is).
    void restoreNavigation();

    // The list query the skin supplies for a skin-dependent group; empty when it has none.
    QString getSkinNaviValue(int group) override;
    QStringList navigationText() override;
    void showFirstHelp(int group) override;
    void hideFirstHelp();
    void showEmptyListPopup(int group) override;
    void hideEmptyListPopup() override;
    ListModel* currentResultModel() override { return m_currentModel; }

    HoverWidget* createHoverWidget(Panel panel, QWidget* parent) override;
    HoverWidget* createRelatedHoverWidget(const QRect& line, int n, const QModelIndex& index,
                                          QWidget* parent) override;
    void showDetails(int row, int position) override;

    bool isFavoriteGroup() const;
    // The delegate of a list kind, creating the kind's list view when missing.
    AbstractViewDelegate* delegateOfKind(int kind);
    AbstractListView* createListView(int kind);
    // Shows the content the first-help panel covers.
    void showCoveredContent();

    // Opens the detail page of a row: updates the page's arrows, shows the detail area and
    // zooms the kind's page out of the row (zoomIn) or back into it; the page becomes current.
    void openDetailForRow(const QModelIndex& index, bool zoomIn);
    // Enables the current page's arrows, then disables up on the first row and down on the
    // last.
    void updateDetailNavButtons();

    NavigationView* navigation() const { return m_navigation; }
    AbstractListView* currentListView() const { return m_currentListView; }
    AbstractListView* listView(int kind) const;
    ListModel* resultModel(int kind) const;
    // The detail page shown or last shown.
    DetailView* currentDetailView() const;
    DetailView* detailView(int kind) const;
    // The page sliding in during a next/back slide, else null.
    DetailView* pendingDetailView(int kind) const;
    QWidget* hostArea() const { return m_host; }
    QWidget* contentArea() const { return m_content; }
    QWidget* detailArea() const { return m_detailArea; }
    FirstHelpPopup* firstHelpPopup() const { return m_firstHelp; }
    LeereListPopup* emptyListPopup() const { return m_emptyList; }
    PlayerPopupBig* podcastUpdatePopup() const { return m_podcastPopup; }
    int pendingPodcastRequests() const { return m_pendingPodcastRequests; }
    bool podcastRefreshStarted() const { return m_podcastRefreshStarted; }
    int currentWishListIndex() const { return m_wishListIndex; }
    const QList<SkinNaviEntry*>& skinEntries() const { return m_skinEntries; }
    const QBitmap& windowMask() const { return m_windowMask; }
    const QPixmap& backgroundPixmap() const { return m_background; }
    const QPixmap& framePixmap() const { return m_frame; }

    // The action labels.
    Label* addStationLabel() const { return m_addStation; }
    Label* addPodcastLabel() const { return m_addPodcast; }
    Label* newWishListLabel() const { return m_newWishList; }
    Label* wishListSeparator() const { return m_separator; }
    Label* deleteWishListLabel() const { return m_deleteWishList; }
    Label* detailsToggle() const { return m_detailsToggle; }
    Label* listToggle() const { return m_listToggle; }
    Label* toggleSeparator() const { return m_toggleSeparator; }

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
    void showListView();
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
    Label* makeLabel(int fontIndex, const QString& text, bool clickable);
    void setActionLabels(bool station, bool podcast, bool wishList);
    void makeKindCurrent(int kind);
    // The kind of the current list view; stations when there is none.
    int currentKind() const;
    // The kind's detail page, created and wired on first use.
    DetailView* ensureDetailView(int kind);
    DetailView* createPreparedDetailView(int kind);
    void hideOtherDetailViews(int kind);
    void selectDetailsToggle(bool details);
    // The item id in a row of the kind's list; 0 for a row that is not there.
    int idOfRow(int kind, int row) const;
    // Slides the page of the row `step` rows away in (500 ms) and the current one out; does
    // nothing while a slide runs or without such a row.
    void slideToRow(int step);
    // After a list of that kind ran again, its detail pages take their broadcast's new row and
    // the arrows follow.
    void followListRows(int kind);
    // Ends a running slide at once: the pending page goes, the shown one returns to its place.
    void cancelSlide(int kind);
    void showPodcastUpdatePopup();
    void removeEmptyListPopup();
    void rebuildBackground();
    void rebuildMask();
    void placeDetailArea();
    void placeToggles();

    NavigationView* m_navigation = nullptr;
    AbstractListView* m_currentListView = nullptr;
    ListModel* m_currentModel = nullptr;
    QPointer<PlayerPopupBig> m_podcastPopup;
    int m_pendingPodcastRequests = 0;
    bool m_podcastRefreshStarted = false;
    std::array<AbstractListView*, KindCount> m_views{};
    std::array<AbstractViewDelegate*, KindCount> m_delegates{};
    std::array<ListModel*, KindCount> m_models{};
    std::array<DetailView*, KindCount> m_detailViews{};
    std::array<QPointer<DetailView>, KindCount> m_pendingDetailViews{};
    QPointer<DetailView> m_currentDetailView;

    Label* m_addStation = nullptr;
    Label* m_addPodcast = nullptr;
    Label* m_newWishList = nullptr;
    Label* m_separator = nullptr;
    Label* m_deleteWishList = nullptr;
    Label* m_detailsToggle = nullptr;
    Label* m_toggleSeparator = nullptr;
    Label* m_listToggle = nullptr;

    QWidget* m_host = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_listLayout = nullptr;
    QWidget* m_detailArea = nullptr;
    QPixmap m_background;
    QPixmap m_frame;
    QBitmap m_windowMask;
    int m_barHeightKey = 260;
    // Set by setWebPanelHeight(); negative until then.
    int m_webPanelHeight = -1;
    QList<int> m_outerMargins;
    QList<SkinNaviEntry*> m_skinEntries;
    QPointer<FirstHelpPopup> m_firstHelp;
    QPointer<LeereListPopup> m_emptyList;
    int m_wishListIndex = -1;
};
