// The skin atlas on the colour-coded test skin: every frame of every picture is one solid
// colour naming the picture and the frame (colourcode.h).

#include "colourcode.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QPainter>

namespace
{

constexpr QRgb kBlank = 0xff000000; // the canvas: opaque black, a colour no frame uses

QImage canvas(int w = 120, int h = 120)
{
    // A new QImage has uninitialised pixels, so without the fill the checks for untouched pixels
    // would read garbage.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(kBlank);
    return image;
}

// The set of colours painted on the canvas.
QSet<QRgb> colours(const QImage& image)
{
    // Comparing the whole set is stricter than sampling: a result equal to just kBlank means no
    // pixel anywhere was left in another colour.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y));
    return seen;
}

QRgb code(int id, int frame)
{
    // rgba() keeps the alpha byte, so the value compares directly with QImage::pixel(); rgb()
    // would force it to opaque.
    return skinColourCode(id, frame).rgba();
}

} // namespace

class TestSkinAtlas : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void freshAtlasHasNoPictures();
    void sizesFollowTheRectangles();
    void drawFrameClampsToTheLastFrame_data();
    void drawFrameClampsToTheLastFrame();
    void framesOfA100And102PixelStrip();
    void stretchedFrameClampsAndFillsTheTarget();
    void absentPicturesDrawNothing();
    void animationFrames();
    void masksKeepExactlyTheVisiblePixels();
    void drawTextUsesTheStateColour();
    void nullImageReportsThroughTheHookAndLoadsNothing();
    void skinWithoutOptionalEntryPoints();
    void idsOutsideTheRangeAreHarmless();

private:
    // Not owned here. init() fetches it anew before each test function and data row, so a test may
    // destroy or reload the atlas as long as it stops using this pointer afterwards.
    SkinAtlas* m_atlas = nullptr;
};

void TestSkinAtlas::init()
{
    m_atlas = SkinFixture::load("colour");
}

void TestSkinAtlas::cleanupTestCase()
{
    SkinAtlas::destroyInstance();
}

void TestSkinAtlas::freshAtlasHasNoPictures()
{
    // Drops the atlas that init() has just loaded, so that instance() yields one without a skin.
    SkinAtlas::destroyInstance();
    SkinAtlas* atlas = SkinAtlas::instance();
    QCOMPARE(atlas->pictureRect(1), QRect(0, 0, 0, 0));
    QCOMPARE(atlas->width(1), 0);
    QCOMPARE(atlas->height(1), 0);
    // The count is 1 rather than 0 even with no skin loaded, so it can serve as a divisor for the
    // picture width.
    QCOMPARE(atlas->frameCount(193), 1);
    QVERIFY(atlas->picture(1).isNull());
    QCOMPARE(atlas->font(0)->state(), 0);
    QVERIFY(!atlas->font(0)->description().colorNormal.isValid());
}

void TestSkinAtlas::sizesFollowTheRectangles()
{
    QCOMPARE(m_atlas->width(SkinTestPictures::Strip100), 100);
    QCOMPARE(m_atlas->height(SkinTestPictures::Strip100), 10);
    QCOMPARE(m_atlas->width(SkinTestPictures::Strip102), 102);
    // Top and bottom -1: no size, whatever left and right say.
    QCOMPARE(m_atlas->pictureRect(SkinTestPictures::NoHeight).right(), 9);
    // Plain QRect arithmetic would make the height -1 - (-1) + 1 = 1, so the atlas has to treat
    // this case specially, and the width goes to 0 along with the height.
    QCOMPARE(m_atlas->width(SkinTestPictures::NoHeight), 0);
    QCOMPARE(m_atlas->height(SkinTestPictures::NoHeight), 0);
    QCOMPARE(m_atlas->width(0), 0); // unused id: absent
}

void TestSkinAtlas::drawFrameClampsToTheLastFrame_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("shown");
    for (int f = 0; f <= 4; ++f)
        QTest::addRow("frame %d", f) << f << f;
    // Picture 1 has five frames, 0 to 4; higher numbers stay on the last one instead of wrapping
    // round.
    QTest::newRow("frame 5") << 5 << 4;
    QTest::newRow("frame 7") << 7 << 4;
}

void TestSkinAtlas::drawFrameClampsToTheLastFrame()
{
    QFETCH(int, frame);
    QFETCH(int, shown);
    // With a two-pixel margin on all sides, the frame drawn at (2, 2) covers x from 2 to w + 1 and
    // y from 2 to h + 1. The checks below take both corners and then the pixels just outside.
    const int w = m_atlas->width(1) / 5, h = m_atlas->height(1);
    QImage image = canvas(w + 4, h + 4);
    QPainter p(&image);
    m_atlas->drawFrame(&p, 2, 2, 1, frame);
    p.end();
    QCOMPARE(image.pixel(2, 2), code(1, shown));
    QCOMPARE(image.pixel(w + 1, h + 1), code(1, shown));
    QCOMPARE(image.pixel(w + 2, h + 1), kBlank); // exactly one frame wide
    QCOMPARE(image.pixel(1, 2), kBlank);
}

void TestSkinAtlas::framesOfA100And102PixelStrip()
{
    const QRect r100 = m_atlas->pictureRect(SkinTestPictures::Strip100);
    const QImage frame2 = m_atlas->pictureFrame(SkinTestPictures::Strip100, 2);
    QCOMPARE(frame2.size(), QSize(20, 10));
    QCOMPARE(colours(frame2), QSet<QRgb>{code(SkinTestPictures::Strip100, 2)});
    // Frame 2 covers left + 40 .. left + 59 of the strip.
    const QImage whole = m_atlas->picture(SkinTestPictures::Strip100);
    QCOMPARE(whole.width(), r100.width());
    QCOMPARE(whole.pixel(39, 0), code(SkinTestPictures::Strip100, 1));
    QCOMPARE(whole.pixel(40, 0), code(SkinTestPictures::Strip100, 2));
    QCOMPARE(whole.pixel(59, 0), code(SkinTestPictures::Strip100, 2));
    QCOMPARE(whole.pixel(60, 0), code(SkinTestPictures::Strip100, 3));

    // 102 px: frames are 20 wide; the last two columns never show.
    QImage image = canvas(120, 12);
    // 102 / 5 is 20 in integer division, so five frames use columns 0 to 99 and leave 100 and 101
    // over. The canvas is wider than the strip, so that a frame cut too wide would show its
    // remainder colour.
    QPainter p(&image);
    for (int f = 0; f < 5; ++f)
        m_atlas->drawFrame(&p, f * 20, 0, SkinTestPictures::Strip102, f);
    p.end();
    QVERIFY(!colours(image).contains(skinColourCodeRemainder().rgba()));
    QCOMPARE(image.pixel(99, 0), code(SkinTestPictures::Strip102, 4));
    QCOMPARE(image.pixel(100, 0), kBlank);
}

void TestSkinAtlas::stretchedFrameClampsAndFillsTheTarget()
{
    QImage image = canvas(60, 40);
    QPainter p(&image);
    // Frame 9 clamps to 4 as in drawFrame. The target is 50 by 30 at (5, 5), so its last pixel is
    // (54, 34); column 55 and row 35 must stay blank.
    m_atlas->drawFrameStretched(&p, 5, 5, 50, 30, 2, 9);
    p.end();
    QCOMPARE(image.pixel(5, 5), code(2, 4));
    QCOMPARE(image.pixel(54, 34), code(2, 4));
    QCOMPARE(image.pixel(55, 34), kBlank);
    QCOMPARE(image.pixel(30, 35), kBlank);

    QImage whole = canvas(60, 40);
    QPainter q(&whole);
    m_atlas->drawStretched(&q, 0, 0, 60, 40, 40);
    q.end();
    QCOMPARE(whole.pixel(30, 20), code(40, 0));
}

void TestSkinAtlas::absentPicturesDrawNothing()
{
    // All calls share one canvas, since a single stray pixel from any of them is enough to fail
    // the final comparison.
    QImage image = canvas();
    QPainter p(&image);
    m_atlas->draw(&p, 0, 0, SkinTestPictures::Absent);
    m_atlas->drawStretched(&p, 0, 0, 100, 100, SkinTestPictures::Absent);
    m_atlas->drawFrameStretched(&p, 0, 0, 100, 100, SkinTestPictures::Absent, 0);
    // Pictures without a size: QPainter would read an empty source as the whole image.
    m_atlas->draw(&p, 0, 0, SkinTestPictures::NoHeight);
    m_atlas->drawFrame(&p, 0, 0, SkinTestPictures::NoHeight, 0);
    m_atlas->drawFrame(&p, 0, 0, 0, 0);
    m_atlas->drawAnimFrame(&p, 0, 0, 0, 0, 1);
    p.end();
    QCOMPARE(colours(image), QSet<QRgb>{kBlank});
}

void TestSkinAtlas::animationFrames()
{
    const int count = m_atlas->frameCount(193);
    // With a single frame the wrap-round below could not be told from ordinary drawing, and frame
    // 1 would not exist.
    QVERIFY(count > 1);
    // Picture 1 is a strip of five frames too, yet it counts as 1 here: frameCount() does not
    // report the frames that drawFrame picks from.
    QCOMPARE(m_atlas->frameCount(1), 1);
    const int w = m_atlas->width(193) / count;
    // Covers both ends of the range and two values past it. This is not a modulo: with a count of
    // 4, frame 5 shows frame 0, not 1. It also differs from drawFrame, which stays on the last
    // frame.
    for (int frame : {0, 1, count - 1, count, count + 1}) {
        QImage image = canvas(w, m_atlas->height(193));
        QPainter p(&image);
        m_atlas->drawAnimFrame(&p, 0, 0, 193, frame, count);
        p.end();
        // A frame past the last one starts again at 0 (never the neighbouring picture).
        const int shown = frame >= count ? 0 : frame;
        QCOMPARE(image.pixel(w / 2, 0), code(193, shown));
    }
}

void TestSkinAtlas::masksKeepExactlyTheVisiblePixels()
{
    // Picture 41, the main panel's shape, keeps its transparent corners in this skin too.
    const QImage picture = m_atlas->picture(41).convertToFormat(QImage::Format_ARGB32);
    const QImage mask = m_atlas->mask(41).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage inverse =
        m_atlas->inverseMask(41).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(mask.size(), picture.size());
    int inside = 0, outside = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Any alpha above 0 counts as visible, so a half-transparent pixel belongs to the mask
            // and not to its inverse.
            const bool visible = qAlpha(picture.pixel(x, y)) != 0;
            // Bitmaps paint colour 1 (inside the mask) black.
            const bool inMask = qGray(mask.pixel(x, y)) == 0;
            const bool inInverse = qGray(inverse.pixel(x, y)) == 0;
            QCOMPARE(inMask, visible);
            QCOMPARE(inInverse, !visible);
            (visible ? inside : outside)++;
        }
    }
    // A fully opaque or fully transparent picture would pass the loop without testing one of the
    // two masks, so both kinds of pixel must occur.
    QVERIFY(inside > 0 && outside > 0);
    QVERIFY(qAlpha(picture.pixel(0, 0)) == 0); // a rounded corner
}

void TestSkinAtlas::drawTextUsesTheStateColour()
{
    Font* entry = m_atlas->font(1);
    // State 4 selects colorDisabled. The state is kept in the font entry and not passed to
    // drawText, so it has to be set before drawing.
    entry->setState(4);
    QImage image = canvas(200, 40);
    QPainter p(&image);
    m_atlas->drawText(&p, 4, 30, QStringLiteral("MMMM"), 1);
    p.end();
    const QSet<QRgb> seen = colours(image);
    // Smoothed edges may add mixed colours, so the test asks whether the exact colour occurs and
    // does not compare the whole set.
    QVERIFY(seen.contains(entry->description().colorDisabled.rgba()));
    QVERIFY(!seen.contains(entry->description().colorNormal.rgba()));
    QCOMPARE(image.pixel(150, 20), kBlank); // base line at (4, 30), text ends well before
    entry->setState(0);
}

void TestSkinAtlas::nullImageReportsThroughTheHookAndLoadsNothing()
{
    int reported = 0;
    // Has to be in place before the load that triggers it, and is removed straight afterwards
    // because the lambda holds a reference to the local counter.
    SkinAtlas::setNullImageHook([&] { ++reported; });
    SkinAtlas* atlas = SkinFixture::load("nullimage");
    SkinAtlas::setNullImageHook(nullptr);
    QCOMPARE(reported, 1);
    // init() had loaded the colour skin, where picture 1 has a size, so the zero also shows that
    // nothing of the earlier skin is still in use.
    QCOMPARE(atlas->width(1), 0);
    QVERIFY(!atlas->font(1)->description().colorNormal.isValid());
    QImage image = canvas();
    QPainter p(&image);
    atlas->drawFrame(&p, 0, 0, 1, 0);
    p.end();
    QCOMPARE(colours(image), QSet<QRgb>{kBlank});
}

void TestSkinAtlas::skinWithoutOptionalEntryPoints()
{
    // This skin loads without supplying frame counts, rectangles or font colours, and the atlas
    // must then answer with the same defaults as one that has no skin.
    SkinAtlas* atlas = SkinFixture::load("minimal");
    QCOMPARE(atlas->frameCount(193), 1);
    QCOMPARE(atlas->width(1), 0);
    QVERIFY(!atlas->font(5)->description().colorNormal.isValid());
    // Default rectangles draw nothing, even with an image at hand.
    QImage image = canvas();
    QPainter p(&image);
    atlas->drawFrame(&p, 0, 0, 1, 0);
    atlas->drawAnimFrame(&p, 0, 0, 193, 0, 1);
    p.end();
    QCOMPARE(colours(image), QSet<QRgb>{kBlank});
}

void TestSkinAtlas::idsOutsideTheRangeAreHarmless()
{
    QCOMPARE(m_atlas->width(-1), 0);
    // The count itself is the first id past the end, which catches an off-by-one in the range
    // check; -1 covers the lower side.
    QCOMPARE(m_atlas->height(SkinPictureCount), 0);
    // font() returns null for such ids, so its result must be tested before use. drawText, given
    // font 99 below, has to cope by itself and paint nothing.
    QCOMPARE(m_atlas->font(-1), nullptr);
    QCOMPARE(m_atlas->font(SkinFontCount), nullptr);
    QVERIFY(m_atlas->picture(400).isNull());
    QImage image = canvas();
    QPainter p(&image);
    m_atlas->draw(&p, 0, 0, 400);
    m_atlas->drawFrame(&p, 0, 0, -3, 1);
    m_atlas->drawText(&p, 0, 10, QStringLiteral("x"), 99);
    p.end();
    QCOMPARE(colours(image), QSet<QRgb>{kBlank});
}

QL_TEST_WIDGETS_MAIN(TestSkinAtlas)
#include "tst_skinatlas.moc"
