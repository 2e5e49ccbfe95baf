#pragma once

#include "keytranslator.h"

#include <QApplication>

class QuillmereTimer;

// The timer program's application: one running instance per user, resident without a window
// until told to quit. A later start hands its first argument to the running instance and ends.
class myapplication : public QApplication
{
    Q_OBJECT

public:
    myapplication(int& argc, char** argv);

    // Runs the program and gives its exit code.
    int run();

    QuillmereTimer* timer() const { return m_timer; }

private:
    // Hands the argument to a running instance; true when one runs (whether or not it answered).
    static bool forward(const QString& id, const QString& argument);

    QuillmereTimer* m_timer = nullptr;
    KeyTranslator m_translator;
};
