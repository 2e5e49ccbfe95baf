/*
 * Chooses, updates and loads a skin library, and turns a skin's position texts into window
 * geometry. open first lets refresh bring the user's copy up to the program folder's version, then
 * loads the library from the user's folder and resolves its entry points. choose goes through the
 * candidate names with a load function handed in, until one works. SkinPlacement::read stands
 * apart from the loading: it asks a value function for each key and parses the comma-separated
 * numbers.
 */
#include "skinloader.h"

#include "log.h"
#include "logcategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cstdio>

namespace
{
// A deep copy: the text must not point into a library that is unloaded afterwards.
QString detached(const QString& text)
{
    return QString(text.unicode(), text.size());
}

bool parseVersion(const QString& text, std::array<int, 3>* numbers)
{
    const QStringList parts = text.split('.');
    if (parts.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        (*numbers)[i] = parts.at(i).trimmed().toInt(&ok, 10);
        if (!ok || (*numbers)[i] < 0)
            return false;
    }
    return true;
}

QString withSeparator(const QString& folder)
{
    return folder.endsWith('/') || folder.isEmpty() ? folder : folder + '/';
}
} // namespace

const char* const SkinLoader::kDefaultSkin = "quillmereSkin";

SkinLoader::SkinLoader(const QString& userFolder, const QString& programFolder)
    : m_userFolder(withSeparator(QDir::fromNativeSeparators(userFolder))),
      m_programFolder(withSeparator(QDir::fromNativeSeparators(programFolder)))
{
}

SkinLoader::~SkinLoader() = default;

bool SkinLoader::isNewerVersion(const QString& candidate, const QString& installed)
{
    std::array<int, 3> newer{};
    std::array<int, 3> older{};
    // Arrays compare element by element as numbers, so 1.10.0 is newer than 1.9.9, which a text
    // comparison would get wrong. If either text is not three non-negative numbers, the answer is
    // false and an existing copy is not replaced.
    return parseVersion(candidate, &newer) && parseVersion(installed, &older) && newer > older;
}

bool SkinLoader::probeVersion(const QString& fileName, VersionInfo* version, QString* loadedFile,
                              QString* error)
{
    // A plain handle that is released again: a library kept in memory would be found again
    // by its path after the file was replaced.
    QLibrary library(fileName);
    if (!library.load()) {
        if (error)
            *error = library.errorString();
        return false;
    }
    const auto getVersionInfo = reinterpret_cast<GetVersionInfoFn>(
        library.resolve(SkinEntryPoints::exportName(SkinEntry::GetVersionInfo)));
    if (getVersionInfo) {
        const VersionInfo info = getVersionInfo();
        *version = {detached(info.version), detached(info.moduleId), detached(info.name)};
        if (loadedFile)
            *loadedFile = library.fileName();
    } else if (error) {
        *error = QStringLiteral("%1 has no getVersionInfo").arg(library.fileName());
    }
    library.unload();
    return getVersionInfo != nullptr;
}

bool SkinLoader::refresh(const QString& name)
{
    VersionInfo installed;
    VersionInfo offered;
    QString userFile;
    QString programFile;
    if (!probeVersion(m_programFolder + name, &offered, &programFile))
        return false;
    if (isMissing(name)) {
        // The first-run copy only runs for a new database: a skin the user's folder lost is
        // brought back.
        userFile = m_userFolder + QFileInfo(programFile).fileName();
    } else if (!probeVersion(m_userFolder + name, &installed, &userFile) ||
               !isNewerVersion(offered.version, installed.version) ||
               QFileInfo(userFile).canonicalFilePath() ==
                   QFileInfo(programFile).canonicalFilePath()) {
        // Reached when the user's copy does not load, is not older than the offered one, or is the
        // program's own file through a link. The order of the tests counts: probeVersion fills
        // userFile before the last test reads it.
        return false;
    }

    qCDebug(lcApp).noquote()
        << QString("Skin %1: ersetze %2 durch %3").arg(name, installed.version, offered.version);
    QDir().mkpath(m_userFolder);
    const QFileInfo target(userFile);
    // The copy is made next to its target, so the rename below stays within one folder, and it
    // keeps the target's suffix, so that it can be probed as a library.
    QTemporaryFile copy(target.absolutePath() + '/' + name + "-XXXXXX." + target.suffix());
    VersionInfo copied;
    QString error;
    bool ok = copy.open() && copyInto(programFile, &copy) && copy.flush();
    copy.close();
    // The closed copy is loaded for a trial and must report the offered version; one that does not
    // load stops here, with the old copy untouched.
    ok = ok && probeVersion(copy.fileName(), &copied, nullptr, &error) &&
         copied.version == offered.version;
    // Temporary files are created for their owner alone, so the permissions of the program's file
    // are carried over.
    ok = ok && QFile::setPermissions(copy.fileName(), QFile(programFile).permissions());
    // On POSIX systems rename replaces an existing target in one step, where QFile::rename would
    // refuse; the user's folder shows either the old file or the complete new one.
    ok = ok && std::rename(QFile::encodeName(copy.fileName()).constData(),
                           QFile::encodeName(userFile).constData()) == 0;
    if (!ok) {
        qCDebug(lcApp).noquote()
            << QString("Skin %1: Kopie fehlgeschlagen, alte Kopie bleibt %2").arg(name, error);
        return false;
    }
    copy.setAutoRemove(false);
    return true;
}

bool SkinLoader::isMissing(const QString& name) const
{
    for (const QString& file : {name, name + ".so", "lib" + name + ".so"}) {
        if (QFileInfo::exists(m_userFolder + file))
            return false;
    }
    return true;
}

bool SkinLoader::copyInto(const QString& source, QFile* target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        if (block.isEmpty() || target->write(block) != block.size())
            return false;
    }
    return true;
}

bool SkinLoader::open(const QString& name, SkinEntryPoints* table, VersionInfo* version)
{
    m_error.clear();
    if (name.isEmpty()) {
        m_error = QStringLiteral("no skin name");
        return false;
    }
    // A failed or needless refresh does not stop the load: whatever copy the user's folder holds
    // is tried.
    refresh(name);
    const auto library = SkinEntryPoints::openLibrary(m_userFolder + name, &m_error);
    if (!library)
        return false;
    SkinEntryPoints resolved = SkinEntryPoints::resolve(library);
    // table and version are written only after this test, so a failed open leaves the caller's
    // values as they were.
    if (!resolved.getVersionInfo) {
        m_error = QStringLiteral("%1 has no getVersionInfo").arg(library->fileName());
        return false;
    }
    *version = resolved.getVersionInfo();
    *table = resolved;
    return true;
}

SkinLoader::Choice SkinLoader::choose(const QString& stored, const QString& defaultName,
                                      const std::function<bool(const QString&)>& load)
{
    Choice choice;
    QStringList tried;
    // With "old" both stored and given as default, old is tried once and then kDefaultSkin; if
    // that one loads, fallback is true. When nothing loads, name keeps the last candidate tried.
    for (const QString& name : {stored, defaultName, QString::fromLatin1(kDefaultSkin)}) {
        if (name.isEmpty() || tried.contains(name))
            continue;
        tried.append(name);
        choice.name = name;
        if (load(name)) {
            choice.loaded = true;
            choice.fallback = name != stored;
            return choice;
        }
    }
    return choice;
}

QList<int> SkinPlacement::numbers(const QString& value, int count)
{
    const QStringList parts = value.split(',');
    QList<int> result;
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    for (int i = 0; i < count; ++i) {
        // Positions past the end of the list read as empty text and become 0, as does text that is
        // no number: "12, x" with a count of 3 gives 12, 0, 0. Callers can therefore index up to
        // count without a test.
        const QString text = parts.value(i).trimmed();
        bool ok = false;
        qlonglong number = text.toLongLong(&ok, 10);
        if (!ok && digits.match(text).hasMatch()) // beyond 64 bits: to its end of the range
            number = text.startsWith('-') ? -kLimit : kLimit;
        result.append(int(std::clamp<qlonglong>(number, -kLimit, kLimit)));
    }
    return result;
}

SkinPlacement SkinPlacement::read(const std::function<QString(const QString&)>& value,
                                  const QSize& windowSize, bool scannerMode)
{
    const auto point = [&](const char* key) {
        const QList<int> n = numbers(value(QString::fromLatin1(key)), 2);
        return QPoint(n.at(0), n.at(1));
    };
    SkinPlacement placement;
    placement.mainPanel = point("MAIN-Pos");
    placement.optionPanel = point("MAIN-PlayerOptionPos");
    const QList<int> optionHeight = numbers(value("MAIN-OptionHeight"), 2);
    placement.optionHeight = optionHeight.at(0);
    placement.optionClosedHeight = optionHeight.at(1);
    placement.optionAnimationPos = numbers(value("MAIN-PlayerOptionsAnimationPos"), 1).at(0);
    const QPoint extra = point("EXTRA-Pos");
    // The area reaches from its corner to the window's right and bottom edges: for a window of
    // 1000 by 700 and an EXTRA-Pos of 300,50 it is 700 by 650.
    placement.contentArea =
        QRect(extra, QSize(windowSize.width() - extra.x(), windowSize.height() - extra.y()));
    placement.gripOffset = point("RESIZE-Pos");
    const QList<int> navi = numbers(value("MAIN-Navi-Option-Pos"), 4);
    placement.optionNavigation = QRect(navi.at(0), navi.at(1), navi.at(2), navi.at(3));
    placement.hasBrowserPanel = !scannerMode;
    // In this mode the browser keys are not asked for, and the browser fields keep their initial
    // values.
    if (scannerMode)
        return placement;
    placement.browserPanel = point("EXTRA-BrowserPos");
    QString browserSize = value("EXTRA-BrowserSize");
    if (browserSize.isEmpty())
        browserSize = QStringLiteral("619,260");
    // Only the second number is used: the default text 619,260 gives a height of 260.
    placement.browserHeight = numbers(browserSize, 2).at(1);
    const QList<int> animation = numbers(value("EXTRA-BrowserAnimationPos"), 3);
    placement.browserAnimation = {animation.at(0), animation.at(1), animation.at(2)};
    return placement;
}
