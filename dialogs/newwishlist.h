#pragma once

#include "popupwidget.h"

#include <QPointer>

#include <memory>

class Button;
class ComboBox;
class LineEdit;
class RefusalNote;

// Creates a wish list: a keyword, a broadcast genre or sub-genre or both, optionally recorded
// automatically. A new wish list asks the service for the matching broadcasts of the next seven
// days. No input, or a wish list that exists already, is refused with a line saying why.
class NewWishList : public PopupWidget
{
    Q_OBJECT
public:
    explicit NewWishList(QWidget* host);
    ~NewWishList() override;

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;

    void setKeywordFocus();
    LineEdit* keywordField() const { return m_keyword; }
    ComboBox* genreBox() const { return m_genre; }
    ComboBox* subGenreBox() const { return m_subGenre; }
    RefusalNote* refusal() const { return m_refusal.get(); }
    Button* autoRecordToggle() const { return m_autoRecord; }
    // The id of the wish list stored last; 0 when nothing was stored.
    int savedId() const { return m_savedId; }

    // Deletes the wish list and its links to broadcasts (the broadcasts stay); true when both
    // statements succeeded. Unless silent a popup on host tells the outcome.
    static bool deleteWishList(int id, bool silent, QWidget* host);

    void fillGenres();
    // The sub-genres of a main genre after "all"; an id below 1 leaves "all" alone.
    void fillSubGenres(int mainGenreId);

public slots:
    void onOk() override;
    void slotGenreComboBoxIndexChanged(int index);

private:
    // The sub-genre when one is chosen, else the main genre; 0 for none.
    int chosenGenreId() const;

    LineEdit* m_keyword = nullptr;
    ComboBox* m_genre = nullptr;
    ComboBox* m_subGenre = nullptr;
    std::unique_ptr<RefusalNote> m_refusal;
    Button* m_autoRecord = nullptr;
    int m_savedId = 0;
    // The browse screen's host area the dialog opened on; the saved notice shows there.
    QPointer<QWidget> m_host;
};
