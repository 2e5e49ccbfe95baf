#pragma once

#include "popupwidget.h"

class Button;
class ComboBox;
class LineEdit;

// Creates a wish list: a keyword, a broadcast genre or both, optionally recorded automatically.
// A new wish list asks the service for the matching broadcasts of the next seven days.
class NewWishList : public PopupWidget
{
    Q_OBJECT
public:
    explicit NewWishList(QWidget* host);

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;

    void setKeywordFocus();
    LineEdit* keywordField() const { return m_keyword; }
    ComboBox* genreBox() const { return m_genre; }
    Button* autoRecordToggle() const { return m_autoRecord; }
    // The id of the wish list stored last; 0 when nothing was stored.
    int savedId() const { return m_savedId; }

    // Deletes the wish list and its links to broadcasts (the broadcasts stay); true when both
    // statements succeeded. Unless silent a popup tells the outcome.
    static bool deleteWishList(int id, bool silent);

public slots:
    void onOk() override;

private:
    void fillGenres();

    LineEdit* m_keyword = nullptr;
    ComboBox* m_genre = nullptr;
    Button* m_autoRecord = nullptr;
    int m_savedId = 0;
};
