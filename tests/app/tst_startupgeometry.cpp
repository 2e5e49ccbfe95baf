/*
 * Checks where the main window goes and which stored sizes are accepted, mostly with plain values
 * in data tables. The position and size functions get their screen areas and bounds as arguments,
 * so they need no matching display. centerWidget() asks the primary screen itself, so main() first
 * describes an offscreen screen with a shifted origin and then creates the application.
 */
#include "startupgeometry.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QWidget>
#include <QtTest>

class TestStartupGeometry : public QObject
{
    Q_OBJECT

private slots:
    void thePositionFollowsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1920, 1040);
        const QRect offset(100, 50, 1600, 900);
        QTest::newRow("stored inside") << screen << QPoint(300, 200) << QPoint(300, 200);
        // 3000 lies beyond the width of 1920. The corner means one pixel inside the area's origin:
        // (1, 1) here and (101, 51) for the area that starts at (100, 50).
        QTest::newRow("outside goes to the corner") << screen << QPoint(3000, 200) << QPoint(1, 1);
        QTest::newRow("none stored is centred")
            << screen << QPoint(0, 0) << QPoint((1920 - 600) / 2, (1040 - 400) / 2);
        // Here (0, 0) lies outside the area and goes to the corner, while on the screen starting
        // at (0, 0) the same value counts as none stored and is centred at (660, 320).
        QTest::newRow("offset origin, outside") << offset << QPoint(0, 0) << QPoint(101, 51);
        QTest::newRow("offset origin, inside") << offset << QPoint(700, 60) << QPoint(700, 60);
        // The stored point lies inside this area, yet the window is centred: -1280 + 340 = -940
        // across and 312 down.
        QTest::newRow("screen left of the origin is centred with its origin")
            << QRect(-1280, 0, 1280, 1024) << QPoint(-500, 100)
            << QPoint(-1280 + (1280 - 600) / 2, (1024 - 400) / 2);
    }

    void thePositionFollowsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, stored);
        QFETCH(QPoint, expected);
        QCOMPARE(mainWindowPosition(available, stored, QSize(600, 400)), expected);
    }

    void centerWidgetUsesThePrimaryScreensArea()
    {
        QWidget widget;
        widget.resize(200, 100);
        centerWidget(&widget);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The area's origin must be added. If the whole 1600 x 900 screen at (100, 50) is
        // available, the result is (800, 450); without the origin it would be (700, 400).
        QCOMPARE(widget.pos(),
                 area.topLeft() + QPoint((area.width() - 200) / 2, (area.height() - 100) / 2));
    }

    void theStoredSizeCountsOnlyWithinBounds_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("within") << "800"
                                << "600" << QSize(800, 600);
        // Takes the smallest width and the largest height, so both limits are shown to be
        // inclusive.
        QTest::newRow("bounds included") << "500"
                                         << "1000" << QSize(500, 1000);
        QTest::newRow("width below minimum") << "499"
                                             << "600" << QSize();
        QTest::newRow("height above maximum") << "800"
                                              << "1001" << QSize();
        QTest::newRow("missing height") << "800"
                                        << "" << QSize();
        QTest::newRow("no number") << "wide"
                                   << "600" << QSize();
    }

    void theStoredSizeCountsOnlyWithinBounds()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, expected);
        // Accepts 500 x 300 up to 2000 x 1000. One bad value discards the pair, and the result is
        // an invalid QSize rather than a corrected one.
        QCOMPARE(storedWindowSize(width, height, QSize(500, 300), QSize(2000, 1000)), expected);
    }
};

// One offscreen screen whose origin is not (0, 0).
int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    const QString config = TestEnvironment::root() + "/screens.json";
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "offset", "x": 100, "y": 50, "width": 1600,)"
               R"( "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closed so that the text is on disk before the platform plugin reads it.
    file.close();
    // Has to be set before QApplication is constructed, since the platform is chosen there.
    qputenv("QT_QPA_PLATFORM", QFile::encodeName("offscreen:configfile=" + config));
    QApplication app(argc, argv);
    TestStartupGeometry tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_startupgeometry.moc"
