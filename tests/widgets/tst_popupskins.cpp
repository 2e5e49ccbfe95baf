#include "bubblepopup.h"
#include "darkendisplay.h"
#include "firsthelppopup.h"
#include "label.h"
#include "plainhost.h"
#include "playerpopup.h"
#include "popupskin.h"
#include "popupwidget.h"
#include "skinfixture.h"
#include "testenv.h"
#include "tooltippopup.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

// The popups on the real default skin, and on a skin that delivers no pictures at all.
class tst_PopupSkins : public QObject
{
    Q_OBJECT

private slots:
    void everyPopupOpens_data();
    void everyPopupOpens();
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

// A question's answers on the default skin: the focused and the hovered answer are drawn larger,
// and each stays whole (the station change's answers lost their last letters).
void tst_PopupSkins::answersShowWholeInEveryState()
{
    SkinFixture::load("default");
    PlainHost host;
    auto* popup = new PlayerPopup("Senderwechsel", "Text", 4, host.content);
    const QList<Label*> answers{popup->addButton(1, QString::fromUtf8("Weiter aufnehmen")),
                                popup->addButton(2, QString::fromUtf8("Aufnahme beenden"))};
    popup->show();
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
    }
    delete popup;
}

QL_TEST_WIDGETS_MAIN(tst_PopupSkins)
#include "tst_popupskins.moc"
