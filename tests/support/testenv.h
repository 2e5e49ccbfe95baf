#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Points HOME and the XDG folders into a fresh temporary folder before the application object
// is built, so that no test touches the real home. The folder lives until the process ends.
class TestEnvironment
{
public:
    static void setUp();
    static QString root();
    // A program folder holding quillmere.ini with the given player name (and extra ini text).
    static QString makeProgramFolder(const QString& playerName,
                                     const QString& extraIni = QString());
};

// Collects every message (the program log's lines arrive as debug messages) while it lives, from
// any thread, and passes them on.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QStringList lines() const;
    bool contains(const QString& text) const { return lines().join('\n').contains(text); }
};

// Fails the running test on Qt warnings that point at misuse of database connections or
// objects across threads.
class ThreadWarningGuard
{
public:
    ThreadWarningGuard();
    ~ThreadWarningGuard();
    static QStringList seen();
};

#define QL_TEST_MAIN_IMPL(AppClass, TestObject)                                                    \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        TestEnvironment::setUp();                                                                  \
        AppClass app(argc, argv);                                                                  \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// A test program that is also the child process its tests start: with the environment variable
// set it runs childMain(argc, argv) instead of the tests.
#define QL_TEST_MAIN_WITH_CHILD(AppClass, TestObject, variable, childMain)                         \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        if (qEnvironmentVariableIsSet(variable))                                                   \
            return childMain(argc, argv);                                                          \
        TestEnvironment::setUp();                                                                  \
        AppClass app(argc, argv);                                                                  \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define QL_TEST_MAIN(TestObject) QL_TEST_MAIN_IMPL(QCoreApplication, TestObject)
#define QL_TEST_GUI_MAIN(TestObject) QL_TEST_MAIN_IMPL(QGuiApplication, TestObject)
#define QL_TEST_WIDGETS_MAIN(TestObject) QL_TEST_MAIN_IMPL(QApplication, TestObject)
