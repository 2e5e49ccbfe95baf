/*
 * Moves an index through a list of files that may be absent. Reads outside the list give an empty
 * value, so the index may rest one past the last entry to mark the list as played out.
 */
#include "playqueue.h"

void PlayQueue::clear()
{
    m_files.reset();
    m_titles.reset();
}

void PlayQueue::setEntries(const QStringList& files, const std::optional<QStringList>& titles)
{
    m_files = files;
    m_titles = titles;
}

void PlayQueue::setFiles(const QStringList& files)
{
    m_files = files;
}

QString PlayQueue::file() const
{
    return isValidIndex() ? m_files->at(m_index) : QString();
}

std::optional<QString> PlayQueue::title() const
{
    // Checked against the titles' own size, since setFiles() can leave more files than titles.
    if (m_titles && m_index >= 0 && m_index < m_titles->size())
        return m_titles->at(m_index);
    return std::nullopt;
}

bool PlayQueue::goBack()
{
    if (!canGoBack())
        return false;
    --m_index;
    return true;
}

bool PlayQueue::goForward()
{
    if (!canGoForward())
        return false;
    ++m_index;
    return true;
}

void PlayQueue::stopAtEnd()
{
    // With three files the index becomes 3, so hasNext() is false and file() is empty.
    if (m_files)
        m_index = count();
}

void PlayQueue::rewindAfterEnd()
{
    if (m_files && m_index >= count())
        m_index = 0;
}
