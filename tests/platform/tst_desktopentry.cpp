/*
 * Checks that desktop entry and mimeapps files are built, written, read back and removed
 * correctly. The tests call DesktopEntry and then read the files through its own paths and
 * value(), so a key in the wrong group shows up as an empty or wrong string. Tests that write
 * share the same few files on disk; cleanup() deletes them after each test, so none relies on what
 * another left behind. The quoting and withValue() tests work on strings alone, fed from data
 * tables.
 */
#include "desktopentry.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace
{
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from this helper only: a failed open is recorded as a failure, but the
    // calling test runs on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QDateTime modified(const QString& path)
{
    // A new QFileInfo for each call reads the time from disk; one kept by the caller could answer
    // from its cache and hide a rewrite.
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}
} // namespace

// The desktop entry files in the test's own XDG folders.
class TestDesktopEntry : public QObject
{
    Q_OBJECT

    const QString m_program = QStringLiteral("/opt/quill mere/bin/quillmere");

private slots:
    // Runs after each test function and each data row, passed or failed. remove() merely returns
    // false for a file that is not there, so tests that write nothing need no special case.
    void cleanup()
    {
        QFile::remove(DesktopEntry::schemeHandlerFile("qlradio"));
        QFile::remove(DesktopEntry::mimeAppsFile());
        QFile::remove(DesktopEntry::autostartFile("Quill Player"));
    }

    void filesLieInTheTestsFolders()
    {
        const QString home = TestEnvironment::root();
        QVERIFY(DesktopEntry::schemeHandlerFile("qlradio").startsWith(home));
        QVERIFY(DesktopEntry::mimeAppsFile().startsWith(home));
        QVERIFY(DesktopEntry::autostartFile("../../etc/x").startsWith(home + "/home/.config/"));
        // The prefix check alone would accept a path that starts in .config and climbs out again
        // through "..", so the climbing part is ruled out separately.
        QVERIFY(!DesktopEntry::autostartFile("../../etc/x").contains("/../"));
    }

    void execLineQuotesAndEscapes_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringList{"/usr/bin/quillmere"} << "/usr/bin/quillmere";
        QTest::newRow("blank") << QStringList{"/opt/a b/q"} << "\"/opt/a b/q\"";
        // Two layers of escaping add up: quoting puts a backslash before $ and ", and the string
        // value of the file doubles that backslash. In the file the dollar reads \\$, and the
        // single backslash of the next row becomes four.
        QTest::newRow("dollar and quote")
            << QStringList{"/opt/$x\"y/q"} << "\"/opt/\\\\$x\\\\\"y/q\"";
        QTest::newRow("backslash") << QStringList{"/opt/a\\b"} << "\"/opt/a\\\\\\\\b\"";
        // A literal percent sign is doubled because Exec uses % for field codes such as %u. It
        // does not call for quotes, unlike a blank.
        QTest::newRow("percent") << QStringList{"/opt/100%/q"} << "/opt/100%%/q";
        QTest::newRow("two arguments") << QStringList{"/q", "-shutdown"} << "/q -shutdown";
        // A line break cannot be carried in the entry, so the whole command is refused with an
        // empty string.
        QTest::newRow("control character") << QStringList{"/opt/a\nb"} << QString();
    }

    void execLineQuotesAndEscapes()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, exec);
        QCOMPARE(DesktopEntry::execLine(command), exec);
    }

    void schemeHandlerIsWrittenOnceThenLeftAlone()
    {
        // Other defaults of the listener stay as they are.
        writeFile(DesktopEntry::mimeAppsFile(), "[Default Applications]\n"
                                                "text/html=firefox.desktop\n"
                                                "\n[Added Associations]\n"
                                                "image/png=gimp.desktop;\n");
        QCOMPARE(DesktopEntry::registerUrlScheme("qlradio", m_program, "quillmere"),
                 DesktopEntry::Result::Written);
        const QString entryPath = DesktopEntry::schemeHandlerFile("qlradio");
        const QString entry = readFile(entryPath);
        // The quotes close before %u: the program path with its blank is one argument, and the
        // field code stays outside the quotes.
        QCOMPARE(DesktopEntry::value(entry, "Desktop Entry", "Exec"),
                 QString("\"/opt/quill mere/bin/quillmere\" %u"));
        QCOMPARE(DesktopEntry::value(entry, "Desktop Entry", "MimeType"),
                 QString("x-scheme-handler/qlradio;"));
        QCOMPARE(DesktopEntry::value(entry, "Desktop Entry", "NoDisplay"), QString("true"));
        const QString mimeApps = readFile(DesktopEntry::mimeAppsFile());
        QCOMPARE(DesktopEntry::value(mimeApps, "Default Applications", "x-scheme-handler/qlradio"),
                 QFileInfo(entryPath).fileName());
        QCOMPARE(DesktopEntry::value(mimeApps, "Default Applications", "text/html"),
                 QString("firefox.desktop"));
        QCOMPARE(DesktopEntry::value(mimeApps, "Added Associations", "image/png"),
                 QString("gimp.desktop;"));
        // An absent key reads as empty, which shows that the scheme went into the defaults group
        // only.
        QCOMPARE(DesktopEntry::value(mimeApps, "Added Associations", "x-scheme-handler/qlradio"),
                 QString());

        const QDateTime entryTime = modified(entryPath);
        const QDateTime mimeTime = modified(DesktopEntry::mimeAppsFile());
        QTest::qWait(20); // time passes, so a rewrite would show in the file times
        QCOMPARE(DesktopEntry::registerUrlScheme("qlradio", m_program, "quillmere"),
                 DesktopEntry::Result::Unchanged);
        QCOMPARE(modified(entryPath), entryTime);
        QCOMPARE(modified(DesktopEntry::mimeAppsFile()), mimeTime);
    }

    void schemeHandlerFollowsAMovedProgramAndAnotherDefault()
    {
        QCOMPARE(DesktopEntry::registerUrlScheme("qlradio", m_program, "quillmere"),
                 DesktopEntry::Result::Written);
        // Another program took the scheme: the default is set again, the entry kept.
        writeFile(DesktopEntry::mimeAppsFile(),
                  "[Default Applications]\nx-scheme-handler/qlradio=other.desktop\n");
        // The program path is the same as before, so Written here reports the changed default:
        // either file needing an update is enough for that result.
        QCOMPARE(DesktopEntry::registerUrlScheme("qlradio", m_program, "quillmere"),
                 DesktopEntry::Result::Written);
        QCOMPARE(DesktopEntry::value(readFile(DesktopEntry::mimeAppsFile()), "Default Applications",
                                     "x-scheme-handler/qlradio"),
                 QString("quillmere-qlradio.desktop"));
        // Now the default is already right and only the program path differs, so the entry's Exec
        // line has to be replaced.
        QCOMPARE(DesktopEntry::registerUrlScheme("qlradio", "/usr/bin/quillmere", "quillmere"),
                 DesktopEntry::Result::Written);
        QCOMPARE(DesktopEntry::value(readFile(DesktopEntry::schemeHandlerFile("qlradio")),
                                     "Desktop Entry", "Exec"),
                 QString("/usr/bin/quillmere %u"));
    }

    void relativeProgramIsRefused()
    {
        QString error;
        QCOMPARE(DesktopEntry::registerUrlScheme("qlradio", "quillmere", "q", &error),
                 DesktopEntry::Result::Failed);
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(DesktopEntry::schemeHandlerFile("qlradio")));
    }

    void autostartIsWrittenAndRemoved()
    {
        const QString name = "Quill Player";
        QVERIFY(!DesktopEntry::isAutostart(name, m_program));
        QVERIFY(DesktopEntry::setAutostart(name, m_program, true));
        QVERIFY(QFile::exists(DesktopEntry::autostartFile(name)));
        QVERIFY(DesktopEntry::isAutostart(name, m_program));
        // An entry that starts another program counts as off.
        QVERIFY(!DesktopEntry::isAutostart(name, "/usr/bin/other"));
        QVERIFY(DesktopEntry::setAutostart(name, m_program, false));
        QVERIFY(!QFile::exists(DesktopEntry::autostartFile(name)));
        QVERIFY(!DesktopEntry::isAutostart(name, m_program));
        // Removing what is not there is no failure.
        QVERIFY(DesktopEntry::setAutostart(name, m_program, false));
    }

    void hiddenAutostartEntryCountsAsOff()
    {
        const QString name = "Quill Player";
        QVERIFY(DesktopEntry::setAutostart(name, m_program, true));
        const QString path = DesktopEntry::autostartFile(name);
        // The old text is read while the arguments are evaluated, before writeFile() truncates the
        // file. Exec still names m_program, so Hidden alone turns the result to off.
        writeFile(
            path,
            DesktopEntry::withValue(readFile(path), "Desktop Entry", "Hidden", "true").toUtf8());
        QVERIFY(!DesktopEntry::isAutostart(name, m_program));
    }

    void withValueAddsReplacesAndCreatesGroups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty file") << ""
                                    << "[G]\nk=v\n";
        QTest::newRow("replaced") << "[G]\nk=old\nz=1\n"
                                  << "[G]\nk=v\nz=1\n";
        // The k in [H] must not be taken for the one in [G]. The new line goes before the blank
        // line, which keeps separating the two groups.
        QTest::newRow("appended to its group") << "[G]\na=1\n\n[H]\nk=other\n"
                                               << "[G]\na=1\nk=v\n\n[H]\nk=other\n";
        // A new group goes to the end after a blank line; the empty file above gets no such line.
        QTest::newRow("group added") << "[H]\nx=1\n"
                                     << "[H]\nx=1\n\n[G]\nk=v\n";
    }

    void withValueAddsReplacesAndCreatesGroups()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(DesktopEntry::withValue(text, "G", "k", "v"), result);
    }
};

QL_TEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
