#include "playerclosing.h"

#include "crecordingengine.h"
#include "database.h"
#include "log.h"
#include "logcategories.h"
#include "playerpopup.h"
#include "playerpowerwindow.h"
#include "recordingcontrol.h"
#include "recordingsend.h"
#include "recordingstate.h"
#include "sendung.h"
#include "sqlhelpers.h"
#include "windowsurface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace
{
// Answers of the close question.
constexpr int kAnswerYes = 1;
constexpr int kAnswerNo = 0;

QString withPlayerName(const char* key, const QString& name)
{
    return QCoreApplication::translate("Player", key).replace(QStringLiteral("##player##"), name);
}
} // namespace

PlayerClosing::PlayerClosing(QWidget* window, const QString& playerName, WindowSurface* surface,
                             const PlayerPowerWindow* power, cRecordingEngine* engine,
                             std::function<void()> stopPlayers)
    : m_window(window), m_playerName(playerName), m_surface(surface), m_power(power),
      m_engine(engine), m_stopPlayers(std::move(stopPlayers))
{
    qApp->installEventFilter(this);
}

bool PlayerClosing::eventFilter(QObject* watched, QEvent* event)
{
    // Only the platform's quit is spontaneous; the one after the last window closed is not.
    if (watched == qApp && event->type() == QEvent::Quit && event->spontaneous()) {
        endWithoutAsking(QStringLiteral("Ende der Sitzung"));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

PlayerPopup* PlayerClosing::question() const
{
    return m_question;
}

void PlayerClosing::askThenClose()
{
    if (m_question)
        return; // one question at a time
    // One recording, or how many run.
    const int running = int(runningRecordings().size());
    const QString text =
        running > 1 ? withPlayerName("TEXT_POPUP_CLOSE_TEXT_MORE", m_playerName).arg(running)
                    : withPlayerName("TEXT_POPUP_CLOSE_TEXT", m_playerName);
    m_question =
        new PlayerPopup(withPlayerName("TEXT_POPUP_CLOSE_TITEL", m_playerName), text, 4, m_window);
    m_question->addButton(kAnswerYes, tr("TEXT_POPUP_JA"));
    m_question->addButton(kAnswerNo, tr("TEXT_POPUP_NEIN"));
    m_question->ask(this, [this](int answer) {
        m_question = nullptr;
        if (answer == kAnswerYes)
            closeNow();
    });
}

QList<int> PlayerClosing::runningRecordings() const
{
    QList<int> running = m_engine ? m_engine->runningRecordings() : QList<int>();
    for (const QVariant& id :
         Sql::column("select id from pdb_sendungen where status=?", {cSendung::Recording}))
        if (!running.contains(id.toInt()))
            running.append(id.toInt());
    return running;
}

void PlayerClosing::stopAllRecordings()
{
    // Each running recording leaves the schedule and stops (one still connecting is cancelled),
    // and its sink finishes the file and the row. Rows left "recording now" without a recording
    // of the engine end the same way.
    const QList<int> running = runningRecordings();
    for (const int broadcastId : running) {
        RecordingControl::instance()->removeTimer(broadcastId);
        if (cSendung* sendung = Database::instance()->getSendung(broadcastId))
            sendung->OnStopRecordTimer(false);
    }
}

void PlayerClosing::closeRequested()
{
    if (RecordingState::isRecordingRunning() && !m_power->isShutdownInProgress())
        askThenClose();
    else
        closeNow();
}

void PlayerClosing::endWithoutAsking(const QString& why)
{
    qCDebug(lcApp).noquote() << QStringLiteral("Programmende ohne Rückfrage: ") + why;
    if (m_question) {
        // Dropped unanswered: the program ends anyway.
        m_question->disconnect(this);
        m_question->deleteLater();
        m_question = nullptr;
    }
    closeNow();
}

void PlayerClosing::closeNow()
{
    if (m_ending)
        return; // the end under way stays
    m_ending = true;
    emit closing();
    // Noted before the recordings are asked to end: an end may be reported at once.
    auto* recordings = new RecordingsEnd(m_engine, kRecordingsEndBoundMs, this);
    connect(recordings, &RecordingsEnd::ended, this, &PlayerClosing::finish);
    stopAllRecordings();
    m_stopPlayers();
    m_surface->saveGeometry();
    recordings->start();
}

void PlayerClosing::finish()
{
    m_ending = false;
    emit finished();
    // exit() rather than quit(): quit() would first ask every window to close again.
    QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(0); });
}
