// Screenshot: the default skin's main panel as its SetupElements lays it out, each element
// drawn from the atlas in its normal state, with sample text on the display lines.

#include "skinfixture.h"

#include <QApplication>
#include <QPainter>

namespace
{

// Paints every element the skin places, straight onto the panel picture.
class PreviewLayout : public cSkinLayoutInterface
{
public:
    // Only a reference to the painter is kept, so it must outlive this object and be active while
    // the skin sets up its elements.
    PreviewLayout(QPainter& painter, SkinAtlas* atlas) : p(painter), atlas(atlas) {}

    void setSizeLimits(int, int, int, int) override {}
    // Painting happens during the skin's own call, so a later element covers an earlier one.
    int addButton(int id, int x, int y, int, bool) override
    {
        atlas->drawFrame(&p, x, y, id, 0);
        return 0;
    }
    int addDisplay(int lineId, int fontIndex, bool, QRect rect, int alignment) override
    {
        static const char* const samples[] = {"Radio Aurora", "Morning Show with Ada Quill",
                                              "128 kbit/s", "MP3", "01:23:45"};
        Font* font = atlas->font(fontIndex);
        // Saving and restoring keeps this line's font and pen from reaching the next element.
        p.save();
        p.setFont(*font);
        p.setPen(font->color());
        p.drawText(rect, alignment, QString::fromLatin1(samples[lineId % 5]));
        p.restore();
        return 0;
    }
    void setValue(QString key, QString value) override
    {
        // The option button's place comes as a setting of the form "x,y" and not through
        // addButton. A missing number reads as 0.
        if (key == QLatin1String("MAIN-OptionButtonPos")) {
            const QStringList xy = value.split(',');
            atlas->drawFrame(&p, xy.value(0).toInt(), xy.value(1).toInt(), 188, 0);
        }
    }
    int addSpectrum(int x, int y) override
    {
        for (int i = 0; i < 18; ++i) {
            atlas->draw(&p, x, y, 101 + i);
            // Gives levels from 20 to 89 percent that look uneven: 20 for bar 0, 57 for bar 1, 24
            // for bar 2.
            const int level = 20 + (i * 37) % 70;
            const int h = atlas->height(119 + i) * level / 100;
            const QImage bar = atlas->picture(119 + i);
            // Only the lowest h rows are copied, to the foot of the bar, so it grows upwards. At
            // 40 pixels and 57 percent these are the 22 rows from row 18 on.
            p.drawImage(QPoint(x, y + bar.height() - h), bar,
                        QRect(0, bar.height() - h, bar.width(), h));
            x += atlas->width(101 + i);
        }
        return 0;
    }
    int addTimebar(int x, int y) override
    {
        atlas->draw(&p, x, y, 187);
        const QImage fill = atlas->picture(186);
        // Shows two fifths of the fill, 80 pixels of a width of 200.
        p.drawImage(QPoint(x, y), fill, QRect(0, 0, fill.width() * 2 / 5, fill.height()));
        return 0;
    }
    int addVolume(int x, int y) override
    {
        // The track is centred in the height of the taller picture: 6 pixels high beside 16, it
        // moves down by 5.
        const int h = qMax(atlas->height(142), atlas->height(185));
        const int ty = y + (h - atlas->height(142)) / 2;
        atlas->draw(&p, x, ty, 142);
        const int fill = (atlas->width(142) - 1) * 70 / 100;
        const QImage part = atlas->picture(143);
        p.drawImage(QPoint(x, ty), part, QRect(0, 0, fill, part.height()));
        atlas->drawFrame(&p, x + fill, y, 185, 0);
        return 0;
    }
    int addNavigationButton(int, int, int, bool) override { return 0; }

private:
    QPainter& p;
    SkinAtlas* atlas;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const SkinEntryPoints skin = SkinFixture::open(QStringLiteral("default"));
    // Discards an atlas that may already exist, so that the next instance is filled from this skin
    // alone.
    SkinAtlas::destroyInstance();
    SkinAtlas* atlas = SkinAtlas::instance();
    atlas->load(&skin);

    // Picture 40 is the panel's background; the extra 40 pixels leave a border of 20 on each side.
    const int w = atlas->width(40), h = atlas->height(40);
    QImage sheet(w + 40, h + 40, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Moves the origin to the panel's corner, so the skin's coordinates can be used as they come.
    p.translate(20, 20);
    atlas->draw(&p, 0, 0, 40);
    PreviewLayout layout(p, atlas);
    // All elements are painted inside this call, over the background and before the painter ends.
    skin.SetupElements(&layout);
    p.end();
    return saveScreenshot(sheet, QStringLiteral("skin-main-panel")) ? 0 : 1;
}
