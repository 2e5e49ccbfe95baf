/*
 * Tests the dialog that recommends a station, broadcast or podcast by e-mail, from the address
 * check to the request sent and the popup that reports the outcome. The shared host widget is
 * parent to the dialogs and is searched for popups, while a fake web service plays the server and
 * records what arrives. The rows are inserted once before the first test; popups, service state
 * and the stored sender are cleared before each one. A typical test opens a dialog, fills the two
 * addresses, calls onOk and waits for a popup with a certain title. Two tests install the German
 * texts, which then stay, so they have to come after those that expect bare text keys.
 */
#include "apppaths.h"
#include "cinternet.h"
#include "database.h"
#include "fader.h"
#include "fakewebservice.h"
#include "label.h"
#include "lineedit.h"
#include "multitextedit.h"
#include "playerpopup.h"
#include "programtexts.h"
#include "recommendstation.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QFontMetrics>
#include <QImage>
#include <QPointer>

using SqlTest::exec;

namespace
{
// Titles are compared by text key, which is what the dialog shows as long as no program texts are
// installed.
const QString kTitleKey = QStringLiteral("TEXT_POPUP_EMPFEHLEN_TITEL: ");
const QString kSenderKey = QString::fromLatin1(RecommendStation::SenderKey);

// Marks a probe field of its own and compares style sheets, so the test needs no copy of the error
// style and follows it when it changes.
bool hasErrorStyle(const LineEdit* field)
{
    LineEdit probe;
    probe.setErrorStyle(true);
    return field->styleSheet() == probe.styleSheet();
}

// A label keeps its own face (skin font 32); marked, its ink differs visibly from the plain one.
bool inLook(const Label* label, bool marked)
{
    // The reference is read from the atlas on each call, so it belongs to the skin loaded at that
    // moment.
    const Font* plain = SkinAtlas::instance()->font(32);
    const QColor ink = label->palette().color(label->foregroundRole());
    const QColor plainInk = plain->color();
    // Sum of the differences in red, green and blue, from 0 to 765. A marked label needs at least
    // 96, for example 32 in each channel; an unmarked one has to match exactly.
    const int distance = qAbs(ink.red() - plainInk.red()) + qAbs(ink.green() - plainInk.green()) +
                         qAbs(ink.blue() - plainInk.blue());
    // The comparison as QFont covers face, size and weight but no colour. The colour is checked
    // apart: the skin font's own colour has to agree with the palette ink.
    return QFont(*label->skinFont()) == QFont(*plain) && label->skinFont()->color() == ink &&
           (marked ? distance >= 96 : distance == 0);
}

// Returns -1 for images of different size, which also fails a caller that asks for a minimum
// number of changed pixels.
int differingPixels(const QImage& one, const QImage& other)
{
    if (one.size() != other.size())
        return -1;
    int count = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            count += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
    return count;
}
} // namespace

class RecommendStationTest : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    // Declared after the service and therefore destroyed before it, together with the dialogs it
    // still owns.
    QWidget m_host;
    // Row id of the broadcast, given by the database on insertion; 0 until initTestCase has run.
    int m_broadcastId = 0;

    // The host owns the dialog, which can also vanish by itself after it was sent or closed. Tests
    // therefore hold the result in a QPointer rather than a bare pointer.
    RecommendStation* open(int itemId, int kind)
    {
        auto* dialog = new RecommendStation(itemId, kind, &m_host);
        dialog->buildFrame();
        dialog->show();
        return dialog;
    }

    // Searches the whole tree below the host and returns the first match, or null. The null result
    // lets QTRY_VERIFY poll it until the popup turns up.
    PlayerPopup* popupTitled(const QString& title) const
    {
        for (PlayerPopup* popup : m_host.findChildren<PlayerPopup*>())
            if (popup->titleLabel()->text() == title)
                return popup;
        return nullptr;
    }

    // Uses setText, which does not pass through the filter for typed keys, so faulty addresses can
    // be put in as well.
    static void fill(RecommendStation* dialog, const QString& sender, const QString& recipient)
    {
        dialog->senderField()->setText(sender);
        dialog->recipientField()->setText(recipient);
    }

private slots:
    void initTestCase()
    {
        // A failed check in here makes Qt Test skip all the test functions, so none runs without
        // service or database.
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("default"));
        m_host.resize(700, 500);
        // The host has to be on screen, because a child's isVisible() is true only if its parents
        // are shown too.
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
        // Station 1 is reached through its channel 5: tests pass the channel id and expect the
        // station's name in the title.
        exec("insert into rdb_stations (id, name) values (1, 'Welle')");
        exec("insert into rdb_channels (id, station_id, name, changetime) values "
             "(5, 1, 'Live', '')");
        // The listener's own stations are addressed with 1000000 added, so this row is opened as
        // 1000007.
        exec("insert into rdb_user_stations (id, name, stream_url) values "
             "(7, 'Mein Radio', 'http://127.0.0.1:9/live')");
        exec("insert into pdb_podcasts (id, url, titel, podcast_status) values "
             "(3, 'http://127.0.0.1:9/feed', 'Hörspiel', 1)");
        // The row has two numbers: the id given by the database opens the dialog, while sendung_id
        // 901 is what the request has to carry.
        m_broadcastId = exec("insert into pdb_sendungen (channel_id, sendung_id, sendung_name, "
                             "datum, dauer, status) values (12, 901, 'Abendjazz', "
                             "'2030-01-07T20:00:00', 3600, 0)")
                            .lastInsertId()
                            .toInt();
    }

    void init()
    {
        m_service.reset();
        // A popup left by an earlier test would satisfy popupTitled at once and let a later test
        // pass without its own popup.
        qDeleteAll(m_host.findChildren<PlayerPopup*>());
        // An empty sender is the starting point the tests rely on, both for the empty field and
        // for proving that a refused input stored nothing.
        Database::instance()->setSysVal(kSenderKey, QString(), true);
    }

    void storedSenderIsFilledIn()
    {
        Database::instance()->setSysVal(kSenderKey, "ich@example.org", true);
        QPointer<RecommendStation> dialog = open(5, RecommendStation::Station);
        QCOMPARE(dialog->senderField()->text(), QString("ich@example.org"));
        QVERIFY(dialog->recipientField()->text().isEmpty());
        dialog->onClose();
    }

    void addressFieldsTakeOnlyAddresses()
    {
        QPointer<RecommendStation> dialog = open(5, RecommendStation::Station);
        dialog->senderField()->setFocus();
        QTest::keyClicks(dialog->senderField(), "a b@c,d.org");
        QCOMPARE(dialog->senderField()->text(), QString("ab@cd.org"));
        dialog->onClose();
    }

    // Refused input marks the faulty fields, focuses the first one and sends nothing.
    void invalidAddressesAreMarked_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("senderMarked");
        QTest::addColumn<bool>("recipientMarked");
        QTest::newRow("both empty") << ""
                                    << "" << true << true;
        QTest::newRow("no recipient") << "ich@example.org"
                                      << "" << false << true;
        QTest::newRow("no sender") << ""
                                   << "du@example.org" << true << false;
        // The recipient is empty here too, yet only the malformed sender is expected to be marked,
        // unlike in the row where both are empty.
        QTest::newRow("sender without @") << "ich"
                                          << "" << true << false;
        // An address that ends in a dot, with nothing after it, counts as incomplete.
        QTest::newRow("unfinished recipient") << "ich@example.org"
                                              << "du@example." << false << true;
    }
    void invalidAddressesAreMarked()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(bool, senderMarked);
        QFETCH(bool, recipientMarked);
        QPointer<RecommendStation> dialog = open(5, RecommendStation::Station);
        fill(dialog, sender, recipient);
        dialog->onOk();
        QCOMPARE(hasErrorStyle(dialog->senderField()), senderMarked);
        QVERIFY(inLook(dialog->senderLabel(), senderMarked));
        QCOMPARE(hasErrorStyle(dialog->recipientField()), recipientMarked);
        QVERIFY(inLook(dialog->recipientLabel(), recipientMarked));
        // Each row marks at least one field, so when the sender is unmarked the recipient is the
        // one to be focused.
        LineEdit* focused = senderMarked ? dialog->senderField() : dialog->recipientField();
        QCOMPARE(dialog->focusWidget(), focused);
        // The whole content is selected, so typing replaces the faulty address at once. For an
        // empty field both sides are empty.
        QCOMPARE(focused->selectedText(), focused->text());
        QVERIFY(!dialog->request());
        QVERIFY(!dialog->fader()->isFadingOut());
        // The sender is remembered only when the input is accepted, not on a refused OK.
        QVERIFY(Database::instance()->getSysVal(kSenderKey, true).isEmpty());
        QTest::qWait(50); // nothing happens: no request
        QVERIFY(m_service.serviceRequests().isEmpty());
        dialog->onClose();
    }

    // What the request carries per kind, and the title naming the item.
    void recommendationIsSent_data()
    {
        // The kind and typ columns use different numbers: kinds 0, 1 and 2 are sent as typ 1, 4
        // and 5.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("extra");
        QTest::newRow("station") << 0 << 5 << kTitleKey + "Welle"
                                 << "1"
                                 << "5"
                                 << "";
        // The id with its offset goes out unchanged; it is not reduced to row number 7.
        QTest::newRow("own station") << 0 << 1000007 << kTitleKey + "Mein Radio"
                                     << "1"
                                     << "1000007"
                                     << "";
        // The -1 is replaced by m_broadcastId in the test. This is the one kind with extra data,
        // the start time of the broadcast.
        QTest::newRow("broadcast") << 1 << -1 << kTitleKey + "Abendjazz"
                                   << "4"
                                   << "901"
                                   << "2030-01-07T20:00:00";
        QTest::newRow("podcast") << 2 << 3 << kTitleKey + QString::fromUtf8("Hörspiel") << "5"
                                 << "3"
                                 << "";
    }
    void recommendationIsSent()
    {
        QFETCH(int, kind);
        QFETCH(int, itemId);
        QFETCH(QString, title);
        QFETCH(QString, typ);
        QFETCH(QString, id);
        QFETCH(QString, extra);
        if (itemId < 0)
            itemId = m_broadcastId;
        m_service.setServiceReply("Recommend", "<Resp>1</Resp>");
        QPointer<RecommendStation> dialog = open(itemId, kind);
        QCOMPARE(dialog->titleText(), title);
        fill(dialog, "ich@example.org", "du@example.org");
        // Umlaut, angle brackets, ampersand and quotes would break a request that did not escape
        // them; the last check wants them back unchanged.
        dialog->messageField()->setPlainText("Hör mal <rein> & \"staune\"");
        dialog->onOk();
        QVERIFY(dialog->request());
        // The sender is already stored while the request is still running, before any answer has
        // come.
        QCOMPARE(Database::instance()->getSysVal(kSenderKey, true), QString("ich@example.org"));
        QTRY_VERIFY(popupTitled("TEXT_POPUP_EMPFEHLEN_OK_TITEL"));
        // The dialog fades out after success and may be gone by the time the popup is found, so
        // null is tested before the fader is touched.
        QVERIFY(dialog.isNull() || dialog->fader()->isFadingOut());

        const QList<FakeWebRequest> sent = m_service.serviceRequests("Recommend");
        // QCOMPARE leaves the test when it fails, which protects the access to sent[0] below.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].element("senderAdr"), QString("ich@example.org"));
        QCOMPARE(sent[0].element("receiverAdr"), QString("du@example.org"));
        QCOMPARE(sent[0].element("typ"), typ);
        QCOMPARE(sent[0].element("id"), id);
        QCOMPARE(sent[0].element("zusatzinfo"), extra);
        QCOMPARE(sent[0].element("nachricht"), QString::fromUtf8("Hör mal <rein> & \"staune\""));
    }

    // A refused recommendation keeps the dialog for another try; the answer shows it again.
    void refusedRecommendationCanBeSentAgain()
    {
        // The queued answer is used up by the first request; the second one then gets the standing
        // reply set below.
        m_service.queueServiceAnswer("Recommend", FakeWebService::serviceAnswer("<Resp>0</Resp>"));
        m_service.setServiceReply("Recommend", "<Resp>1</Resp>");
        QPointer<RecommendStation> dialog = open(5, RecommendStation::Station);
        fill(dialog, "ich@example.org", "du@example.org");
        dialog->onOk();
        dialog->onOk(); // a second OK while the first one runs sends nothing more
        QTRY_VERIFY(popupTitled("TEXT_POPUP_EMPFEHLEN_FAIL_TITEL"));
        PlayerPopup* failure = popupTitled("TEXT_POPUP_EMPFEHLEN_FAIL_TITEL");
        QCOMPARE(failure->kind(), 1);
        QCOMPARE(failure->answers().size(), 1);
        QCOMPARE(m_service.serviceRequests("Recommend").size(), 1);
        QVERIFY(!dialog->request());
        // After a refusal the finished request is released and the dialog does not fade, which is
        // what makes another onOk possible.
        QVERIFY(!dialog->fader()->isFadingOut());
        QCOMPARE(Database::instance()->getSysVal(kSenderKey, true), QString("ich@example.org"));

        // Hidden first, so that being visible afterwards can only come from the popup's answer.
        dialog->hide();
        emit failure->answers().first()->clicked();
        QVERIFY(dialog->isVisible());
        dialog->onOk();
        QTRY_VERIFY(popupTitled("TEXT_POPUP_EMPFEHLEN_OK_TITEL"));
        // Two in total: the refused one and the repeat. The second OK pressed during the first
        // request added none.
        QCOMPARE(m_service.serviceRequests("Recommend").size(), 2);
    }

    void serviceErrorFails()
    {
        // An HTTP error ends in the same failure popup as a refusal by the service.
        m_service.setServiceAnswer("Recommend", FakeWebReply::withStatus(500));
        QPointer<RecommendStation> dialog = open(5, RecommendStation::Station);
        fill(dialog, "ich@example.org", "du@example.org");
        dialog->onOk();
        QTRY_VERIFY(popupTitled("TEXT_POPUP_EMPFEHLEN_FAIL_TITEL"));
        QVERIFY(!dialog->fader()->isFadingOut());
        dialog->onClose();
    }

    // The title names a station or broadcast by the plain text of its HTML, a podcast by its
    // title as stored (plain text already).
    void titleNamesTheItemAsThePagesDo()
    {
        // The entity becomes "&" and the tag "<im>" disappears, which leaves "Rock & Pop".
        exec("insert into rdb_stations (id, name) values (2, 'Rock &amp; Pop <im>')");
        exec("insert into rdb_channels (id, station_id, name, changetime) values "
             "(6, 2, 'Live', '')");
        // Only "<im>" is taken as a tag. The "<" before the 2 stays, and the two spaces around the
        // removed tag become one.
        const int broadcast = exec("insert into pdb_sendungen (channel_id, sendung_id, "
                                   "sendung_name, datum, dauer, status) values (12, 902, "
                                   "'Jazz <im> Keller 1 < 2', '2030-01-08T20:00:00', 3600, 0)")
                                  .lastInsertId()
                                  .toInt();
        exec("insert into pdb_podcasts (id, url, titel, podcast_status) values "
             "(4, 'http://127.0.0.1:9/feed4', 'A &amp; B', 1)");
        const QList<std::pair<QPointer<RecommendStation>, QString>> titles = {
            {open(6, RecommendStation::Station), "Rock & Pop"},
            {open(broadcast, RecommendStation::Broadcast), "Jazz Keller 1 < 2"},
            {open(4, RecommendStation::Podcast), "A &amp; B"}};
        for (const auto& [dialog, name] : titles) {
            QCOMPARE(dialog->titleText(), kTitleKey + name);
            dialog->onClose();
        }
    }

    // The texts stay installed.
    void germanTextsFollowALanguageChange()
    {
        // Opened before the texts are installed, so labels and title have to change while the
        // dialog is up. The title keeps the item's name behind the new wording.
        QPointer<RecommendStation> dialog = open(5, RecommendStation::Station);
        QVERIFY(installProgramTexts());
        QTRY_COMPARE(dialog->senderLabel()->text(), QString("Ihre E-Mail:"));
        QCOMPARE(dialog->titleText(), QString("Empfehlen: Welle"));
        dialog->onClose();
    }

    // Marked, the German labels keep their weight, show their whole text at the dialog's size and
    // are drawn in another ink.
    void markedLabelsShowTheirWholeText()
    {
        QVERIFY(installProgramTexts());
        QPointer<RecommendStation> dialog = open(5, RecommendStation::Station);
        QTRY_COMPARE(dialog->recipientLabel()->text(), QString::fromUtf8("E-Mail des Empfängers:"));
        const QList<Label*> labels = {dialog->senderLabel(), dialog->recipientLabel()};
        QList<QImage> plain;
        // The pictures have to be taken before onOk marks the labels, as they are the reference
        // for the pixel comparison.
        for (Label* label : labels)
            plain.append(label->grab().toImage());
        dialog->onOk(); // both addresses empty: both marked
        for (Label* label : labels) {
            // Width of the full text in the label's current font. The check is repeated for a
            // while because the layout may settle only after the marking.
            const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
            QTRY_VERIFY2(label->contentsRect().width() >= needed,
                         qPrintable(QString("%1: %2 of %3 pixels")
                                        .arg(label->text())
                                        .arg(label->contentsRect().width())
                                        .arg(needed)));
        }
        for (Label* label : labels) {
            QCOMPARE(label->font().weight(), SkinAtlas::instance()->font(32)->weight());
            QVERIFY(inLook(label, true));
            // The mark shows: the label's ink is drawn in another colour.
            const int changed = differingPixels(plain.takeFirst(), label->grab().toImage());
            QVERIFY2(changed >= 20,
                     qPrintable(QString("%1: %2 pixels differ").arg(label->text()).arg(changed)));
        }
        dialog->onClose();
    }
};

// The class with Q_OBJECT lives in this source file, so its generated moc code has to be included
// below.
QL_TEST_WIDGETS_MAIN(RecommendStationTest)
#include "tst_recommendstation.moc"
