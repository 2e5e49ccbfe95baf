#pragma once

#include <QtGlobal>

#include <deque>

extern "C" {
#include <libavcodec/packet.h>
}

// Packets of the audio stream waiting for the samples their decoded audio begins in; each
// holds a reference to the demuxer's data, no copy.
class PacketQueue
{
public:
    PacketQueue() = default;
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;
    ~PacketQueue() { clear(); }

    // position: the output frame at which the packet's decoded audio begins.
    void push(const AVPacket* packet, qint64 position)
    {
        if (AVPacket* held = av_packet_clone(packet))
            m_packets.push_back({held, position});
    }
    bool empty() const { return m_packets.empty(); }
    AVPacket* frontPacket() const { return m_packets.front().packet; }
    qint64 frontPosition() const { return m_packets.front().position; }
    void pop()
    {
        av_packet_free(&m_packets.front().packet);
        m_packets.pop_front();
    }
    void clear()
    {
        while (!empty())
            pop();
    }

private:
    struct Entry {
        AVPacket* packet;
        qint64 position;
    };
    std::deque<Entry> m_packets;
};
