#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ContactForm;
class Impressum;
class QStackedWidget;
class QTreeWidgetItem;
class SettingsChannel;
class SettingsEquilizer;
class SettingsGeneral;
class SettingsInternet;
class SettingsPodcasts;
class SettingsRecord;

// The settings page stack of the options panel. A page is made the first time its id is asked
// for and kept; the settings pages reload their values every time they are shown.
class PreferenceWidget : public QWidget
{
    Q_OBJECT
public:
    // Page ids: the options tree's item data and showPage()'s argument.
    enum PageId {
        EqualizerPage = 20,
        SettingsTopPage = 22,
        GeneralPage = 23,
        StationPage = 24,
        RecordPage = 25,
        PodcastPage = 26,
        InternetPage = 27,
        ContactTopPage = 29,
        ContactPage = 30,
        ImprintPage = 33,
    };

    explicit PreferenceWidget(QWidget* parent = nullptr);

    void showPage(int id);
    int currentPageId() const { return m_currentId; }
    // The page shown now; null before the first page.
    QWidget* currentPage() const;
    QStackedWidget* stack() const { return m_stack; }

    // Widgets of the pages, in tab order; they come just before the stack.
    QList<QWidget*> tabWidgets() const;
    void addTabWidgets(const QList<QWidget*>& widgets);

public slots:
    void slotNavigationItem(QTreeWidgetItem* item, int column);
    // Shows the current page again with the stored values (after another part of the program
    // changed them).
    void Refresh();

signals:
    void tabOrderChanged();

private:
    template <class Page> Page* pageOf(QPointer<Page>& slot);

    QStackedWidget* m_stack;
    QPointer<SettingsGeneral> m_general;
    QPointer<SettingsChannel> m_station;
    QPointer<SettingsInternet> m_internet;
    QPointer<SettingsRecord> m_record;
    QPointer<SettingsPodcasts> m_podcasts;
    QPointer<ContactForm> m_contact;
    QPointer<Impressum> m_imprint;
    QPointer<SettingsEquilizer> m_equalizer;
    int m_currentId = 0;
    QList<QPointer<QWidget>> m_tabWidgets;
};
