// The ActiveX detection control under Wine: registration by regsvr32, creation by ProgID and
// CLSID with the automation call, a second registration and the unregistration. A small COM
// client, cross-built like the control, does the Windows side; each test case runs it in one
// Wine prefix made for this test.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
const QString kClsId = QStringLiteral("{6532D9EE-7269-4199-ABF6-A78F330365AD}");
const QString kClassKey = QStringLiteral("CLSID\\") + kClsId;
const QString kProgId = QStringLiteral("QUILLMEREDETECTA.quillmereDetectACtrl.1");
const QString kLibKey = QStringLiteral("TypeLib\\{806C216E-DDFB-4D49-90C4-0864D04E3D94}");
const QString kSafeInit = QStringLiteral("{7DD95802-9882-11CF-9FA9-00AA006C42C4}");
const QString kSafeScript = QStringLiteral("{7DD95801-9882-11CF-9FA9-00AA006C42C4}");
const QString kMissing = QStringLiteral("<missing>");
} // namespace

class TestDetectControl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QString m_wine;
    QString m_control; // the .ocx as a Windows path

    // Runs a Wine program; its standard output, or a failed check.
    QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(program, arguments);
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            return QStringLiteral("<timed out>");
        }
        if (exitCode)
            *exitCode = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput()).remove('\r').trimmed();
    }

    QStringList client(const QStringList& arguments)
    {
        return run(m_wine, QStringList{QStringLiteral(QL_DETECT_AX_CLIENT)} + arguments)
            .split('\n');
    }

    QStringList query(const QStringList& keys) { return client(QStringList{"query"} + keys); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        QVERIFY2(!m_wine.isEmpty(), "Wine is not installed (scripts/install-deps installs it)");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("WINEPREFIX", m_dir.filePath("prefix"));
        m_env.insert("WINEARCH", "win64");
        m_env.insert("WINEDEBUG", "-all");
        // No Mono or Gecko installer questions, no windows.
        m_env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");
        // Nothing of Wine's reaches the user's home.
        m_env.insert("HOME", m_dir.filePath("home"));
        m_env.insert("XDG_DATA_HOME", m_dir.filePath("home/.local/share"));
        m_env.insert("XDG_CONFIG_HOME", m_dir.filePath("home/.config"));
        m_env.insert("XDG_CACHE_HOME", m_dir.filePath("home/.cache"));
        QVERIFY(QDir().mkpath(m_dir.filePath("home")));
        m_env.remove("DISPLAY");
        m_env.remove("WAYLAND_DISPLAY");

        QElapsedTimer clock;
        clock.start();
        int exitCode = -1;
        run(m_wine, {"wineboot", "-i"}, &exitCode);
        QCOMPARE(exitCode, 0);
        qInfo("new Wine prefix in %lld ms", clock.elapsed());
        // One server for the whole test, so each program starts quickly.
        const QString server = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
        QProcess keep;
        keep.setProcessEnvironment(m_env);
        keep.start(server, {"-p", "60"});
        QVERIFY(keep.waitForFinished(30000));
        m_control = QStringLiteral("Z:") + QStringLiteral(QL_DETECT_AX).replace('/', '\\');
    }

    void cleanupTestCase()
    {
        QProcess stop;
        stop.setProcessEnvironment(m_env);
        stop.start(QStandardPaths::findExecutable(QStringLiteral("wineserver")), {"-k"});
        stop.waitForFinished(30000);
    }

    void regsvr32Registers()
    {
        int exitCode = -1;
        run(m_wine, {"regsvr32", "/s", m_control}, &exitCode);
        QCOMPARE(exitCode, 0);

        const QList<QPair<QString, QString>> expected = {
            {kClassKey, "quillmereDetectAX Control"},
            {kClassKey + "\\InprocServer32", m_control},
            {kClassKey + "\\InprocServer32|ThreadingModel", "Apartment"},
            {kClassKey + "\\ProgID", kProgId},
            {kClassKey + "\\Control", "<none>"},
            {kClassKey + "\\MiscStatus", "0"},
            {kClassKey + "\\MiscStatus\\1", QString::number(0x20591)},
            {kClassKey + "\\TypeLib", "{806C216E-DDFB-4D49-90C4-0864D04E3D94}"},
            {kClassKey + "\\Version", "1.0"},
            {kClassKey + "\\Implemented Categories\\" + kSafeInit, "<none>"},
            {kClassKey + "\\Implemented Categories\\" + kSafeScript, "<none>"},
            {kProgId, "quillmereDetectAX Control"},
            {kProgId + "\\CLSID", kClsId},
            {kLibKey + "\\1.0", "quillmereDetectAX"},
            {kLibKey + "\\1.0\\409\\win64", m_control},
            {"Component Categories\\" + kSafeInit + "|409",
             "Controls safely initializable from persistent data!"},
            {"Component Categories\\" + kSafeScript + "|409", "Controls safely  scriptable!"},
        };
        QStringList keys;
        for (const auto& entry : expected)
            keys << entry.first;
        const QStringList values = query(keys);
        QCOMPARE(values.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QString value = values.at(i);
            value.remove(QStringLiteral("\\\\?\\")); // Wine's long-path prefix in TypeLib
            QVERIFY2(value == expected.at(i).second,
                     qPrintable(expected.at(i).first + " = " + values.at(i)));
        }
    }

    void versionResource()
    {
        QCOMPARE(client({"version", m_control}),
                 QStringList({"Varivaziver Ozerevid", "Varivaziver Ozerevid", "1.0.0.1", "1.0.0.1",
                              "quillmereDetectAX.ocx", "quillmereDetectAX.ocx"}));
    }

    // Right after creation, before any site is set, the call answers true.
    void createsAndAnswers()
    {
        // how, create, name lookup, DISPID, invoke, VT_BOOL, VARIANT_TRUE
        QCOMPARE(client({"call"}), QStringList({"progid 0x00000000 0x00000000 1 0x00000000 11 -1",
                                                "clsid 0x00000000 0x00000000 1 0x00000000 11 -1"}));
        // The registered type information: a dispatch interface with one method returning
        // VT_BOOL, invoked as a method, without parameters.
        QCOMPARE(client({"typeinfo"}),
                 QStringList({"_DquillmereDetectAX|quillmereDetectAX|isInstalledQL|1|1|11|0|"
                              "Methode isInstalledQL"}));
    }

    void registersAgain()
    {
        QCOMPARE(client({"register", m_control}), QStringList({"0x00000000"}));
        QCOMPARE(query({kClassKey + "\\Implemented Categories\\" + kSafeScript}).value(0),
                 QStringLiteral("<none>"));
    }

    // Unregistration succeeds also when the category links were never written; the
    // categories themselves stay. A second one finds no type library.
    void unregisters()
    {
        QCOMPARE(client({"delete", kClassKey + "\\Implemented Categories"}), QStringList({"0"}));
        QCOMPARE(client({"unregister", m_control}), QStringList({"0x00000000"}));
        QCOMPARE(query({kClassKey, kProgId, kLibKey + "\\1.0",
                        "Component Categories\\" + kSafeScript + "|409"}),
                 QStringList({kMissing, kMissing, kMissing, "Controls safely  scriptable!"}));
        QCOMPARE(client({"call"}).value(0),
                 QStringLiteral("progid 0x800401f3")); // CO_E_CLASSSTRING
        QCOMPARE(client({"unregister", m_control}), QStringList({"0x80040200"}));
    }
};

QTEST_GUILESS_MAIN(TestDetectControl)
#include "tst_detectcontrol.moc"
