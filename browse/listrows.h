#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// Rows of a list statement: the column names and the values, row after row.
struct ListRows {
    QStringList columns;
    QVector<QVariant> values;

    int rowCount() const { return columns.isEmpty() ? 0 : int(values.size() / columns.size()); }
    QVariant value(int row, int column) const;
};

// Reads a list statement's rows on a connection of the calling thread. The rows come in parts:
// with firstCount > 0, the first firstCount rows as soon as they are read and then the rest,
// else all in one part; the last part says so. A statement the database refuses gives one
// empty part. Reading ends without a last part when stale answers true (asked now and then,
// also while SQLite works on the statement, which it then cuts short).
class ListRowReader
{
public:
    using Deliver = std::function<void(ListRows&& part, bool last)>;
    using Stale = std::function<bool()>;

    static void read(QSqlDatabase db, const QString& statement, int firstCount,
                     const Deliver& deliver, const Stale& stale = {});
};
