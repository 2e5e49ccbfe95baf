#include "keytranslator.h"
#include "programtexts.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace
{
const QString kSourceDir = QStringLiteral(QL_SOURCE_DIR);
// Top folders that hold no product sources.
const QStringList kNotProduct = {"tests", "bench", "resources", "scripts"};

// Keys the sources build at run time from a literal prefix, with every ending the program gives
// them (confirmations of links: the upper-cased keyword).
const QHash<QString, QStringList> kBuiltKeys = {
    {"TEXT_POPUP_LINK_", {"RECORDCHANNEL", "TIMER", "PODCAST", "CUSTOMURL", "ADDTOFAV"}},
};

// The text keys the program's sources name.
struct SourceKeys {
    QSet<QString> keys;     // literals: "TEXT_...", "%1 TEXT_...", "TEXT_... %1", "TXT_...",
                            // "ACTION_..."
    QSet<QString> prefixes; // literals ending in "_", completed at run time
    QStringList joined;     // keys of a file joined with a literal ending ("key + "_TEXT"")
};

QStringList productFolders()
{
    QStringList folders;
    const QDir root(kSourceDir);
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!kNotProduct.contains(folder) && !folder.startsWith(QLatin1String("build")))
            folders << folder;
    }
    return folders;
}

SourceKeys sourceKeys()
{
    static const QRegularExpression literal(
        QStringLiteral("\"((%1 )?(TEXT|TXT|ACTION)_[A-Za-z0-9_]+( %1)?)\""));
    static const QRegularExpression ending(
        QStringLiteral("\\+\\s*(QStringLiteral\\()?\"(_[A-Z0-9_]+)\""));
    SourceKeys found;
    for (const QString& folder : productFolders()) {
        QDirIterator it(kSourceDir + "/" + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            QStringList fileKeys;
            for (auto match = literal.globalMatch(text); match.hasNext();) {
                const QString key = match.next().captured(1);
                if (key.endsWith('_'))
                    found.prefixes.insert(key);
                else
                    fileKeys << key;
            }
            found.keys.unite(QSet<QString>(fileKeys.cbegin(), fileKeys.cend()));
            for (auto match = ending.globalMatch(text); match.hasNext();) {
                const QString suffix = match.next().captured(2);
                for (const QString& key : std::as_const(fileKeys))
                    found.joined << key + suffix;
            }
        }
    }
    return found;
}

// The entries of the translation file: source -> translation.
QHash<QString, QString> tsEntries()
{
    QHash<QString, QString> entries;
    QFile file(kSourceDir + "/resources/i18n/qlplayer_de.ts");
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            entries.insert(source, xml.readElementText());
    }
    return entries;
}
} // namespace

class TestTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_translator.loadFromProgramFolder(QCoreApplication::applicationDirPath()),
                 "i18n/qlplayer_de.qm is not built beside the test");
        m_entries = tsEntries();
        QVERIFY(!m_entries.isEmpty());
    }

    // A key the product names without a text would show as the raw key on screen: every
    // literal key, and every key a file joins from its keys and a literal ending (a notice's
    // "_TITEL" and "_TEXT"), of every product folder.
    void everySourceKeyHasAText()
    {
        const QStringList folders = productFolders();
        for (const char* folder : {"app", "audio", "playback", "widgets", "browse", "lists"})
            QVERIFY2(folders.contains(QLatin1String(folder)), folder);
        const SourceKeys found = sourceKeys();
        QVERIFY(found.keys.size() > 100);
        QStringList missing;
        for (const QString& key :
             found.keys + QSet<QString>(found.joined.cbegin(), found.joined.cend())) {
            const QByteArray raw = key.toUtf8();
            if (m_translator.translate("AnyContext", raw.constData()).isEmpty())
                missing << key;
        }
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable("no text for: " + missing.join(", ")));
    }

    // A key built at run time from a prefix has a text for every ending the program gives it;
    // a prefix this test does not know is a finding, not a key left unchecked.
    void keysBuiltAtRunTimeHaveTexts()
    {
        const SourceKeys found = sourceKeys();
        for (const QString& prefix : found.prefixes) {
            QVERIFY2(kBuiltKeys.contains(prefix),
                     qPrintable("keys built from " + prefix + " are not known to this test"));
            for (const QString& ending : kBuiltKeys.value(prefix))
                QVERIFY2(m_entries.contains(prefix + ending), qPrintable(prefix + ending));
        }
    }

    // Any context finds the shared text; the application's lookup goes through it.
    void anyContextFindsTheText_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("navigation")
            << QByteArray("PlayerExtraScreen") << QByteArray("TEXT_NAVI_STATION") << "Sender";
        QTest::newRow("record") << QByteArray("cSendung") << QByteArray("TEXT_GENRE_UNBEKANNT")
                                << "Unbekannt";
        QTest::newRow("timer program")
            << QByteArray("myapplication") << QByteArray("TEXT_POPUP_SHUTDOWN1_TITEL")
            << "Sitzungsende vor einer geplanten Aufnahme";
        QTest::newRow("shared context")
            << QByteArray("quillmere") << QByteArray("TEXT_NAVI_FAV") << "Favoriten";
        QTest::newRow("empty context") << QByteArray("") << QByteArray("TEXT_POPUP_JA") << "Ja";
        QTest::newRow("unknown key stays the key")
            << QByteArray("Player") << QByteArray("TEXT_NOT_A_KEY") << "TEXT_NOT_A_KEY";
    }
    void anyContextFindsTheText()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, key);
        QFETCH(QString, expected);
        QCoreApplication::installTranslator(&m_translator);
        const QString text = QCoreApplication::translate(context.constData(), key.constData());
        QCoreApplication::removeTranslator(&m_translator);
        QCOMPARE(text, expected);
    }

    // Texts the code fills in keep their placeholders.
    void placeholdersKept_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stations found")
            << QByteArray("%1 TEXT_FILTER_RESULTS_STATION") << "12 Sender";
        QTest::newRow("one broadcast")
            << QByteArray("%1 TEXT_FILTER_RESULT_BROADCAST") << "12 Sendung";
        QTest::newRow("votes") << QByteArray("TEXT_VOTE_INFO") << "12 Bewertungen";
        QTest::newRow("download") << QByteArray("TEXT_UPDATE_STATUS") << "Lade Update ... 12 %";
        QTest::newRow("wizard step")
            << QByteArray("TEXT_SETTINGS_FIRST_STEP") << "Schritt 12 von 3";
        QTest::newRow("session end, planned")
            << QByteArray("TEXT_POPUP_SHUTDOWN1_TEXT")
            << "In den nächsten 12 Stunden ist eine Aufnahme geplant; endet die Sitzung, findet "
               "sie nicht statt. Trotzdem beenden? Ohne Antwort endet die Sitzung in 12 Sekunden.";
        QTest::newRow("session end, recording")
            << QByteArray("TEXT_POPUP_SHUTDOWN2_TEXT")
            << "Eine Aufnahme läuft. Endet die Sitzung, endet auch die Aufnahme; was bis dahin "
               "aufgenommen ist, bleibt gespeichert. Trotzdem beenden? Ohne Antwort endet die "
               "Sitzung in 12 Sekunden.";
        QTest::newRow("power off")
            << QByteArray("TEXT_POPUP_TIMER_SHUTDOWN_WARN_TEXT")
            << "Der Computer wird in 12 Sekunden heruntergefahren, obwohl noch Aufnahmen geplant "
               "sind. Diese finden dann nicht statt.";
        QTest::newRow("recordings at the quit")
            << QByteArray("TEXT_POPUP_CLOSE_TEXT_MORE")
            << "12 Aufnahmen laufen noch. Wenn Sie ##player## jetzt beenden, werden sie "
               "abgebrochen. Trotzdem beenden?";
    }
    void placeholdersKept()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, expected);
        QString text = m_translator.translate("ResultArea", key.constData());
        text = text.contains("%2") ? text.arg(12).arg(3) : text.arg(12);
        QCOMPARE(text, expected);
    }

    // Texts that say what they are about: the session's end is no shutdown, and the list of
    // what runs now shows the listener's broadcasts (marked, being recorded, found by a wish
    // list), which its first-steps card and its empty text both name.
    void textsNameWhatTheyAreAbout_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("holds");
        QTest::addColumn<QString>("absent");
        QTest::newRow("session end, planned: title")
            << "TEXT_POPUP_SHUTDOWN1_TITEL" << QStringList{"Sitzung"} << "Herunterfahren";
        QTest::newRow("session end, recording: title")
            << "TEXT_POPUP_SHUTDOWN2_TITEL" << QStringList{"Sitzung"} << "Herunterfahren";
        const QStringList listenersOnAir = {"Ihrer Sendungen", "vorgemerkt", "aufgenommen",
                                            "Wunschlisten"};
        QTest::newRow("nothing of the listener's on air")
            << "TEXT_LISTEMPTY_SENDUNGEN_NOW" << listenersOnAir << "laufen keine Sendungen";
        QTest::newRow("first steps: the listener's on air")
            << "TEXT_FIRSTSTEPS_SENDUNGEN_NOW" << listenersOnAir << "welche Sendungen gerade";
    }
    void textsNameWhatTheyAreAbout()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, holds);
        QFETCH(QString, absent);
        const QString text = m_entries.value(key);
        for (const QString& part : holds)
            QVERIFY2(text.contains(part), qPrintable(key + ": " + text));
        QVERIFY2(!text.contains(absent), qPrintable(key + ": " + text));
    }

    // Every text that names the player keeps the marker the code replaces, and only texts whose
    // code replaces it carry one.
    void playerNameMarkerOnlyWhereReplaced()
    {
        const QSet<QString> replaced = {"TEXT_POPUP_CLOSE_TITEL",
                                        "TEXT_POPUP_CLOSE_TEXT",
                                        "TEXT_POPUP_CLOSE_TEXT_MORE",
                                        "TEXT_SPLASH_PLUS",
                                        "TEXT_SPLASH_CLOSE",
                                        "TEXT_UPDATE_HINWEIS",
                                        "TEXT_UPDATE_KOMPLETT",
                                        "TEXT_SETTINGS_FIRST_MORE_TEXT",
                                        "TEXT_CONFIG_SETTINGS_STATION_BUFFER_HELP",
                                        "TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM_HELP",
                                        "TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART_HELP",
                                        "TEXT_CONFIG_SETTINGS_GENERAL_SYSTEMTRAY_HELP",
                                        "TEXT_CONFIG_SETTINGS_GENERAL_UPDATES_HELP",
                                        "TEXT_CONFIG_SETTINGS_INTERNET_PROXY_HELP",
                                        "TEXT_CONFIG_SETTINGS_INTERNET_AUTH_HELP",
                                        "TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_HELP"};
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (!it.value().contains("##player##"))
                continue;
            QVERIFY2(replaced.contains(it.key()) || it.key().startsWith("TEXT_FIRSTSTEPS_"),
                     qPrintable(it.key()));
        }
    }

    // The helper of the tests and screenshots installs the same texts.
    void programTextsInstall()
    {
        QVERIFY(installProgramTexts());
        QCOMPARE(QCoreApplication::translate("NavigationViewTable", "TEXT_NAVI_LAST"),
                 QString::fromUtf8("Zuletzt gehört"));
    }

private:
    KeyTranslator m_translator;
    QHash<QString, QString> m_entries;
};

QL_TEST_MAIN(TestTexts)
#include "tst_texts.moc"
