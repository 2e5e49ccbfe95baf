#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class Button;
class Label;
class LineEdit;
class QStackedWidget;
class RefusalNote;

// The first-start wizard: a frameless skinned window over the main window with two or three
// pages: for the standard player a newsletter sign-up with six topics, then the recording page
// (import of an older installation, MP3 recordings, the recordings folder), then a closing page.
// Nothing is applied before the last page's forward link; closing it (the close button, or the
// end) stores that the first start is done.
//
// It holds the keyboard while it is open: Tab walks its own controls, Enter goes forward (a
// focused link answers for itself), Esc closes it.
//
// The shell connects preferencesChanged() to the options panel's refresh, and encoderNeeded()
// to its check of the MP3 encoder (1000 ms later).
class ConfigWizard : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* StandardPlayer = "quillmere-Player";
    enum Interest { Concert, Drama, Music, Dance, Info, Child, InterestCount };

    explicit ConfigWizard(QWidget* parent);
    ~ConfigWizard() override;

    // The wizard while it is open, else null.
    static ConfigWizard* getInstance();
    // 3 for the standard player name, else 2.
    static int pageCount();
    // The older installation's data folder (kind 0); empty when there is none.
    static QString oldInstallPath(int kind);

    // Builds the window at its current size and places it over the parent; leaves it hidden.
    void setupUi();

    int currentIndex() const { return m_index; }
    QWidget* currentPage() const;
    Label* stepLabel() const { return m_step; }
    Label* backLabel() const { return m_back; }
    Label* forwardLabel() const { return m_forward; }
    Button* newsletterBox() const { return m_newsletter; }
    LineEdit* emailField() const { return m_email; }
    Button* interestBox(int interest) const { return m_interests.at(interest); }
    Label* interestLabel(int interest) const { return m_interestLabels.at(interest); }
    Button* importBox() const { return m_import; }
    Button* mp3Box() const { return m_mp3; }
    LineEdit* folderField() const { return m_folder; }
    Button* folderButton() const { return m_folderButton; }
    Button* newsletterHelp() const { return m_newsletterHelp; }
    // Says why the newsletter page's address was refused, beside the address.
    RefusalNote* addressRefusal() const { return m_addressRefusal.get(); }
    // Says why the newsletter page's topics were refused, below the topics' label.
    RefusalNote* refusal() const { return m_refusal.get(); }
    // Says why the record page's folder was refused.
    RefusalNote* folderRefusal() const { return m_folderRefusal.get(); }
    // Replaces the folder dialog (tests); it gets the start folder and returns the answer.
    void setFolderChooser(std::function<QString(const QString&)> chooser);

signals:
    // The settings the options panel shows have changed.
    void preferencesChanged();
    // MP3 recordings were chosen: the encoder library must be available.
    void encoderNeeded();
    // The import has run; the counts of favourites and own stations taken over and skipped.
    void imported(int favourites, int favouritesSkipped, int stations, int stationsSkipped);

public Q_SLOTS:
    virtual void onOk();
    virtual void doImport();
    void slotBack();
    void slotNext();
    void slotAboNewsletter();
    void onSendReady();
    void onHelpNewsletter();
    void slotOpenSaveDir();
    bool close();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Lays the wizard over the main window (or makes it a window when there is none).
    void placeOverWindow();
    QWidget* buildNewsletterPage();
    QWidget* buildRecordPage();
    QWidget* buildFinalPage();
    bool newsletterWanted() const;
    bool checkNewsletterPage();
    // Takes the newsletter page's refusal marks and reasons away.
    void clearNewsletterRefusal();
    // The recordings folder as the settings page takes it: usable, else refused with why.
    bool checkFolder();
    void finish();
    void updateFooter();
    void setForwardText(const QString& text);
    // Enter or Esc without modifiers: handled (forward or close).
    bool handleDialogKey(const QKeyEvent* event);

    QPixmap m_background;
    QPointer<QWidget> m_veil;
    QStackedWidget* m_stack = nullptr;
    QList<QWidget*> m_pages;
    int m_index = 0;
    Label* m_step = nullptr;
    Label* m_back = nullptr;
    Label* m_forward = nullptr;
    Button* m_newsletter = nullptr;
    Button* m_newsletterHelp = nullptr;
    LineEdit* m_email = nullptr;
    std::array<Button*, InterestCount> m_interests{};
    std::array<Label*, InterestCount> m_interestLabels{};
    Button* m_import = nullptr;
    Button* m_mp3 = nullptr;
    LineEdit* m_folder = nullptr;
    Button* m_folderButton = nullptr;
    std::unique_ptr<RefusalNote> m_addressRefusal;
    std::unique_ptr<RefusalNote> m_refusal;
    std::unique_ptr<RefusalNote> m_folderRefusal;
    std::function<QString(const QString&)> m_folderChooser;
    bool m_closeAllowed = false;
    bool m_finishing = false;
};
