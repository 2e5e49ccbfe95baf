#include "testenv.h"
#include "texthelpers.h"

#include <QtTest>

class TestTextHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("umlauts and punctuation")
            << QString::fromUtf8("  __Ärger: (Teil 1)?__ ") << "Aerger_ (Teil 1)";
        QTest::newRow("only question marks") << "???"
                                             << "_";
        QTest::newRow("empty") << ""
                               << "_";
        QTest::newRow("all umlauts") << QString::fromUtf8("äüöÄÜÖß") << "aeueoeAeUeOess";
        QTest::newRow("path characters") << "../etc/passwd"
                                         << "etc_passwd";
        QTest::newRow("kept characters") << "A-z 0_9 (x)"
                                         << "A-z 0_9 (x)";
        QTest::newRow("other letters") << QString::fromUtf8("Café €") << "Caf_ ";
    }

    void fileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(makeFileName(title), expected);
    }

    void dateTexts()
    {
        const QString text = "2026-03-05T07:08:09";
        const QDateTime dt = dateTimeFromString(text);
        QVERIFY(dt.isValid());
        QCOMPARE(dt, QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
        QCOMPARE(dateTimeToString(dt), text);
        QVERIFY(!dateTimeFromString("").isValid());
        QCOMPARE(timeString(text), QString("07:08"));
        QCOMPARE(timeStringUhr(text), QString("07:08 Uhr"));
        QCOMPARE(dateString(text), QString("05.03.2026"));
        QCOMPARE(dayDateString(text),
                 QLocale().toString(QDate(2026, 3, 5), "ddd") + ", 05.03.2026");
        for (auto fn : {timeString, timeStringUhr, dateString, dayDateString}) {
            QVERIFY(!fn("").isNull());
            QCOMPARE(fn(""), QString(""));
        }
    }

    // Every shown date speaks the program's language, whatever the system's locale is.
    void datesInTheProgramsLanguage()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        setDisplayLanguage(QStringLiteral("de_DE"));
        // The short name as the German locale writes it ("So" or "So.").
        const QString so = QLocale(QLocale::German).dayName(7, QLocale::ShortFormat);
        QVERIFY(so.startsWith("So"));
        QCOMPARE(dayDateString("2026-12-13T20:15:00"), so + ", 13.12.2026");
        const QDateTime sunday(QDate(2026, 12, 13), QTime(20, 15));
        QCOMPARE(displayDateText(sunday, "dddd, d. MMMM"), QString("Sonntag, 13. Dezember"));
        QCOMPARE(displayDateText(sunday, "ddd, dd.MM.yy | HH:mm"), so + ", 13.12.26 | 20:15");
        QLocale::setDefault(before);
    }

    void htmlText()
    {
        QCOMPARE(htmlToPlainText("<b>Rock</b> &amp; <i>Pop</i>"), QString("Rock & Pop"));
        // Scripts are not run and do not appear as text; images are not fetched.
        QCOMPARE(htmlToPlainText("A<script>document.title='x'</script>B").remove(QChar(0xFFFC)),
                 QString("AB"));
        QCOMPARE(htmlToPlainText(""), QString(""));
    }

    void urlsForLogs_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("logged");
        QTest::newRow("user and password") << "http://listener:s3cret@radio.example:8000/live"
                                           << "http://radio.example:8000/live";
        QTest::newRow("token in the query") << "https://radio.example/stream.mp3?token=abc&sid=1#x"
                                            << "https://radio.example/stream.mp3";
        QTest::newRow("plain address") << "http://radio.example/;"
                                       << "http://radio.example/;";
        QTest::newRow("local path") << "/home/u/rec.mp3"
                                    << "/home/u/rec.mp3";
        // Addresses without a host take the same form.
        QTest::newRow("file address with a token") << "file:///home/u/x.pls?token=abc#t"
                                                   << "file:///home/u/x.pls";
        QTest::newRow("script link") << "javascript:fetch('/x?token=abc')"
                                     << "javascript:fetch('/x";
        QTest::newRow("invalid address") << "http://u:pw@h:port/x?token=abc"
                                         << "http://h:port/x";
        QTest::newRow("no scheme") << "radio.example/live?token=abc"
                                   << "radio.example/live";
    }

    void urlsForLogs()
    {
        QFETCH(QString, url);
        QFETCH(QString, logged);
        QCOMPARE(urlForLog(url), logged);
    }
};

QL_TEST_GUI_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
