#pragma once

#include "cwavoutput.h"

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <thread>

inline void writeBlock(cWavOutput& sink, const QByteArray& block, qint64 time)
{
    sink.Write(0, time, 0, 0, reinterpret_cast<const uchar*>(block.constData()),
               quint32(block.size()));
}

// Writes one block again and again on a thread of its own, as the decoder does, until it ends
// (with a DeInit of the sink, which wakes a waiting Write).
class Decoder
{
public:
    Decoder(cWavOutput& sink, const QByteArray& block, int pauseMs = 0) : m_sink(sink)
    {
        m_thread = std::thread([this, &block, pauseMs] {
            for (int i = 0; m_feeding; ++i) {
                writeBlock(m_sink, block, i);
                if (pauseMs > 0)
                    QThread::msleep(pauseMs);
            }
        });
    }
    ~Decoder()
    {
        m_feeding = false;
        m_sink.DeInit();
        m_thread.join();
    }

private:
    cWavOutput& m_sink;
    std::atomic<bool> m_feeding{true};
    std::thread m_thread;
};
