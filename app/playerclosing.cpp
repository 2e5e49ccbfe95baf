#include "playerclosing.h"

#include "crecordingengine.h"
#include "database.h"
#include "log.h"
#include "logcategories.h"
#include "playerpopup.h"
#include "playerpowerwindow.h"
#include "recordingcontrol.h"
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

// Retries of endAfterRecordingsClosed() in the program's life.
int g_closeRetries = 0;

QString withPlayerName(const char* key, const QString& name)
{
    return QCoreApplication::translate("Player", key).replace(QStringLiteral("##player##"), name);
}
} // namespace

PlayerClosing::PlayerClosing(QWidget* window, const QString& playerName, WindowSurface* surface,
                             const PlayerPowerWindow* power, std::function<void()> stopPlayers)
    : m_window(window), m_playerName(playerName), m_surface(surface), m_power(power),
      m_stopPlayers(std::move(stopPlayers))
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
    m_question =
        new PlayerPopup(withPlayerName("TEXT_POPUP_CLOSE_TITEL", m_playerName),
                        withPlayerName("TEXT_POPUP_CLOSE_TEXT", m_playerName), 4, m_window);
    m_question->addButton(kAnswerYes, tr("TEXT_POPUP_JA"));
    m_question->addButton(kAnswerNo, tr("TEXT_POPUP_NEIN"));
    m_question->ask(this, [this](int answer) {
        m_question = nullptr;
        if (answer == kAnswerYes)
            closeNow();
    });
}

void PlayerClosing::stopAllRecordings()
{
    // Scheduled recordings run on players of their own: each running broadcast leaves the
    // schedule and stops, and its sink finishes the file and the row.
    const QVariantList running =
        Sql::column("select id from pdb_sendungen where status=?", {cSendung::Recording});
    for (const QVariant& id : running) {
        const int broadcastId = id.toInt();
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
    emit closing();
    m_stopPlayers();
    stopAllRecordings();
    m_surface->saveGeometry();
    QTimer::singleShot(100, this, &PlayerClosing::endAfterRecordingsClosed);
}

void PlayerClosing::endAfterRecordingsClosed()
{
    if (RecordingState::isRecordingRunning() && g_closeRetries < kMaxCloseRetries) {
        ++g_closeRetries;
        QTimer::singleShot(kCloseRetryMs, this, &PlayerClosing::endAfterRecordingsClosed);
        return;
    }
    emit finished();
    // exit() rather than quit(): quit() would first ask every window to close again.
    QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(0); });
}
