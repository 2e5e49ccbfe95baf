#pragma once

#include "listpanels.h"

#include <QObject>
#include <QPointer>

#include <array>

class BrowseScreen;
class DetailView;
class QModelIndex;
class QWidget;

// The detail pages of the result lists: one page per kind, made on first use; the page shown
// or last shown; the zoom out of a row and back into it; the page's arrows, which follow its
// row; and the slide to the page of a neighbouring row. GUI thread only.
class DetailPager : public QObject, public ListKinds
{
    Q_OBJECT
public:
    // Duration of the slide between the detail pages of neighbouring rows.
    static constexpr int SlideMs = 500;

    // The screen's widget is the frame the rows and the pages are measured in; the pages get
    // the screen handed in.
    DetailPager(ListPanels* lists, BrowseScreen* screen);

    // Once the screen is built: the area the pages lie in and the content area of the lists.
    void setAreas(QWidget* detailArea, QWidget* content);
    QWidget* detailArea() const { return m_detailArea; }

    // The kind's page, created and wired on first use; null before the screen is built.
    DetailView* ensurePage(int kind);
    DetailView* page(int kind) const;
    // The page sliding in during a next/back slide, else null.
    DetailView* pendingPage(int kind) const;
    DetailView* currentPage() const;
    void hideOthers(int kind);

    // Opens the current kind's page for a row: the page becomes current, its arrows follow,
    // the detail area shows and the page zooms out of the row (zoomIn) or back into it.
    void openForRow(const QModelIndex& index, bool zoomIn);
    // Enables the current page's arrows, then disables up on the first row and down on the
    // last.
    void updateArrows();
    // After a list of that kind ran again, its pages take their item's new row.
    void followRows(int kind);
    // Slides the page of the row `step` rows away in and the current one out; does nothing
    // while a slide runs or without such a row.
    void slideToRow(int step);
    // Ends a running slide at once: the pending page goes, the shown one returns to its place.
    void cancelSlide(int kind);
    // The slide of that kind ended: the page that came in takes the old one's place.
    void finishSlide(int kind);
    // The zoom out of a row ended: the page covers the lists.
    void zoomOutFinished();
    // The zoom back into a row ended: the page and its area go.
    void zoomInFinished();
    // The current page takes the detail area's size (refreshed when asked).
    void fitCurrentPage(bool refresh);

private:
    DetailView* createPreparedPage(int kind);

    ListPanels* m_lists;
    BrowseScreen* m_browseScreen;
    QWidget* m_screen;
    QWidget* m_detailArea = nullptr;
    QWidget* m_content = nullptr;
    std::array<DetailView*, KindCount> m_pages{};
    std::array<QPointer<DetailView>, KindCount> m_pendingPages{};
    QPointer<DetailView> m_currentPage;
};
