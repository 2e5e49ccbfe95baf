/*
 * Stores a keyword, a broadcast genre or both as a wish-list entry and starts a search for it. The
 * first genre box drives the second through slotGenreComboBoxIndexChanged(), and chosenGenreId()
 * reduces the two to one id. onOk() refuses empty and duplicate entries, inserts the row and hands
 * its new id to a cInternet search that runs on independently of the dialog. The dialog ends after
 * a successful insert; every earlier exit leaves it open. deleteWishList() removes an entry
 * together with its links to broadcasts and uses none of the dialog's fields.
 */
#include "newwishlist.h"

#include "browsedialogs.h"
#include "button.h"
#include "cinternet.h"
#include "combobox.h"
#include "database.h"
#include "filtermanager.h"
#include "label.h"
#include "lineedit.h"
#include "skinapi.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QVariant>

namespace
{
// The eintrag_typ that marks wish-list rows in pdb_periodical_recording; the duplicate check, the
// insert and the search must all use the same value.
constexpr int kWishListEntry = 3;
constexpr int kSearchDays = 7;
enum FontIndex { LabelFont = 32, FieldFont = 34 };
} // namespace

NewWishList::NewWishList(QWidget* host) : PopupWidget(host), m_host(host) {}

// Defaulted in this file, where RefusalNote is a complete type, as deleting the object held by
// m_refusal requires.
NewWishList::~NewWishList() = default;

QString NewWishList::titleText() const
{
    return tr("TEXT_POPUP_WISHLIST_TITEL");
}

QString NewWishList::buttonText() const
{
    return tr("TEXT_POPUP_SAVE");
}

void NewWishList::buildContent(QWidget* container)
{
    auto* outer = new QVBoxLayout(container);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(11);
    outer->addLayout(grid);

    auto* keywordLabel = new Label(LabelFont, tr("TEXT_STICHWORT"), container);
    m_keyword = new LineEdit(FieldFont, QString(), container);
    m_keyword->setMinimumSize(180, 22);
    m_keyword->setFocusPolicy(Qt::StrongFocus);
    m_keyword->setAccessibleName(keywordLabel->text());
    keywordLabel->setFocusProxy(m_keyword);
    // The captions span columns 0 and 1, which lets the check box further down sit alone in column
    // 1, right beside the column of the fields.
    grid->addWidget(keywordLabel, 0, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_keyword, 0, 2);
    grid->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 2);

    auto* genreLabel = new Label(LabelFont, tr("TEXT_POPUP_ADDOWN_GENRE"), container);
    m_genre = new ComboBox(FieldFont, container);
    m_subGenre = new ComboBox(FieldFont, container);
    for (ComboBox* box : {m_genre, m_subGenre}) {
        box->setMinimumSize(180, 22);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        box->setAccessibleName(genreLabel->text());
    }
    genreLabel->setFocusProxy(m_genre);
    grid->addWidget(genreLabel, 2, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_genre, 2, 2);
    grid->addWidget(m_subGenre, 3, 2);

    // The line that says why an input was refused stands where the second spacer would.
    auto* reason = new Label(LabelFont, QString(), container);
    reason->setMinimumHeight(12);
    grid->addWidget(reason, 4, 0, 1, 3);
    m_refusal = std::make_unique<RefusalNote>(reason);

    m_autoRecord = new Button(SkinPicture::CheckBox, container);
    m_autoRecord->setToggle(true);
    auto* autoLabel = new Label(FieldFont, tr("TEXT_POPUP_WISHLIST_RECAUTO"), container);
    autoLabel->setWordWrap(false);
    autoLabel->setMinimumWidth(autoLabel->textWidth());
    autoLabel->setFocusProxy(m_autoRecord);
    m_autoRecord->setAccessibleText(autoLabel->text());
    grid->addWidget(m_autoRecord, 5, 1);
    grid->addWidget(autoLabel, 5, 2, Qt::AlignLeft | Qt::AlignVCenter);
    outer->addStretch();

    // Needed here because fillSubGenres(-1) below returns before it sets the enabled state.
    m_subGenre->setEnabled(false);
    // Connected before the box is filled, so the first entry already triggers the slot, with index
    // 0; that merely disables the second box.
    connect(m_genre, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NewWishList::slotGenreComboBoxIndexChanged);
    fillGenres();
    fillSubGenres(-1);
    m_keyword->setFocus(Qt::OtherFocusReason);
}

void NewWishList::fillGenres()
{
    m_genre->clear();
    // This entry carries no data, so its id reads as 0, which stands for no genre.
    m_genre->addItem(tr("TEXT_POPUP_CHOOSE"));
    QSqlQuery query(Database::instance()->connection());
    // Every main genre, those without sub-genres too: a genre that is no one's sub-genre.
    query.exec(QStringLiteral(
        "SELECT define_sendung_genre.name, define_sendung_genre.id FROM define_sendung_genre "
        "WHERE define_sendung_genre.id NOT IN ( SELECT id FROM relation_sendung_genre_genre ) "
        "ORDER BY define_sendung_genre.sequence"));
    while (query.next())
        m_genre->addItem(query.value(0).toString(), query.value(1).toString());
}

// Rebuilds the second box for one main genre. Its first entry stands for the whole main genre and
// is there in every case; an id below 1 adds nothing more.
void NewWishList::fillSubGenres(int mainGenreId)
{
    m_subGenre->clear();
    m_subGenre->addItem(tr("TEXT_GENRE_ALL"));
    m_subGenre->setCurrentIndex(0);
    if (mainGenreId < 1)
        return;
    QSqlQuery query(Database::instance()->connection());
    query.prepare(QStringLiteral(
        "SELECT define_sendung_genre.name, define_sendung_genre.id FROM define_sendung_genre, "
        "relation_sendung_genre_genre WHERE define_sendung_genre.id = "
        "relation_sendung_genre_genre.id AND relation_sendung_genre_genre.main_id = :mainGenreId "
        "ORDER BY define_sendung_genre.sequence"));
    query.bindValue(QStringLiteral(":mainGenreId"), mainGenreId);
    query.exec();
    while (query.next())
        m_subGenre->addItem(query.value(0).toString(), query.value(1).toString());
    // The first entry alone offers no choice: a main genre with three sub-genres gives four
    // entries and an enabled box, one without any gives a single entry and a disabled box.
    m_subGenre->setEnabled(m_subGenre->count() > 1);
}

void NewWishList::slotGenreComboBoxIndexChanged(int index)
{
    if (index <= 0) {
        m_subGenre->setEnabled(false);
        return;
    }
    // Refilling also sets the second box back to its first entry, so no sub-genre of the previous
    // main genre stays selected.
    fillSubGenres(m_genre->itemData(index).toInt());
}

void NewWishList::setKeywordFocus()
{
    // The field is created in buildContent(); the test covers calls made before that.
    if (m_keyword)
        m_keyword->setFocus(Qt::OtherFocusReason);
}

// A selected sub-genre wins over its main genre. With main genre 4 and the second box on its first
// entry the result is 4; with sub-genre 17 selected it is 17. If both boxes stand on their first
// entries, the missing data converts to 0.
int NewWishList::chosenGenreId() const
{
    const QVariant data =
        m_subGenre->currentIndex() != 0 ? m_subGenre->currentData() : m_genre->currentData();
    return data.toInt();
}

void NewWishList::onOk()
{
    m_refusal->clear();
    const QString keyword = m_keyword->text();
    const int genreId = chosenGenreId();
    // One of the two is enough: a keyword alone is stored with genre 0, a genre alone with an
    // empty keyword.
    if (keyword.isEmpty() && genreId <= 0) {
        m_refusal->refuse(nullptr, m_keyword, tr("TEXT_POPUP_WISHLIST_NO_INPUT"));
        return;
    }
    // An entry counts as existing when keyword and genre both match; the same keyword under
    // another genre is accepted.
    QSqlQuery query(Database::instance()->connection());
    query.prepare(QStringLiteral("select eintrag_typ from pdb_periodical_recording where "
                                 "eintrag_typ=? AND stichwort=? AND genre_id=?"));
    query.addBindValue(kWishListEntry);
    query.addBindValue(keyword);
    query.addBindValue(genreId);
    // The result is kept so that a failed check is not taken for "no duplicate": it leads to the
    // same notice as a failed insert.
    const bool checked = query.exec();
    if (checked && query.next()) {
        m_refusal->refuse(nullptr, m_keyword, tr("TEXT_POPUP_WISHLIST_EXISTS"));
        return;
    }
    QSqlQuery insert(Database::instance()->connection());
    insert.prepare(QStringLiteral(
        "insert into pdb_periodical_recording (sendungen_id,eintrag_typ ,sendung_id,"
        "anzahl_teil,stichwort,genre_id) values (0,:eintrag_typ ,0,:anzahl_teil,:stichwort,"
        ":genre_id)"));
    insert.bindValue(QStringLiteral(":eintrag_typ"), kWishListEntry);
    // The column anzahl_teil carries the state of the check box, 1 for automatic recording and 0
    // without it.
    insert.bindValue(QStringLiteral(":anzahl_teil"), m_autoRecord->isChecked() ? 1 : 0);
    insert.bindValue(QStringLiteral(":stichwort"), keyword);
    insert.bindValue(QStringLiteral(":genre_id"), genreId);
    // When the check failed, the insert is not even tried.
    if (!checked || !insert.exec()) {
        BrowseDialogForm::showNotice(this, tr("TEXT_POPUP_GENERAL_FAIL_TITEL"),
                                     tr("TEXT_POPUP_GENERAL_FAIL_TEXT"), 1);
        return;
    }
    // Read right after the insert, as the search below needs the id of the new row.
    m_savedId = insert.lastInsertId().toInt();
    FilterManager* manager = FilterManager::instance();
    // Refreshes the model at once with the new row; the connections below repeat this when the
    // search has ended.
    manager->updateModel();
    // Has no parent, so closing the dialog does not end the search. The signals are connected
    // before the request starts.
    auto* search = new cInternet();
    connect(search, &cInternet::RequestComplete, manager, &FilterManager::slotRefreshListModel);
    connect(search, &cInternet::RequestComplete, manager, &FilterManager::updateModel);
    // Gone after its reply, processed or failed (a second deleteLater() is harmless).
    connect(search, &cInternet::RequestComplete, search, &QObject::deleteLater);
    Database::instance()->setSysVal(QStringLiteral("DB_Sendungen_Time"), QString(), true);
    search->UpdateSendungenSearch(m_savedId, kWishListEntry, 0, keyword, kSearchDays, genreId);

    // The base handling comes last, once the entry is stored, and is skipped by each of the
    // returns above.
    PopupWidget::onOk();
    BrowseDialogForm::showNotice(m_host, tr("TEXT_POPUP_WISHLIST_OK_TITEL"),
                                 tr("TEXT_POPUP_WISHLIST_OK_TEXT"), 0);
}

// Deletes the entry and its rows in relation_sendung_wishlist, and returns true if both statements
// ran, even when no row had that id. With silent set the notices are left out, but the result is
// still returned and the group still refreshed.
bool NewWishList::deleteWishList(int id, bool silent, QWidget* host)
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare(QStringLiteral("delete FROM pdb_periodical_recording where id = ?"));
    query.addBindValue(id);
    const bool first = query.exec();
    query.prepare(QStringLiteral(
        "delete FROM relation_sendung_wishlist where pdb_periodical_recording_id = ?"));
    query.addBindValue(id);
    // Runs even if the first delete failed; the two are separate statements, and a failure of one
    // does not undo the other.
    const bool second = query.exec();
    const bool deleted = first && second;
    if (deleted)
        FilterManager::instance()->updateGroupModel(FilterManager::BroadcastWishList);
    if (!silent) {
        if (deleted)
            BrowseDialogForm::showNotice(host, tr("TEXT_POPUP_DELETE_WISHLIST_OK_TITEL"),
                                         tr("TEXT_POPUP_DELETE_WISHLIST_OK_TEXT"), 2);
        else
            BrowseDialogForm::showNotice(host, tr("TEXT_POPUP_GENERAL_FAIL_TITEL"),
                                         tr("TEXT_POPUP_WISHLIST_NOT_DELETED_WARN_TEXT"), 1);
    }
    return deleted;
}
