#pragma once

#include <QString>
#include <QStringList>

// The creation statements of the database file, in the order they run. Their exact text is
// the file format shared with the wake-up timer program.
const QStringList& schemaStatements();
QString loggingTableStatement();
// Indexes created after the tables.
const QStringList& indexStatements();
QString podcastTableStatement();

// Schema version written by this program.
inline constexpr int kDbVersion = 8;
