#pragma once

#include "skinentrypoints.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

class QFile;

// Opens skin libraries by name from the user's skins folder. Before it opens one, a newer copy
// of the same name in the program's skins folder replaces the user copy: copied to a temporary
// name in the same folder, load-tested, then renamed over the old file, so that any failure
// keeps the old copy. A library without getVersionInfo is no skin.
class SkinLoader
{
public:
    // Folders end with a separator or not; names carry no suffix.
    SkinLoader(const QString& userFolder, const QString& programFolder);
    virtual ~SkinLoader();

    // Opens the user copy of the skin (after the replacement above) and resolves its entry
    // points. False, with errorString() set, when it cannot be loaded or is no skin.
    bool open(const QString& name, SkinEntryPoints* table, VersionInfo* version);
    QString errorString() const { return m_error; }

    // Replaces the user copy by the program copy when the program copy is newer, and puts the
    // program copy in place when the user's folder has none. True when it was copied.
    bool refresh(const QString& name);

    // True when candidate is a greater (major, minor, patch) than installed; both must be three
    // dotted numbers, or nothing is newer.
    static bool isNewerVersion(const QString& candidate, const QString& installed);

    // Reads the version of a library without keeping it in memory. fileName may lack the
    // suffix; *loadedFile receives the file actually loaded. False when it cannot be loaded or
    // has no getVersionInfo.
    static bool probeVersion(const QString& fileName, VersionInfo* version,
                             QString* loadedFile = nullptr, QString* error = nullptr);

    // The skin to use: stored (the "skin" setting), else defaultName (ini player/def_skin),
    // else "quillmereSkin"; empty names are passed over. load is tried on each in turn.
    struct Choice {
        bool loaded = false;
        QString name;          // the name that loaded, else the last one tried
        bool fallback = false; // a name other than stored loaded
    };
    static Choice choose(const QString& stored, const QString& defaultName,
                         const std::function<bool(const QString&)>& load);
    static const char* const kDefaultSkin;

protected:
    // Writes the program copy into the open temporary file.
    virtual bool copyInto(const QString& source, QFile* target);

private:
    // No file of that skin in the user's folder.
    bool isMissing(const QString& name) const;

    QString m_userFolder;
    QString m_programFolder;
    QString m_error;
};

// Where the skin's string values put the main window's areas. Every value is a list of
// comma-separated base-10 numbers; numbers a value lacks count as 0, and every number is kept
// within +-kLimit, so sums with window sizes cannot overflow.
struct SkinPlacement {
    static constexpr int kLimit = 32767;

    QPoint mainPanel;             // "MAIN-Pos"
    QPoint optionPanel;           // "MAIN-PlayerOptionPos": the panel's top left
    int optionHeight = 0;         // "MAIN-OptionHeight", first number: the open height
    int optionClosedHeight = 0;   // "MAIN-OptionHeight", second number: the closed height
    int optionAnimationPos = 0;   // "MAIN-PlayerOptionsAnimationPos": the slide step
    QRect contentArea;            // "EXTRA-Pos", reaching to the window's right and bottom edge
    bool hasBrowserPanel = false; // not in stream-scanner mode
    QPoint browserPanel;          // "EXTRA-BrowserPos"
    int browserHeight = 0;        // "EXTRA-BrowserSize" second number ("619,260" when empty)
    std::array<int, 3> browserAnimation{}; // "EXTRA-BrowserAnimationPos"
    QPoint gripOffset;                     // "RESIZE-Pos"
    QRect optionNavigation;                // "MAIN-Navi-Option-Pos" x,y,w,h

    static SkinPlacement read(const std::function<QString(const QString&)>& value,
                              const QSize& windowSize, bool scannerMode);
    // The first count numbers of a value, each within +-kLimit.
    static QList<int> numbers(const QString& value, int count);
};
