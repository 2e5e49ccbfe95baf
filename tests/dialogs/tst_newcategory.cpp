/*
 * Checks the dialog that puts a station, broadcast or podcast into a user category, either an
 * existing one or one newly named. Each test fills the category and link tables, opens the dialog
 * for an object id and a kind, confirms or closes it, and compares the tables and the confirmation
 * popup on the shared host. Apart from the last test, the program texts are not installed, so the
 * expected texts are the bare text keys. The last test installs them for good and therefore has to
 * stay last.
 */
#include "apppaths.h"
#include "browsedialogs.h"
#include "combobox.h"
#include "database.h"
#include "fader.h"
#include "label.h"
#include "lineedit.h"
#include "newcategory.h"
#include "playerpopup.h"
#include "programtexts.h"
#include "radiobutton.h"
#include "recommendstation.h"
#include "screendialoghost.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QPointer>

using SqlTest::exec;
using SqlTest::rows;
using SqlTest::value;

namespace
{
// Text of the box's first entry, which stands for no category. It is the bare key because no
// translation is installed while the tests using it run.
const QString kNoCategory = QStringLiteral("TEXT_POPUP_KATEG_CHOOSE_NO");

// Link table of each kind, as "table|column".
QString linkTable(int kind)
{
    // Kinds 0 and 3 are stations and podcasts; the other kind used here, 2, falls to the default
    // and means broadcasts. Callers split the result at the bar.
    switch (kind) {
    case 0:
        return "relation_channel_user_genre|channel_id";
    case 3:
        return "relation_podcast_user_genre|podcast_id";
    default:
        return "relation_sendung_user_genre|sendung_id";
    }
}

// The category ids the object is linked to.
QStringList linksOf(int kind, int objectId)
{
    // Table and column names cannot be bound as SQL values, so they are put into the text, while
    // the object id is bound. The ordering makes the list comparable, a doubled link would show up
    // as two entries, and an object without links gives an empty list.
    const QStringList table = linkTable(kind).split('|');
    QStringList ids;
    QSqlQuery query = exec(
        QString("select genre_id from %1 where %2 = ? order by genre_id").arg(table[0], table[1]),
        {objectId});
    while (query.next())
        ids << query.value(0).toString();
    return ids;
}

int categoryId(const QString& name)
{
    // Used for categories the dialog has created itself, whose id the test cannot know beforehand.
    return value("select id from define_user_genre where name = ?", {name}).toInt();
}

// A confirmed dialog fades out before it disappears, so it can still be asked right after onOk.
// This tells an accepted entry from a refused one without waiting.
bool closing(const NewCategory* dialog)
{
    return dialog->fader()->isFadingOut();
}
} // namespace

class NewCategoryTest : public QObject
{
    Q_OBJECT

    QWidget m_host;

    // The frame is built before the dialog is shown, and the host becomes its parent. Callers hold
    // the result in a QPointer, which turns null if the dialog is deleted.
    NewCategory* open(int objectId, int kind)
    {
        auto* dialog = new NewCategory(objectId, kind, &m_host);
        dialog->buildFrame();
        dialog->show();
        return dialog;
    }

    // The text of the newest confirmation on the host; empty without one.
    QString confirmation() const
    {
        // Takes the last popup found as the newest. That matters in newNameLinksTheObject, where
        // the popup of the first round may still be on the host in the second.
        const QList<PlayerPopup*> popups = m_host.findChildren<PlayerPopup*>();
        return popups.isEmpty() ? QString() : popups.last()->textLabel()->text();
    }

private slots:
    void initTestCase()
    {
        // The program folder is set before the database is asked for the first time in this test.
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("testplayer"));
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("default"));
        m_host.resize(700, 500);
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
    }

    // Runs before each test function and each data row. Emptying the four tables lets the tests
    // use fixed ids and total row counts, and deleting the popups keeps confirmation() from
    // returning an earlier test's text.
    void init()
    {
        qDeleteAll(m_host.findChildren<PlayerPopup*>());
        for (const char* table : {"define_user_genre", "relation_channel_user_genre",
                                  "relation_sendung_user_genre", "relation_podcast_user_genre"})
            exec(QString("delete from %1").arg(table));
    }

    void screenOpensTheDialogs()
    {
        ScreenDialogHost::setInstance(browseDialogs());
        QPointer<PopupWidget> category = ScreenDialogHost::instance()->openNewCategory(
            5, ScreenDialogHost::CategoryStation, &m_host);
        QVERIFY(qobject_cast<NewCategory*>(category));
        QVERIFY(category->isVisible());
        category->onClose();
        QPointer<PopupWidget> recommend = ScreenDialogHost::instance()->openRecommend(
            5, ScreenDialogHost::RecommendStationKind, &m_host);
        QVERIFY(qobject_cast<RecommendStation*>(recommend));
        QVERIFY(recommend->isVisible());
        recommend->onClose();
    }

    // With no categories stored there is nothing to choose: the box holds just the no-category
    // entry and is disabled with its radio button, and the dialog starts on naming a new one.
    void withoutCategoriesOnlyANewOneCanBeNamed()
    {
        QPointer<NewCategory> dialog = open(5, NewCategory::Station);
        QVERIFY(dialog->newButton()->isChecked());
        QVERIFY(!dialog->chooseButton()->isChecked());
        QVERIFY(!dialog->chooseButton()->isEnabled());
        QVERIFY(!dialog->categoryBox()->isEnabled());
        QVERIFY(dialog->nameField()->isEnabled());
        QCOMPARE(dialog->categoryBox()->count(), 1);
        QCOMPARE(dialog->categoryBox()->itemText(0), kNoCategory);
        dialog->onClose();
    }

    // A typed name creates the category once (blanks trimmed, quotes kept as text) and links the
    // object in its kind's table; the confirmation shows the name as typed.
    void newNameLinksTheObject_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("objectId");
        QTest::addColumn<QString>("confirmationKey");
        // The keys end in a line break because the confirmation is put together from this text,
        // the name in double quotes and a full stop. Each kind has its own key.
        QTest::newRow("own station") << 0 << 1000007 << "TEXT_POPUP_KATEG_OK_TEXT\n";
        QTest::newRow("broadcast") << 2 << 41 << "TEXT_POPUP_KATEG_OK_TEXT_REC\n";
        QTest::newRow("podcast") << 3 << 9 << "TEXT_POPUP_KATEG_OK_TEXT_PODCAST\n";
    }
    void newNameLinksTheObject()
    {
        QFETCH(int, kind);
        QFETCH(int, objectId);
        QFETCH(QString, confirmationKey);
        // The quotes and the SQL inside the name would end the statement early if the name were
        // pasted into it. The blanks at both ends separate the stored, trimmed name from the typed
        // one shown in the confirmation.
        const QString typed = "  Rock'n'Roll'); delete from define_user_genre; --  ";
        const QString stored = typed.trimmed();
        // The second round meets the category and the link made by the first. There must still be
        // one category and one link, so the name is reused and not added again.
        for (int round = 0; round < 2; ++round) {
            QPointer<NewCategory> dialog = open(objectId, kind);
            // Needed in the second round: the object is linked by then, and a linked object opens
            // on choosing from the box.
            dialog->newButton()->click();
            dialog->nameField()->setText(typed);
            dialog->onOk();
            QVERIFY(closing(dialog));
            QCOMPARE(rows("select name from define_user_genre"), QStringList{stored});
            QCOMPARE(linksOf(kind, objectId), QStringList{QString::number(categoryId(stored))});
            QCOMPARE(confirmation(), confirmationKey + "\"" + typed + "\".");
        }
    }

    void linkedObjectOpensOnItsCategory()
    {
        exec("insert into define_user_genre (id, name) values (3, 'Jazz'), (8, 'Klassik')");
        exec("insert into relation_podcast_user_genre (podcast_id, genre_id) values (9, 8)");
        QPointer<NewCategory> dialog = open(9, NewCategory::Podcast);
        QVERIFY(dialog->chooseButton()->isChecked());
        QVERIFY(dialog->categoryBox()->isEnabled());
        QVERIFY(!dialog->nameField()->isEnabled());
        // Two categories plus the no-category entry make 3. The entry's data holds the category
        // id, here 8 for Klassik.
        QCOMPARE(dialog->categoryBox()->count(), 3);
        QCOMPARE(dialog->categoryBox()->currentText(), QString("Klassik"));
        QCOMPARE(dialog->categoryBox()->currentData().toString(), QString("8"));

        // The two radio buttons switch the inputs in turn, so the box and the name field are not
        // enabled together.
        dialog->newButton()->click();
        QVERIFY(!dialog->categoryBox()->isEnabled());
        QVERIFY(dialog->nameField()->isEnabled());
        dialog->chooseButton()->click();
        QVERIFY(dialog->categoryBox()->isEnabled());
        QVERIFY(!dialog->nameField()->isEnabled());
        dialog->onClose();
    }

    // Choosing from the box: the same category changes nothing, another one moves the object,
    // the first entry takes it out; each confirms with the chosen text.
    void chosenCategoryReplacesTheLink_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("same") << "Jazz" << QStringList{"3"};
        QTest::newRow("other") << "Klassik" << QStringList{"8"};
        QTest::newRow("none") << kNoCategory << QStringList{};
    }
    void chosenCategoryReplacesTheLink()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, links);
        exec("insert into define_user_genre (id, name) values (3, 'Jazz'), (8, 'Klassik')");
        exec("insert into relation_channel_user_genre (channel_id, genre_id) values (5, 3)");
        // A second station in the same category. It must keep its link in each case, which shows
        // that the change is limited to the object of the dialog.
        exec("insert into relation_channel_user_genre (channel_id, genre_id) values (6, 3)");
        QPointer<NewCategory> dialog = open(5, NewCategory::Station);
        dialog->categoryBox()->setCurrentText(choice);
        dialog->onOk();
        QVERIFY(closing(dialog));
        QCOMPARE(linksOf(0, 5), links);
        QCOMPARE(linksOf(0, 6), QStringList{"3"});
        QCOMPARE(confirmation(), "TEXT_POPUP_KATEG_OK_TEXT\n\"" + choice + "\".");
        // Choosing from the box touches links only; even taking the object out leaves both
        // categories in place.
        QCOMPARE(value("select count(*) from define_user_genre").toInt(), 2);
    }

    // A category named like the first entry is a category all the same.
    void categoryNamedLikeNoCategoryIsChosen()
    {
        exec("insert into define_user_genre (id, name) values (4, ?)", {kNoCategory});
        QPointer<NewCategory> dialog = open(41, 2);
        // Both entries show the same text, so the category is selected by index. Linking to id 4
        // shows that the dialog does not recognise the no-category entry by its text.
        dialog->categoryBox()->setCurrentIndex(1);
        dialog->onOk();
        QCOMPARE(linksOf(2, 41), QStringList{"4"});
    }

    void emptyNameKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void emptyNameKeepsTheDialogOpen()
    {
        QFETCH(QString, typed);
        // The tables are empty here, so the dialog already starts on naming a new category and no
        // click is needed.
        QPointer<NewCategory> dialog = open(5, NewCategory::Station);
        dialog->nameField()->setText(typed);
        dialog->onOk();
        QVERIFY(!closing(dialog));
        QCOMPARE(value("select count(*) from define_user_genre").toInt(), 0);
        QCOMPARE(value("select count(*) from relation_channel_user_genre").toInt(), 0);
        QVERIFY(confirmation().isEmpty());
        // A fresh field in the error style supplies the expected style sheet, so its text is not
        // repeated here.
        LineEdit probe;
        probe.setErrorStyle(true);
        QCOMPARE(dialog->nameField()->styleSheet(), probe.styleSheet());
        dialog->onClose();
    }

    // A link that cannot be stored leaves the old link and creates no category; the dialog
    // closes without a confirmation.
    void failedLinkChangesNothing()
    {
        exec("insert into define_user_genre (id, name) values (3, 'Jazz')");
        exec("insert into relation_channel_user_genre (channel_id, genre_id) values (5, 3)");
        // Set up after the rows above, because the insert into the link table would otherwise be
        // refused as well.
        SqlTest::RefuseGuard refuse("insert", "relation_channel_user_genre", "1");
        QPointer<NewCategory> dialog = open(5, NewCategory::Station);
        dialog->newButton()->click();
        dialog->nameField()->setText("Neu");
        dialog->onOk();
        QVERIFY(closing(dialog));
        // The old link and the category list are both unchanged, so replacing the link and
        // creating "Neu" succeed or fail as one step.
        QCOMPARE(linksOf(0, 5), QStringList{"3"});
        QCOMPARE(rows("select name from define_user_genre"), QStringList{"Jazz"});
        QVERIFY(confirmation().isEmpty());
    }

    // Runs last: the texts stay installed.
    void germanTextsFollowALanguageChange()
    {
        // Opened before the texts are installed, so the buttons must change their wording in a
        // dialog that is already on screen. The change may arrive with a later event, hence the
        // waiting comparison.
        QPointer<NewCategory> dialog = open(5, NewCategory::Station);
        QVERIFY(installProgramTexts());
        QTRY_COMPARE(dialog->newButton()->text(), QString("Neue Kategorie anlegen"));
        QCOMPARE(dialog->chooseButton()->text(), QString::fromUtf8("Vorhandene Kategorie wählen"));
        dialog->nameField()->setText("Jazz");
        dialog->onOk();
        QCOMPARE(confirmation(),
                 QString::fromUtf8("Der Sender gehört jetzt zur Kategorie\n\"Jazz\"."));
    }
};

QL_TEST_WIDGETS_MAIN(NewCategoryTest)
#include "tst_newcategory.moc"
