#pragma once

// Memory and load figures read from /proc: the PSS of a process and its descendants, split into
// anonymous and file-backed pages, the distinct resident pages of such a tree (from pagemap,
// which gives page frame numbers to root only), and the machine's load average.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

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

// The process `root` and all of its descendants.
inline QStringList processTree(qint64 root)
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
    return tree;
}

// The PSS of the process `root` and all of its descendants.
inline Pss treePss(qint64 root)
{
    const QStringList tree = processTree(root);
    Pss sum;
    for (const QString& pid : tree) {
        const Pss one = pssOf(pid);
        sum.totalKib += one.totalKib;
        sum.anonKib += one.anonKib;
        sum.fileKib += one.fileKib;
    }
    return sum;
}

// The physical pages the process tree of `root` has resident, each counted once however many
// of its processes map it: what the tree costs the machine's memory, beside PSS, which shares
// the pages of libraries with every other process that maps them. KiB; -1 where pagemap gives
// no frame numbers (not root).
inline long treeResidentKib(qint64 root)
{
    QSet<quint64> frames;
    bool framesShown = false;
    const quint64 pageSize = quint64(sysconf(_SC_PAGESIZE));
    for (const QString& pid : processTree(root)) {
        QFile smaps("/proc/" + pid + "/smaps");
        QFile pagemap("/proc/" + pid + "/pagemap");
        if (!smaps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly))
            continue;
        // Only the mappings with resident pages are read: the web engine reserves terabytes.
        quint64 start = 0;
        quint64 end = 0;
        for (const QByteArray& line : smaps.readAll().split('\n')) {
            const int dash = line.indexOf('-');
            const int space = line.indexOf(' ');
            if (dash > 0 && space > dash && !line.endsWith(':') && !line.contains(": ")) {
                start = line.left(dash).toULongLong(nullptr, 16);
                end = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
                continue;
            }
            if (!line.startsWith("Rss:") || line.mid(4).trimmed().split(' ').value(0) == "0")
                continue;
            constexpr quint64 kChunk = 4096; // pagemap entries read at once
            for (quint64 page = start / pageSize; page < end / pageSize; page += kChunk) {
                const quint64 count = std::min(kChunk, end / pageSize - page);
                if (!pagemap.seek(qint64(page * 8)))
                    break;
                const QByteArray entries = pagemap.read(qint64(count * 8));
                const auto* entry = reinterpret_cast<const quint64*>(entries.constData());
                for (qsizetype i = 0; i < entries.size() / 8; ++i) {
                    if (!(entry[i] >> 63)) // not present
                        continue;
                    const quint64 frame = entry[i] & ((quint64(1) << 55) - 1);
                    framesShown = framesShown || frame != 0;
                    frames.insert(frame);
                }
            }
        }
    }
    return framesShown ? long(quint64(frames.size()) * pageSize / 1024) : -1;
}

inline QByteArray loadAverage()
{
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}
} // namespace BenchMemory
