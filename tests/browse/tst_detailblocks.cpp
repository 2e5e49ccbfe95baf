/*
 * Fills the three blocks through their setters and reads back the labels, layout items and
 * accessible names they expose. The function block is also added to, balanced, cleared and
 * refilled, and its lines are followed both through the layouts and by their position on screen.
 * The default skin is loaded once before the cases, since fonts and icons are asked for by number.
 * QPointers show when a replaced or cleared child is really gone: sequence widgets, status lines
 * and icons must go within the call, while function labels may go a little later.
 */
#include "animpicture.h"
#include "detailcontentwidget.h"
#include "detailfunctionwidget.h"
#include "detailstatuswidget.h"
#include "font.h"
#include "label.h"
#include "seqwidget.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QAction>
#include <QMap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace
{

// Tells whether a column ends in a stretch, the sign that balanceColumns() has filled it up. The
// count is checked first because an empty layout has no last item and itemAt(-1) returns null.
bool endsWithStretch(QLayout* layout)
{
    return layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem();
}

} // namespace

// The content, function and status blocks detail pages are built from, on the default skin.
class TestDetailBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this once before the first case, so the blocks find their skin fonts when they
    // are built.
    void initTestCase() { SkinFixture::load(QStringLiteral("default")); }

    // Character 0x96 shows which texts are changed on the way in: the title turns it into a
    // hyphen, in the label as in the accessible name, while the description keeps it.
    void contentTexts()
    {
        DetailContentWidget content;
        content.setTitle(QStringLiteral("Nord %1 Sued").arg(QChar(0x96)));
        QCOMPARE(content.titleLabel()->text(), QString("<html><body>Nord - Sued</body></html>"));
        QCOMPARE(content.titleLabel()->accessibleName(), QString("Nord - Sued"));

        // An empty subtitle can still be reached with the Tab key.
        content.setSubTitle(QString());
        QCOMPARE(content.subTitleLabel()->focusPolicy(), Qt::TabFocus);

        content.setDescription(QStringLiteral("<b>Jazz</b> %1").arg(QChar(0x96)));
        QCOMPARE(content.descriptionLabel()->text(),
                 QStringLiteral("<html><body><b>Jazz</b> %1</body></html>").arg(QChar(0x96)));
        QCOMPARE(content.descriptionLabel()->focusPolicy(), Qt::TabFocus);
        // Emptied again, the label holds no text at all, not an empty pair of html and body tags.
        content.setDescription(QString());
        QCOMPARE(content.descriptionLabel()->text(), QString());
    }

    // Title, subtitle and description are HTML fragments of the catalogue: rendered, with their
    // plain text as accessible names, and nothing in them fetched or run.
    void contentRendersHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        // The tag goes, and the blanks on both sides of it fold into one, as usual in HTML.
        QTest::newRow("unknown tag") << "Jazz <im> Keller"
                                     << "Jazz Keller";
        QTest::newRow("entities and tags") << "<p>Rock <b>live</b> &amp; mehr</p>"
                                           << "Rock live & mehr";
        // One sign is followed by a blank and the other by a digit, so neither starts a tag and
        // both stay as text.
        QTest::newRow("a \"<\" that opens no tag") << "1 < 2 <3"
                                                   << "1 < 2 <3";
        // The link loses its tag but keeps its words, the image goes altogether, and the two
        // paragraphs become two lines of plain text.
        QTest::newRow("a feed's description")
            << "<p>Folge 1</p><p>Mehr auf <a href=\"https://x.example/\">x.example</a> &amp; "
               "<img src=\"file:///usr/share/pixmaps/debian-logo.png\">hier</p>"
            << "Folge 1\nMehr auf x.example & hier";
        // A script goes together with its contents, so its code does not turn up as words between
        // A and B.
        QTest::newRow("a script") << "A<script>document.title='x'</script>B"
                                  << "AB";
    }
    // The same fragment goes through all three setters. Reading the label's text back through a
    // document compares what a reader sees, so the markup may differ from the input as long as the
    // words agree.
    void contentRendersHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        DetailContentWidget content;
        content.setTitle(html);
        content.setSubTitle(html);
        content.setDescription(html);
        for (Label* label :
             {content.titleLabel(), content.subTitleLabel(), content.descriptionLabel()}) {
            QCOMPARE(label->textFormat(), Qt::RichText);
            QCOMPARE(QTextDocumentFragment::fromHtml(label->text()).toPlainText(), plain);
            QCOMPARE(label->accessibleName(), plain);
            // An image tag left in the text could make the label load the file it names, so the
            // markup itself must be free of it, and of link tags too.
            QVERIFY2(!label->text().contains("<img") && !label->text().contains("<a "),
                     qPrintable(label->text()));
            QVERIFY(!(label->textInteractionFlags() & Qt::LinksAccessibleByMouse));
            QVERIFY(!label->openExternalLinks());
        }
    }

    // The sequence widget becomes a child of the page at the top, not of the block or its column.
    // The block still rules its life: setting another one, or null, deletes the one before within
    // the call.
    void sequenceWidgetOpensOnThePageAndIsReplaced()
    {
        QWidget page;
        page.resize(600, 400);
        auto* column = new QWidget(&page);
        auto* content = new DetailContentWidget(column);
        content->resize(300, 200);
        // The page is shown first because a child counts as visible only when its parents are.
        page.show();

        QPointer<SeqWidget> first = new SeqWidget;
        content->setSequenceWidget(first);
        QCOMPARE(first->parentWidget(), &page);
        QVERIFY(first->isVisible());

        QPointer<SeqWidget> second = new SeqWidget;
        content->setSequenceWidget(second);
        // A QPointer turns null when its object is destroyed, so this proves deletion and not mere
        // hiding.
        QVERIFY(!first);
        QCOMPARE(content->sequenceWidget(), second.data());

        content->setSequenceWidget(nullptr);
        QVERIFY(!second);
        QCOMPARE(content->sequenceWidget(), nullptr);
        QVERIFY(page.findChildren<SeqWidget*>().isEmpty());
    }

    // The shorter column is the one to get the stretch: with 3 and 1 the right one, with 1 and 3
    // the left one, with 2 and 2 neither.
    void functionColumnsBalance_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("three left, one right") << 3 << 1;
        QTest::newRow("one left, three right") << 1 << 3;
        QTest::newRow("equal") << 2 << 2;
    }

    void functionColumnsBalance()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        DetailFunctionWidget functions;
        QAction action;
        QSignalSpy triggered(&action, &QAction::triggered);
        // Receiver and slot are given as for a string-based connect, so a click on the label must
        // reach the action's trigger().
        Label* top = functions.addFunction(DetailFunctionWidget::TopRow, 257, "Anhoeren", QString(),
                                           SLOT(trigger()), &action);
        for (int i = 0; i < left; ++i)
            functions.addFunction(DetailFunctionWidget::LeftColumn, 147, "Links", "Tipp",
                                  SLOT(trigger()), &action);
        for (int i = 0; i < right; ++i)
            functions.addFunction(DetailFunctionWidget::RightColumn, 150, "Rechts", QString(),
                                  SLOT(trigger()), &action);
        // Balancing comes after the last addFunction(), when the lengths of both columns are
        // settled.
        functions.balanceColumns();
        QCOMPARE(endsWithStretch(functions.leftColumn()), left < right);
        QCOMPARE(endsWithStretch(functions.rightColumn()), right < left);
        QCOMPARE(functions.layout()->indexOf(top), 1);
        // The list keeps the order of adding: the top line is at 0, the first left line at 1, and
        // the last right line at the end.
        QCOMPARE(functions.functions().at(1)->toolTip(), QString("Tipp"));

        emit functions.functions().last()->clicked();
        QCOMPARE(triggered.count(), 1);

        // The labels are watched from before clear(), which takes them out of the layouts at once
        // but may leave their deletion to the event loop; hence the QTRY check at the end.
        QList<QPointer<Label>> labels;
        for (Label* label : functions.functions())
            labels.append(label);
        functions.clear();
        QVERIFY(functions.functions().isEmpty());
        QCOMPARE(functions.leftColumn()->count(), 0);
        QCOMPARE(functions.rightColumn()->count(), 0);
        QCOMPARE(functions.layout()->indexOf(top), -1);
        QTRY_VERIFY(std::none_of(labels.begin(), labels.end(), [](const auto& l) { return l; }));
    }

    // A column label is as wide as its text: a hyphen or a blank must not break it in two.
    void columnLabelsKeepTheirTextOnOneLine()
    {
        DetailFunctionWidget functions;
        QAction action;
        for (const char* text : {"Aufnahme-Timer", "Aus Favoriten entfernen", "Kategorie"}) {
            Label* label = functions.addFunction(DetailFunctionWidget::LeftColumn, 150, text,
                                                 QString(), SLOT(trigger()), &action);
            // Two lines of text need at least two font heights, so a smaller hint means the text
            // was not broken, and it leaves some room for margins.
            QVERIFY2(label->sizeHint().height() < 2 * label->fontMetrics().height(), text);
        }
    }

    // Refilled for the same item, the lines keep their places: the top line, also when its
    // kind now asks for a column; a line that comes takes a free row of the left column when
    // another line held the top row; a line that goes leaves its room, in the top row as in a
    // column. Another item lays the lines out afresh.
    void refilledLinesKeepTheirPlaces()
    {
        DetailFunctionWidget functions;
        functions.resize(300, 220);
        functions.show();
        QVERIFY(QTest::qWaitForWindowExposed(&functions));
        // The lines connect to slots every QWidget has; none of them is clicked here.
        QWidget receiver;
        using Line = std::pair<int, const char*>;
        // Refills the block and returns the place of each line by its text. SLOT(show()) is the
        // string "1show()": mid(1) drops the digit and chopped(2) the brackets, which leaves
        // "show". Text and slot thus name the same line in each fill.
        const auto fill = [&](const QList<Line>& lines) {
            functions.clear();
            for (const auto& [kind, slot] : lines)
                functions.addFunction(kind, 150, QString(slot).mid(1).chopped(2), QString(), slot,
                                      &receiver);
            functions.balanceColumns();
            // The lines show once the event loop has turned, then the layout places them.
            QCoreApplication::processEvents();
            // Makes the layout place the lines now, so that the positions read next are settled.
            functions.layout()->activate();
            QMap<QString, QPoint> places;
            for (Label* label : functions.functions())
                places.insert(label->text(), label->mapTo(&functions, QPoint()));
            return places;
        };
        // The skin font a line shows its text in.
        const auto font = [&](const QString& text) {
            for (Label* label : functions.functions())
                if (label->text() == text)
                    return QFont(*label->skinFont());
            return QFont();
        };
        const QFont topFont = *SkinAtlas::instance()->font(57);
        const QFont columnFont = *SkinAtlas::instance()->font(58);
        // With equal fonts the font checks below would pass whichever row a line took.
        QVERIFY(topFont != columnFont);
        using Kind = DetailFunctionWidget::Kind;
        // The first fill puts show in the top row and hide, update and repaint below each other in
        // the left column.
        const QMap<QString, QPoint> first = fill({{Kind::TopRow, SLOT(show())},
                                                  {Kind::LeftColumn, SLOT(hide())},
                                                  {Kind::LeftColumn, SLOT(update())},
                                                  {Kind::LeftColumn, SLOT(repaint())}});

        // The line show now asks for the column but held the top row, so it stays there. The
        // newcomer raise asks for the top row, finds it taken and goes below repaint, while the
        // room of hide stays empty.
        const QMap<QString, QPoint> second = fill({{Kind::TopRow, SLOT(raise())},
                                                   {Kind::LeftColumn, SLOT(show())},
                                                   {Kind::LeftColumn, SLOT(update())},
                                                   {Kind::LeftColumn, SLOT(repaint())}});
        for (const char* kept : {"show", "update", "repaint"})
            QCOMPARE(second.value(kept), first.value(kept));
        // The font follows the row a line really stands in, not the kind it was added with.
        QCOMPARE(font("show"), topFont);
        QCOMPARE(font("raise"), columnFont);
        QCOMPARE(second.value("raise").x(), first.value("hide").x());
        QVERIFY(second.value("raise").y() > first.value("repaint").y());

        // Now show is gone and raise asks for the top row once more. It has a place in the column
        // by now and keeps it, although the top row is free.
        const QMap<QString, QPoint> third = fill({{Kind::LeftColumn, SLOT(update())},
                                                  {Kind::LeftColumn, SLOT(repaint())},
                                                  {Kind::TopRow, SLOT(raise())}});
        for (const char* kept : {"update", "repaint", "raise"})
            QCOMPARE(third.value(kept), second.value(kept));

        // With the places forgotten the kinds decide again: raise gets the top row that show had
        // at first, and show the first row of the column, where hide was.
        functions.forgetPlaces();
        const QMap<QString, QPoint> other =
            fill({{Kind::TopRow, SLOT(raise())}, {Kind::LeftColumn, SLOT(show())}});
        QCOMPARE(other.value("raise"), first.value("show"));
        QCOMPARE(font("raise"), topFont);
        QCOMPARE(other.value("show"), first.value("hide"));
    }

    // Covers what an empty text does, how a line is put together, and that a cleared block can be
    // filled again.
    void statusLinesAndIcons()
    {
        DetailStatusWidget status;
        // An empty text adds no line, not even one with the bare marker.
        status.addStatusLine(QString());
        QVERIFY(status.lines().isEmpty());
        status.addStatusIcon(145);
        status.addStatusLine("Aufnahme laeuft");
        QCOMPARE(status.icons().size(), 1);
        QCOMPARE(status.icons().first()->parentWidget(), &status);
        QCOMPARE(status.lines().size(), 1);
        QVERIFY(status.lines().first()->text().startsWith("<font color=\"#DDA418\">//// </font>"));
        // The skin's status font may show its text in capitals.
        const Font* font = status.lines().first()->skinFont();
        // A line without a skin font counts as not capitalised.
        const bool capitals = font && font->capitalization() == QFont::AllUppercase;
        QVERIFY(status.lines().first()->text().endsWith(capitals ? "AUFNAHME LAEUFT"
                                                                 : "Aufnahme laeuft"));

        QPointer<animPicture> icon = status.icons().first();
        QPointer<Label> line = status.lines().first();
        status.clear();
        // Both go at once, not later.
        QVERIFY(!icon);
        QVERIFY(!line);
        status.addStatusLine("Neu");
        QCOMPARE(status.lines().size(), 1);
        // A line's own text shows as it is after the marker.
        status.clear();
        // In a status line the brackets are plain text and must survive, unlike in a title, where
        // the same tag is dropped. Read back as HTML they show up only if the line escaped them.
        status.addStatusLine("Jazz <im> Keller");
        const QString shown =
            QTextDocumentFragment::fromHtml(status.lines().first()->text()).toPlainText();
        QVERIFY2(shown.endsWith(capitals ? "JAZZ <IM> KELLER" : "Jazz <im> Keller"),
                 qPrintable(shown));
    }
};

QL_TEST_WIDGETS_MAIN(TestDetailBlocks)
#include "tst_detailblocks.moc"
