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

// Calls visit(pid, mapping, frame) for every resident page of the process tree of `root`:
// mapping is the name smaps gives the mapping (a file's path, "[heap]", "[anon:...]" or empty for
// anonymous memory), frame its physical page frame number (0 where pagemap gives none: not root).
template <typename Visit> void forEachResidentPage(qint64 root, Visit visit)
{
    const quint64 pageSize = quint64(sysconf(_SC_PAGESIZE));
    for (const QString& pid : processTree(root)) {
        QFile smaps("/proc/" + pid + "/smaps");
        QFile pagemap("/proc/" + pid + "/pagemap");
        if (!smaps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly))
            continue;
        // Only the mappings with resident pages are read: the web engine reserves terabytes.
        quint64 start = 0;
        quint64 end = 0;
        QString mapping;
        for (const QByteArray& line : smaps.readAll().split('\n')) {
            const int dash = line.indexOf('-');
            const int space = line.indexOf(' ');
            if (dash > 0 && space > dash && !line.endsWith(':') && !line.contains(": ")) {
                start = line.left(dash).toULongLong(nullptr, 16);
                end = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
                // "start-end perms offset dev inode name": the name is the sixth field.
                const QList<QByteArray> fields = line.simplified().split(' ');
                mapping = QString::fromUtf8(fields.mid(5).join(' '));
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
                    if (entry[i] >> 63) // present
                        visit(pid, mapping, entry[i] & ((quint64(1) << 55) - 1));
                }
            }
        }
    }
}

// What a process of the tree of `root` is: "program" for the root, else the web engine's
// "--type=" of its command line ("zygote", "renderer", "utility", "gpu-process"), else its name.
inline QString processRole(const QString& pid, qint64 root)
{
    if (pid == QString::number(root))
        return QStringLiteral("program");
    QFile cmdline("/proc/" + pid + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly))
        return pid;
    // The web engine's helpers rewrite their command line as one text of spaced arguments.
    const QList<QByteArray> arguments = cmdline.readAll().replace('\0', ' ').split(' ');
    for (const QByteArray& argument : arguments) {
        if (argument.startsWith("--type="))
            return QString::fromUtf8(argument.mid(7));
    }
    return QString::fromUtf8(arguments.value(0).split('/').last());
}

// The physical pages the process tree of `root` has resident, each counted once however many
// of its processes map it: what the tree costs the machine's memory, beside PSS, which shares
// the pages of libraries with every other process that maps them. By where they lie, each page
// for the first process (root first) and mapping it was seen in. KiB; the total is -1 where
// pagemap gives no frame numbers (not root).
struct ResidentBreakdown {
    long totalKib = -1;
    QList<QPair<QString, long>> processes; // "role (pid)" in tree order
    QHash<QString, long> mappings;         // "role: mapping"; files by their name, "[anon]"
};

inline ResidentBreakdown residentBreakdown(qint64 root)
{
    ResidentBreakdown result;
    QSet<quint64> frames;
    QHash<QString, QString> roles;
    bool framesShown = false;
    long totalKib = 0;
    const long pageKib = sysconf(_SC_PAGESIZE) / 1024;
    forEachResidentPage(root, [&](const QString& pid, const QString& mapping, quint64 frame) {
        framesShown = framesShown || frame != 0;
        if (frames.contains(frame))
            return;
        frames.insert(frame);
        auto role = roles.constFind(pid);
        if (role == roles.cend()) {
            role = roles.insert(pid, processRole(pid, root));
            result.processes.append({*role + " (" + pid + ")", 0});
        }
        result.processes.last().second += pageKib;
        const QString where = mapping.isEmpty()         ? QStringLiteral("[anon]")
                              : mapping.startsWith('/') ? mapping.section('/', -1)
                                                        : mapping;
        result.mappings[*role + ": " + where] += pageKib;
        totalKib += pageKib;
    });
    result.totalKib = framesShown ? totalKib : -1;
    return result;
}

inline QByteArray loadAverage()
{
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}
} // namespace BenchMemory
