#pragma once

#include "skinatlas.h"
#include "skinentrypoints.h"

#include <QDir>
#include <QImage>
#include <QLibrary>
#include <QString>

#include <memory>

// Loads a build of the default skin into a fresh atlas. Variants (tests/skins): "colour"
// (every frame one solid colour, see colourcode.h), "minimal", "noversion", "nullimage",
// "navi", "v1_1_5", "v1_2_0", "v1_2_5", "v1_3_0", "v2_0"; "default" is the program's own skin.
class SkinFixture
{
public:
    static QString libraryPath(const QString& variant)
    {
        const QString folder = variant == QLatin1String("default")
                                   ? QStringLiteral(QL_SKIN_DIR)
                                   : QStringLiteral(QL_TESTSKIN_DIR) + QLatin1Char('/') + variant;
        return QDir(folder).filePath(QStringLiteral("quillmereSkin"));
    }

    // The resolved entry points; the library stays loaded while a copy of them lives.
    static SkinEntryPoints open(const QString& variant)
    {
        return SkinEntryPoints::resolve(SkinEntryPoints::openLibrary(libraryPath(variant)));
    }

    // Replaces the atlas by one loaded from the variant and returns it.
    static SkinAtlas* load(const QString& variant)
    {
        const SkinEntryPoints table = open(variant);
        SkinAtlas::destroyInstance();
        SkinAtlas* atlas = SkinAtlas::instance();
        atlas->load(&table);
        return atlas;
    }
};

// Writes a screenshot into the folder named by QL_SCREENSHOT_DIR (else the current folder).
inline bool saveScreenshot(const QImage& image, const QString& name)
{
    QString folder = qEnvironmentVariable("QL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::currentPath();
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
