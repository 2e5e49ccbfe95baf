/*
 * Defaults for the optional sink operations: file playback, packets and size queries do nothing
 * and return 0 or an empty list, so a sink overrides just what it supports. PcmFormat::make fills
 * in the derived fields.
 */
#include "coutputdevice.h"

PcmFormat PcmFormat::make(quint32 rate, quint16 channels, quint16 bits, quint16 tag)
{
    PcmFormat format;
    format.formatTag = tag;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    // Bits round up to whole bytes: 2 channels at 16 bits give 4 bytes per frame, which at 44100
    // Hz makes 176400 bytes per second.
    format.blockAlign = quint16(channels * ((bits + 7) / 8));
    format.avgBytesPerSec = rate * format.blockAlign;
    format.cbSize = 0;
    return format;
}

cOutputDevice::cOutputDevice(QObject* parent) : QObject(parent) {}

cOutputDevice::~cOutputDevice() = default;

int cOutputDevice::OpenFile(const QString&)
{
    return 0;
}

int cOutputDevice::PlayFile(qint64, int)
{
    return 0;
}

int cOutputDevice::Stop()
{
    return 0;
}

int cOutputDevice::Pause()
{
    return 0;
}

int cOutputDevice::Resume()
{
    return 0;
}

void cOutputDevice::SetStreamPlayer(cStreamPlayer*) {}

void cOutputDevice::DeInit()
{
    // An override has to call this for receivers to get the closing all-zero spectrum.
    emit SpectrumChanged(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

std::vector<QueuedAudio> cOutputDevice::TakeUnplayed()
{
    return {};
}

void cOutputDevice::WritePacket(quint32, const MediaPacket&) {}

void cOutputDevice::AbortWrite() {}

int cOutputDevice::GetFileSize()
{
    return 0;
}

qint64 cOutputDevice::GetDuration()
{
    return 0;
}

void cOutputDevice::SetNextFileName(const QString&) {}
