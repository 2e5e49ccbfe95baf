// The default skin plug-in and its test builds, loaded the way the program loads them.

#include "skinatlas.h"
#include "skinentrypoints.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QFontDatabase>
#include <QHash>
#include <QLibrary>
#include <QSet>

namespace
{

// A main panel that records what the skin asks for.
class RecordingLayout : public cSkinLayoutInterface
{
public:
    struct Button {
        int id, x, y;
        bool toggle;
    };
    // Kept as a list, so a button placed twice is seen twice; in the hashes below a repeated key
    // replaces the earlier entry.
    QList<Button> buttons;
    QHash<int, QRect> lines;
    QHash<int, int> lineFonts;
    QHash<QString, QString> values;
    // Lists rather than single points, so that a test can tell a missing element from a doubled
    // one.
    QList<QPoint> spectrums, timebars, volumes;
    // Minimum width and height, then maximum width and height. Stays empty until the skin sets its
    // limits.
    QList<int> sizeLimits;

    void setSizeLimits(int minW, int minH, int maxW, int maxH) override
    {
        sizeLimits = {minW, minH, maxW, maxH};
    }
    int addButton(int id, int x, int y, int, bool toggle) override
    {
        buttons.append({id, x, y, toggle});
        return 0;
    }
    int addDisplay(int lineId, int fontIndex, bool, QRect rect, int) override
    {
        lines.insert(lineId, rect);
        lineFonts.insert(lineId, fontIndex);
        return 0;
    }
    void setValue(QString key, QString value) override { values.insert(key, value); }
    int addSpectrum(int x, int y) override
    {
        spectrums.append(QPoint(x, y));
        return 0;
    }
    int addTimebar(int x, int y) override
    {
        timebars.append(QPoint(x, y));
        return 0;
    }
    int addVolume(int x, int y) override
    {
        volumes.append(QPoint(x, y));
        return 0;
    }
    // Navigation buttons join the other buttons, so the same checks for place and overlap cover
    // them.
    int addNavigationButton(int id, int x, int y, bool toggle) override
    {
        return addButton(id, x, y, 0, toggle);
    }
};

// Both ends are included: range(18, 20) gives 18, 19 and 20, and a last below first gives an empty
// list.
QList<int> range(int first, int last)
{
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids << id;
    return ids;
}

// Pictures the program draws as five-frame state strips.
const QList<int> kStrips = {1,   2,   3,   12,  13,  36,  99,  100, 141, 145, 177, 178,
                            179, 181, 182, 183, 184, 185, 188, 251, 252, 258, 276, 277,
                            278, 279, 280, 281, 284, 285, 286, 298, 325, 327, 338};

// Every other picture the program draws.
QList<int> singlePictures()
{
    QList<int> ids = {40,  41,  93,  94,  95,  96,  98,  137, 138, 139, 140, 142, 143, 159,
                      186, 187, 192, 193, 205, 206, 207, 216, 235, 236, 240, 256, 257, 259,
                      260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273,
                      274, 275, 282, 283, 296, 297, 323, 324, 326, 328, 329, 334, 335, 337};
    // Only the first pair names its type; the type of the whole list is deduced from it and the
    // plain braces are converted to it.
    for (const auto& [first, last] : {std::pair{18, 35},
                                      {42, 50},
                                      {52, 62},
                                      {63, 71},
                                      {73, 83},
                                      {101, 136},
                                      {146, 157},
                                      {160, 167},
                                      {169, 176},
                                      {189, 191},
                                      {194, 199},
                                      {201, 204},
                                      {217, 234},
                                      {242, 250},
                                      {253, 255},
                                      {300, 316},
                                      {318, 322}})
        ids << range(first, last);
    return ids;
}

// Skin values the program reads, with the count of comma-separated numbers (0: free text).
const QList<QPair<QString, int>> kValues = {
    {"MAIN-Pos", 2},
    {"MAIN-OptionButtonPos", 2},
    {"MAIN-PlayerOptionPos", 2},
    {"MAIN-OptionHeight", 2},
    {"MAIN-PlayerOptionsAnimationPos", 1},
    {"MAIN-Navi-Option-Pos", 4},
    {"EXTRA-Pos", 2},
    {"EXTRA-BrowserPos", 2},
    {"EXTRA-BrowserSize", 2},
    {"EXTRA-BrowserAnimationPos", 3},
    {"EXTRA-DisplayPos", 4},
    {"EXTRA-DisplayMargins", 4},
    {"EXTRA-Navi-Pos", 4},
    {"RESIZE-Pos", 2},
    {"RGBA_COLOR_LAYER", 4},
    {"SplashScreen-LogoPlusTop", 1},
    {"SplashScreen-LogoPlusLeft", 1},
    {"SplashScreen-InfoLabelPlusLeft", 1},
    {"ADDY-Layout", 4},
    {"ADDY-Art", 0},
    {"MAIN-LogoHompage", 0},
    {"channel_list", 0},
    {"Impressum-InfoLabel", 0},
    {"player_display_skin_name", 0},
};

} // namespace

class TestDefaultSkin : public QObject
{
    Q_OBJECT

private slots:
    void exportsAllEntryPoints();
    void everyPictureLiesInTheAtlas();
    void animationsDivideIntoTheirFrames();
    void everyFontHasARegisteredFamily();
    void setupLaysOutTheMainPanel();
    void setupSetsEverySkinValue();
    // Qt Test runs a _data function first and then calls the test of the same name once for each
    // of its rows.
    void variantsReportTheirVersion_data();
    void variantsReportTheirVersion();
    void variantsLackTheirEntryPoints_data();
    void variantsLackTheirEntryPoints();
    void navigationVariantOffersOneStationEntry();
};

void TestDefaultSkin::exportsAllEntryPoints()
{
    QString error;
    // The library is held in a local until the end, because the functions resolved from it live in
    // its code.
    const auto library = SkinEntryPoints::openLibrary(SkinFixture::libraryPath("default"), &error);
    QVERIFY2(library, qPrintable(error));
    // Each entry point is looked up by its exported name, so a failure names the one that is
    // missing.
    for (int i = 0; i < SkinEntryCount; ++i) {
        const char* name = SkinEntryPoints::exportName(static_cast<SkinEntry>(i));
        QVERIFY2(library->resolve(name), name);
    }
    const VersionInfo version = SkinEntryPoints::resolve(library).getVersionInfo();
    QCOMPARE(version.version.split('.').size(), 3);
    QVERIFY(version.moduleId != "0" && version.moduleId != "1111111");
}

// Checks that each picture has an area, lies within the atlas image and shares no pixel with
// another one.
void TestDefaultSkin::everyPictureLiesInTheAtlas()
{
    const SkinEntryPoints skin = SkinFixture::open("default");
    const QImage* image = skin.getResourceImage();
    QVERIFY(image && !image->isNull());
    const QRect bounds = image->rect();
    // Both lists go into one set so that each id is checked once; an id met twice would be
    // reported as overlapping itself.
    QSet<int> all(kStrips.begin(), kStrips.end());
    for (int id : singlePictures())
        all.insert(id);
    QList<QRect> placed;
    for (int id : all) {
        const QRect r = skin.getResourceRect(id);
        QVERIFY2(r.width() > 0 && r.height() > 0, qPrintable(QString::number(id)));
        QVERIFY2(bounds.contains(r), qPrintable(QString::number(id)));
        // A strip holds five frames of equal width: 100 pixels give frames of 20, while 102 would
        // leave two over.
        if (kStrips.contains(id))
            QVERIFY2(r.width() % 5 == 0, qPrintable(QString::number(id)));
        // Compares with the pictures accepted so far, so each pair is tested once. A set has no
        // fixed order, so either of two overlapping pictures may be the one reported.
        for (const QRect& other : placed)
            QVERIFY2(!other.intersects(r), qPrintable(QString("%1 overlaps").arg(id)));
        placed << r;
    }
}

void TestDefaultSkin::animationsDivideIntoTheirFrames()
{
    const SkinEntryPoints skin = SkinFixture::open("default");
    // Without one known animation, a skin that answered 1 for each id would pass the loop below.
    QVERIFY(skin.getAnimFrameCount(193) > 1);
    // Covers each id below SkinPictureCount, whether it is drawn or not, so the count must be
    // usable as a divisor even for an id without a picture.
    for (int id = 0; id < SkinPictureCount; ++id) {
        const int frames = skin.getAnimFrameCount(id);
        QVERIFY(frames >= 1);
        if (frames > 1)
            QVERIFY2(skin.getResourceRect(id).width() % frames == 0,
                     qPrintable(QString::number(id)));
    }
    // Button strips are not animations.
    QCOMPARE(skin.getAnimFrameCount(1), 1);
}

void TestDefaultSkin::everyFontHasARegisteredFamily()
{
    const SkinEntryPoints skin = SkinFixture::open("default");
    for (int i = 0; i < SkinFontCount; ++i) {
        const FontDescription d = skin.getFontDescription(i);
        // Qt returns an empty family list for an id that is not registered, so this proves that
        // the skin's font data was accepted.
        QVERIFY2(!QFontDatabase::applicationFontFamilies(d.fontId).isEmpty(),
                 qPrintable(QString::number(i)));
        QVERIFY(d.sizeNormal >= 10 && d.sizeHover >= 10 && d.sizePressed >= 10);
        QVERIFY(d.colorNormal.isValid() && d.colorHover.isValid() && d.colorPressed.isValid() &&
                d.colorDisabled.isValid());
        // Qt 6 takes font weights from 1 to 1000.
        QVERIFY(d.weight >= 1 && d.weight <= 1000);
    }
}

// Lets the skin lay out its panel on a recorder and then checks the geometry against the skin's
// own pictures.
void TestDefaultSkin::setupLaysOutTheMainPanel()
{
    const SkinEntryPoints skin = SkinFixture::open("default");
    RecordingLayout view;
    skin.SetupElements(&view);

    QSet<int> ids;
    // Elements are placed relative to the panel, so picture 40, set at the origin, is the area
    // they have to stay in.
    const QRect panel(QPoint(0, 0), skin.getResourceRect(40).size());
    QList<QRect> placed;
    for (const auto& b : view.buttons) {
        ids.insert(b.id);
        const QRect strip = skin.getResourceRect(b.id);
        // A button covers one frame and not its whole strip: a strip of 200 x 30 takes up 40 x 30.
        const QRect area(b.x, b.y, strip.width() / 5, strip.height());
        QVERIFY2(panel.contains(area), qPrintable(QString::number(b.id)));
        // Overlapping buttons would compete for the same click. Touching is allowed: a button 40
        // wide at x 0 does not intersect one at x 40.
        for (const QRect& other : placed)
            QVERIFY2(!other.intersects(area), qPrintable(QString::number(b.id)));
        placed << area;
    }
    // These buttons must be there; the skin may place others besides them.
    for (int id : {1, 2, 3, 145, 178, 179, 181, 182, 183, 184})
        QVERIFY2(ids.contains(id), qPrintable(QString::number(id)));

    // Presence is tested first, because value() on a missing line yields a default: font index 0
    // would look valid. The index must also be one that getFontDescription is asked for.
    for (int line = 0; line <= 4; ++line) {
        QVERIFY(view.lines.contains(line));
        QVERIFY(panel.contains(view.lines.value(line)));
        QVERIFY(view.lineFonts.value(line) >= 0 && view.lineFonts.value(line) < SkinFontCount);
    }
    QCOMPARE(view.spectrums.size(), 1);
    QCOMPARE(view.timebars.size(), 1);
    QCOMPARE(view.volumes.size(), 1);
    // The skin gives only the top left corner, so the size of picture 187 is added to make sure
    // the whole time bar fits.
    QVERIFY(panel.contains(QRect(view.timebars.first(), skin.getResourceRect(187).size())));

    // A failed comparison leaves the test here, which keeps the indexing below from reaching into
    // an empty list.
    QCOMPARE(view.sizeLimits.size(), 4);
    QVERIFY(view.sizeLimits[0] <= view.sizeLimits[2] && view.sizeLimits[1] <= view.sizeLimits[3]);
    // A window narrower than the panel would cut it off.
    QVERIFY(view.sizeLimits[0] >= panel.width());
}

// Compares the recorded settings with kValues, by presence and by the count of numbers. Keys that
// are not in the table are not reported.
void TestDefaultSkin::setupSetsEverySkinValue()
{
    const SkinEntryPoints skin = SkinFixture::open("default");
    RecordingLayout view;
    skin.SetupElements(&view);
    for (const auto& [key, numbers] : kValues) {
        QVERIFY2(view.values.contains(key), qPrintable(key));
        if (numbers == 0)
            continue;
        // Splitting keeps empty parts, so "10," counts as two and is caught by the number check
        // below instead.
        const QStringList parts = view.values.value(key).split(',');
        QCOMPARE(parts.size(), numbers);
        for (const QString& part : parts) {
            bool ok = false;
            part.toInt(&ok, 10);
            QVERIFY2(ok, qPrintable(key));
        }
    }
    QCOMPARE(view.values.value("ADDY-Art"), QString("cx-variabel"));
    // Keys are compared letter by letter, so this one must stay spelled as the skin writes it.
    QVERIFY(view.values.value("MAIN-LogoHompage").startsWith("https://"));
}

void TestDefaultSkin::variantsReportTheirVersion_data()
{
    // The variant names the test build to open, the version is the text it must report.
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("version");
    QTest::newRow("1.1.5") << "v1_1_5"
                           << "1.1.5";
    QTest::newRow("1.2.0") << "v1_2_0"
                           << "1.2.0";
    QTest::newRow("1.2.5") << "v1_2_5"
                           << "1.2.5";
    QTest::newRow("2.0") << "v2_0"
                         << "2.0";
}

void TestDefaultSkin::variantsReportTheirVersion()
{
    QFETCH(QString, variant);
    QFETCH(QString, version);
    const SkinEntryPoints skin = SkinFixture::open(variant);
    // Tested before the calls below, as a library may lack this entry point, like the "noversion"
    // build.
    QVERIFY(skin.getVersionInfo);
    QCOMPARE(skin.getVersionInfo().version, version);
    // The variants differ from the default skin in version but must carry the same module id.
    QCOMPARE(skin.getVersionInfo().moduleId,
             SkinFixture::open("default").getVersionInfo().moduleId);
}

void TestDefaultSkin::variantsLackTheirEntryPoints_data()
{
    QTest::addColumn<QString>("variant");
    // Holds the SkinEntry numbers the variant must export; the test expects all others to be
    // absent.
    QTest::addColumn<QList<int>>("present");
    const QList<int> all = range(0, SkinEntryCount - 1);
    QList<int> noVersion = all;
    noVersion.removeAll(int(SkinEntry::GetVersionInfo));
    QTest::newRow("minimal") << "minimal"
                             << QList<int>{int(SkinEntry::GetResourceImage),
                                           int(SkinEntry::GetVersionInfo)};
    QTest::newRow("no version") << "noversion" << noVersion;
    // Exports everything and differs only in what getResourceImage returns, which the test checks
    // separately.
    QTest::newRow("null image") << "nullimage" << all;
}

void TestDefaultSkin::variantsLackTheirEntryPoints()
{
    QFETCH(QString, variant);
    QFETCH(QList<int>, present);
    const auto library = SkinEntryPoints::openLibrary(SkinFixture::libraryPath(variant));
    // Opening must succeed even if entry points are missing; their absence shows only when they
    // are resolved.
    QVERIFY(library);
    for (int i = 0; i < SkinEntryCount; ++i) {
        const char* name = SkinEntryPoints::exportName(static_cast<SkinEntry>(i));
        // Works both ways: a listed entry must resolve and an unlisted one must not. For "minimal"
        // just two names may be found.
        QCOMPARE(library->resolve(name) != nullptr, present.contains(i));
    }
    if (variant == "nullimage")
        QCOMPARE(SkinEntryPoints::resolve(library).getResourceImage(), nullptr);
}

void TestDefaultSkin::navigationVariantOffersOneStationEntry()
{
    const SkinEntryPoints navi = SkinFixture::open("navi");
    const SkinNaviEntry* entry = navi.getSkinDependNavi(0);
    QVERIFY(entry);
    QCOMPARE(entry->group, 2);
    QCOMPARE(entry->position, 2);
    QVERIFY(!entry->text.isEmpty() && entry->query.startsWith("select"));
    // Compares addresses, not contents: a second call must hand out the same object and not a new
    // one.
    QCOMPARE(navi.getSkinDependNavi(0), entry); // the skin owns one entry for its lifetime
    // Other arguments must yield null, so the entry belongs to 0 alone among the values tried.
    for (int top : {6, 11, 15})
        QCOMPARE(navi.getSkinDependNavi(top), nullptr);
    // The default skin adds no entry, not even for 0, where the "navi" build has one.
    for (int top : {0, 6, 15})
        QCOMPARE(SkinFixture::open("default").getSkinDependNavi(top), nullptr);
}

QL_TEST_WIDGETS_MAIN(TestDefaultSkin)
#include "tst_defaultskin.moc"
