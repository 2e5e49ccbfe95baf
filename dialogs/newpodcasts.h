#pragma once

#include "playerpopup.h"
#include "popupwidget.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class Button;
class ComboBox;
class Label;
class LineEdit;
class RefusalNote;
class cPodcast;

// Adds an own podcast by its feed address (id 0) or changes the address and genre of one. OK
// fetches the feed first: only a feed that could be read is kept (subscribed) and linked to the
// chosen genre; one that cannot be read leaves a notice and the dialog, for a correction.
class NewPodcasts : public PopupWidget
{
    Q_OBJECT
public:
    NewPodcasts(int podcastId, QWidget* host);
    ~NewPodcasts() override;

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;

    LineEdit* urlField() const { return m_url; }
    Label* urlLabel() const { return m_urlLabel; }
    ComboBox* genreBox() const { return m_genre; }
    Button* helpButton() const { return m_help; }
    RefusalNote* refusal() const { return m_refusal.get(); }
    PlayerPopupBig* waitPopup() const { return m_waitPopup.data(); }
    bool isChecking() const { return m_checking; }
    // The id of the podcast kept last; 0 before a feed was read.
    int savedId() const { return m_savedId; }

public slots:
    void onOk() override;
    void slotShowHelp();
    void slotPodcastsFaild();
    void slotPotcastsInserted();

private:
    void fillGenres();
    void closeWaitPopup();

    QPointer<QWidget> m_host;
    std::unique_ptr<cPodcast> m_created; // a new podcast, until its feed was read
    QPointer<cPodcast> m_podcast;        // m_created or the cached podcast
    bool m_connected = false;
    bool m_checking = false;
    QString m_keptUrl; // the edited podcast's address and status before a check
    int m_keptStatus = 0;
    int m_savedId = 0;
    QStringList m_genreNames;
    Label* m_urlLabel = nullptr;
    LineEdit* m_url = nullptr;
    Button* m_help = nullptr;
    ComboBox* m_genre = nullptr;
    std::unique_ptr<RefusalNote> m_refusal;
    QPointer<PlayerPopupBig> m_waitPopup;
};
