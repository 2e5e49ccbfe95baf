#pragma once

// Memory and load figures read from /proc: the PSS of a process and its descendants, split into
// anonymous and file-backed pages, and the machine's load average.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

namespace BenchMemory
{
struct Pss {
    long totalKib = 0;
    long anonKib = 0;
    long fileKib = 0;
};

inline Pss pssOf(const QString& pid)
{
    Pss pss;
    QFile file("/proc/" + pid + "/smaps_rollup");
    if (!file.open(QIODevice::ReadOnly))
        return pss;
    const auto value = [](const QByteArray& line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    };
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            pss.totalKib = value(line);
        else if (line.startsWith("Pss_Anon:"))
            pss.anonKib = value(line);
        else if (line.startsWith("Pss_File:"))
            pss.fileKib = value(line);
    }
    return pss;
}

// The PSS of the process `root` and all of its descendants.
inline Pss treePss(qint64 root)
{
    QHash<QString, QString> parents;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, the fields after it do not.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        parents.insert(pid, QString::fromLatin1(fields.value(1)));
    }
    QStringList tree{QString::number(root)};
    for (int i = 0; i < tree.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == tree.at(i))
                tree.append(it.key());
        }
    }
    Pss sum;
    for (const QString& pid : tree) {
        const Pss one = pssOf(pid);
        sum.totalKib += one.totalKib;
        sum.anonKib += one.anonKib;
        sum.fileKib += one.fileKib;
    }
    return sum;
}

inline QByteArray loadAverage()
{
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}
} // namespace BenchMemory
