// Desktop steps: what the program costs on a desktop without a GPU.
#include "desktoptest.h"

#include <QFile>
#include <QtTest>

// With the web panel's page shown, nothing in the program draws through OpenGL: Mesa's driver
// (and the LLVM it brings) stays out of the process.
void DesktopTest::theWebPanelLeavesTheOpenGlDriverOut()
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_pid));
    QVERIFY2(maps.open(QIODevice::ReadOnly), qPrintable(maps.fileName()));
    QStringList drivers;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString file = QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
        if ((file.endsWith(QLatin1String("_dri.so")) || file.contains(QLatin1String("libLLVM"))) &&
            !drivers.contains(file))
            drivers.append(file);
    }
    QVERIFY2(drivers.isEmpty(), qPrintable("the program loaded " + drivers.join(", ")));
}
