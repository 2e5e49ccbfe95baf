#pragma once

#include "popupwidget.h"

#include <QPointer>

class ComboBox;
class LineEdit;
class RadioButton;

// Puts a station, broadcast or podcast into one of the listener's own categories: an existing
// one chosen from the box, or a new one named in the field; the box's first entry takes the
// object out of its category. An object keeps at most one category link through this dialog.
class NewCategory : public PopupWidget
{
    Q_OBJECT
public:
    // Object kinds and the link table each one uses.
    enum Kind { Station = 0, Broadcast = 1, Recording = 2, Podcast = 3 };

    // objectId: a channel id (own stations with the 1000000 offset), a broadcast id or a
    // podcast id, by kind.
    NewCategory(int objectId, int kind, QWidget* host);

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;

    RadioButton* newButton() const { return m_newButton; }
    RadioButton* chooseButton() const { return m_chooseButton; }
    LineEdit* nameField() const { return m_name; }
    ComboBox* categoryBox() const { return m_categories; }

public slots:
    void onOk() override;
    void slotRadioButtonClicked(bool checked);

protected:
    void changeEvent(QEvent* event) override;

private:
    void fillCategories();
    // The category of an existing name, or a new one; 0 when it could not be stored.
    int categoryNamed(const QString& name);
    bool isLinked(int categoryId);
    void removeLink();
    // Moves the object into the category (its old link goes); false when nothing changed.
    bool linkTo(int categoryId);
    void confirm(const QString& name);

    int m_objectId;
    int m_kind;
    QPointer<QWidget> m_host;
    RadioButton* m_newButton = nullptr;
    LineEdit* m_name = nullptr;
    RadioButton* m_chooseButton = nullptr;
    ComboBox* m_categories = nullptr;
};
