/*
 * Collects escaped elements in m_body and wraps them in the root only when text() is called, so
 * text() can be called repeatedly and between additions. Element names and fragments go in
 * unescaped.
 */
#include "requestdocument.h"

RequestDocument::RequestDocument(const QString& root) : m_root(root) {}

RequestDocument& RequestDocument::add(const QString& element, const QString& value)
{
    m_body += RequestDocument::element(element, value);
    return *this;
}

RequestDocument& RequestDocument::addNumber(const QString& element, qint64 number)
{
    return add(element, QString::number(number));
}

RequestDocument& RequestDocument::addFragment(const QString& xml)
{
    m_body += xml;
    return *this;
}

QString RequestDocument::text() const
{
    return QString("<?xml version=\"1.0\"?><%1>%2<OS>W32</OS></%1>").arg(m_root, m_body);
}

QString RequestDocument::element(const QString& name, const QString& value)
{
    // Both arguments are replaced in one pass, so a %1 inside a value stays as it is; chained arg
    // calls would replace it.
    return QString("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
}
