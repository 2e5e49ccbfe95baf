#pragma once

#include "xdisplay.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

// Input through XTest as a listener gives it (xdotool), at root coordinates.
namespace Xdotool
{
bool run(const QStringList& arguments);
// Press and release at once, as a mouse click or a touchpad tap gives them.
bool click(const QPoint& at);
bool moveTo(const QPoint& at);
bool key(const QString& name);
// Asks the window manager to activate (and so restore) a window, as a task bar does.
bool activate(xcb_window_t window);
bool resize(xcb_window_t window, const QSize& size);
} // namespace Xdotool

// Waits until condition holds, keeping this thread's event loop running (the fake web service
// answers on it); false when the time ran out.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int pollMs = 100);

// The failures of one step, each naming the screenshot that shows it; the step fails with all
// of them at its end rather than at the first.
class Findings
{
public:
    void add(const QString& text) { m_items.append(text); }
    bool check(bool ok, const QString& text)
    {
        if (!ok)
            add(text);
        return ok;
    }
    bool isEmpty() const { return m_items.isEmpty(); }
    QStringList items() const { return m_items; }

private:
    QStringList m_items;
};

// Qt's warnings of an object or timer used across threads in what the program says, each part
// of its output looked at once.
class CrossThreadWatch
{
public:
    // The warning lines of the output since the last look at the same program (of all of it for
    // another program).
    QStringList look(const void* program, const QString& output);
    // Looks and keeps what was found, for output said outside the steps (the start, between
    // steps, the end).
    void lookOutsideSteps(const void* program, const QString& output)
    {
        m_outsideSteps += look(program, output);
    }
    QStringList outsideSteps() const { return m_outsideSteps; }

private:
    const void* m_program = nullptr;
    qsizetype m_seen = 0;
    QStringList m_outsideSteps;
};

// Numbered root-window screenshots of one run, written to a folder.
class ShotFolder
{
public:
    explicit ShotFolder(const QString& folder);
    // Grabs the screen and writes it as NN-what.png; returns the picture.
    QImage take(XDisplay& display, const QString& what);
    QString lastName() const { return m_lastName; }
    QString folder() const { return m_folder; }
    // Writes a picture the run looked for beside the screenshots; its name as lastName() gives.
    QString keep(const QImage& picture, const QString& name) const;
    // Adds lines to findings.txt beside the screenshots.
    void note(const QStringList& lines) const;

private:
    QString m_folder;
    QString m_lastName;
    int m_count = 0;
};

// Ends a step: each finding on a line of its own (a test message of its own would be cut
// short) and in findings.txt, then the step fails when there was any.
#define QL_VERIFY_FINDINGS(findings, shots)                                                        \
    do {                                                                                           \
        for (const QString& item : (findings).items())                                             \
            qWarning().noquote() << item;                                                          \
        (shots).note((findings).items());                                                          \
        QVERIFY2((findings).isEmpty(),                                                             \
                 qPrintable(QStringLiteral("%1 finding(s), listed above and in findings.txt")      \
                                .arg((findings).items().size())));                                 \
    } while (false)
