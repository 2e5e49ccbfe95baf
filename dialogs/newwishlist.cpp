#include "newwishlist.h"

#include "browsedialogs.h"
#include "button.h"
#include "cinternet.h"
#include "combobox.h"
#include "database.h"
#include "filtermanager.h"
#include "label.h"
#include "lineedit.h"
#include "playerextrascreen.h"

#include <QGridLayout>
#include <QSqlQuery>
#include <QVariant>

namespace
{
constexpr int kWishListEntry = 3;
constexpr int kSearchDays = 7;
constexpr int kAutoRecordPicture = 258;

QWidget* noticeHost()
{
    PlayerExtraScreen* screen = PlayerExtraScreen::existingInstance();
    return screen && screen->hostArea() ? screen->hostArea() : nullptr;
}
} // namespace

NewWishList::NewWishList(QWidget* host) : PopupWidget(host) {}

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
    QGridLayout* grid = BrowseDialogForm::makeGrid(container);
    m_keyword = BrowseDialogForm::addField(grid, tr("TEXT_STICHWORT"));

    auto* genreLabel = new Label(32, tr("TEXT_POPUP_ADDOWN_GENRE"), container);
    m_genre = new ComboBox(34, container);
    m_genre->setMinimumSize(180, 22);
    m_genre->setAccessibleName(genreLabel->text());
    genreLabel->setFocusProxy(m_genre);
    const int genreRow = grid->rowCount();
    grid->addWidget(genreLabel, genreRow, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_genre, genreRow, 1);

    m_autoRecord = new Button(kAutoRecordPicture, container);
    m_autoRecord->setToggle(true);
    auto* autoLabel = new Label(32, tr("TEXT_POPUP_WISHLIST_RECAUTO"), container);
    m_autoRecord->setAccessibleText(autoLabel->text());
    const int autoRow = grid->rowCount();
    grid->addWidget(m_autoRecord, autoRow, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(autoLabel, autoRow, 1, Qt::AlignLeft | Qt::AlignVCenter);
    fillGenres();
}

void NewWishList::fillGenres()
{
    m_genre->clear();
    m_genre->addItem(tr("TEXT_POPUP_CHOOSE"));
    QSqlQuery query(Database::instance()->connection());
    query.exec(QStringLiteral(
        "SELECT distinct define_sendung_genre.name, define_sendung_genre.id FROM "
        "define_sendung_genre JOIN relation_sendung_genre_genre on define_sendung_genre.id = "
        "relation_sendung_genre_genre.main_id ORDER BY define_sendung_genre.sequence"));
    while (query.next())
        m_genre->addItem(query.value(0).toString(), query.value(1).toString());
}

void NewWishList::setKeywordFocus()
{
    if (m_keyword)
        m_keyword->setFocus(Qt::OtherFocusReason);
}

void NewWishList::onOk()
{
    const QString keyword = m_keyword->text();
    const int genreId = m_genre->currentData().toInt();
    if (!keyword.isEmpty() || genreId > 0) {
        QSqlQuery query(Database::instance()->connection());
        query.prepare(QStringLiteral("select eintrag_typ from pdb_periodical_recording where "
                                     "eintrag_typ=? AND stichwort=? AND genre_id=?"));
        query.addBindValue(kWishListEntry);
        query.addBindValue(keyword);
        query.addBindValue(genreId);
        if (query.exec() && !query.next()) {
            QSqlQuery insert(Database::instance()->connection());
            insert.prepare(QStringLiteral(
                "insert into pdb_periodical_recording (sendungen_id,eintrag_typ ,sendung_id,"
                "anzahl_teil,stichwort,genre_id) values (0,?,0,?,?,?)"));
            insert.addBindValue(kWishListEntry);
            insert.addBindValue(m_autoRecord->isChecked() ? 1 : 0);
            insert.addBindValue(keyword);
            insert.addBindValue(genreId);
            if (insert.exec()) {
                m_savedId = insert.lastInsertId().toInt();
                FilterManager* manager = FilterManager::instance();
                manager->updateModel();
                auto* search = new cInternet();
                connect(search, &cInternet::RequestComplete, manager,
                        &FilterManager::slotRefreshListModel);
                connect(search, &cInternet::RequestComplete, manager, &FilterManager::updateModel);
                // Gone after its reply, processed or failed (a second deleteLater() is
                // harmless).
                connect(search, &cInternet::RequestComplete, search, &QObject::deleteLater);
                Database::instance()->setSysVal(QStringLiteral("DB_Sendungen_Time"), QString(),
                                                true);
                search->UpdateSendungenSearch(m_savedId, kWishListEntry, 0, keyword, kSearchDays,
                                              genreId);
            }
        }
    }
    PopupWidget::onOk();
    BrowseDialogForm::showNotice(noticeHost(), tr("TEXT_POPUP_WISHLIST_OK_TITEL"),
                                 tr("TEXT_POPUP_WISHLIST_OK_TEXT"), 0);
}

bool NewWishList::deleteWishList(int id, bool silent)
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare(QStringLiteral("delete FROM pdb_periodical_recording where id = ?"));
    query.addBindValue(id);
    const bool first = query.exec();
    query.prepare(QStringLiteral(
        "delete FROM relation_sendung_wishlist where pdb_periodical_recording_id = ?"));
    query.addBindValue(id);
    const bool second = query.exec();
    const bool deleted = first && second;
    if (deleted)
        FilterManager::instance()->updateGroupModel(FilterManager::BroadcastWishList);
    if (!silent) {
        if (deleted)
            BrowseDialogForm::showNotice(noticeHost(), tr("TEXT_POPUP_DELETE_WISHLIST_OK_TITEL"),
                                         tr("TEXT_POPUP_DELETE_WISHLIST_OK_TEXT"), 2);
        else
            BrowseDialogForm::showNotice(noticeHost(), tr("TEXT_POPUP_GENERAL_FAIL_TITEL"),
                                         tr("TEXT_POPUP_WISHLIST_NOT_DELETED_WARN_TEXT"), 1);
    }
    return deleted;
}
