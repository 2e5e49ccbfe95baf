// The player's link to the detection plug-in in the user's browser plug-in folder, in a
// temporary home.

#include "browserplugin.h"
#include "desktopentry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
bool writeFile(const QString& path, const QByteArray& data)
{
    // The parent folders are made before the file is opened, because open does not create them. A
    // short write counts as failure too.
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    // An unreadable file gives the same empty array as an empty one. The callers compare with
    // non-empty contents, so a missing file still fails their checks.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestBrowserPlugin : public QObject
{
    Q_OBJECT

private slots:
    // What the user's folder holds before, and what the registration does with it.
    void linksTheLibraryOnce_data()
    {
        // The words in "before" and "after" steer the branches of the test function below, so a
        // new word needs a branch there as well.
        QTest::addColumn<QString>("before"); // none, nobrowser, empty, link, elsewhere, copy,
                                             // blocked
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("after"); // link, copy, nothing
        using R = BrowserPlugin::Result;
        // The result travels as an int, which spares a metatype declaration for the enum.
        QTest::newRow("no browser folder") << "nobrowser" << int(R::NoBrowser) << "nothing";
        QTest::newRow("no plug-in folder yet") << "none" << int(R::Written) << "link";
        QTest::newRow("empty plug-in folder") << "empty" << int(R::Written) << "link";
        QTest::newRow("already linked") << "link" << int(R::Unchanged) << "link";
        QTest::newRow("linked to an old place") << "elsewhere" << int(R::Written) << "link";
        QTest::newRow("a copy of the plug-in") << "copy" << int(R::Unchanged) << "copy";
        QTest::newRow("plug-in folder is a file") << "blocked" << int(R::Failed) << "nothing";
    }

    void linksTheLibraryOnce()
    {
        QFETCH(QString, before);
        QFETCH(int, result);
        QFETCH(QString, after);
        // Both folders are fresh for each row and are deleted when the function returns, so no row
        // sees the links of another.
        QTemporaryDir home;
        QTemporaryDir program;
        const QString library = program.filePath(BrowserPlugin::libraryName());
        // The contents "plug-in", "copy" and "other" differ, so reading a file back tells which of
        // them it is.
        QVERIFY(writeFile(library, "plug-in"));
        const QString plugins = home.filePath(".mozilla/plugins");
        const QString link = BrowserPlugin::linkPath(home.path());
        QCOMPARE(link, plugins + "/libquillmereDetectNP.so");
        const QString neighbour = plugins + "/libother.so";

        // The browser counts as present through its .mozilla folder. In the row "none" nothing
        // more exists, so the registration has to create the plugins folder itself.
        if (before != "nobrowser")
            QVERIFY(QDir().mkpath(home.filePath(".mozilla/firefox")));
        // Writing the neighbour also creates the plugins folder. This has to come before the links
        // below, since QFile::link does not make parent folders.
        if (before == "empty" || before == "link" || before == "elsewhere" || before == "copy")
            QVERIFY(writeFile(neighbour, "other"));
        if (before == "link")
            QVERIFY(QFile::link(library, link));
        // Nothing is created under "old", so this link dangles: exists() is false for it although
        // the entry is there and occupies the name.
        if (before == "elsewhere")
            QVERIFY(QFile::link(home.filePath("old/libquillmereDetectNP.so"), link));
        if (before == "copy")
            QVERIFY(writeFile(link, "copy"));
        // With a regular file in the place of the folder, no entry can be created below it.
        if (before == "blocked")
            QVERIFY(writeFile(plugins, "not a folder"));

        QString error;
        QCOMPARE(int(BrowserPlugin::registerBrowserPlugin(program.path(), home.path(), &error)),
                 result);
        if (result == int(BrowserPlugin::Result::Failed))
            QCOMPARE(error, link);

        // The file information is taken only after the registration, so it describes the finished
        // state.
        const QFileInfo entry(link);
        if (after == "link") {
            QVERIFY(entry.isSymLink());
            QCOMPARE(entry.symLinkTarget(), library);
        } else if (after == "copy") {
            QVERIFY(!entry.isSymLink());
            QCOMPARE(readFile(link), QByteArray("copy"));
        } else {
            // A dangling link reports exists() as false, so the link itself has to be ruled out
            // separately.
            QVERIFY(!entry.exists() && !entry.isSymLink());
        }
        // The registration must not create a browser folder for a user who has none.
        if (before == "nobrowser")
            QVERIFY(!QFileInfo::exists(home.filePath(".mozilla")));
        // Nothing else in the folder is touched.
        if (QFileInfo::exists(neighbour))
            QCOMPARE(readFile(neighbour), QByteArray("other"));
    }

    // The running player links the library beside it; switching its autostart on and off
    // leaves the link alone.
    void playerLinksItsOwnLibrary()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(".mozilla")));
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // XDG_CONFIG_HOME takes precedence over the .config folder below HOME, so both variables
        // have to point into the temporary home to keep the autostart entry out of the user's own
        // folder.
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toLocal8Bit());

        // Without arguments the home comes from the environment set above and the library from the
        // folder of the running program, which is this test.
        BrowserPlugin::registerBrowserPlugin();
        const QString link = BrowserPlugin::linkPath(home.path());
        const QString library =
            QDir(QCoreApplication::applicationDirPath()).filePath(BrowserPlugin::libraryName());
        QCOMPARE(QFileInfo(link).symLinkTarget(), library);

        const QString program = QCoreApplication::applicationFilePath();
        QVERIFY(DesktopEntry::setAutostart("Testplayer", program, true));
        // Switching off is checked after switching on, because removing the autostart entry is the
        // step that could take the link along.
        QVERIFY(DesktopEntry::setAutostart("Testplayer", program, false));
        QCOMPARE(QFileInfo(link).symLinkTarget(), library);

        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
};

// The guiless main still creates a QCoreApplication, which applicationDirPath and
// applicationFilePath need, and it requires no display.
QTEST_GUILESS_MAIN(TestBrowserPlugin)
#include "tst_browserplugin.moc"
