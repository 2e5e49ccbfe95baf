#pragma once

#include <QObject>

#include <functional>

class QSessionManager;

// The question the desktop session asks its programs before it ends (log-off, or shutdown and
// restart started from the session). A registered handler answers whether the session may end;
// a refusal cancels the end. On X11 the session manager asks through XSMP, which reaches the
// program as QGuiApplication::commitDataRequest; query() asks the same question directly.
//
// The session manager is told not to restart the program at the next login: the desktop's
// autostart starts it.
//
// Used on the thread of the application object.
class SessionEnd : public QObject
{
    Q_OBJECT

public:
    // True: the session may end.
    using Handler = std::function<bool()>;

    // Listens to the session manager when the application object is a QGuiApplication.
    explicit SessionEnd(QObject* parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Asks the handler; true (the session may end) when none is registered.
    bool query();

private:
    void onCommitDataRequest(QSessionManager& manager);

    Handler m_handler;
};
