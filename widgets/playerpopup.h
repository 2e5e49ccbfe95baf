#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QPainter;

class Fader;
class Label;
class QTimer;

// The program's message and question popup: a frameless dialog window centred over its parent
// (transient for the main window, so it stays above it), with a title, a text and an optional
// row of answers, shown at once by the constructor. Translucent where a compositor runs,
// shaped by a window mask otherwise.
//
// kind | background | closes itself | deleted on close | fades in | closePopup()
//  0   |    169     |   3000 ms     |       yes        |   yes    | fades out, closes
//  1   |    170     |   3000 ms     |       yes        |   yes    | fades out, closes
//  2   |    169     |   3000 ms     |       yes        |   no     | closes at once
//  3   |    169     |      no       |       yes        |   yes    | fades out, closes
//  4   |    169     |   3000 ms     |       no         |   no     | closes at once
//  5   |    170     |   3000 ms     |       no         |   yes    | fades out, closes
// A popup with answers never closes by itself. A question (kind 4 or 5) reports its answer
// through ask(), which deletes it after the answer.
// Keys: Enter and Space give the focused answer, else the first (the default); Esc gives the
// answer with id 0, else the only answer, else closes without one. A popup without answers
// closes on any of them, except kind 3, which only code closes. Tab walks the answers.
class PlayerPopup : public QLabel
{
    Q_OBJECT
public:
    static constexpr int AutoCloseMs = 3000;

    PlayerPopup(const QString& title, const QString& text, int kind, QWidget* parent);

    // Appends an answer reporting `id`; the popup stops closing by itself.
    Label* addButton(int id, const QString& text);
    // Takes the answers away again and restarts the 3000 ms countdown.
    void removeButtons();
    // Once the popup closes, onAnswer runs once (in context's thread, unless context is gone)
    // with the chosen answer, 0 when it closed without one; the popup is deleted then. A popup
    // deleted before it closes answers nothing. A popup closed already answers at once.
    void ask(QObject* context, std::function<void(int answer)> onAnswer);
    void setText(const QString& text);
    // Closes the popups over window that are not questions (kinds 0 to 2): a dialog opened
    // now is not to lie below them.
    static void closeNoticesOver(const QWidget* window);

    int kind() const { return m_kind; }
    bool hasBigBackground() const { return m_kind == 1 || m_kind == 5; }
    Label* titleLabel() const { return m_titleLabel; }
    Label* textLabel() const { return m_textLabel; }
    QWidget* answerRow() const { return m_answerRow; }
    QList<Label*> answers() const { return m_answers; }
    QTimer* autoCloseTimer() const { return m_autoClose; }
    Fader* fader() const { return m_fader; }

    int chosenAnswer = 0;

public slots:
    void closePopup();
    void onParentWindowMoved(const QPoint& pos);
    void btn_clicked();

signals:
    // The popup was hidden or closed.
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Makes the text label tall enough for its whole text; the answers move down and the popup
    // grows by as much.
    void fitTextHeight();
    // The background picture, or its tall form stretched when the popup is taller.
    void drawBackground(QPainter& painter) const;

private:
    // Centred over the parent (higher up over the main window), clear of what the window keeps
    // clear.
    void placeOverParent();
    // The answers still shown in the row.
    QList<Label*> shownAnswers() const;
    // Answers as a click on `answer` would; closes without an answer when it is null.
    void answerWith(Label* answer);

    QString m_title;
    QString m_text;
    int m_kind;
    QTimer* m_autoClose = nullptr;
    Label* m_titleLabel;
    Label* m_textLabel;
    QWidget* m_answerRow;
    QList<Label*> m_answers;
    Fader* m_fader;
    QPointer<QWidget> m_parent;
};

// The same popup 40 px taller, with room for an animated picture left of the text.
class PlayerPopupBig : public PlayerPopup
{
    Q_OBJECT
public:
    static constexpr int ExtraHeight = 40;

    PlayerPopupBig(const QString& title, const QString& text, int kind, QWidget* parent);

    // Animates the picture strip `pictureId` left of the text.
    void setAnimation(int pictureId);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The notice laid over an empty result list, its text chosen by the list group.
class LeereListPopup : public QWidget
{
    Q_OBJECT
public:
    LeereListPopup(int listKind, QWidget* parent);

    Label* label() const { return m_label; }

    // Translation key of the notice for a list group.
    static const char* textKey(int listKind);

private:
    Label* m_label;
};
