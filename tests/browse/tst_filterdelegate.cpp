/*
 * Checks how entries of the filter tree are wrapped, narrowed, coloured and measured. Wrapping and
 * narrowing are tested as plain functions, painting on an image in memory, and row heights in a
 * tree that is really shown, since they depend on columns, indentation and spans. Expected widths
 * and heights come from the metrics of the skin's own font instead of fixed pixel numbers, so they
 * hold for whatever font the machine supplies. The skin must be loaded first, because the slots
 * take that font from the atlas.
 */
#include "filterdelegate.h"
#include "font.h"
#include "resultarea.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

// Word wrap and row heights of the filter tree painter.
class TestFilterDelegate : public QObject
{
    Q_OBJECT

private:
    QFont m_font;

private Q_SLOTS:
    void initTestCase()
    {
        SkinFixture::load(QStringLiteral("default"));
        m_font = *SkinAtlas::instance()->font(28);
    }

    void wrapText_data()
    {
        // Giving the width as a text puts the break in the same place with any font: at the width
        // of "Country und" those two words just fit, and "Western" goes to the next line.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf"); // the width is this text's advance
        QTest::addColumn<int>("extra");       // added to that width
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("fits") << "Pop und Rock"
                              << "Pop und Rock" << 0 << QStringList{"Pop und Rock"};
        QTest::newRow("wraps at blanks")
            << "Country und Western"
            << "Country und" << 0 << QStringList{"Country und", "Western"};
        QTest::newRow("one word a line")
            << "Country und Western"
            << "Country" << 0 << QStringList{"Country", "und", "Western"};
        // The width of "Nach" is too small for either word. Words are not split, so a line may
        // come out wider than asked for.
        QTest::newRow("long word stays whole")
            << "Nachrichtensendungen heute"
            << "Nach" << 0 << QStringList{"Nachrichtensendungen", "heute"};
        QTest::newRow("no empty lines from blanks") << "Rock  Pop "
                                                    << "Rock" << 0 << QStringList{"Rock", "Pop"};
        // One pixel is still a width to wrap to, so each word gets its own line. From 0 downwards
        // there is nothing to wrap to, and the text comes back as a single line.
        QTest::newRow("narrower than a blank") << "a b c"
                                               << "" << 1 << QStringList{"a", "b", "c"};
        QTest::newRow("width 0") << "Country und Western"
                                 << "" << 0 << QStringList{"Country und Western"};
        QTest::newRow("negative width") << "Country und Western"
                                        << "" << -5 << QStringList{"Country und Western"};
        // Even an empty text yields one line, so a caller can count on at least one.
        QTest::newRow("empty") << ""
                               << "Rock" << 0 << QStringList{""};
        // Blanks are dropped between words, but a text without any word comes back unchanged
        // instead of as an empty list.
        QTest::newRow("only blanks") << "   "
                                     << "" << 1 << QStringList{"   "};
    }

    void wrapText()
    {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(int, extra);
        QFETCH(QStringList, lines);
        const QFontMetrics metrics(m_font);
        const int width = metrics.horizontalAdvance(widthOf) + extra;
        QCOMPARE(FilterDelegate::wrapText(text, metrics, width), lines);
    }

    // A top row of the filter tree spans both columns; a word too wide for them narrows before
    // it is cut.
    void aLineNarrowsBeforeItIsCut_data()
    {
        // "condensed" says whether the font had to be narrowed, "whole" whether the text then
        // survived uncut. The second word must be too wide in the normal font and fit in the
        // condensed one.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("condensed");
        QTest::addColumn<bool>("whole");
        QTest::newRow("fits") << "Genre" << false << true;
        QTest::newRow("overlaps entry") << QString::fromUtf8("Überschneidungen") << true << true;
        QTest::newRow("too long even condensed")
            << QString::fromUtf8("Überschneidungsüberschneidungen") << true << false;
    }

    void aLineNarrowsBeforeItIsCut()
    {
        QFETCH(QString, line);
        QFETCH(bool, condensed);
        QFETCH(bool, whole);
        const int width = ExtraView::NameColumnWidth + ExtraView::CountColumnWidth;
        // A copy, because fitText changes the font it is given. The skin's shared font must keep
        // its normal width.
        QFont font = *SkinAtlas::instance()->font(28);
        const QString shown = fitText(line, &font, width);
        QCOMPARE(font.stretch() == QFont::Condensed, condensed);
        QCOMPARE(shown == line, whole);
        // Measured with the font as fitText left it; the normal font would give too large a width
        // for a condensed line.
        QVERIFY(QFontMetrics(font).horizontalAdvance(shown) <= width);
        if (!whole)
            QVERIFY(shown.endsWith(QChar(0x2026)));
    }

    void paintsInTheStateColourWithinTheWidth_data()
    {
        // Pairs the style state handed to the painter with the font state whose colour it should
        // use: 0 plain, 1 hovered, 3 selected.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("fontState");
        QTest::newRow("plain") << int(QStyle::State_None) << 0;
        QTest::newRow("hovered") << int(QStyle::State_MouseOver) << 1;
        QTest::newRow("selected") << int(QStyle::State_Selected) << 3;
    }

    void paintsInTheStateColourWithinTheWidth()
    {
        QFETCH(int, state);
        QFETCH(int, fontState);
        Font* font = SkinAtlas::instance()->font(28);
        QStandardItemModel model;
        auto* item = new QStandardItem("Nachrichtensendungen Informationen");
        // The model carries a pointer to the skin font, not a QFont value, and the delegate draws
        // in the colours that font holds.
        item->setData(QVariant::fromValue(font), Qt::FontRole);
        model.appendRow(item);

        // The image is 200 wide but the cell just 60. Anything drawn past the cell shows up as a
        // pixel that is not white.
        QImage image(200, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 60, 60);
        option.state = QStyle::State(state);
        FilterDelegate().paint(&painter, option, model.index(0, 0));
        painter.end();

        // Works on a copy, as setState on the shared font would change the colour for later tests.
        Font expected = *font;
        expected.setState(fontState);
        int inColour = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (x >= 60)
                    QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255)); // elided to the width
                inColour += image.pixelColor(x, y) == expected.color() ? 1 : 0;
            }
        }
        // Smoothed letter edges mix with the white ground and match no font colour exactly. A
        // handful of solid pixels is enough to show that the right colour was used.
        QVERIFY(inColour > 5);
        // The other states' colours, where they differ, are not used.
        for (int other : {0, 1, 3}) {
            Font otherFont = *font;
            otherFont.setState(other);
            // Two states may share a colour in the skin; such a state cannot be told apart and is
            // left out.
            if (otherFont.color() == expected.color())
                continue;
            int used = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < 60; ++x)
                    used += image.pixelColor(x, y) == otherFont.color() ? 1 : 0;
            QCOMPARE(used, 0);
        }
    }

    void rowHeightFollowsTheWrappedLines()
    {
        QStandardItemModel model(0, 2);
        Font* font = SkinAtlas::instance()->font(28);
        // Appends a name and a count cell below the given parent, which takes ownership of both.
        // The name item is returned so that its index can be looked up later.
        auto row = [&](QStandardItem* parent, const QString& text) {
            auto* item = new QStandardItem(text);
            item->setData(QVariant::fromValue(font), Qt::FontRole);
            parent->appendRow({item, new QStandardItem("all")});
            return item;
        };
        QStandardItem* top = row(model.invisibleRootItem(), "Country und Western");
        row(top, "Country und Western");
        QStandardItem* spanned = row(model.invisibleRootItem(), "Country und Western");

        QWidget area;
        QTreeView tree(&area);
        FilterDelegate delegate(&area);
        tree.setItemDelegate(&delegate);
        tree.setModel(&model);
        tree.expandAll();
        const QFontMetrics metrics(*font);
        // Two pixels more than "Country und" needs, so a top row breaks into two lines, while a
        // child row, which also loses the indentation, needs three.
        const int narrow = metrics.horizontalAdvance("Country und") + 2;
        tree.setColumnWidth(0, narrow);
        tree.setColumnWidth(1, 400);
        tree.setFirstColumnSpanned(spanned->row(), QModelIndex(), true);
        // Both columns in sight.
        area.resize(narrow + 440, 220);
        // The columns take narrow + 400 together, so a tree of narrow + 420 has room for both.
        tree.resize(narrow + 420, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        // Each line adds ascent + 1, and descent + 3 is added once per row. With ascent 12 and
        // descent 3 one line gives 13 + 6 = 19, two give 32 and three give 45.
        const int line = metrics.ascent() + 1;
        const int base = metrics.descent() + 3;
        QStyleOptionViewItem option;
        // The option carries the tree but no rectangle, so the delegate has to work out the
        // available width from the tree itself.
        option.widget = &tree;
        const QModelIndex topIndex = model.indexFromItem(top);
        QCOMPARE(delegate.sizeHint(option, topIndex).height(), 2 * line + base);
        // Child rows lose the indentation: three lines.
        QCOMPARE(delegate.sizeHint(option, model.index(0, 0, topIndex)).height(), 3 * line + base);
        // A spanned row has both columns' width: one line.
        QCOMPARE(delegate.sizeHint(option, model.indexFromItem(spanned)).height(), line + base);
        // Both columns wider than the tree shows: it wraps within what is in sight.
        tree.resize(narrow + 10, 200);
        // The columns still add up to narrow + 400, but about narrow + 10 is in sight. "Country
        // und" fits into that and the whole text does not.
        QCOMPARE(delegate.sizeHint(option, model.indexFromItem(spanned)).height(), 2 * line + base);
    }
};

QL_TEST_WIDGETS_MAIN(TestFilterDelegate)
#include "tst_filterdelegate.moc"
