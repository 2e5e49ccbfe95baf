#pragma once

#include <QString>

// Text of one service request: the XML declaration, then the root element holding its elements
// in the order they are added and finally the element OS with "W32", without white space or
// attributes. Every value is escaped, so no value can change the document's structure.
class RequestDocument
{
public:
    explicit RequestDocument(const QString& root);

    RequestDocument& add(const QString& element, const QString& value);
    RequestDocument& addNumber(const QString& element, qint64 number);
    // Elements that are already XML (built with element()).
    RequestDocument& addFragment(const QString& xml);

    QString text() const;

    // One element with its escaped value.
    static QString element(const QString& name, const QString& value);

private:
    QString m_root;
    QString m_body;
};
