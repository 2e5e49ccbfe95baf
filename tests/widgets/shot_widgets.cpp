// Screenshot: every skinned widget in its five states with the default skin, at 100 %.

#include "animpicture.h"
#include "button.h"
#include "combobox.h"
#include "label.h"
#include "lineedit.h"
#include "multitextedit.h"
#include "radiobutton.h"
#include "scrolllabel.h"
#include "skinfixture.h"
#include "stretchbutton.h"
#include "textbutton.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Paper and Deep fill the cells behind the widgets. Edge draws the line above a row, Ink the
// headings and captions, Secondary the smaller detail text under a caption.
const QColor Paper("#fdf9ed");
const QColor Deep("#2b2a27");
const QColor Edge("#e2dac6");
const QColor Ink("#2e2b26");
const QColor Secondary("#6b665c");

// One row of the sheet: a caption, the background the widgets sit on in the program, and a
// maker that returns the widget of a column (0..4) in that column's state.
struct Row {
    QString caption;
    // When this is empty, main centres the caption over the whole row height; otherwise the
    // caption and this text share the row as two lines.
    QString columns; // what the five columns show, when not the state bits
    QColor background;
    // Returns a new widget without a parent. host() gives it one, so the maker keeps no pointer to
    // it and deletes nothing.
    std::function<QWidget*(int column)> make;
};

// A host holding the widget, so that each cell renders on its own.
QWidget* host(QWidget* child, const QColor& background)
{
    // The cell has no parent, so the caller owns it. addWidget below makes the child part of the
    // cell, and deleting the cell deletes the widget as well.
    auto* cell = new QWidget;
    cell->setAutoFillBackground(true);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Window, background);
    cell->setPalette(palette);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The cell is never shown, so nothing else would size it: it takes the layout's size hint
    // here, and the grab in main gets that size.
    cell->adjustSize();
    return cell;
}

void underMouse(QWidget* widget)
{
    // Sets the flag that QWidget::underMouse() reads, without sending an enter event. A widget
    // that looks at the flag while painting shows its hover look; one that keeps its own state
    // does not change.
    widget->setAttribute(Qt::WA_UnderMouse, true);
}

// Buttons side by side, all in the column's state bits.
QWidget* buttonRow(std::initializer_list<int> ids, int column)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (int id : ids) {
        auto* button = new Button(id);
        // The column number goes in unchanged as the state value.
        button->setState(column);
        layout->addWidget(button);
    }
    return row;
}

// Lets timers run for a while (the scrolling display line moves on its own timer).
void runFor(int ms)
{
    // A nested event loop and not a sleep, since a sleep would also hold up the timers being
    // waited for. With 0 ms the loop still runs until the zero timer fires.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::vector<Row> rows()
{
    // Building the list creates no widgets. main calls the makers later, with 0 to 4, and draws
    // the rows in the order in which they are added here.
    std::vector<Row> list;
    list.push_back({"Button: play, stop, record, pause", "", Deep, [](int c) {
                        return buttonRow({1, 2, 3, 182}, c);
                    }});
    list.push_back({"Button: back, forward, mute", "", Deep, [](int c) {
                        return buttonRow({183, 184, 145}, c);
                    }});
    list.push_back({"Button: help, minimise, close", "", Deep, [](int c) {
                        return buttonRow({178, 179, 181}, c);
                    }});
    list.push_back({"TextButton (preset, font 15)", "column 2: caption elided", Paper, [](int c) {
                        // The first argument is the id that a click reports, the second the
                        // picture whose frames are drawn.
                        auto* b = new TextButton(1, 325);
                        b->setFontIndex(15);
                        b->setCaption(c == 2 ? QStringLiteral("A long caption") : "POP");
                        b->setState(c);
                        return b;
                    }});
    list.push_back({"StretchButton (sequence header)", "", Paper, [](int c) {
                        auto* b = new StretchButton;
                        // The order is left end, middle, right end, icon. The middle is stretched
                        // to fill the 160 pixels between the ends.
                        b->setPictures(284, 285, 286, 279);
                        // The height is read from the left end's picture in the loaded skin, so it
                        // follows the skin; just the width is chosen here.
                        b->setFixedSize(160, SkinAtlas::instance()->height(284));
                        b->setState(c);
                        return b;
                    }});
    list.push_back({"Label (font 52, clickable)", "font states 0..4", Paper, [](int c) {
                        auto* l = new Label(52, "Listen now");
                        l->setClickable(true);
                        l->setWordWrap(false);
                        // The font state has to come before adjustSize: a state can change the
                        // pixel size, and the label must be measured with the font it will be
                        // drawn in.
                        l->setFontState(c);
                        l->adjustSize();
                        return l;
                    }});
    list.push_back({"Label (font 28, capitals)", "font states 0..4", Paper, [](int c) {
                        auto* l = new Label(28, "Genre filter");
                        l->setWordWrap(false);
                        l->setFontState(c);
                        l->adjustSize();
                        return l;
                    }});
    list.push_back(
        {"Label with hover picture and icon", "normal, hover, -, -, disabled", Paper, [](int c) {
             auto* l = new Label(40, QString());
             l->setHoverPicture(282);
             // Pins the size the label has after setHoverPicture; the layout in host() would
             // otherwise go by the size hint.
             l->setFixedSize(l->size());
             // Column 4 gets icon 329 and the others 154, so it is the maker, not the font state,
             // that picks the icon of the disabled column.
             l->setIcon(c == 4 ? 329 : 154, 0, 5, 5, 200);
             if (c == 1)
                 underMouse(l);
             l->setFontState(c);
             return l;
         }});
    list.push_back(
        {"Label with busy icon (193)", "icon frames 0..4, font states", Paper, [](int c) {
             auto* l = new Label(48, "Loading the list");
             l->setWordWrap(false);
             l->resize(170, 28);
             l->setIcon(193, 0, 0, 6, 120);
             // Steps the animation by hand: column 3 makes three calls and stands on frame 3. No
             // event loop runs between here and the grab, so the icon's own timer adds no step and
             // the sheet is the same on each run.
             for (int i = 0; i < c; ++i)
                 l->icon()->onTimer();
             l->setFontState(c);
             return l;
         }});
    list.push_back(
        {"ScrollLabel (display line 0)", "still, scrolling, 20 px on, 3, 4", Deep, [](int c) {
             auto* l = new ScrollLabel;
             l->setSkinFont(SkinAtlas::instance()->font(1));
             l->setFixedSize(200, 18);
             l->setFontState(c);
             // Columns 1 and 2: a long text just started and 20 px on.
             const bool scrolls = c == 1 || c == 2;
             l->setText(scrolls ? QStringLiteral("Radio Aurora - Morning Show")
                                : QStringLiteral("Radio Aurora"));
             // The text moves in real time, so the wait decides the picture: column 2 runs 1520 ms
             // longer than column 1. A change to the label's start delay or speed shifts what
             // these two columns show.
             runFor(c == 1 ? 100 : c == 2 ? 1620 : 0);
             return l;
         }});
    list.push_back({"LineEdit (font 34)", "hint, hover, text, error, disabled", Paper, [](int c) {
                        // Columns 0 and 1 stay empty, because the hint shows just in a field
                        // without text. Columns 2 to 4 hold the same word and differ in border and
                        // enabled state.
                        auto* e = new LineEdit(34, c >= 2 ? QStringLiteral("Jazz") : QString());
                        e->setHintText("Search stations");
                        e->setFixedSize(150, 24);
                        if (c == 1)
                            underMouse(e);
                        if (c == 3)
                            e->setErrorStyle(true);
                        if (c == 4)
                            e->setEnabled(false);
                        return e;
                    }});
    list.push_back(
        {"RadioButton (font 34)", "off, hover, on, highlighted, disabled", Paper, [](int c) {
             auto* r = new RadioButton(34, "Every day");
             r->setChecked(c == 2 || c == 3);
             if (c == 1)
                 underMouse(r);
             if (c == 3)
                 r->setHighlighted(true);
             if (c == 4)
                 r->setEnabled(false);
             // Last, because highlighting switches to another font entry, and the width has to fit
             // the text in that font.
             r->adjustSize();
             return r;
         }});
    list.push_back(
        {"ComboBox (font 34)", "normal, hover, -, enabled again, disabled", Paper, [](int c) {
             auto* b = new ComboBox(34);
             b->addItems({"All countries", "Austria", "Germany"});
             b->setFixedSize(150, 24);
             if (c == 1)
                 underMouse(b);
             // No setEnabled(false) comes before this, so the cell shows what the call does to a
             // box that is already enabled.
             if (c == 3)
                 b->setEnabled(true);
             if (c == 4)
                 b->setEnabled(false);
             return b;
         }});
    list.push_back({"MultiTextEdit (font 34)", "normal, -, -, -, disabled", Paper, [](int c) {
                        auto* e = new MultiTextEdit(
                            34, "A note about the station,\nwritten over a few lines.");
                        e->setFixedSize(170, 48);
                        if (c == 4)
                            e->setEnabled(false);
                        return e;
                    }});
    list.push_back({"animPicture 193", "frames 0..4", Paper, [](int c) {
                        auto* a = new animPicture;
                        a->setAnimation(193, 120);
                        for (int i = 0; i < c; ++i)
                            a->onTimer();
                        return a;
                    }});
    return list;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Must come before the makers run, as the widgets take their pictures and fonts from the atlas
    // that is loaded here.
    SkinFixture::load(QStringLiteral("default"));

    const QString columns[] = {"0 normal", "1 hover", "2 pressed", "3 checked", "4 disabled"};
    const std::vector<Row> sheetRows = rows();

    // Render every cell first to size the grid.
    std::vector<std::vector<QPixmap>> cells;
    // The least width of a column, which leaves room for its heading even if the widgets are
    // narrow.
    int cellWidth = 120, captionWidth = 250;
    for (const Row& row : sheetRows) {
        std::vector<QPixmap> rendered;
        for (int c = 0; c < 5; ++c) {
            // The cell and its widget are deleted at the end of this pass; just the pixmap is
            // kept, so one cell exists at a time.
            std::unique_ptr<QWidget> cell(host(row.make(c), row.background));
            rendered.push_back(cell->grab());
            cellWidth = std::max(cellWidth, rendered.back().width());
        }
        cells.push_back(rendered);
    }

    const int margin = 12, pad = 8, header = 26;
    std::vector<int> rowHeights;
    int height = margin + header;
    for (const auto& rendered : cells) {
        int h = 0;
        for (const QPixmap& p : rendered)
            h = std::max(h, p.height());
        // A row is as high as its tallest cell plus the padding above and below: a 24 pixel cell
        // gives 24 + 2 * 8 = 40.
        rowHeights.push_back(h + 2 * pad);
        height += h + 2 * pad;
    }
    height += margin;
    const int columnWidth = cellWidth + 2 * pad;
    // With cells 200 wide a column takes 216, and the sheet 12 + 250 + 5 * 216 + 12 = 1354 pixels.
    const int width = margin + captionWidth + 5 * columnWidth + margin;

    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    // Set in pixels and not points, so that the text fits the fixed 14 pixel lines whatever the
    // screen resolution.
    font.setPixelSize(11);
    p.setFont(font);

    p.setPen(Ink);
    for (int c = 0; c < 5; ++c)
        p.drawText(QRect(margin + captionWidth + c * columnWidth, margin, columnWidth, header),
                   Qt::AlignCenter, columns[c]);
    int y = margin + header;
    for (size_t r = 0; r < sheetRows.size(); ++r) {
        const int h = rowHeights[r];
        p.setPen(Edge);
        p.drawLine(margin, y, width - margin, y);
        p.setPen(Ink);
        const QString& detail = sheetRows[r].columns;
        // With a detail text the two lines meet at the middle of the row. In a row of 40 the
        // caption covers 6 to 19 and the detail 20 to 33.
        const int captionTop = detail.isEmpty() ? y : y + h / 2 - 14;
        p.drawText(QRect(margin, captionTop, captionWidth - pad, detail.isEmpty() ? h : 14),
                   Qt::AlignLeft | Qt::AlignVCenter, sheetRows[r].caption);
        if (!detail.isEmpty()) {
            p.setPen(Secondary);
            p.drawText(QRect(margin, y + h / 2, captionWidth - pad, 14),
                       Qt::AlignLeft | Qt::AlignVCenter, detail);
        }
        for (int c = 0; c < 5; ++c) {
            const QRect area(margin + captionWidth + c * columnWidth, y, columnWidth, h);
            // One pixel is left free on each side, so the fill does not cover the line drawn at
            // the top of the row.
            p.fillRect(area.adjusted(1, 1, -1, -1), sheetRows[r].background);
            const QPixmap& cell = cells[r][c];
            // Centres the cell. The offsets are not negative, since column width and row height
            // come from the largest cells: one of 120 in a column of 216 starts 48 pixels in.
            p.drawPixmap(area.left() + (area.width() - cell.width()) / 2,
                         area.top() + (area.height() - cell.height()) / 2, cell);
        }
        y += h;
    }
    // The painter would otherwise still be active on the image while it is saved, as it lives
    // until main returns.
    p.end();
    // A failed save becomes exit code 1, so a calling script can notice it.
    return saveScreenshot(sheet, QStringLiteral("widgets-states")) ? 0 : 1;
}
