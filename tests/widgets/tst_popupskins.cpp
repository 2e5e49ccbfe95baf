#include "bubblepopup.h"
#include "darkendisplay.h"
#include "firsthelppopup.h"
#include "label.h"
#include "plainhost.h"
#include "playerpopup.h"
#include "popupskin.h"
#include "popupwidget.h"
#include "programtexts.h"
#include "skinfixture.h"
#include "testenv.h"
#include "tooltippopup.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QtTest>

// The popups on the real default skin, and on a skin that delivers no pictures at all.
class tst_PopupSkins : public QObject
{
    Q_OBJECT

private slots:
    void everyPopupOpens_data();
    void everyPopupOpens();
    void answersShowWholeInEveryState_data();
    void answersShowWholeInEveryState();
};

void tst_PopupSkins::everyPopupOpens_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("default skin") << "default";
    QTest::newRow("no pictures") << "none";
}

void tst_PopupSkins::everyPopupOpens()
{
    QFETCH(QString, skin);
    const bool pictures = skin == "default";
    SkinAtlas* atlas = nullptr;
    if (pictures) {
        atlas = SkinFixture::load(skin);
    } else {
        SkinAtlas::destroyInstance();
        atlas = SkinAtlas::instance();
    }
    PlainHost host;

    for (int kind = 0; kind <= 5; ++kind) {
        auto* popup = new PlayerPopup("Title", "Text", kind, host.content);
        const int picture = kind == 1 || kind == 5 ? 170 : 169;
        QCOMPARE(popup->size(), QSize(atlas->width(picture), atlas->height(picture)));
        if (pictures) {
            QVERIFY(!popup->size().isEmpty());
            const QImage image = PopupSkin::paintedImage(popup);
            QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 10).alpha(), 255);
        }
        delete popup;
    }

    // Animations by a real strip, an id beyond the skin's range and none.
    for (int animation : {193, 400, -1}) {
        auto* big = new PlayerPopupBig("Title", "Text", 5, host.content);
        big->setAnimation(animation);
        big->grab();
        delete big;
    }

    QPointer<PopupWidget> dialog = new PopupWidget(host.content);
    dialog->buildFrame();
    dialog->show();
    const QImage frame = PopupSkin::paintedImage(dialog);
    if (pictures) {
        // An opaque card: edges and middle.
        for (const QPoint& p : {QPoint(frame.width() / 2, 1), QPoint(1, frame.height() / 2),
                                QPoint(frame.width() / 2, frame.height() / 2),
                                QPoint(frame.width() - 2, frame.height() - 10)})
            QCOMPARE(frame.pixelColor(p).alpha(), 255);
    }
    QCOMPARE(DarkenDisplay::shape(QSize(40, 30)).size(), QSize(40, 30));

    auto* bubble = new BubblePopup(true, "Help", host.content, 240);
    QCOMPARE(bubble->width(), 240);
    bubble->grab();
    delete bubble;
    auto* help = new FirstHelpPopup(3, host.content);
    QCOMPARE(help->size(), QSize(416, 266));
    help->grab();
    auto* tip = new TooltipPopup(10, 10, 27, "00:01:00", host.content);
    tip->grab();
    delete host.content;
    QVERIFY(!dialog);
}

// A question's answers on the default skin, as the station change and the quit ask them: the
// focused and the hovered answer are drawn larger, and each stays whole in every state, inside
// its row and clear of the separator beside it (the station change's answers ran past the row's
// end and under the separator).
void tst_PopupSkins::answersShowWholeInEveryState_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("station change") << QStringList{QString::fromUtf8("Weiter aufnehmen"),
                                                   QString::fromUtf8("Aufnahme beenden")};
    QTest::newRow("quit") << QStringList{QString::fromUtf8("Ja"), QString::fromUtf8("Nein")};
}

void tst_PopupSkins::answersShowWholeInEveryState()
{
    QFETCH(QStringList, texts);
    SkinFixture::load("default");
    // The program's texts: the separator is a "|".
    QVERIFY(installProgramTexts());
    PlainHost host;
    auto* popup = new PlayerPopup("Senderwechsel", "Text", 4, host.content);
    QList<Label*> answers;
    for (int i = 0; i < texts.size(); ++i)
        answers << popup->addButton(i + 1, texts.at(i));
    popup->show();
    QWidget* row = popup->answerRow();
    row->layout()->activate();
    for (Label* answer : answers) {
        for (int state : {0, 1, 2, 3}) {
            answer->setFontState(state);
            const int needed = QFontMetrics(answer->font()).horizontalAdvance(answer->text());
            QVERIFY2(answer->width() >= needed,
                     qPrintable(QStringLiteral("%1 in state %2: %3 wide, the text needs %4")
                                    .arg(answer->text())
                                    .arg(state)
                                    .arg(answer->width())
                                    .arg(needed)));
        }
        answer->setFontState(0);
    }
    // Left to right: answer, separator, answer; each inside the row, none over its neighbour.
    QList<QWidget*> shown;
    for (int i = 0; i < row->layout()->count(); ++i)
        if (QWidget* widget = row->layout()->itemAt(i)->widget())
            shown << widget;
    QCOMPARE(shown.size(), 2 * texts.size() - 1);
    for (int i = 0; i < shown.size(); ++i) {
        const QRect place = shown.at(i)->geometry();
        QVERIFY2(row->rect().contains(place),
                 qPrintable(QStringLiteral("%1 at %2..%3 leaves its row of %4 px")
                                .arg(qobject_cast<Label*>(shown.at(i))->text())
                                .arg(place.left())
                                .arg(place.right())
                                .arg(row->width())));
        if (i > 0)
            QVERIFY2(shown.at(i - 1)->geometry().right() < place.left(),
                     qPrintable(qobject_cast<Label*>(shown.at(i))->text() + " overlaps " +
                                qobject_cast<Label*>(shown.at(i - 1))->text()));
    }
    // The row lies on the popup's card.
    QVERIFY(QRect(QPoint(0, 0), popup->size()).adjusted(6, 0, -6, 0).contains(row->geometry()));
    delete popup;
}

QL_TEST_WIDGETS_MAIN(tst_PopupSkins)
#include "tst_popupskins.moc"
