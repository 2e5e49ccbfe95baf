#pragma once

#include <QString>
#include <QTextEdit>

// Multi-line text field in a shared skin font entry with the program's scroll bar style.
class MultiTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    MultiTextEdit(int fontIndex, const QString& text, QWidget* parent = nullptr);
};
