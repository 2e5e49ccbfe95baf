#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What plays one after another: a recording's parts, a podcast's episodes or a single local
// file, with their titles when the list has its own, and the entry that plays now. A channel
// leaves the last list in place.
class PlayQueue
{
public:
    // No list.
    void clear();
    // A new list; the caller sets the entry to play (setIndex()).
    void setEntries(const QStringList& files, const std::optional<QStringList>& titles);
    // The files as they are now (a recording that goes on gains parts); titles and entry stay.
    void setFiles(const QStringList& files);
    // The files no longer match the titles (the listener picked other files).
    void dropTitles() { m_titles.reset(); }

    bool hasList() const { return m_files.has_value(); }
    bool hasTitles() const { return m_titles.has_value(); }
    // No list, or a list without files.
    bool isEmpty() const { return count() == 0; }
    int count() const { return m_files ? int(m_files->size()) : 0; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // The index moved into the list (the first or the last entry at worst).
    void boundIndex() { m_index = qBound(0, m_index, count() - 1); }
    bool isValidIndex() const { return m_index >= 0 && m_index < count(); }
    bool isLast() const { return m_index == count() - 1; }
    // The current entry's file; empty outside the list.
    QString file() const;
    // The current entry's own title, when the list has one for it.
    std::optional<QString> title() const;

    // An entry follows the current one.
    bool hasNext() const { return m_files && m_index + 1 < m_files->size(); }
    bool canGoBack() const { return count() > 1 && m_index > 0; }
    bool canGoForward() const { return count() > 1 && m_index < count() - 1; }
    void next() { ++m_index; }
    // False, and no move, at the first (last) entry or in a list of one.
    bool goBack();
    bool goForward();
    // Stopped by the listener: the end report that follows must not start the next entry.
    void stopAtEnd();
    // Play after the end starts the list again.
    void rewindAfterEnd();

private:
    std::optional<QStringList> m_files;
    std::optional<QStringList> m_titles;
    int m_index = 0;
};
