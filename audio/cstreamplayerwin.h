#pragma once

#include "cstreamplayer.h"

#include <QMutex>

class myROstream;

// The stream player on the media reader: it owns one CAudioPlay and the byte stream of the
// current source. HTTP stream addresses go through the player's own stream (myROstream, for the
// ICY titles) on the first open of a request; reconnects, other protocols and failed own-stream
// opens go to the reader's own network access.
class cStreamPlayerWin : public cStreamPlayer
{
    Q_OBJECT

public:
    explicit cStreamPlayerWin(QObject* parent = nullptr);
    ~cStreamPlayerWin() override;

    bool PlayStream(const QString& url) override;
    void abortOpen() override;

    // Own-stream opens are used while at most this many have succeeded.
    static constexpr int kMaxOwnStreamOpens = 5;

public slots:
    void StopPlaying() override;
    void PausePlaying() override;
    void ResumePlaying() override;

private:
    bool openOwnStream(const QString& url);

    int m_ownStreamOpens = 0;
    // The own stream while it opens, for abortOpen from other threads.
    QMutex m_openingLock;
    myROstream* m_openingStream = nullptr;
};
