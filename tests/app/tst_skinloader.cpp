/*
 * Checks how skin libraries are picked, updated and loaded, and how a skin's text values become
 * window geometry. The loading tests put prebuilt library variants into a user and a program
 * folder below a temporary directory, run SkinLoader on both, then compare the result and the file
 * left in the user folder. The version, fallback and placement tests need no files: they call
 * static functions and pass lambdas that stand in for loading a skin or reading a value. The
 * temporary directory is the only state shared between tests, and it is replaced before each test
 * row.
 */
#include "skinloader.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Each variant has its own folder, but the library file has the same name in all of them;
// installAs() gives the copy its new name. QL_TESTSKIN_DIR has to be a string literal, since
// QStringLiteral takes nothing else.
QString variantFile(const QString& variant)
{
    return QStringLiteral(QL_TESTSKIN_DIR) + '/' + variant + "/quillmereSkin.so";
}

// An unreadable file gives an empty array. A real SHA-256 result has 32 bytes even for an empty
// file, so a file that is missing on one side only makes a comparison fail.
QByteArray digest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A loader whose copy comes out damaged: its header is overwritten.
class BrokenCopyLoader : public SkinLoader
{
public:
    using SkinLoader::SkinLoader;

protected:
    bool copyInto(const QString& source, QFile* target) override
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = in.readAll();
        // 64 bytes are exchanged for 64 zero bytes, so the length stays the same and the write
        // below reports success. The damage therefore can't be noticed from the size or from the
        // return value.
        bytes.replace(0, 64, QByteArray(64, '\0'));
        return target->write(bytes) == bytes.size();
    }
};
} // namespace

// Qt Test runs the private slots. A slot ending in _data fills the table for the slot of the same
// name, which then runs once per row and reads its columns with QFETCH. The helpers at the end are
// not slots and so are not run as tests.
class TestSkinLoader : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. Assigning the new directory destroys the
    // previous one, which deletes its files, so no row finds a skin that an earlier row installed.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(userFolder()) && QDir().mkpath(programFolder()));
    }

    void versionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        QTest::newRow("older patch never replaces") << "1.1.5"
                                                    << "1.2.0" << false;
        QTest::newRow("equal") << "1.2.5"
                               << "1.2.5" << false;
        // A version needs three parts on both sides. 2.0 would win by its major number, but with
        // two parts it does not count as newer.
        QTest::newRow("two parts") << "2.0"
                                   << "1.2.0" << false;
        QTest::newRow("installed two parts") << "1.3.0"
                                             << "2.0" << false;
        QTest::newRow("newer minor") << "1.3.0"
                                     << "1.2.0" << true;
        QTest::newRow("newer patch") << "1.2.6"
                                     << "1.2.5" << true;
        // As text, 1.2.10 sorts before 1.2.9 because '1' comes before '9'. The row passes only if
        // 10 and 9 are compared as numbers.
        QTest::newRow("numbers, not text") << "1.2.10"
                                           << "1.2.9" << true;
        QTest::newRow("major outweighs") << "2.0.0"
                                         << "1.9.9" << true;
        QTest::newRow("minor outweighs patch") << "1.2.0"
                                               << "1.1.9" << true;
        // The reverse trap: as text 1.2.0 sorts after 1.10.0, yet minor 2 is lower than minor 10.
        QTest::newRow("lower minor") << "1.2.0"
                                     << "1.10.0" << false;
        QTest::newRow("not a number") << "1.3.x"
                                      << "1.2.0" << false;
        // An unknown installed version does not make the candidate newer, so a malformed string on
        // either side leads to no replacement.
        QTest::newRow("empty") << "1.3.0"
                               << "" << false;
        QTest::newRow("four parts") << "1.3.0.1"
                                    << "1.2.0" << false;
    }

    void versionsCompareAsNumbers()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(SkinLoader::isNewerVersion(candidate, installed), newer);
    }

    // The user and program columns name variants, and version is what open() has to report
    // afterwards. An empty program column means that no program copy is installed.
    void theProgramCopyReplacesOnlyWhenNewer_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("version");
        QTest::newRow("1.1.5 never replaces 1.2.0") << "v1_2_0"
                                                    << "v1_1_5"
                                                    << "1.2.0";
        QTest::newRow("1.2.5 stays") << "v1_2_5"
                                     << "v1_2_5"
                                     << "1.2.5";
        QTest::newRow("2.0 stays") << "v1_2_0"
                                   << "v2_0"
                                   << "1.2.0";
        QTest::newRow("1.3.0 replaces") << "v1_2_0"
                                        << "v1_3_0"
                                        << "1.3.0";
        QTest::newRow("no program copy") << "v1_2_0"
                                         << ""
                                         << "1.2.0";
        // A program copy that can't tell its version can't be shown to be newer, so the user's
        // copy stays and still loads.
        QTest::newRow("program copy without version") << "v1_2_0"
                                                      << "noversion"
                                                      << "1.2.0";
    }

    void theProgramCopyReplacesOnlyWhenNewer()
    {
        QFETCH(QString, user);
        QFETCH(QString, program);
        QFETCH(QString, version);
        // Each row uses a name of its own: a skin opened once stays in memory.
        const QString name = "skin_" + QString(QTest::currentDataTag()).replace(' ', '_');
        if (!user.isEmpty())
            installAs(user, userFolder(), name);
        if (!program.isEmpty())
            installAs(program, programFolder(), name);

        SkinLoader loader(userFolder(), programFolder());
        SkinEntryPoints table;
        VersionInfo info;
        QVERIFY2(loader.open(name, &table, &info), qPrintable(loader.errorString()));
        QCOMPARE(info.version, version);
        QCOMPARE(info.name, QString("quillmere-Skin"));
        QVERIFY(table.getResourceRect && table.getResourceImage && table.getVersionInfo);
        // 1.3.0 is expected only in the row where the program copy wins, so this version alone
        // tells which variant must now be in the user folder.
        const QString expected = version == "1.3.0" ? program : user;
        // The reported version describes the loaded library; the digest shows that the file on
        // disk is that variant as well, byte for byte.
        QCOMPARE(digest(userFolder() + name + ".so"), digest(variantFile(expected)));
        // The skin must be the only file in the folder, so an update may leave no temporary or
        // backup file behind.
        QCOMPARE(QDir(userFolder()).entryList(QDir::Files), QStringList{name + ".so"});
    }

    void aFailedCopyKeepsTheOldFile()
    {
        installAs("v1_2_0", userFolder(), "broken_copy");
        installAs("v1_3_0", programFolder(), "broken_copy");
        const QByteArray before = digest(userFolder() + "broken_copy.so");
        BrokenCopyLoader loader(userFolder(), programFolder());
        // 1.3.0 is newer than 1.2.0, so an update is due, but the damaged copy must make refresh()
        // return false. The old file has to survive unchanged, with no partial copy next to it.
        QVERIFY(!loader.refresh("broken_copy"));
        QCOMPARE(digest(userFolder() + "broken_copy.so"), before);
        QCOMPARE(QDir(userFolder()).entryList(QDir::Files), QStringList{"broken_copy.so"});

        SkinEntryPoints table;
        VersionInfo info;
        // The newer program copy is still in place, yet open() must succeed with the old 1.2.0. A
        // failed update does not stop the skin from loading.
        QVERIFY(loader.open("broken_copy", &table, &info));
        QCOMPARE(info.version, QString("1.2.0"));
    }

    void aLibraryThatIsNoSkinIsRefused_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("without getVersionInfo") << "noversion";
        // Nothing is installed for the empty variant, so open() is asked for a name that is in
        // neither folder.
        QTest::newRow("missing everywhere") << "";
    }

    void aLibraryThatIsNoSkinIsRefused()
    {
        QFETCH(QString, variant);
        const QString name = "refused_" + variant;
        if (!variant.isEmpty()) {
            installAs(variant, userFolder(), name);
            // A usable 1.2.0 lies in the program folder, but the user's file without a version is
            // neither replaced by it nor skipped in its favour: open() still fails.
            installAs("v1_2_0", programFolder(), name);
        }
        SkinLoader loader(userFolder(), programFolder());
        SkinEntryPoints table;
        VersionInfo info;
        QVERIFY(!loader.open(name, &table, &info));
        QVERIFY(!loader.errorString().isEmpty());
        QVERIFY(!table.library);
        // The message has to name the missing function. The row without any file only needs some
        // message.
        if (!variant.isEmpty())
            QVERIFY(loader.errorString().contains("getVersionInfo"));
    }

    // The order is the stored name, the default name, then quillmereSkin. loadable lists the names
    // that the fake loader accepts, and tried lists the calls expected up to the first success.
    void theChainFallsBackInOrder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("defaultName");
        QTest::addColumn<QStringList>("loadable");
        QTest::addColumn<QStringList>("tried");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("stored loads") << "blue"
                                      << "grey" << QStringList{"blue", "grey"}
                                      << QStringList{"blue"} << true << "blue" << false;
        QTest::newRow("bad setting") << "gone"
                                     << "grey" << QStringList{"grey"} << QStringList{"gone", "grey"}
                                     << true << "grey" << true;
        // An empty stored name is skipped without a call. The result still counts as a fallback,
        // because the loaded skin did not come from the setting.
        QTest::newRow("no setting")
            << ""
            << "grey" << QStringList{"grey"} << QStringList{"grey"} << true << "grey" << true;
        QTest::newRow("default skin last")
            << "gone"
            << "lost" << QStringList{"quillmereSkin"}
            << QStringList{"gone", "lost", "quillmereSkin"} << true << "quillmereSkin" << true;
        // When nothing loads, name holds the last candidate tried and fallback stays false, so
        // loaded must be looked at first.
        QTest::newRow("none loads")
            << "gone"
            << "lost" << QStringList{} << QStringList{"gone", "lost", "quillmereSkin"} << false
            << "quillmereSkin" << false;
        // All three candidates are the same name here, and it is tried once instead of three
        // times.
        QTest::newRow("same name once")
            << "quillmereSkin"
            << "quillmereSkin" << QStringList{} << QStringList{"quillmereSkin"} << false
            << "quillmereSkin" << false;
    }

    void theChainFallsBackInOrder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, defaultName);
        QFETCH(QStringList, loadable);
        QFETCH(QStringList, tried);
        QFETCH(bool, loaded);
        QFETCH(QString, name);
        QFETCH(bool, fallback);
        QStringList calls;
        const SkinLoader::Choice choice =
            SkinLoader::choose(stored, defaultName, [&](const QString& candidate) {
                // Recording each call before answering shows the order, and also that no further
                // candidate is tried after one has loaded.
                calls.append(candidate);
                return loadable.contains(candidate);
            });
        QCOMPARE(calls, tried);
        QCOMPARE(choice.loaded, loaded);
        QCOMPARE(choice.name, name);
        QCOMPARE(choice.fallback, fallback);
    }

    void skinValuesPlaceTheAreas_data()
    {
        QTest::addColumn<QString>("browserSize");
        QTest::addColumn<bool>("scanner");
        QTest::addColumn<int>("browserHeight");
        QTest::newRow("given") << "619,300" << false << 300;
        // A missing browser size gives a height of 260, not the zero that numbers() returns for
        // missing parts.
        QTest::newRow("empty browser size") << "" << false << 260;
        QTest::newRow("scanner mode") << "619,300" << true << 0;
    }

    void skinValuesPlaceTheAreas()
    {
        QFETCH(QString, browserSize);
        QFETCH(bool, scanner);
        QFETCH(int, browserHeight);
        const QHash<QString, QString> values{
            {"MAIN-Pos", "4,2"},
            {"MAIN-PlayerOptionPos", "0,96"},
            {"MAIN-OptionHeight", "360,16"},
            {"MAIN-PlayerOptionsAnimationPos", "12"},
            {"MAIN-Navi-Option-Pos", "16,16,180,300"},
            {"EXTRA-Pos", "0,112"},
            {"EXTRA-BrowserPos", "10,300"},
            {"EXTRA-BrowserSize", browserSize},
            {"EXTRA-BrowserAnimationPos", "236,24,16"},
            {"RESIZE-Pos", "20, 21"},
        };
        // Collects every key that read() asks for, so the scanner row can check which values were
        // left alone and not just what came out.
        QStringList asked;
        const SkinPlacement placement = SkinPlacement::read(
            [&](const QString& key) {
                asked.append(key);
                return values.value(key);
            },
            QSize(800, 600), scanner);
        QCOMPARE(placement.mainPanel, QPoint(4, 2));
        QCOMPARE(placement.optionPanel, QPoint(0, 96));
        QCOMPARE(placement.optionHeight, 360);
        QCOMPARE(placement.optionClosedHeight, 16);
        QCOMPARE(placement.optionAnimationPos, 12);
        QCOMPARE(placement.optionNavigation, QRect(16, 16, 180, 300));
        // The content area starts at EXTRA-Pos and reaches to the window's right and bottom edges:
        // 800 - 0 = 800 wide and 600 - 112 = 488 high.
        QCOMPARE(placement.contentArea, QRect(0, 112, 800, 488));
        QCOMPARE(placement.gripOffset, QPoint(20, 21));
        QCOMPARE(placement.hasBrowserPanel, !scanner);
        QCOMPARE(placement.browserHeight, browserHeight);
        if (scanner) {
            // None of the browser panel's values is read.
            for (const QString& key : asked)
                QVERIFY2(!key.startsWith("EXTRA-Browser"), qPrintable(key));
        } else {
            QCOMPARE(placement.browserPanel, QPoint(10, 300));
            QCOMPARE(placement.browserAnimation, (std::array<int, 3>{236, 24, 16}));
        }
    }

    // numbers() returns exactly as many entries as asked for. Missing parts are filled with 0, and
    // an unreadable part becomes 0 in its own place, so the 3 in "1,x,3" stays third.
    void shortValuesReadAsZero()
    {
        QCOMPARE(SkinPlacement::numbers("7", 3), (QList<int>{7, 0, 0}));
        QCOMPARE(SkinPlacement::numbers("", 2), (QList<int>{0, 0}));
        QCOMPARE(SkinPlacement::numbers("1,x,3", 3), (QList<int>{1, 0, 3}));
    }

    // Numbers near the ends of int would overflow in the sums with the window's size.
    void outOfRangeNumbersAreClamped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("numbers");
        const int limit = SkinPlacement::kLimit;
        QTest::newRow("ends of int") << "2147483647,-2147483648" << QList<int>{limit, -limit};
        // These don't fit into a 64-bit integer either. They must still end at the limit with
        // their sign, not at 0 like text that is no number.
        QTest::newRow("beyond 64 bits")
            << "99999999999999999999999, -99999999999999999999999" << QList<int>{limit, -limit};
        QTest::newRow("at the limit") << "32767,-32767" << QList<int>{limit, -limit};
    }

    void outOfRangeNumbersAreClamped()
    {
        QFETCH(QString, value);
        QFETCH(QList<int>, numbers);
        QCOMPARE(SkinPlacement::numbers(value, 2), numbers);
        const SkinPlacement placement = SkinPlacement::read(
            [&](const QString& key) {
                // Repeating the pair gives the four numbers that the navigation rectangle needs:
                // x, y, width and height. All other keys get an empty string.
                return key == "EXTRA-Pos" || key == "MAIN-Navi-Option-Pos" ? value + "," + value
                                                                           : QString();
            },
            QSize(800, 600), false);
        const QPoint extra(numbers.at(0), numbers.at(1));
        // For the pair 32767 and -32767 this is a width of 800 - 32767 = -31967 and a height of
        // 600 + 32767 = 33367. Both fit into an int, and the negative width is kept as it is.
        QCOMPARE(placement.contentArea, QRect(extra, QSize(800 - extra.x(), 600 - extra.y())));
        QCOMPARE(placement.optionNavigation,
                 QRect(numbers.at(0), numbers.at(1), numbers.at(0), numbers.at(1)));
    }

private:
    // The closing slash is needed, because callers append the file name directly.
    QString userFolder() const { return m_dir->path() + "/user/skins/"; }
    QString programFolder() const { return m_dir->path() + "/program/skins/"; }

    // QFile::copy does not overwrite, so a name can be installed only once per folder and test
    // row. The folder must exist already, which init() takes care of.
    static void installAs(const QString& variant, const QString& folder, const QString& name)
    {
        QVERIFY(QFile::copy(variantFile(variant), folder + name + ".so"));
    }

    // Owns the directory behind both folders. It is empty until init() has run, so the folder
    // functions can't be used before that.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QL_TEST_MAIN(TestSkinLoader)
#include "tst_skinloader.moc"
