/*
 * Turns presses and left-button drags into values by their share of the track picture's width, and
 * paints the filled part and the knob by the reverse calculation. The constructor sets 100 without
 * reading the setting; storedVolume() hands the stored value to callers. The destructor saves the
 * value the slider has at that moment.
 */
#include "volume.h"

#include "dbcore.h"
#include "skinatlas.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
const QString StoredKey = QStringLiteral("lastVolume");
} // namespace

Volume::Volume(QWidget* parent, Qt::Orientation orientation) : QSlider(orientation, parent)
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    setGeometry(
        0, 0, atlas->width(SkinPicture::VolumeTrack),
        qMax(atlas->height(SkinPicture::VolumeTrack), atlas->height(SkinPicture::VolumeKnob)));
    setRange(0, 100);
    setValue(100);
    setEnabled(true);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Lautstärke"));
}

Volume::~Volume()
{
    DbCore::instance()->setSysVal(StoredKey, QString::number(value()), true);
}

int Volume::storedVolume()
{
    const QString stored = DbCore::instance()->getSysVal(StoredKey, true);
    return stored.isEmpty() ? 70 : stored.toInt();
}

void Volume::setValueAt(int x)
{
    const int width = SkinAtlas::instance()->width(SkinPicture::VolumeTrack);
    // On a track 120 wide, x = 30 gives 30 * 100 / 120 = 25. A drag beyond either end is held to
    // the range by setValue(). An empty track picture changes nothing.
    if (width > 0)
        setValue(int(qint64(x) * maximum() / width));
}

void Volume::mousePressEvent(QMouseEvent* event)
{
    setValueAt(event->position().toPoint().x());
}

void Volume::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        setValueAt(event->position().toPoint().x());
}

void Volume::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SkinAtlas* atlas = SkinAtlas::instance();
    const int trackHeight = atlas->height(SkinPicture::VolumeTrack);
    const int top = (height() - trackHeight) / 2;
    atlas->draw(&painter, 0, top, SkinPicture::VolumeTrack);
    // The last pixel of the track stands for the maximum: a track 121 wide at value 50 is filled
    // for 120 * 50 / 100 = 60 pixels, and the knob is drawn from there.
    const int fill =
        maximum() > 0
            ? int(qint64(atlas->width(SkinPicture::VolumeTrack) - 1) * value() / maximum())
            : 0;
    if (fill > 0)
        atlas->drawPart(&painter, 0, top, SkinPicture::VolumeFilled,
                        QRect(0, 0, fill, trackHeight));
    atlas->drawFrame(&painter, qMax(0, fill), 0, SkinPicture::VolumeKnob, 0);
}
