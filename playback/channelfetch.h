#pragma once

#include <QObject>

// The fetch of a channel's data for a play request: asks the catalogue through the registered
// ChannelFetchHost, waits for its answer and hands it back while the request still waits for
// that channel. A change or end of the request (drop()) leaves a later answer unheard.
class ChannelFetch : public QObject
{
    Q_OBJECT
public:
    enum State {
        Idle,
        // The play request waits for the catalogue's answer about its channel.
        AwaitsCatalogue
    };
    Q_ENUM(State)

    explicit ChannelFetch(QObject* parent = nullptr);

    State state() const { return m_state; }
    // The channel awaited; 0 when none.
    int channelId() const { return m_state == AwaitsCatalogue ? m_channelId : 0; }

    // The play request waits for the channel's data: the catalogue is asked. An answer for a
    // channel asked for earlier is no longer handed back.
    void fetch(int channelId);
    // The play request changed or ended: the wait for the channel awaited ends with its notice.
    void drop();

signals:
    // The catalogue answered for the channel awaited (answered false: it could not be asked);
    // the wait is over.
    void fetched(int channelId, bool answered);

private:
    void answer(int channelId, bool answered);

    State m_state = Idle;
    int m_channelId = 0;
};
