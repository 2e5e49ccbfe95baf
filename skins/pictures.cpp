#include "pictures.h"

#include "palette.h"
#include "picturedrawing.h"

namespace Palette
{

QColor lighter(const QColor& c, double amount)
{
    QColor out(c.red() + int((255 - c.red()) * amount), c.green() + int((255 - c.green()) * amount),
               c.blue() + int((255 - c.blue()) * amount), c.alpha());
    return out;
}

QColor darker(const QColor& c, double amount)
{
    return QColor(int(c.red() * (1.0 - amount)), int(c.green() * (1.0 - amount)),
                  int(c.blue() * (1.0 - amount)), c.alpha());
}

} // namespace Palette

std::vector<PictureSpec> pictureCatalogue()
{
    using namespace SkinDraw;
    std::vector<PictureSpec> out;
    mainPanelPictures(out);
    windowPictures(out);
    screenFramePictures(out);
    listPictures(out);
    iconPictures(out);
    dialogPictures(out);
    detailPictures(out);
    splashPictures(out);
    return out;
}
