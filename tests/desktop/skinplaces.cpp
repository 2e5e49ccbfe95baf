/*
 * Loads a skin library and answers questions about its layout, pictures and fonts. load resolves
 * the entry points, keeps the skin's image as an atlas and runs the skin's setup against a
 * recorder, which writes places and values straight into the SkinPlaces. The recorded places are
 * relative to the panel; the getters add the panel's origin when asked. Sizes and pictures come
 * from the skin's rectangle function, so load must have succeeded before they give anything
 * useful.
 */
#include "skinplaces.h"

#include "fontdescription.h"
#include "skinapi.h"

#include <QFontDatabase>

// Takes down what the skin's SetupElements lays out.
class LayoutRecorder : public cSkinLayoutInterface
{
public:
    // The recorder does not own places, which must outlive it; load makes both ends meet by
    // passing itself.
    explicit LayoutRecorder(SkinPlaces* places) : m_places(places) {}
    virtual ~LayoutRecorder() = default;

    void setSizeLimits(int, int, int, int) override {}
    int addButton(int id, int x, int y, int, bool) override
    {
        // Plain and navigation buttons share this table, so an id laid out twice keeps its last
        // place.
        m_places->m_buttons.insert(id, QPoint(x, y));
        return 0;
    }
    int addDisplay(int lineId, int, bool, QRect rect, int) override
    {
        m_places->m_lines.insert(lineId, rect);
        return 0;
    }
    void setValue(QString key, QString value) override { m_places->m_values.insert(key, value); }
    int addSpectrum(int x, int y) override
    {
        m_places->m_spectrum = QPoint(x, y);
        return 0;
    }
    int addTimebar(int x, int y) override
    {
        m_places->m_timebar = QPoint(x, y);
        return 0;
    }
    int addVolume(int x, int y) override
    {
        m_places->m_volume = QPoint(x, y);
        return 0;
    }
    int addNavigationButton(int id, int x, int y, bool) override
    {
        m_places->m_buttons.insert(id, QPoint(x, y));
        return 0;
    }

private:
    SkinPlaces* m_places;
};

bool SkinPlaces::load(const QString& skinFile)
{
    m_library.setFileName(skinFile);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    auto setup = reinterpret_cast<SetupElementsFn>(m_library.resolve("SetupElements"));
    auto image = reinterpret_cast<GetResourceImageFn>(m_library.resolve("getResourceImage"));
    m_rect = reinterpret_cast<GetResourceRectFn>(m_library.resolve("getResourceRect"));
    // These three entry points and an image are required. The font entry point is not, and is
    // looked up when a font is asked for.
    if (!setup || !image || !m_rect || !image()) {
        m_error = QStringLiteral("%1 lacks an entry point").arg(skinFile);
        return false;
    }
    m_atlas = image()->convertToFormat(QImage::Format_ARGB32);
    LayoutRecorder recorder(this);
    // The recorder is a local of load, so it can take calls only while setup runs.
    setup(&recorder);
    return true;
}

// A value of "10,20" gives (10,20); a missing value or number counts as 0.
QPoint SkinPlaces::panelOrigin() const
{
    const QList<int> origin = numbers(QStringLiteral("MAIN-Pos"));
    return QPoint(origin.value(0), origin.value(1));
}

// An unknown id must give an empty rectangle here, or it would pass for a button at the panel's
// origin.
QRect SkinPlaces::button(int id) const
{
    if (!m_buttons.contains(id))
        return QRect();
    return QRect(m_buttons.value(id) + panelOrigin(), buttonSize(id));
}

// An unknown id gives a rectangle of zero size moved to the panel's origin, so test the result
// with isEmpty().
QRect SkinPlaces::displayLine(int id) const
{
    return m_lines.value(id).translated(panelOrigin());
}

QRect SkinPlaces::volume() const
{
    if (!m_rect)
        return QRect();
    const QRect track = m_rect(SkinPicture::VolumeTrack);
    // The taller of track and knob sets the height: a track of 100 by 6 with a knob 14 high gives
    // 100 by 14.
    const int height = qMax(track.height(), m_rect(SkinPicture::VolumeKnob).height());
    return QRect(m_volume + panelOrigin(), QSize(track.width(), height));
}

QRect SkinPlaces::timebar() const
{
    return m_rect ? QRect(m_timebar + panelOrigin(), m_rect(SkinPicture::TimebarTrack).size())
                  : QRect();
}

// Empty parts are dropped and text that is no number becomes 0: "4, 8,,x" gives 4, 8, 0.
QList<int> SkinPlaces::numbers(const QString& key) const
{
    QList<int> list;
    for (const QString& part : value(key).split(',', Qt::SkipEmptyParts))
        list.append(part.trimmed().toInt());
    return list;
}

QImage SkinPlaces::picture(int id) const
{
    return m_rect ? m_atlas.copy(m_rect(id)) : QImage();
}

QSize SkinPlaces::buttonSize(int id) const
{
    if (!m_rect)
        return QSize();
    const QRect rect = m_rect(id);
    return QSize(rect.width() / 5, rect.height());
}

// States count from 0 to 4. In a picture 100 wide at x 40, state 2 starts at 40 + 2 * 20 = 80; a
// higher state would cut from beyond the button's own picture.
QImage SkinPlaces::buttonPicture(int id, int state) const
{
    if (!m_rect)
        return QImage();
    const QRect rect = m_rect(id);
    const int width = rect.width() / 5;
    return m_atlas.copy(rect.x() + state * width, rect.y(), width, rect.height());
}

std::optional<FontDescription> SkinPlaces::fontDescription(int index) const
{
    // The cast is needed because QLibrary::resolve is not const.
    auto describe = reinterpret_cast<GetFontDescriptionFn>(
        const_cast<QLibrary&>(m_library).resolve("getFontDescription"));
    if (!describe)
        return std::nullopt;
    return describe(index);
}

QColor SkinPlaces::fontColour(int index) const
{
    const std::optional<FontDescription> description = fontDescription(index);
    return description ? description->colorNormal : QColor();
}

QFont SkinPlaces::font(int index) const
{
    const std::optional<FontDescription> found = fontDescription(index);
    if (!found)
        return QFont();
    const FontDescription& description = *found;
    const QStringList families = QFontDatabase::applicationFontFamilies(description.fontId);
    // The family is known only if the description's font id is registered with QFontDatabase in
    // this process; otherwise Arial stands in.
    QFont font(families.isEmpty() ? QStringLiteral("Arial") : families.first());
    font.setWeight(static_cast<QFont::Weight>(description.weight));
    font.setCapitalization(static_cast<QFont::Capitalization>(description.capitalization));
    // Qt wants a pixel size above 0, so the default size stays when the skin gives none.
    if (int(description.sizeNormal) > 0)
        font.setPixelSize(int(description.sizeNormal));
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>(description.styleStrategy));
    font.setLetterSpacing(QFont::PercentageSpacing, description.letterSpacing);
    return font;
}
