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

    // Tags that break a line keep their texts apart, on a page (a rich text label's document)
    // and in the plain text.
    void blocksKeepTextsApart_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("lines");
        const QString uber = QString::fromUtf8("Über uns");
        for (int level = 1; level <= 6; ++level)
            QTest::addRow("h%d", level)
                << QStringLiteral("<h%1 class=\"x\">%2</h%1>Wir spielen Jazz").arg(level).arg(uber)
                << QStringList{uber, "Wir spielen Jazz"};
        const QStringList week{"Montag", "Jazz", "Dienstag", "Rock"};
        QTest::newRow("table rows and cells")
            << "<table border=\"1\"><tr><td>Montag</td><td>Jazz</td></tr>"
               "<tr><td>Dienstag</td><td>Rock</td></tr></table>"
            << week;
        QTest::newRow("rows and cells without a table")
            << "<tr><td>Montag</td><td>Jazz</td></tr><tr><td>Dienstag</td><td>Rock</td></tr>"
            << week;
        QTest::newRow("head cells, body and caption")
            << "<table><caption>Woche</caption><thead><tr><th>Tag</th><th>Musik</th></tr>"
               "</thead><tbody><tr><td>Montag</td><td>Jazz</td></tr></tbody></table>"
            << QStringList{"Woche", "Tag", "Musik", "Montag", "Jazz"};
        QTest::newRow("hr") << "Jazz<hr>Rock" << QStringList{"Jazz", "Rock"};
        QTest::newRow("dl, dt and dd") << "<dl><dt>Montag</dt><dd>Jazz</dd><dt>Dienstag</dt>"
                                          "<dd>Rock</dd></dl>"
                                       << week;
        QTest::newRow("pre") << "Programm<pre>Montag Jazz\nDienstag Rock</pre>Ende"
                             << QStringList{"Programm", "Montag Jazz", "Dienstag Rock", "Ende"};
        QTest::newRow("center") << "Jazz<center>Rock</center>Pop"
                                << QStringList{"Jazz", "Rock", "Pop"};
        QTest::newRow("address") << "Kontakt<address>Hauptstr. 1</address>Ende"
                                 << QStringList{"Kontakt", "Hauptstr. 1", "Ende"};
        QTest::newRow("blockquote")
            << "Er sagt<blockquote>Jazz</blockquote>Ende" << QStringList{"Er sagt", "Jazz", "Ende"};
        QTest::newRow("p and div") << "<p>Jazz</p>Rock<div>Pop</div><div>Soul</div>"
                                   << QStringList{"Jazz", "Rock", "Pop", "Soul"};
        QTest::newRow("li") << "Musik<ul><li>Jazz</li><li>Rock</li></ul>"
                            << QStringList{"Musik", "Jazz", "Rock"};
        QTest::newRow("br") << "Jazz<br>Rock<br/>Pop" << QStringList{"Jazz", "Rock", "Pop"};
        // Blocks a rich text label does not know.
        QTest::newRow("section, header, article, footer")
            << "<header>Jazz</header><section><article>Rock</article></section>"
               "<footer>Pop</footer>Soul"
            << QStringList{"Jazz", "Rock", "Pop", "Soul"};
        QTest::newRow("figure and caption")
            << "<figure>Bild<figcaption>Jazz</figcaption></figure>Rock"
            << QStringList{"Bild", "Jazz", "Rock"};
        // Inline tags that go keep a text together.
        QTest::newRow("inline tags")
            << "Jazz<a href=\"x\">Welle</a><abbr>Nord</abbr>" << QStringList{"JazzWelleNord"};
    }
    void blocksKeepTextsApart()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, lines);
        const auto nonEmptyLines = [](const QString& text) {
            QStringList kept;
            for (const QString& line : text.split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    kept << line.trimmed();
            return kept;
        };
        QCOMPARE(nonEmptyLines(htmlToPlainText(html)), lines);
        QTextDocument page;
        page.setHtml(safeHtmlDocument(html));
        QCOMPARE(nonEmptyLines(page.toPlainText()), lines);
    }

    // Show notes come as HTML or as plain text: plain text keeps its line ends, HTML that
    // breaks its lines with tags reads as HTML.
    void showNotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text") << "Erste Zeile\nZweite Zeile\n\nNeuer Absatz"
                                    << "Erste Zeile\nZweite Zeile\n\nNeuer Absatz";
        QTest::newRow("plain text with Windows line ends") << "Eins\r\nZwei\rDrei"
                                                           << "Eins\nZwei\nDrei";
        QTest::newRow("inline tags and line ends") << "Mit <b>Gast</b>\nund &lt;Freunden&gt;"
                                                   << "Mit Gast\nund <Freunden>";
        QTest::newRow("paragraphs") << "<p>Erste\nZeile</p>\n<p>Zweite</p>"
                                    << "Erste Zeile\nZweite";
        QTest::newRow("a list") << "Themen:<ul>\n<li>Jazz</li>\n<li>Rock</li>\n</ul>"
                                << "Themen:\nJazz\nRock";
        QTest::newRow("line ends in a script go with it") << "A<script>x\ny</script>B"
                                                          << "AB";
    }
    void showNotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QTextDocument page;
        page.setHtml(safeHtmlDocument(safeHtmlKeepingLines(text)));
        QCOMPARE(page.toPlainText().trimmed(), shown);
    }

    // A tool tip shows a text as it stands, also one it would take for rich text; the image
    // such a text names is not loaded.
    void toolTipsArePlain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Radio 1 - Kanal 2 00:01";
        QTest::newRow("a tag") << "<b>Jazz</b> Welle 00:01";
        QTest::newRow("an image") << "<img src=\"file:///etc/passwd\"> 00:01";
        QTest::newRow("an escaped tag") << "&lt;b&gt;Jazz&lt;/b&gt;";
        QTest::newRow("several lines") << "<b>Jazz</b> 00:01\n<i>Rock</i>  & Pop 00:02";
    }
    void toolTipsArePlain()
    {
        QFETCH(QString, text);
        const QString tip = plainToolTip(text);
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        QCOMPARE(shown.toPlainText(), text);
        if (!Qt::mightBeRichText(text))
            QCOMPARE(tip, text);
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
        QTest::newRow("blocks keep no attributes")
            << "<table border=1 background=\"http://x/y.png\"><tr><td style=\"background:"
               "url(x)\">a</td></tr></table><h2 onclick=\"x()\">b</h2><hr src=x>"
            << "<table><tr><td>a</td></tr></table><h2>b</h2><hr>";
        QTest::newRow("unknown blocks show as paragraphs")
            << "<SECTION id=a>a</Section><nav>b</nav>"
            << "<p>a</p><p>b</p>";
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
