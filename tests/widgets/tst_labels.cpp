/*
 * Checks how labels, picture animations and scrolling labels react to input, time and size, with a
 * skin loaded once in initTestCase(). The tests drive a widget with enter(), leave(), focus() and
 * mouse or key events, then read its font state, its signals and the picture and frame number
 * found in its pixels. Where an exact frame counts, onTimer() is called directly; polling is left
 * to the checks that need a running timer.
 */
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

    // A skin font whose state colours differ (secondary text), one in capitals.
    static const int TextFont = 37;
    static const int CapitalsFont = 28;

    // State 0 is the normal look, 1 hovered and 2 pressed; setFontState() also takes 4 for
    // disabled.
    static int fontState(const Label& label) { return label.skinFont()->state(); }
    static FontDescription entry(int index)
    {
        // Expected colours and sizes are read from the atlas, so the tests hold no copies that
        // could drift from the skin.
        return SkinAtlas::instance()->font(index)->description();
    }

    // The first picture frame found anywhere in the widget (shaped pictures leave holes).
    static QPair<int, int> anyFrame(QWidget& widget)
    {
        // Scans row by row and stops at the first pixel that belongs to a picture. A first value
        // of -1 tells the caller that no picture is shown.
        for (int y = 0; y < widget.height(); ++y)
            for (int x = 0; x < widget.width(); ++x) {
                const QPair<int, int> found = shownFrame(widget, x, y);
                if (found.first != -1)
                    return found;
            }
        return {-1, -1};
    }

    static bool hasInk(const QPixmap& pixmap)
    {
        // The conversion gives every pixel an alpha value to test. A null pixmap becomes an image
        // of height 0, so the loops do not run and the answer is false.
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
        Label upper(CapitalsFont, "abc");
        QCOMPARE(upper.text(), QString("ABC"));
        // The accessible name keeps the spelling it was given, so a screen reader gets "abc" and
        // not the capitals made for display.
        QCOMPARE(upper.accessibleName(), QString("abc"));
        Label plain(TextFont, "abc");
        QCOMPARE(plain.text(), QString("abc"));
    }

    void clickNeedsPressAndRelease_data()
    {
        // Each letter is one action, played in order: p and r are mouse press and release, R, E
        // and x are keys.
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
        // The label is not made clickable, yet clicked() is expected: setClickable() governs the
        // hover look, not the click itself.
        Label label(TextFont, "text");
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
        Label label(TextFont, "text");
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
        QCOMPARE(label.palette().color(QPalette::WindowText), entry(TextFont).colorHover);
        QCOMPARE(hovered.count(), 1);
        leave(label);
        QCOMPARE(fontState(label), 0);
        // One leaved() in all: the earlier leave, made while the label was not clickable, sent
        // none.
        QCOMPARE(leaved.count(), 1);

        // Selected keeps the pressed look while hovered and after the pointer left.
        label.setSelected(true);
        QCOMPARE(fontState(label), 2);
        enter(label);
        QCOMPARE(fontState(label), 2);
        leave(label);
        QCOMPARE(fontState(label), 2);
        // The cast is there because QCOMPARE needs both sides to have the same type, and
        // pixelSize() is compared as an int.
        QCOMPARE(label.skinFont()->pixelSize(), int(entry(TextFont).sizePressed));

        label.setSelected(false);
        QCOMPARE(fontState(label), 0);
        QCOMPARE(label.skinFont()->pixelSize(), int(entry(TextFont).sizeNormal));
        QCOMPARE(label.palette().color(QPalette::WindowText), entry(TextFont).colorNormal);
    }

    void focusShowsHoverState()
    {
        Label label(TextFont, "text");
        QSignalSpy leaved(&label, &Label::leaved);
        // Focus gives the hover look even though this label was never made clickable, unlike the
        // pointer.
        focus(label, true);
        QCOMPARE(fontState(label), 1);
        focus(label, false);
        QCOMPARE(fontState(label), 0);
        QCOMPARE(leaved.count(), 1);
    }

    void fontStateFourDisables()
    {
        Label label(TextFont, "text");
        label.setFontState(2);
        QVERIFY(label.isPressed());
        // State 4 reaches past the font: it clears the pressed state and disables the widget
        // itself, so going back to 0 must enable it again or the label would take no more input.
        label.setFontState(4);
        QVERIFY(!label.isEnabled());
        QVERIFY(!label.isPressed());
        QCOMPARE(label.palette().color(QPalette::WindowText), entry(TextFont).colorDisabled);
        label.setFontState(0);
        QVERIFY(label.isEnabled());
    }

    void sizesWithoutFont()
    {
        Label label;
        // Without a font the measures are fixed fallbacks, 20 by 15, whatever the text.
        QCOMPARE(label.textWidth("a long text"), 20);
        QCOMPARE(label.textHeight(), 15);
        Label withFont(TextFont, "a long text");
        QVERIFY(withFont.textWidth() > 20);
        withFont.setTextSizeHint(true);
        // One line of text in the own font, however narrow the label.
        withFont.resize(10, 10);
        QCOMPARE(withFont.sizeHint().height(), withFont.textHeight());
        // The height has to match exactly, while the width may be up to 3 px off the measured
        // text. The 10 by 10 size given above must not influence either.
        QVERIFY(qAbs(withFont.sizeHint().width() - withFont.textWidth()) <= 3);
    }

    void backgroundPictureShowsState()
    {
        Label label(TextFont, QString());
        label.setBackgroundPicture(Strip);
        // The whole strip's width plus 5, as the owners expect.
        QCOMPARE(label.size(), QSize(105, 10));
        // The frame number follows the font state: 0 at rest, 1 hovered, 2 selected, and a
        // selected label keeps 2 after the pointer leaves.
        QCOMPARE(shownFrame(label, 2, 2), qMakePair(int(Strip), 0));
        label.setClickable(true);
        enter(label);
        QCOMPARE(shownFrame(label, 2, 2), qMakePair(int(Strip), 1));
        label.setSelected(true);
        leave(label);
        QCOMPARE(shownFrame(label, 2, 2), qMakePair(int(Strip), 2));
    }

    void hoverPictureOnlyUnderPointer()
    {
        Label label;
        label.setHoverPicture(Hover);
        // The label takes the picture's size while nothing is drawn yet, so the picture can appear
        // later without a change of size.
        QCOMPARE(label.size(), QSize(22, 16));
        QCOMPARE(anyFrame(label).first, -1);
        enter(label);
        QCOMPARE(anyFrame(label).first, int(Hover));
    }

    void iconIndentsTheText()
    {
        Label label(TextFont, "text");
        label.resize(120, 30);
        label.setIcon(Busy, 0, 4, 3, 50);
        QPointer<animPicture> icon = label.icon();
        QVERIFY(icon);
        QCOMPARE(icon->size(), QSize(24, 24));
        // The y is the centred place plus the second argument: (30 - 24) / 2 + 0 = 3 here, and (30
        // - 16) / 2 + 2 = 9 for the second icon.
        QCOMPARE(icon->pos(), QPoint(4, 3));
        // The text starts after the icon's width, its x and the gap: 24 + 4 + 3 = 31. The second
        // icon has neither x nor gap, which leaves its bare width of 22.
        QCOMPARE(label.indent(), 24 + 4 + 3);
        QVERIFY(icon->isRunning());
        QCOMPARE(anyFrame(label), qMakePair(int(Busy), 0));

        // A second icon replaces the first.
        label.setIcon(Hover, 2, 0, 0, 50);
        // No event loop runs in between, so the old icon must be deleted at once and not by
        // deleteLater().
        QVERIFY(!icon);
        QCOMPARE(label.icon()->pos(), QPoint(0, 9));
        QCOMPARE(label.indent(), 22);

        label.removeIcon();
        QVERIFY(!label.icon());
        // -1 is QLabel's default, which leaves the indent to Qt.
        QCOMPARE(label.indent(), -1);
    }

    void animationFrames_data()
    {
        QTest::addColumn<int>("picture");
        QTest::addColumn<bool>("playOnce");
        QTest::addColumn<QList<int>>("frames");
        // setAnimation() already shows frame 0, so the first step gives 1. The eight frames wrap
        // from 7 to 0, while a single play stays at 7.
        QTest::newRow("loop") << int(Busy) << false << QList<int>{1, 2, 3, 4, 5, 6, 7, 0, 1};
        QTest::newRow("play once") << int(Busy) << true << QList<int>{1, 2, 3, 4, 5, 6, 7, 7};
        QTest::newRow("one frame") << int(Hover) << false << QList<int>{0, 0};
    }
    void animationFrames()
    {
        QFETCH(int, picture);
        QFETCH(bool, playOnce);
        QFETCH(QList<int>, frames);
        animPicture anim;
        anim.playOnce = playOnce;
        anim.setAnimation(picture, 40);
        // A picture with one frame has nothing to animate, so its timer never starts.
        QCOMPARE(anim.isRunning(), picture == Busy);
        for (int frame : frames) {
            // The event loop does not run in this test, so the 40 ms timer cannot add steps of its
            // own.
            anim.onTimer();
            QCOMPARE(anim.currentFrame(), frame);
            QCOMPARE(anyFrame(anim), qMakePair(picture, frame));
        }
        QCOMPARE(anim.isRunning(), picture == Busy && !playOnce);
    }

    // Hidden (or with its window minimised) the animation rests on its frame; shown again it goes
    // on from there. One that played once stays at its end.
    void animationRestsWhileHidden()
    {
        QWidget window;
        window.resize(100, 100);
        auto* anim = new animPicture(&window);
        anim->setAnimation(Busy, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(anim->isRunning());
        anim->onTimer();
        anim->hide();
        QVERIFY(!anim->isRunning());
        // 120 ms is three intervals of 40, enough for a timer left running to move the frame on
        // from 1.
        QTest::qWait(120);
        QCOMPARE(anim->currentFrame(), 1);
        anim->show();
        QVERIFY(anim->isRunning());
        QTRY_VERIFY(anim->currentFrame() > 1);

        window.setWindowState(Qt::WindowMinimized);
        // Qt still counts widgets in a minimised window as visible, so isVisible() alone could not
        // bring the animation to rest.
        QVERIFY(!anim->isRunning());
        window.setWindowState(Qt::WindowNoState);
        QVERIFY(anim->isRunning());

        anim->playOnce = true;
        // Ends only because playOnce stops the animation at its last frame; a looping one would
        // keep this running forever.
        while (anim->isRunning())
            anim->onTimer();
        anim->hide();
        anim->show();
        QVERIFY(!anim->isRunning());
        QCOMPARE(anim->currentFrame(), anim->frameCount() - 1);
    }

    void scrollLabelKeepsShortTextStill()
    {
        ScrollLabel label;
        label.setSkinFont(SkinAtlas::instance()->font(TextFont));
        label.resize(200, 20);
        label.setText("short");
        QVERIFY(!label.isScrolling());
        QCOMPARE(label.shownText(), QString("short"));
        QCOMPARE(label.text(), QString("short"));
        // A text that fits is drawn by setText() itself, so there is nothing to wait for.
        QVERIFY(hasInk(label.pixmap()));
    }

    // The display's scrolling lines (title and name, by their skin font and height) show the
    // accents over capitals: "Ö" is not drawn as "O".
    void scrollLabelShowsAccentsOverCapitals_data()
    {
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("height");
        QTest::newRow("title line") << 1 << 18;
        QTest::newRow("name line") << 2 << 16;
    }
    void scrollLabelShowsAccentsOverCapitals()
    {
        QFETCH(int, font);
        QFETCH(int, height);
        ScrollLabel label;
        label.setSkinFont(SkinAtlas::instance()->font(font));
        label.resize(330, height);
        const auto drawn = [&label](const QString& text) {
            label.setText(text);
            return label.pixmap().toImage();
        };
        // Accents rise above the capitals. If the line cut them off at the top, both drawings
        // would be the same image.
        QVERIFY(drawn(QString::fromUtf8("Trio Ölberg")) != drawn(QStringLiteral("Trio Olberg")));
        QVERIFY(drawn(QString::fromUtf8("ÄÖÜ")) != drawn(QStringLiteral("AOU")));
    }

    void scrollLabelMovesLongText()
    {
        ScrollLabel label;
        label.setSkinFont(SkinAtlas::instance()->font(TextFont));
        label.resize(60, 20);
        const QString text("a text much wider than sixty pixels");
        label.setText(text);
        // Setting the same text again must not add the " *** " separator a second time.
        label.setText(text);
        QVERIFY(label.isScrolling());
        QCOMPARE(label.shownText(), text + " *** ");
        QCOMPARE(label.text(), text);

        QTRY_VERIFY(hasInk(label.pixmap()));
        const QImage before = label.pixmap().toImage();
        QTRY_VERIFY(label.pixmap().toImage() != before);
        const QImage after = label.pixmap().toImage();
        QVERIFY(before != after);
        // The view moved left by whole pixels.
        bool shifted = false;
        // Looks for a shift of 1 to 29 px: at step 5, columns 0 to 54 of the later image must
        // equal columns 5 to 59 of the earlier one.
        for (int step = 1; step < 30 && !shifted; ++step)
            shifted = after.copy(0, 0, 60 - step, 20) == before.copy(step, 0, 60 - step, 20);
        QVERIFY(shifted);

        label.resize(400, 20);
        // The text is unchanged, but at 400 px it fits, so this call has to stop the scrolling and
        // drop the separator.
        label.setText(text);
        QVERIFY(!label.isScrolling());
        QCOMPARE(label.shownText(), text);
    }
};

QL_TEST_WIDGETS_MAIN(LabelTest)
#include "tst_labels.moc"
