#pragma once

#include <QString>

// How the feed handlers read element and attribute texts: decimal numbers, where a text that
// is not a number gives 0.
namespace FeedValue
{
inline int toInt(const QString& text)
{
    return text.trimmed().toInt();
}

// A 32-bit unsigned number (ids, ratings, chart values); larger values give 0 as well.
inline quint32 toUnsigned(const QString& text)
{
    return text.trimmed().toUInt();
}

// Appends an id to a comma list; an empty id adds nothing.
inline void appendId(QString* list, const QString& id)
{
    if (!list || id.isEmpty())
        return;
    if (!list->isEmpty())
        list->append(QLatin1Char(','));
    list->append(id);
}
} // namespace FeedValue
