/*
 * Reads the result of a list statement into flat rows and hands them on in one or two parts. The
 * statement can be stopped inside SQLite by the interrupt guard and between rows by the stale
 * question. A read that was stopped ends silently, so a receiver must not count on a last part.
 */
#include "listrows.h"

#include "queryinterrupt.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace
{
// Rows read between two questions whether the reading is still wanted.
constexpr int kStaleCheckRows = 256;
} // namespace

QVariant ListRows::value(int row, int column) const
{
    const int columnCount = int(columns.size());
    if (row < 0 || column < 0 || column >= columnCount || row >= rowCount())
        return {};
    // With 3 columns, row 2, column 1 is value 2 * 3 + 1 = 7. Multiplying as qsizetype keeps large
    // lists from overflowing int.
    return values.at(qsizetype(row) * columnCount + column);
}

void ListRowReader::read(QSqlDatabase db, const QString& statement, int firstCount,
                         const Deliver& deliver, const Stale& stale)
{
    // A stale statement is cut short inside SQLite too: sorting a large result reads every
    // row before the first one comes.
    const QueryInterrupt interrupt(db, [&stale] { return !stale || !stale(); });
    QSqlQuery query(db);
    query.setForwardOnly(true);
    ListRows part;
    if (!query.exec(statement)) {
        if (!interrupt.interrupted())
            deliver(std::move(part), true);
        return;
    }
    const QSqlRecord record = query.record();
    for (int column = 0; column < record.count(); ++column)
        part.columns.append(record.fieldName(column));
    const int columnCount = record.count();
    int rows = 0;
    // Without a first count the first part counts as sent, so the loop never splits.
    bool firstSent = firstCount <= 0;
    while (query.next()) {
        for (int column = 0; column < columnCount; ++column)
            part.values.append(query.value(column));
        ++rows;
        if (!firstSent && rows == firstCount) {
            if (stale && stale())
                return;
            firstSent = true;
            // The rest needs the column names too, as rowCount() is 0 without them.
            ListRows rest;
            rest.columns = part.columns;
            deliver(std::exchange(part, std::move(rest)), false);
        }
        if (stale && rows % kStaleCheckRows == 0 && stale())
            return;
    }
    // next() also answers false after an interrupt, so the loop's end alone does not prove a
    // complete result.
    if (interrupt.interrupted() || (stale && stale()))
        return;
    deliver(std::move(part), true);
}
