/*
 * Runs Playlist::parse over whole bodies and Playlist::resolve over lists of entries, and compares
 * each result with an expected list. The tests come in pairs: a _data slot fills a table, and the
 * slot of the same name without _data fetches the columns by name and runs once for each row.
 * Comparing whole lists checks order and count as well as text, so an entry too many fails a row
 * just as a missing one does.
 */
#include "playlist.h"
#include "testenv.h"

// Playlist bodies in the four forms, and what is taken from them.
class tst_Playlist : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void resolvesRelativeEntries_data();
    void resolvesRelativeEntries();
};

void tst_Playlist::parses_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("entries");

    // Only the first '=' ends the key, so the address keeps "a=b=c" whole. "file2" shows that keys
    // match in any case and that blanks around the value are trimmed; the count, title, length and
    // version lines give no entry.
    QTest::newRow("pls keeps '=' of the query")
        << "[playlist]\r\nNumberOfEntries=2\r\nFile1=http://h/x?a=b=c\r\nTitle1=One\r\n"
           "file2= http://h/y \r\nLength1=-1\r\nVersion=2\r\n"
        << QStringList{"http://h/x?a=b=c", "http://h/y"};
    // FILE1 has no value and must not leave an empty string in the list.
    QTest::newRow("pls header in other case, empty entry skipped")
        << "[Playlist]\nFILE1=\nFile2=http://h/z\n"
        << QStringList{"http://h/z"};
    QTest::newRow("asx on one line")
        << "<ASX VERSION=\"3.0\"><ENTRY><REF HREF=\"http://h/one.mp3?id=1\"/></ENTRY></ASX>"
        << QStringList{"http://h/one.mp3?id=1"};
    // The joined literals put blanks on both sides of the '=' after href, which must not hide the
    // address.
    QTest::newRow("asx over lines, lower case, two entries")
        << "<asx version=\"3.0\">\n  <title>Radio</title>\n  <entry>\n    <ref href = "
           "\"mms://h/a\" />\n  </entry>\n  <entry>\n    <ref href=\"http://h/b\"/>\n  "
           "</entry>\n</asx>\n"
        << QStringList{"mms://h/a", "http://h/b"};
    // The address of a further list comes back as it stands, like that of a stream.
    QTest::newRow("asx entryref") << "<ASX>\n<ENTRYREF HREF=\"http://h/list.asx\" />\n</ASX>"
                                  << QStringList{"http://h/list.asx"};
    QTest::newRow("asx without entries")
        << "<ASX VERSION=\"3.0\">\n<TITLE>x</TITLE>\n</ASX>" << QStringList{};
    // The '=' inside the query of Ref1 stays here too, and Other, which is no Ref key, is left
    // out.
    QTest::newRow("asf reference")
        << "[Reference]\r\nRef1=http://h/s1?MSWMExt=.asf\r\nRef2=http://h/s2\r\nOther=x\r\n"
        << QStringList{"http://h/s1?MSWMExt=.asf", "http://h/s2"};
    // The empty line and the line of blanks are skipped like the comments, and the indented
    // address is trimmed.
    QTest::newRow("plain list with comments")
        << "#EXTM3U\n# a comment\n\n   \nhttp://h/first\n  http://h/second  \n#EXTINF:-1,x\n"
        << QStringList{"http://h/first", "http://h/second"};
    QTest::newRow("single address") << "http://h/only\n" << QStringList{"http://h/only"};
    // The result is a list without entries, not one that holds an empty string.
    QTest::newRow("empty body") << "\r\n \r\n" << QStringList{};

    // Answers that are no playlist name nothing to connect to.
    QString page = "<!DOCTYPE html>\n<html><head><title>Radio</title></head>\n<body>\n";
    // 300 lines with addresses inside their markup come before the one line that is a bare
    // address; neither kind may be taken.
    for (int i = 0; i < 300; ++i)
        page += QString("<p>line %1 <a href=\"http://h/%1\">x</a></p>\n").arg(i);
    QTest::newRow("web page") << page + "http://h/stream\n</body></html>\n" << QStringList{};
    QTest::newRow("page without doctype")
        << "<HTML>\n<BODY>\nhttp://h/stream\n</BODY>\n</HTML>" << QStringList{};
    // The length has to be given because the bytes hold zeros: without it the array would end
    // after its first three bytes and the address would never reach parse(). It adds up as 7 + 1 +
    // 10 + 1 + 4 = 23.
    QTest::newRow("binary data") << QString::fromLatin1(QByteArray("\xff\xfb\x90\x00\x00\x01\x02"
                                                                   "\nhttp://h/x\n\x00\x00\x03\x04",
                                                                   23))
                                 << QStringList{};
    // The scheme decides line by line: "play:", "file:" and "javascript:" are turned down like the
    // paths without one. MMSH is matched in any case but returned as written.
    QTest::newRow("untyped text: only stream addresses")
        << "Welcome!\nplay: now\nrelative/stream.mp3\n/abs/path\nfile:///etc/passwd\n"
           "javascript:alert(1)\nrtsp://h/r\nMMSH://h/m\nhttps://h/s\n"
        << QStringList{"rtsp://h/r", "MMSH://h/m", "https://h/s"};
    QStringList many;
    QString list = "[playlist]\n";
    QString plain;
    // Both bodies offer 40 entries, while the expected list stops at kMaxEntries: the first ones
    // are kept and the rest cut. The rows test the bound only as long as kMaxEntries is below 40.
    for (int i = 1; i <= 40; ++i) {
        list += QString("File%1=http://h/%1\n").arg(i);
        plain += QString("http://h/%1\n").arg(i);
        if (i <= Playlist::kMaxEntries)
            many.append(QString("http://h/%1").arg(i));
    }
    QTest::newRow("pls entries bounded") << list << many;
    QTest::newRow("plain entries bounded") << plain << many;
}

void tst_Playlist::parses()
{
    QFETCH(QString, body);
    QFETCH(QStringList, entries);
    QCOMPARE(Playlist::parse(body), entries);
}

void tst_Playlist::resolvesRelativeEntries_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("resolved");

    // Port, folder, file name and query are all there, so the rows show which parts of the base
    // survive.
    const QString base = QStringLiteral("http://radio.example:8000/lists/station.pls?id=3");
    QTest::newRow("absolute entries stay")
        << base << QStringList{"http://h/a", "mms://h/b", "rtsp://h/c"}
        << QStringList{"http://h/a", "mms://h/b", "rtsp://h/c"};
    // "station.pls?id=3" is replaced, the port stays, and "../live" climbs from /lists/ to the
    // root.
    QTest::newRow("relative to the folder")
        << base << QStringList{"stream.mp3", "./hi/stream?x=1", "../live"}
        << QStringList{"http://radio.example:8000/lists/stream.mp3",
                       "http://radio.example:8000/lists/hi/stream?x=1",
                       "http://radio.example:8000/live"};
    // "/mount" replaces the whole path but keeps the host; "//cdn.example/s" takes only the
    // scheme, https, from the base.
    QTest::newRow("absolute path and scheme-relative")
        << "https://radio.example/a/b.m3u" << QStringList{"/mount", "//cdn.example/s"}
        << QStringList{"https://radio.example/mount", "https://cdn.example/s"};
    QTest::newRow("name with a blank")
        << base << QStringList{"my stream.aac"}
        << QStringList{"http://radio.example:8000/lists/my%20stream.aac"};
    // Against this base stream.mp3 would name a local file, so it is dropped, while the absolute
    // entry needs no base and stays.
    QTest::newRow("no http base: relative entries dropped")
        << "file:///tmp/list.pls" << QStringList{"stream.mp3", "http://h/a"}
        << QStringList{"http://h/a"};
    QTest::newRow("no base") << QString() << QStringList{"stream.mp3"} << QStringList{};
    // An entry that makes no valid address is dropped; the entries after it stay.
    QTest::newRow("invalid entries dropped, later ones kept")
        << base << QStringList{"//b:x/one.mp3", "http://h:port/two", "three.mp3"}
        << QStringList{"http://radio.example:8000/lists/three.mp3"};
}

void tst_Playlist::resolvesRelativeEntries()
{
    QFETCH(QString, base);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, resolved);
    QCOMPARE(Playlist::resolve(entries, QUrl(base)), resolved);
}

QL_TEST_MAIN(tst_Playlist)
#include "tst_playlist.moc"
