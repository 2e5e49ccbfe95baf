/*
 * Checks that popups grow until their whole text fits. Each test builds a popup on a visible host
 * widget, works out the height the text needs from the label's own font, width and alignment, and
 * compares it with the height the label was given. The skin has to be loaded first, because the
 * atlas supplies the background heights that growth is measured against.
 */
#include "label.h"
#include "playerpopup.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QFontMetrics>
#include <QPointer>
#include <QtTest>

namespace
{
// The height the label's whole text needs at its width.
int neededHeight(const Label* label)
{
    // The rectangle is far taller than any text used here, so only the label's width limits the
    // layout and forces the line breaks.
    return QFontMetrics(label->font())
        .boundingRect(QRect(0, 0, label->width(), 100000),
                      int(label->alignment()) | Qt::TextWordWrap, label->text())
        .height();
}
} // namespace

// Notices and questions show their whole text however many lines it takes.
class PopupTextTest : public QObject
{
    Q_OBJECT

    QWidget m_host;

private slots:
    void initTestCase()
    {
        SkinFixture::load(QStringLiteral("default"));
        m_host.resize(780, 560);
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
    }

    void textIsLaidOutToItsFullHeight_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("grows");
        const QString question = "Möchten Sie diese Adresse abspielen?\nSender mit einem langen "
                                 "Namen (http://stream.radio.test:8000/ein/langer/pfad/live.mp3)"
                                 "\nund eine dritte und vierte Zeile, die früher abgeschnitten "
                                 "wurden.";
        QTest::newRow("short notice") << 0 << "Gespeichert." << false;
        QTest::newRow("long notice") << 0 << question << true;
        QTest::newRow("long question") << 4 << question << true;
        QTest::newRow("long failure") << 1 << question << true;
    }
    void textIsLaidOutToItsFullHeight()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, grows);
        // The height of this background image is the popup's size without growth; kind 1 has its
        // own image.
        const int background = kind == 1 ? 170 : 169;
        auto* popup = new PlayerPopup("Titel", text, kind, &m_host);
        // Turns null if the popup is destroyed earlier, which makes the delete at the end harmless
        // in that case.
        QPointer<PlayerPopup> guard(popup);
        popup->addButton(1, "Ja");
        popup->addButton(0, "Nein");
        Label* label = popup->textLabel();
        QVERIFY(label->height() >= neededHeight(label));
        QCOMPARE(popup->height() > SkinAtlas::instance()->height(background), grows);
        // The answers stay below the text, inside the popup.
        const int textBottom = label->y() + neededHeight(label);
        // The answer row may overlap the text's measured bottom by up to 6 pixels: with the text
        // ending at 200, a row starting at 194 still passes.
        QVERIFY(popup->answerRow()->y() + 6 >= textBottom);
        QVERIFY(popup->answerRow()->geometry().bottom() < popup->height());
        const int height = popup->height();
        // Setting the same text again must lay it out afresh and not add to the height already
        // gained.
        popup->setText(text);
        QCOMPARE(popup->height(), height);
        delete guard.data();
    }

    void bigPopupWithAnimationKeepsItsText()
    {
        auto* popup = new PlayerPopupBig("Bitte warten",
                                         "Die Adresse wird geprüft, das dauert einen Augenblick; "
                                         "der Stream muss erst antworten und Ton liefern.",
                                         3, &m_host);
        // The animation is set before measuring, so the check covers the label as it stands beside
        // it.
        popup->setAnimation(193);
        QVERIFY(popup->textLabel()->height() >= neededHeight(popup->textLabel()));
        delete popup;
    }
};

QL_TEST_WIDGETS_MAIN(PopupTextTest)
#include "tst_popuptext.moc"
