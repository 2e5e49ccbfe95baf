/*
 * Checks the defaults a sink inherits from cOutputDevice when it implements nothing beyond the
 * abstract operations, and the sizes that PcmFormat::make works out. CountingSink is that minimal
 * sink; the second test compares format records with a table of expected values.
 */
#include "coutputdevice.h"
#include "testenv.h"

#include <QSignalSpy>

namespace
{
// The smallest complete sink: only the abstract operations.
class CountingSink : public cOutputDevice
{
public:
    void Init(const PcmFormat* format) override { open = format != nullptr; }
    bool IsOpen() override { return open; }
    void Write(quint32, qint64, qint64, quint32, const uchar*, quint32 length) override
    {
        written += length;
    }
    bool open = false;
    quint32 written = 0;
};
} // namespace

class TestOutputDevice : public QObject
{
    Q_OBJECT
private slots:
    void baseOperationsDoNothing()
    {
        CountingSink sink;
        QSignalSpy levels(&sink, &cOutputDevice::SpectrumChanged);
        QCOMPARE(sink.OpenFile("/nonexistent.wav"), 0);
        QCOMPARE(sink.PlayFile(12345, 7), 0);
        QCOMPARE(sink.Stop(), 0);
        QCOMPARE(sink.Pause(), 0);
        QCOMPARE(sink.Resume(), 0);
        sink.SetStreamPlayer(nullptr);
        sink.SetNextFileName("/tmp/next.mp3");
        QCOMPARE(sink.GetFileSize(), 0);
        QCOMPARE(sink.GetDuration(), qint64(0));
        QVERIFY(!sink.IsOpen());
        // DeInit of the base class sends one SpectrumChanged with zeros as its arguments; the loop
        // goes through the arguments of that single signal.
        sink.DeInit();
        QCOMPARE(levels.count(), 1);
        for (const QVariant& level : levels.at(0))
            QCOMPARE(level.toInt(), 0);
    }

    void formatRecordMatchesTheFmtChunk_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("bytesPerSecond");
        QTest::newRow("CD") << 44100 << 2 << 16 << 4 << 176400;
        QTest::newRow("mono 8-bit") << 8000 << 1 << 8 << 1 << 8000;
        QTest::newRow("24-bit") << 48000 << 2 << 24 << 6 << 288000;
        // 20 bits take 3 whole bytes per sample, so a mono frame has 3 bytes and a second 48000 *
        // 3 = 144000.
        QTest::newRow("20-bit") << 48000 << 1 << 20 << 3 << 144000;
    }
    void formatRecordMatchesTheFmtChunk()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, align);
        QFETCH(int, bytesPerSecond);
        // The fields add up to 18 bytes, whereas the usual alignment to 4 bytes would make 20, so
        // the record has to stay packed.
        QCOMPARE(sizeof(PcmFormat), size_t(18));
        const PcmFormat format = PcmFormat::make(quint32(rate), quint16(channels), quint16(bits));
        QCOMPARE(format.formatTag, quint16(1));
        QCOMPARE(int(format.blockAlign), align);
        QCOMPARE(int(format.avgBytesPerSec), bytesPerSecond);
        QCOMPARE(format.cbSize, quint16(0));
    }
};

QL_TEST_MAIN(TestOutputDevice)
#include "tst_coutputdevice.moc"
