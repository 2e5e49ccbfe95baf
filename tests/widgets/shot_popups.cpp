// Screenshot: the dialog frame, every message popup kind, the empty-list notice, both help
// bubbles, a first-steps panel and a tooltip, on the default skin over plain hosts.

#include "bubblepopup.h"
#include "darkendisplay.h"
#include "firsthelppopup.h"
#include "label.h"
#include "plainhost.h"
#include "playerpopup.h"
#include "popupwidget.h"
#include "skinfixture.h"
#include "tooltippopup.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QTranslator>
#include <QVBoxLayout>

namespace
{

// Sample texts in place of the translation file.
class SampleTexts : public QTranslator
{
public:
    // The base class calls itself empty while no file is loaded, and installTranslator() reports
    // failure for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* key, const char*, int) const override
    {
        // Looks up by key alone, whatever the context. A key not listed gives a null string, on
        // which Qt falls back to showing the key itself.
        static const QHash<QString, QString> texts = {
            {"TEXT_POPUP_CLOSE", "Close"},
            {"TEXT_EXTRA_TRENNER", "|"},
            {"TEXT_LISTEMPTY_RECORD_NEW", "There are no new recordings yet."},
            {"TEXT_FIRSTSTEPS_TITEL", "First steps"},
            {"TEXT_FIRSTSTEPS_FAV",
             "Stations you mark as favourites are listed here. Click the star beside a "
             "station to add it."},
        };
        return texts.value(QString::fromLatin1(key));
    }
};

// Supplies the title, button text and content of the sample dialog. main() calls buildFrame()
// after construction, when virtual calls already reach these overrides.
class SampleDialog : public PopupWidget
{
public:
    using PopupWidget::PopupWidget;
    QString titleText() const override { return "New category"; }
    QString buttonText() const override { return "Save"; }
    void buildContent(QWidget* container) override
    {
        auto* layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 8, 0, 0);
        auto* text = new Label(37, "Name the category and choose the stations that belong to it.",
                               container);
        layout->addWidget(text);
        // The stretch takes up spare height, so the text stays at the top.
        layout->addStretch();
        container->setMinimumHeight(269 - 2 * BarHeight);
    }
};

// A stand-in for a list screen: paper with a few rows of text.
void paintHost(QImage& sheet, const QRect& area)
{
    // QImage takes one painter at a time. This function, paintWidget() and caption() each open
    // their own and close it on return, so main() must not keep a painter open on the sheet while
    // calling them.
    QPainter p(&sheet);
    p.fillRect(area, QColor(0xfd, 0xf9, 0xed));
    p.setPen(QColor(0xe2, 0xda, 0xc6));
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    p.setFont(font);
    // Draws whole rows only, each 28 pixels high with its rule on the last pixel line. An area 400
    // high gets 14 rows: the last ends at 392, and a fifteenth would need 420.
    for (int row = 0; row * 28 + 28 < area.height(); ++row) {
        const int y = area.top() + row * 28;
        p.setPen(QColor(0xe2, 0xda, 0xc6));
        p.drawLine(area.left(), y + 27, area.right(), y + 27);
        p.setPen(QColor(0x2e, 0x2b, 0x26));
        p.drawText(area.left() + 12, y + 18, QString("Station %1 - Jazz, Berlin").arg(row + 1));
    }
}

// The widget and its children painted at `at`, without a window background.
void paintWidget(QImage& sheet, QWidget* widget, const QPoint& at)
{
    QPainter p(&sheet);
    widget->render(&p, at, QRegion(), QWidget::DrawChildren);
}

void caption(QImage& sheet, const QPoint& at, const QString& text)
{
    QPainter p(&sheet);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::white);
    // The point is the left end of the text's baseline, not its top corner; callers therefore pass
    // a point 4 pixels above the item being labelled.
    p.drawText(at, text);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Translator, skin and host are set up before the first popup is made, so whatever a popup
    // asks for while being built is already there.
    SampleTexts texts;
    QCoreApplication::installTranslator(&texts);
    SkinFixture::load(QStringLiteral("default"));
    PlainHost host;
    // The host starts with a content area 520 high; 400 is the height that the start of row 2
    // counts on.
    host.content->resize(560, 400);

    // The height is a generous guess that is cropped at the end. Anything painted below 1260 is
    // lost, so raise it when adding rows.
    QImage sheet(1200, 1260, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    constexpr int margin = 16, captionHeight = 16;

    // Row 1: a dialog over its veil; a first-steps panel on an empty list screen.
    QPoint at(margin, margin + captionHeight);
    caption(sheet, at - QPoint(0, 4), "dialog frame over the veil");
    auto* dialog = new SampleDialog(host.content);
    dialog->buildFrame();
    dialog->show();
    // The list has to be painted before the veil, which is rendered over it at the same point.
    paintHost(sheet, QRect(at, host.content->size()));
    paintWidget(sheet, dialog->veil(), at);

    at = QPoint(margin * 2 + 560, margin + captionHeight);
    caption(sheet, at - QPoint(0, 4), "first-steps panel (favourites)");
    {
        // Painted on an image of the content area's size, so that the panel's own position applies
        // unchanged and anything past the edge is cut off.
        QImage empty(host.content->size(), QImage::Format_ARGB32_Premultiplied);
        empty.fill(QColor(0xfd, 0xf9, 0xed));
        auto* help = new FirstHelpPopup(3, host.content);
        paintWidget(empty, help, help->pos());
        // The unnamed painter ends with this statement, leaving the sheet free for the next one.
        QPainter(&sheet).drawImage(at, empty);
        delete help;
    }

    // Row 2: the popup kinds.
    int y = margin * 2 + captionHeight * 2 + 400;
    int x = margin;
    // One popup to show. For answers only zero or not zero counts: any other value adds both the
    // Yes and the No button. The big flag picks the class, PlayerPopupBig or PlayerPopup.
    struct Kind {
        int kind;
        const char* label;
        int answers;
        bool big;
    };
    const Kind kinds[] = {{0, "kind 0 notice", 0, false},
                          {1, "kind 1 notice, second background", 0, false},
                          {4, "kind 4 question", 2, false},
                          {5, "kind 5 question, second background", 2, false},
                          {3, "kind 3 notice with animation (tall)", 0, true}};
    int rowHeight = 0;
    for (const Kind& k : kinds) {
        PlayerPopup* popup =
            k.big ? new PlayerPopupBig("Fetching the encoder",
                                       "The MP3 encoder is being downloaded.", k.kind, host.content)
                  : new PlayerPopup("Recording planned",
                                    "The broadcast \"Jazz at night\" will be recorded.", k.kind,
                                    host.content);
        // The cast is valid because the same flag chose the class above.
        if (k.big)
            static_cast<PlayerPopupBig*>(popup)->setAnimation(193);
        // Buttons go in before width and height are read, so a change of size they cause is
        // counted.
        if (k.answers) {
            popup->addButton(1, "Yes");
            popup->addButton(0, "No");
        }
        // Starts a new line when the popup would pass the right margin: one 350 wide at x = 850
        // would end at 1200, beyond 1184.
        if (x + popup->width() > sheet.width() - margin) {
            x = margin;
            y += rowHeight + margin + captionHeight;
            rowHeight = 0;
        }
        caption(sheet, QPoint(x, y + captionHeight - 4), k.label);
        paintWidget(sheet, popup, QPoint(x, y + captionHeight));
        x += popup->width() + margin;
        // The tallest popup of the line, caption included, sets how far down the next line starts.
        rowHeight = qMax(rowHeight, popup->height() + captionHeight);
        delete popup;
    }

    // Row 3: empty-list notice, bubbles and a tooltip.
    y += rowHeight + margin;
    x = margin;
    caption(sheet, QPoint(x, y + captionHeight - 4), "empty-list notice (new recordings)");
    {
        QWidget list;
        list.resize(360, 120);
        QImage area(list.size(), QImage::Format_ARGB32_Premultiplied);
        area.fill(QColor(0xfd, 0xf9, 0xed));
        auto* notice = new LeereListPopup(15, &list);
        notice->resize(list.size());
        // The notice is never shown and no event loop runs here, so its layout is applied by hand,
        // after the resize it depends on.
        notice->layout()->activate();
        paintWidget(area, notice, QPoint());
        QPainter(&sheet).drawImage(QPoint(x, y + captionHeight), area);
    }
    x += 360 + margin;

    const QString help = "Turn this on to keep the stream buffered on disk. <b>Recordings</b> "
                         "then survive short drop-outs of the connection.";
    for (bool compact : {true, false}) {
        // Made without a parent, so nothing else frees it; its width is read before the delete.
        auto* bubble = new BubblePopup(compact, help, nullptr, compact ? 240 : 320);
        caption(sheet, QPoint(x, y + captionHeight - 4),
                compact ? "help bubble (compact)" : "help bubble");
        paintWidget(sheet, bubble, QPoint(x, y + captionHeight));
        x += bubble->width() + margin;
        delete bubble;
    }

    caption(sheet, QPoint(x, y + captionHeight - 4), "tooltip over a panel");
    {
        QWidget panel;
        panel.resize(140, 60);
        QImage area(panel.size(), QImage::Format_ARGB32_Premultiplied);
        area.fill(QColor(0xf4, 0xef, 0xe1));
        auto* tip = new TooltipPopup(30, 20, 27, "01:23:45", &panel);
        // Drawn where the tooltip placed itself within the panel.
        paintWidget(area, tip, tip->pos());
        QPainter(&sheet).drawImage(QPoint(x, y + captionHeight), area);
    }

    // Deleting the widget also removes it from the host window's children, so the window does not
    // delete it again. From here on host.content dangles and must not be used.
    delete host.content;
    // Row 3 is taken to be 120 high, the height of the list above; a taller bubble would be cut
    // off below the margin. With y at 800 the sheet ends at 952.
    const int bottom = y + captionHeight + 120 + margin;
    return saveScreenshot(sheet.copy(0, 0, sheet.width(), bottom), QStringLiteral("popups")) ? 0
                                                                                             : 1;
}
