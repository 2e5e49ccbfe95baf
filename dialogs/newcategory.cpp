/*
 * Files one station, broadcast, recording or podcast under a user category, either picked from a
 * list or typed in. The object's kind selects the link table, and the link statements are built
 * from that table's names with the ids bound as values. fillCategories chooses the starting mode,
 * and the radio buttons then switch between the two inputs. onOk removes or replaces the link,
 * first finding or creating the category if a name was typed, and then refreshes the filter
 * models. Since linkTo clears the old links before it inserts, saving here leaves an object with
 * one category at most.
 */
#include "newcategory.h"

#include "combobox.h"
#include "database.h"
#include "dbtransaction.h"
#include "filtermanager.h"
#include "lineedit.h"
#include "playerpopup.h"
#include "radiobutton.h"

#include <QEvent>
#include <QGridLayout>
#include <QSpacerItem>
#include <QSqlQuery>
#include <QVariant>

namespace
{
constexpr int kButtonFont = 32;
constexpr int kFieldFont = 34;
constexpr int kFieldWidth = 175;
constexpr int kFieldHeight = 22;

// The table linking objects of a kind to categories, and its object column.
struct LinkTable {
    const char* table;
    const char* column;
};

// Broadcasts and recordings share a table. An unknown kind gives null, which callers must check:
// they then preselect nothing, delete nothing and report a link as failed.
const LinkTable* linkTable(int kind)
{
    static const LinkTable channel{"relation_channel_user_genre", "channel_id"};
    static const LinkTable broadcast{"relation_sendung_user_genre", "sendung_id"};
    static const LinkTable podcast{"relation_podcast_user_genre", "podcast_id"};
    switch (kind) {
    case NewCategory::Station:
        return &channel;
    case NewCategory::Broadcast:
    case NewCategory::Recording:
        return &broadcast;
    case NewCategory::Podcast:
        return &podcast;
    default:
        return nullptr;
    }
}

// A statement on a link table: "%1" is the table, "%2" its object column.
QSqlQuery linkQuery(const LinkTable& link, const char* statement)
{
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // constants above. The question marks remain for the caller to bind, in the order of the
    // statement.
    QSqlQuery query(Database::instance()->connection());
    query.prepare(
        QString::fromLatin1(statement).arg(QLatin1String(link.table), QLatin1String(link.column)));
    return query;
}

void addSpacer(QGridLayout* grid, int row, int column, int width, int height,
               QSizePolicy::Policy vertical = QSizePolicy::Fixed, int columnSpan = 1)
{
    grid->addItem(new QSpacerItem(width, height, QSizePolicy::Fixed, vertical), row, column, 1,
                  columnSpan);
}
} // namespace

NewCategory::NewCategory(int objectId, int kind, QWidget* host)
    : PopupWidget(host), m_objectId(objectId), m_kind(kind), m_host(host)
{
}

QString NewCategory::titleText() const
{
    return tr("TEXT_POPUP_KATEG_TITEL");
}

QString NewCategory::buttonText() const
{
    return tr("TEXT_POPUP_ADD");
}

void NewCategory::buildContent(QWidget* container)
{
    m_newButton = new RadioButton(kButtonFont, tr("TEXT_POPUP_KATEG_NEW"), container);
    m_name = new LineEdit(kFieldFont, QString(), container);
    m_name->setMinimumSize(kFieldWidth, kFieldHeight);
    m_name->setAccessibleName(m_newButton->text());
    m_chooseButton = new RadioButton(kButtonFont, tr("TEXT_POPUP_KATEG_CHOOSE"), container);
    m_categories = new ComboBox(kFieldFont, container);
    m_categories->setMinimumSize(kFieldWidth, kFieldHeight);
    m_categories->setAccessibleName(m_chooseButton->text());

    auto* grid = new QGridLayout(container);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(40, 0, 40, 0);
    addSpacer(grid, 0, 0, 1, 11);
    grid->addWidget(m_chooseButton, 1, 0, 1, 2);
    addSpacer(grid, 2, 0, 3, 20, QSizePolicy::Minimum);
    grid->addWidget(m_categories, 2, 1);
    addSpacer(grid, 3, 0, 1, 20, QSizePolicy::Fixed, 2);
    grid->addWidget(m_newButton, 4, 0, 1, 2);
    addSpacer(grid, 5, 0, 3, 20, QSizePolicy::Minimum);
    grid->addWidget(m_name, 5, 1);
    addSpacer(grid, 6, 0, 1, 30);

    // Starts in the mode for a new name; fillCategories, called next, changes this when there are
    // categories to choose from.
    m_chooseButton->setEnabled(false);
    m_categories->setEnabled(false);
    m_newButton->setChecked(true);
    m_name->setEnabled(true);
    fillCategories();
    connect(m_newButton, &RadioButton::clicked, this, &NewCategory::slotRadioButtonClicked);
    connect(m_chooseButton, &RadioButton::clicked, this, &NewCategory::slotRadioButtonClicked);
}

void NewCategory::fillCategories()
{
    // No category has this id, so an object without a link keeps the first entry selected.
    int current = -1;
    if (const LinkTable* link = linkTable(m_kind)) {
        QSqlQuery query = linkQuery(*link, "select genre_id from %1 where %2 = ?");
        query.addBindValue(m_objectId);
        if (query.exec() && query.next())
            current = query.value(0).toInt();
    }

    m_categories->clear();
    m_categories->addItem(tr("TEXT_POPUP_KATEG_CHOOSE_NO"));
    QSqlQuery query(Database::instance()->connection());
    query.exec(QStringLiteral("select name, id from define_user_genre"));
    while (query.next()) {
        const int id = query.value(1).toInt();
        // The id is stored as text, which onOk converts back with toInt.
        m_categories->addItem(query.value(0).toString(), QString::number(id));
        if (id == current)
            m_categories->setCurrentIndex(m_categories->count() - 1);
    }

    // The "no category" entry is always there, so a count of 1 means that no category exists and
    // only typing a name is possible. With three categories the count is 4 and choosing becomes
    // the default.
    const bool choice = m_categories->count() > 1;
    m_newButton->setGrayed(false);
    m_chooseButton->setGrayed(!choice);
    m_chooseButton->setEnabled(choice);
    m_categories->setEnabled(choice);
    m_name->setEnabled(!choice);
    (choice ? m_chooseButton : m_newButton)->setChecked(true);
}

void NewCategory::slotRadioButtonClicked(bool)
{
    // The clicked button is told by sender(), not by the checked flag. The name field is enabled
    // before it gets the focus because a disabled widget cannot take it.
    if (sender() == m_newButton) {
        m_categories->setEnabled(false);
        m_name->setEnabled(true);
        m_name->setFocus(Qt::OtherFocusReason);
    } else if (sender() == m_chooseButton) {
        m_categories->setEnabled(true);
        m_name->setEnabled(false);
        m_chooseButton->setGrayed(false);
    }
}

void NewCategory::onOk()
{
    if (m_chooseButton->isChecked()) {
        // The first entry (no item data) stands for no category.
        const int categoryId = m_categories->currentData().toInt();
        // Choosing the first entry takes the object out of its category. For a real category,
        // isLinked is asked first, so an unchanged choice is confirmed without rewriting the link.
        if (categoryId <= 0) {
            removeLink();
            confirm(m_categories->currentText());
        } else if (isLinked(categoryId) || linkTo(categoryId)) {
            confirm(m_categories->currentText());
        }
    } else {
        const QString typed = m_name->text();
        // The trimmed name is what is looked up and stored, so " Jazz " finds an existing "Jazz".
        const QString name = typed.trimmed();
        // An empty name keeps the dialog open: the field is marked and focused, and the return
        // skips the model updates and the base class's onOk.
        if (name.isEmpty()) {
            m_newButton->setHighlighted(true);
            m_name->setErrorStyle(true);
            m_name->setFocus(Qt::OtherFocusReason);
            m_name->selectAll();
            return;
        }
        bool linked = false;
        {
            // A new category stays only with its link.
            DbTransaction transaction;
            const int categoryId = categoryNamed(name);
            // The chain stops at the first failure, so commit is reached only with a valid id and
            // a stored link. The enclosing block ends the transaction object's life before the
            // filter models are updated.
            linked = categoryId > 0 && linkTo(categoryId) && transaction.commit();
        }
        // Both kinds use the broadcast link table, so the group of the user's own recording
        // categories is updated for either.
        if (m_kind == Broadcast || m_kind == Recording)
            FilterManager::instance()->updateGroupModel(FilterManager::RecordingMy);
        if (linked)
            confirm(typed);
    }
    FilterManager::instance()->updateModel();
    PopupWidget::onOk();
}

// Returns the id of an existing category of that name before trying to insert one, so typing a
// known name adds no duplicate. The result is 0 when the insert fails, and onOk then makes no
// link.
int NewCategory::categoryNamed(const QString& name)
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare(QStringLiteral("select id from define_user_genre where name = ?"));
    query.addBindValue(name);
    if (query.exec() && query.next())
        return query.value(0).toInt();
    query.prepare(QStringLiteral("insert into define_user_genre ( name ) values ( ? )"));
    query.addBindValue(name);
    return query.exec() ? query.lastInsertId().toInt() : 0;
}

// False for an unknown kind as well; onOk then goes on to linkTo, which refuses it too.
bool NewCategory::isLinked(int categoryId)
{
    const LinkTable* link = linkTable(m_kind);
    if (!link)
        return false;
    QSqlQuery query = linkQuery(*link, "select count(%2) from %1 where %2 = ? and genre_id = ?");
    query.addBindValue(m_objectId);
    query.addBindValue(categoryId);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

// Deletes by object id alone, so every category link of the object goes, whichever category it
// names.
void NewCategory::removeLink()
{
    if (const LinkTable* link = linkTable(m_kind)) {
        QSqlQuery query = linkQuery(*link, "delete from %1 where %2 = ?");
        query.addBindValue(m_objectId);
        query.exec();
    }
}

bool NewCategory::linkTo(int categoryId)
{
    const LinkTable* link = linkTable(m_kind);
    if (!link)
        return false;
    // Without the new link the old one stays.
    DbTransaction transaction;
    // Delete and insert belong to one transaction, so a failed insert does not cost the object its
    // old category.
    removeLink();
    QSqlQuery query = linkQuery(*link, "insert into %1 ( %2, genre_id ) values ( ?, ? )");
    query.addBindValue(m_objectId);
    query.addBindValue(categoryId);
    const bool inserted = query.exec();
    // Releases the statement before the commit, since a database may refuse to commit while one is
    // still active. The result of exec is saved first.
    query.finish();
    return inserted && transaction.commit();
}

// The wording depends on the kind; an unknown kind would leave the text empty. Without a host no
// popup is made.
void NewCategory::confirm(const QString& name)
{
    QString text;
    switch (m_kind) {
    case Station:
        text = tr("TEXT_POPUP_KATEG_OK_TEXT\n\"%1\".").arg(name);
        break;
    case Broadcast:
    case Recording:
        text = tr("TEXT_POPUP_KATEG_OK_TEXT_REC\n\"%1\".").arg(name);
        break;
    case Podcast:
        text = tr("TEXT_POPUP_KATEG_OK_TEXT_PODCAST\n\"%1\".").arg(name);
        break;
    default:
        break;
    }
    if (m_host)
        new PlayerPopup(tr("TEXT_POPUP_KATEG_OK_TITEL"), text, 0, m_host);
}

void NewCategory::changeEvent(QEvent* event)
{
    // A language change can arrive before buildContent has made the buttons, hence the test of
    // m_newButton.
    if (event->type() == QEvent::LanguageChange && m_newButton) {
        m_newButton->setText(tr("TEXT_POPUP_KATEG_NEW"));
        m_chooseButton->setText(tr("TEXT_POPUP_KATEG_CHOOSE"));
    }
    PopupWidget::changeEvent(event);
}
