#include "keytranslator.h"
#include "programtexts.h"
#include "testenv.h"

#include <QCoreApplication>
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
const QStringList kSourceFolders = {"app",       "browse",  "lists",   "dialogs", "widgets",
                                    "catalogue", "service", "audio",   "timer",   "skins",
                                    "common",    "storage", "platform"};

// Every text key literal of the program's sources ("TEXT_...", "%1 TEXT_...", "TEXT_... %1", the
// list kinds' "TXT_..." and the tray menu's "ACTION_..."), without the prefixes that keys are
// built from at run time.
QSet<QString> sourceKeys()
{
    static const QRegularExpression literal(
        QStringLiteral("\"((%1 )?(TEXT|TXT|ACTION)_[A-Za-z0-9_]+( %1)?)\""));
    QSet<QString> keys;
    for (const QString& folder : kSourceFolders) {
        QDirIterator it(kSourceDir + "/" + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = literal.globalMatch(text); match.hasNext();) {
                const QString key = match.next().captured(1);
                if (!key.endsWith('_'))
                    keys.insert(key);
            }
        }
    }
    return keys;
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

    // A key used in the sources without a text would show as the raw key on screen.
    void everySourceKeyHasAText()
    {
        const QSet<QString> keys = sourceKeys();
        QVERIFY(keys.size() > 100);
        QStringList missing;
        for (const QString& key : keys) {
            const QByteArray raw = key.toUtf8();
            if (m_translator.translate("AnyContext", raw.constData()).isEmpty())
                missing << key;
        }
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable("no text for: " + missing.join(", ")));
    }

    // Confirmations of links are looked up as "TEXT_POPUP_LINK_" + the upper-cased keyword.
    void linkConfirmationsHaveTexts_data()
    {
        QTest::addColumn<QString>("keyword");
        for (const char* keyword : {"recordchannel", "timer", "podcast", "CUSTOMURL", "ADDTOFAV"})
            QTest::newRow(keyword) << QString::fromLatin1(keyword);
    }
    void linkConfirmationsHaveTexts()
    {
        QFETCH(QString, keyword);
        QVERIFY(m_entries.contains("TEXT_POPUP_LINK_" + keyword.toUpper()));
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
            << "Herunterfahren";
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
    }
    void placeholdersKept()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, expected);
        QString text = m_translator.translate("ResultArea", key.constData());
        text = text.contains("%2") ? text.arg(12).arg(3) : text.arg(12);
        QCOMPARE(text, expected);
    }

    // Every text that names the player keeps the marker the code replaces, and only texts whose
    // code replaces it carry one.
    void playerNameMarkerOnlyWhereReplaced()
    {
        const QSet<QString> replaced = {"TEXT_POPUP_CLOSE_TITEL",
                                        "TEXT_POPUP_CLOSE_TEXT",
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
