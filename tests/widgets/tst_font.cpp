// Skin font entries: description, state sizes, underline and colours.

#include "font.h"
#include "testenv.h"

#include <QFontDatabase>

namespace
{

int registeredFontId()
{
    // The static registers the font once per process, and later calls return the same id.
    // addApplicationFont gives -1 on failure, which the first test rules out.
    static const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    return id;
}

FontDescription description()
{
    // Sizes and colours differ between normal, hover and pressed, so a mix-up of two states shows
    // in the checks.
    FontDescription d;
    d.fontId = registeredFontId();
    d.sizeNormal = 12.9; // truncated, not rounded
    d.sizeHover = 14.0;
    d.sizePressed = 16.5;
    d.colorNormal = QColor(Qt::red);
    d.colorHover = QColor(Qt::green);
    d.colorPressed = QColor(Qt::blue);
    d.colorDisabled = QColor(Qt::gray);
    d.weight = QFont::DemiBold;
    // Applies outside the normal state: at state 0 the font is expected without an underline.
    d.underline = true;
    d.letterSpacing = 110;
    d.styleStrategy = QFont::PreferAntialias;
    d.capitalization = QFont::AllUppercase;
    return d;
}

} // namespace

class TestFont : public QObject
{
    Q_OBJECT

private slots:
    void descriptionSetsTheFont();
    void unregisteredFontFallsBackToArial();
    void stateChangesSizeUnderlineAndColour_data();
    void stateChangesSizeUnderlineAndColour();
    void disabledStateKeepsSizeAndUnderline();
    void copyKeepsDescriptionFamiliesAndState();
};

void TestFont::descriptionSetsTheFont()
{
    QVERIFY(registeredFontId() >= 0);
    Font font;
    font.setDescription(description());
    QCOMPARE(font.families(), QFontDatabase::applicationFontFamilies(registeredFontId()));
    QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
    // The qualified call asks the QFont base, so that Font's own family() and the family Qt draws
    // with are both checked.
    QCOMPARE(font.QFont::family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(font.pixelSize(), 12);
    QCOMPARE(font.weight(), QFont::DemiBold);
    QCOMPARE(font.capitalization(), QFont::AllUppercase);
    QCOMPARE(font.letterSpacingType(), QFont::PercentageSpacing);
    QCOMPARE(font.letterSpacing(), 110.0);
    QCOMPARE(font.styleStrategy(), QFont::PreferAntialias);
    QCOMPARE(font.underline(), false);
    QCOMPARE(font.state(), 0);
    QCOMPARE(font.color(), QColor(Qt::red));
}

void TestFont::unregisteredFontFallsBackToArial()
{
    FontDescription d = description();
    // The value addApplicationFont returns when it cannot load a file.
    d.fontId = -1;
    Font font;
    font.setDescription(d);
    QVERIFY(font.families().isEmpty());
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    QCOMPARE(font.QFont::family(), QStringLiteral("Arial"));
}

void TestFont::stateChangesSizeUnderlineAndColour_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("normal") << 0 << 12 << false << QColor(Qt::red);
    QTest::newRow("hover") << 1 << 14 << true << QColor(Qt::green);
    QTest::newRow("pressed") << 2 << 16 << true << QColor(Qt::blue);
    // Checked has no size or colour of its own in the description and shares those of pressed.
    QTest::newRow("checked") << 3 << 16 << true << QColor(Qt::blue);
    // An unknown state falls back in two ways: it takes the pressed size and underline but the
    // normal colour.
    QTest::newRow("unknown") << 7 << 16 << true << QColor(Qt::red);
}

void TestFont::stateChangesSizeUnderlineAndColour()
{
    QFETCH(int, state);
    QFETCH(int, pixelSize);
    QFETCH(bool, underline);
    QFETCH(QColor, colour);
    Font font;
    font.setDescription(description());
    font.setState(3); // start from the pressed look: state 0 must undo it
    font.setState(state);
    QCOMPARE(font.state(), state);
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.underline(), underline);
    QCOMPARE(font.color(), colour);
    QCOMPARE(font.capitalization(), QFont::AllUppercase);
}

void TestFont::disabledStateKeepsSizeAndUnderline()
{
    Font font;
    font.setDescription(description());
    font.setState(1);
    // Coming from hover, the disabled state changes just the colour; size 14 and the underline
    // stay. From another state it would keep that state's size instead.
    font.setState(4);
    QCOMPARE(font.pixelSize(), 14);
    QCOMPARE(font.underline(), true);
    QCOMPARE(font.color(), QColor(Qt::gray));
    font.setState(0);
    QCOMPARE(font.underline(), false);
    QCOMPARE(font.pixelSize(), 12);
}

void TestFont::copyKeepsDescriptionFamiliesAndState()
{
    Font original;
    original.setDescription(description());
    // Replaces the families that came from the description. A copy that rebuilt itself from the
    // description would lose this name and show DejaVu Sans again.
    original.setFamilies({QStringLiteral("Chosen")});
    original.setState(2);

    const Font copy(original);
    QCOMPARE(copy.families(), QStringList{QStringLiteral("Chosen")});
    QCOMPARE(copy.state(), 2);
    QCOMPARE(copy.pixelSize(), 16);
    QCOMPARE(copy.underline(), true);
    QCOMPARE(copy.description().colorHover, QColor(Qt::green));

    Font assigned;
    // Assignment is tested apart from the copy constructor, because C++ treats them as two
    // functions and one can be right without the other.
    assigned = original;
    QCOMPARE(assigned.state(), 2);
    QCOMPARE(assigned.families(), copy.families());
    QCOMPARE(assigned.color(), QColor(Qt::blue));
}

QL_TEST_GUI_MAIN(TestFont)
#include "tst_font.moc"
