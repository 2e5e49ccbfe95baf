#include "safehtml.h"
#include "testenv.h"
#include "texthelpers.h"

#include <QTextDocument>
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

    void htmlText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::newRow("tags and an entity") << "<b>Rock</b> &amp; <i>Pop</i>"
                                            << "Rock & Pop";
        QTest::newRow("an unknown tag") << "Jazz <im> Keller"
                                        << "Jazz Keller";
        QTest::newRow("a \"<\" that opens no tag") << "1 < 2, <3 und 4<5 > 3"
                                                   << "1 < 2, <3 und 4<5 > 3";
        QTest::newRow("an escaped tag") << "Jazz &lt;im&gt; Keller"
                                        << "Jazz <im> Keller";
        QTest::newRow("a bare ampersand") << "Tom & Jerry"
                                          << "Tom & Jerry";
        QTest::newRow("paragraphs and a link")
            << "<p>Erste</p><p>Zweite <a href=\"https://x.example/\">Seite</a></p>"
            << "Erste\nZweite Seite";
        // Scripts, style sheets and comments are not text; images are not shown.
        QTest::newRow("script") << "A<script>document.title='<b>x</b>'</script>B"
                                << "AB";
        QTest::newRow("style and comment") << "A<style>p{color:red}</style><!-- <b> -->B"
                                           << "AB";
        QTest::newRow("image") << "A<img src=\"file:///etc/passwd\">B"
                               << "AB";
        QTest::newRow("a tag the text ends in") << "Jazz <im Keller"
                                                << "Jazz";
        QTest::newRow("empty end tag") << "A</>B"
                                       << "AB";
        QTest::newRow("empty") << ""
                               << "";
    }
    void htmlText()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QCOMPARE(htmlToPlainText(html), plain);
        // A rich text label shows the same text.
        QTextDocument shown;
        shown.setHtml(safeHtmlDocument(html));
        QCOMPARE(shown.toPlainText().trimmed(), plain);
    }

    // What a label may be handed of a catalogue's HTML: formatting without attributes, colours.
    void safeMarkup_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("safe");
        QTest::newRow("formatting stays") << "<P>a<BR/>b</P><ul><li><b>c</b></li></ul>"
                                          << "<p>a<br>b</p><ul><li><b>c</b></li></ul>";
        QTest::newRow("attributes go") << "<p style=\"background-image:url(http://x/y)\" "
                                          "onclick=\"x()\">a</p>"
                                       << "<p>a</p>";
        QTest::newRow("a quoted \">\" stays in its tag") << "<b title=\"a>b\">c</b>"
                                                         << "<b>c</b>";
        QTest::newRow("links and images go") << "<a href=\"https://x.example/\">a</a><img src=x>"
                                             << "a";
        QTest::newRow("colours stay") << "<font color=\"#666666\" face=\"x\">a</font>"
                                         "<span style=\"color:red\">b</span>"
                                      << "<font color=\"#666666\">a</font>"
                                         "<span style=\"color:red\">b</span>";
        QTest::newRow("other styles go") << "<span style=\"color:red;background:url(x)\">b</span>"
                                         << "<span>b</span>";
        QTest::newRow("a lone \"<\" is escaped") << "a < b"
                                                 << "a &lt; b";
    }
    void safeMarkup()
    {
        QFETCH(QString, html);
        QFETCH(QString, safe);
        QCOMPARE(safeHtml(html), safe);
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
