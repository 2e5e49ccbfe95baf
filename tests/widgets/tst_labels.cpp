#include "animpicture.h"
#include "colourskin.h"
#include "label.h"
#include "scrolllabel.h"
#include "skinatlas.h"
#include "testenv.h"
#include "widgetevents.h"

#include <QPointer>
#include <QSignalSpy>

using namespace ColourSkin;
using namespace WidgetEvents;

class LabelTest : public QObject
{
    Q_OBJECT

    static int fontState(const Label& label) { return label.skinFont()->state(); }

    static bool hasInk(const QPixmap& pixmap)
    {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    }

private slots:
    void initTestCase() { ColourSkin::load(); }

    void capitalisationChangesOnlyTheShownText()
    {
        Label upper(UpperCaseFont, "abc");
        QCOMPARE(upper.text(), QString("ABC"));
        QCOMPARE(upper.accessibleName(), QString("abc"));
        Label plain(PlainFont, "abc");
        QCOMPARE(plain.text(), QString("abc"));
    }

    void clickNeedsPressAndRelease_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("clicks");
        QTest::newRow("press and release") << "pr" << 1;
        QTest::newRow("release only") << "r" << 0;
        QTest::newRow("press only") << "p" << 0;
        QTest::newRow("return") << "R" << 1;
        QTest::newRow("enter") << "E" << 1;
        QTest::newRow("other key") << "x" << 0;
    }
    void clickNeedsPressAndRelease()
    {
        QFETCH(QString, steps);
        QFETCH(int, clicks);
        Label label(PlainFont, "text");
        QSignalSpy spy(&label, &Label::clicked);
        for (QChar step : steps) {
            switch (step.toLatin1()) {
            case 'p':
                QTest::mousePress(&label, Qt::LeftButton);
                break;
            case 'r':
                QTest::mouseRelease(&label, Qt::LeftButton);
                break;
            case 'R':
                QTest::keyClick(&label, Qt::Key_Return);
                break;
            case 'E':
                QTest::keyClick(&label, Qt::Key_Enter);
                break;
            case 'x':
                QTest::keyClick(&label, Qt::Key_X);
                break;
            }
        }
        QCOMPARE(spy.count(), clicks);
    }

    void hoverFollowsClickableAndSelected()
    {
        Label label(PlainFont, "text");
        QSignalSpy hovered(&label, &Label::hovered);
        QSignalSpy leaved(&label, &Label::leaved);

        // Not clickable: the pointer changes nothing.
        enter(label);
        QCOMPARE(fontState(label), 0);
        QCOMPARE(hovered.count(), 0);
        leave(label);

        label.setClickable(true);
        enter(label);
        QCOMPARE(fontState(label), 1);
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0x30, 0x40, 0x50));
        QCOMPARE(hovered.count(), 1);
        leave(label);
        QCOMPARE(fontState(label), 0);
        QCOMPARE(leaved.count(), 1);

        // Selected keeps the pressed look while hovered and after the pointer left.
        label.setSelected(true);
        QCOMPARE(fontState(label), 2);
        enter(label);
        QCOMPARE(fontState(label), 2);
        leave(label);
        QCOMPARE(fontState(label), 2);
        QCOMPARE(label.skinFont()->pixelSize(), 16);

        label.setSelected(false);
        QCOMPARE(fontState(label), 0);
        QCOMPARE(label.skinFont()->pixelSize(), 12);
    }

    void focusShowsHoverState()
    {
        Label label(PlainFont, "text");
        QSignalSpy leaved(&label, &Label::leaved);
        focus(label, true);
        QCOMPARE(fontState(label), 1);
        focus(label, false);
        QCOMPARE(fontState(label), 0);
        QCOMPARE(leaved.count(), 1);
    }

    void fontStateFourDisables()
    {
        Label label(PlainFont, "text");
        label.setFontState(2);
        QVERIFY(label.isPressed());
        label.setFontState(4);
        QVERIFY(!label.isEnabled());
        QVERIFY(!label.isPressed());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0x50, 0x60, 0x70));
        label.setFontState(0);
        QVERIFY(label.isEnabled());
    }

    void sizesWithoutFont()
    {
        Label label;
        QCOMPARE(label.textWidth("a long text"), 20);
        QCOMPARE(label.textHeight(), 15);
        Label withFont(PlainFont, "a long text");
        QVERIFY(withFont.textWidth() > 20);
        withFont.setTextSizeHint(true);
        QCOMPARE(withFont.sizeHint().width(), withFont.textWidth());
    }

    void backgroundPictureShowsState()
    {
        Label label(PlainFont, QString());
        label.setBackgroundPicture(LabelBack);
        QCOMPARE(label.size(), QSize(205, 16));
        QCOMPARE(shownFrame(label, 2, 2), qMakePair(int(LabelBack), 0));
        label.setClickable(true);
        enter(label);
        QCOMPARE(shownFrame(label, 2, 2), qMakePair(int(LabelBack), 1));
        label.setSelected(true);
        leave(label);
        QCOMPARE(shownFrame(label, 2, 2), qMakePair(int(LabelBack), 2));
    }

    void hoverPictureOnlyUnderPointer()
    {
        Label label;
        label.setHoverPicture(LabelHover);
        QCOMPARE(label.size(), QSize(40, 16));
        QCOMPARE(shownFrame(label, 2, 2).first, -1);
        enter(label);
        QCOMPARE(shownFrame(label, 2, 2).first, int(LabelHover));
    }

    void iconIndentsTheText()
    {
        Label label(PlainFont, "text");
        label.resize(120, 30);
        label.setIcon(Busy, 0, 4, 3, 50);
        QPointer<animPicture> icon = label.icon();
        QVERIFY(icon);
        QCOMPARE(icon->size(), QSize(16, 16));
        QCOMPARE(icon->pos(), QPoint(4, 7));
        QCOMPARE(label.indent(), 16 + 4 + 3);
        QVERIFY(icon->isRunning());
        QCOMPARE(shownFrame(label, 5, 8), qMakePair(int(Busy), 0));

        // A second icon replaces the first.
        label.setIcon(Still, 2, 0, 0, 50);
        QVERIFY(!icon);
        QCOMPARE(label.icon()->pos(), QPoint(0, 9));
        QCOMPARE(label.indent(), 16);

        label.removeIcon();
        QVERIFY(!label.icon());
        QCOMPARE(label.indent(), -1);
    }

    void animationFrames_data()
    {
        QTest::addColumn<int>("picture");
        QTest::addColumn<bool>("playOnce");
        QTest::addColumn<QList<int>>("frames");
        QTest::newRow("loop") << int(Busy) << false << QList<int>{1, 2, 3, 0, 1};
        QTest::newRow("play once") << int(Busy) << true << QList<int>{1, 2, 3, 3, 3};
        QTest::newRow("one frame") << int(Still) << false << QList<int>{0, 0};
    }
    void animationFrames()
    {
        QFETCH(int, picture);
        QFETCH(bool, playOnce);
        QFETCH(QList<int>, frames);
        animPicture anim;
        anim.playOnce = playOnce;
        anim.setAnimation(picture, 40);
        QCOMPARE(anim.isRunning(), picture == Busy);
        for (int frame : frames) {
            anim.onTimer();
            QCOMPARE(anim.currentFrame(), frame);
            QCOMPARE(shownFrame(anim, 8, 8), qMakePair(picture, frame));
        }
        QCOMPARE(anim.isRunning(), picture == Busy && !playOnce);
    }

    void scrollLabelKeepsShortTextStill()
    {
        ScrollLabel label;
        label.setSkinFont(SkinAtlas::instance()->font(PlainFont));
        label.resize(200, 20);
        label.setText("short");
        QVERIFY(!label.isScrolling());
        QCOMPARE(label.shownText(), QString("short"));
        QCOMPARE(label.text(), QString("short"));
        QVERIFY(hasInk(label.pixmap()));
    }

    void scrollLabelMovesLongText()
    {
        ScrollLabel label;
        label.setSkinFont(SkinAtlas::instance()->font(PlainFont));
        label.resize(60, 20);
        const QString text("a text much wider than sixty pixels");
        label.setText(text);
        label.setText(text);
        QVERIFY(label.isScrolling());
        QCOMPARE(label.shownText(), text + " *** ");
        QCOMPARE(label.text(), text);

        QTRY_VERIFY(hasInk(label.pixmap()));
        const QImage before = label.pixmap().toImage();
        QTest::qWait(400);
        const QImage after = label.pixmap().toImage();
        QVERIFY(before != after);
        // The view moved left by whole pixels.
        bool shifted = false;
        for (int step = 1; step < 30 && !shifted; ++step)
            shifted = after.copy(0, 0, 60 - step, 20) == before.copy(step, 0, 60 - step, 20);
        QVERIFY(shifted);

        label.resize(400, 20);
        label.setText(text);
        QVERIFY(!label.isScrolling());
        QCOMPARE(label.shownText(), text);
    }
};

QL_TEST_WIDGETS_MAIN(LabelTest)
#include "tst_labels.moc"
