/*
 * Opens the dialogs that screens ask for and provides the form helpers that dialogs share.
 * browseDialogs returns one host object whose open methods create a dialog, build its frame, show
 * it and return it. The BrowseDialogForm functions build grids and fields, check addresses and
 * show notices and help bubbles. RefusalNote keeps the refused fields in the order of refusal and
 * shows the first one's reason until that field is edited or the note is cleared.
 */
#include "browsedialogs.h"

#include "apppaths.h"
#include "aufnahmeeinstellungen.h"
#include "bubblepopup.h"
#include "button.h"
#include "combobox.h"
#include "database.h"
#include "font.h"
#include "label.h"
#include "lineedit.h"
#include "manuellaufnahme.h"
#include "newcategory.h"
#include "newpodcasts.h"
#include "newstation.h"
#include "newwishlist.h"
#include "playerpopup.h"
#include "recommendstation.h"
#include "regularrecording.h"
#include "screendialoghost.h"
#include "skinatlas.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

class DialogsOfScreen : public ScreenDialogHost
{
public:
    PopupWidget* openNewStation(int stationId, QWidget* host) override
    {
        return open(new NewStation(stationId, host));
    }
    PopupWidget* openNewPodcast(int podcastId, QWidget* host) override
    {
        return open(new NewPodcasts(podcastId, host));
    }
    PopupWidget* openNewWishList(QWidget* host) override
    {
        auto* dialog = new NewWishList(host);
        open(dialog);
        // Comes after open, when the frame is built and the dialog is shown.
        dialog->setKeywordFocus();
        return dialog;
    }
    bool deleteWishList(int id, bool silent, QWidget* host) override
    {
        return NewWishList::deleteWishList(id, silent, host);
    }
    PopupWidget* openManualRecording(int stationId, QWidget* host) override
    {
        return open(new ManuellAufnahme(stationId, host));
    }
    PopupWidget* editManualRecording(int stationId, int broadcastId, QWidget* host) override
    {
        auto* dialog = new ManuellAufnahme(stationId, host);
        // Does not go through open, because the broadcast has to be loaded after the frame is
        // built and before the dialog is shown.
        dialog->buildFrame();
        dialog->loadSendung(broadcastId);
        dialog->show();
        return dialog;
    }
    PopupWidget* openRegularRecording(int broadcastId, QWidget* host) override
    {
        return open(new RegularRecording(broadcastId, host));
    }
    PopupWidget* openNewCategory(int objectId, CategoryKind kind, QWidget* host) override
    {
        return open(new NewCategory(objectId, kind, host));
    }
    PopupWidget* openRecommend(int itemId, RecommendKind kind, QWidget* host) override
    {
        return open(new RecommendStation(itemId, kind, host));
    }
    PopupWidget* openRecordingSettings(const QList<int>& broadcastIds, bool group,
                                       QWidget* host) override
    {
        return open(new AufnahmeEinstellungen(broadcastIds, group, host));
    }

private:
    // buildFrame must precede show, so that the dialog appears with its content in place.
    static PopupWidget* open(PopupWidget* dialog)
    {
        dialog->buildFrame();
        dialog->show();
        return dialog;
    }
};

} // namespace

ScreenDialogHost* browseDialogs()
{
    // Created on the first call and kept until the program ends; callers must not delete it.
    static DialogsOfScreen dialogs;
    return &dialogs;
}

namespace BrowseDialogForm
{

// Expects the name in the first column and a number in the second. Without rows the box does not
// even get the prompt. The prompt is not added to names, so with both empty at the start, box
// index 1 belongs to names index 0.
void fillGenreBox(ComboBox* box, QStringList* names, const QString& sql)
{
    QSqlQuery query(Database::instance()->connection());
    query.exec(sql);
    QList<QPair<QString, int>> genres;
    while (query.next())
        genres.append({query.value(0).toString(), query.value(1).toInt()});
    if (genres.isEmpty())
        return;
    box->addItem(QCoreApplication::translate("BrowseDialogForm", "TEXT_POPUP_CHOOSE"));
    for (const auto& genre : genres) {
        names->append(genre.first);
        box->addItem(genre.first, genre.second);
    }
}

QGridLayout* makeGrid(QWidget* container)
{
    auto* outer = new QVBoxLayout(container);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(11);
    outer->addLayout(grid);
    // The stretch takes up spare height, so the rows stay together at the top.
    outer->addStretch();
    return grid;
}

LineEdit* addField(QGridLayout* grid, const QString& label, const QString& text)
{
    // The grid is nested in the outer layout; parentWidget() climbs from there to the container.
    QWidget* parent = grid->parentWidget();
    auto* caption = new Label(32, label, parent);
    auto* field = new LineEdit(34, text, parent);
    field->setMinimumSize(180, 22);
    field->setAccessibleName(label);
    caption->setFocusProxy(field);
    // rowCount() is 1 even for an empty grid, so the first field lands in row 1 and each later one
    // below it.
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, row, 1);
    return field;
}

// The pattern is anchored at both ends, so surrounding blanks fail. The domain needs at least one
// dot, and none of its parts may begin or end with a hyphen.
bool isMailAddress(const QString& text)
{
    static const QRegularExpression address(QStringLiteral(
        R"re(\A[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\z)re"));
    return text.contains(QLatin1Char('@')) && address.match(text).hasMatch();
}

// Surrounding blanks are ignored, but a missing scheme or host fails; text typed without a scheme
// has to pass through withWebScheme first.
bool isWebAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void showNotice(QWidget* host, const QString& title, const QString& text, int kind)
{
    if (host)
        new PlayerPopup(title, text, kind, host);
}

// Any scheme is left as it is, not just the web ones. Empty input stays empty instead of turning
// into a bare scheme.
QString withWebScheme(const QString& address)
{
    if (address.isEmpty() || address.contains(QLatin1String("://")))
        return address;
    return QStringLiteral("http://") + address;
}

BubblePopup* showHelpBubble(Button* help, const QString& text, QWidget* parent)
{
    constexpr int kBubbleWidth = 240;
    QString shown = text;
    // Replaced before the bubble is built, since the bubble's size with the final text decides its
    // position.
    shown.replace(QLatin1String("##player##"), AppPaths::playerName());
    auto* bubble = new BubblePopup(true, shown, parent, kBubbleWidth);
    const QPoint anchor = help->parentWidget()->mapToGlobal(help->pos());
    // Places the bubble up and to the left: a button at 500, 300 and a bubble of 240 by 100 give
    // 321, 206.
    bubble->move(anchor.x() + 61 - bubble->width(), anchor.y() + 6 - bubble->height());
    bubble->show();
    QObject::connect(help, &Button::hoverActionEnd, bubble, &QWidget::close);
    return bubble;
}

} // namespace BrowseDialogForm

namespace
{
constexpr int kWarningFont = 35;
}

RefusalNote::RefusalNote(Label* line) : m_line(line)
{
    m_line->setWordWrap(true);
    // Plain text keeps characters such as < in a reason from being read as markup.
    m_line->setTextFormat(Qt::PlainText);
    m_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_line->setText(QString());
}

RefusalNote::~RefusalNote() = default;

// Reserves the wider of the normal and the warning look, so that marking the caption later does
// not shift the form. Widths of 80 and 92 with margins of 2 on each side give 96.
int RefusalNote::reserveRoom(Label* caption)
{
    const Font* warning = SkinAtlas::instance()->font(kWarningFont);
    const QMargins margins = caption->contentsMargins();
    const int marked = warning ? QFontMetrics(*warning).horizontalAdvance(caption->text()) : 0;
    const int width = qMax(caption->textWidth(), marked) + margins.left() + margins.right();
    caption->setMinimumWidth(width);
    return width;
}

void RefusalNote::refuse(Label* caption, LineEdit* field, const QString& reason)
{
    // Refusing a field again drops its old entry first. That keeps one entry per field and
    // restores the normal font, so the copy saved below is not the warning font.
    release(field);
    const bool first = m_refused.isEmpty();
    Refusal refusal{caption, field, reason, nullptr};
    if (caption && caption->skinFont())
        refusal.font = std::make_shared<Font>(*caption->skinFont());
    if (caption)
        caption->setSkinFont(SkinAtlas::instance()->font(kWarningFont));
    field->setErrorStyle(true);
    // Only the first refusal takes the focus; later ones in the same check leave the cursor where
    // the shown reason applies.
    if (first) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
    // textEdited fires for the user's typing but not for setText, so filling the field from code
    // keeps the mark.
    QObject::connect(field, &QLineEdit::textEdited, m_line, [this, field] {
        release(field);
        showFirst();
    });
    m_refused.append(refusal);
    showFirst();
}

void RefusalNote::clear()
{
    // Each release removes the entry it was called for, which is what ends the loop.
    while (!m_refused.isEmpty())
        release(m_refused.first().field);
    showFirst();
}

QString RefusalNote::reason() const
{
    return m_refused.isEmpty() ? QString() : m_refused.first().reason;
}

// Does nothing for a field that is not refused. It leaves the reason line alone, so callers follow
// up with showFirst.
void RefusalNote::release(LineEdit* field)
{
    for (int i = 0; i < m_refused.size(); ++i) {
        const Refusal refusal = m_refused.at(i);
        if (refusal.field != field)
            continue;
        // Naming m_line as receiver picks out the connection made in refuse; the field's
        // connections to other receivers stay.
        QObject::disconnect(field, &QLineEdit::textEdited, m_line, nullptr);
        field->setErrorStyle(false);
        if (refusal.caption && refusal.font)
            refusal.caption->setSkinFont(refusal.font.get());
        m_refused.removeAt(i);
        return;
    }
}

void RefusalNote::showFirst()
{
    // When nothing is refused any more, reason() is empty and the line goes blank; otherwise the
    // next refusal in order moves up.
    m_line->setText(reason());
}
