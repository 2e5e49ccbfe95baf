/*
 * Opens an audio file with FFmpeg, notes what container and stream say about themselves, then
 * decodes the whole audio stream to measure it. Packets go from the demuxer to the decoder, and
 * the drain lambda takes the frames out and adds them to the length and the sum of squares. An
 * early return leaves ok false and a reason in error; the FFmpeg objects are freed by the small
 * deleters on every path.
 */
#include "mp3fixtureprobe.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <memory>

namespace
{
// The FFmpeg free functions take the address of a pointer and null it; here that is only the
// deleter's own copy.
struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Brings a sample to full scale 1.0: a 16-bit value of -16384 gives -0.5. Formats without a case
// read as 0, so they lower the rms.
double sampleAt(const AVFrame* frame, int channel, int index)
{
    const auto format = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = frame->ch_layout.nb_channels;
    const int plane = planar ? channel : 0;
    // Planar frames keep each channel in its own plane; packed ones interleave them. In packed
    // stereo, index 3 of channel 1 is at 3 * 2 + 1 = 7.
    const int at = planar ? index : index * channels + channel;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(frame->extended_data[plane])[at];
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t*>(frame->extended_data[plane])[at] / 32768.0;
    case AV_SAMPLE_FMT_S32:
        return reinterpret_cast<const int32_t*>(frame->extended_data[plane])[at] / 2147483648.0;
    case AV_SAMPLE_FMT_DBL:
        return reinterpret_cast<const double*>(frame->extended_data[plane])[at];
    default:
        return 0;
    }
}
} // namespace

Mp3Probe Mp3Probe::probe(const QString& path)
{
    Mp3Probe result;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        result.error = "cannot open " + path;
        return result;
    }
    // Ownership starts only here, since a failed avformat_open_input frees the context itself.
    std::unique_ptr<AVFormatContext, InputCloser> input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        result.error = "no stream information";
        return result;
    }
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        result.error = "no audio stream";
        return result;
    }
    const AVStream* stream = input->streams[index];
    result.format = QString::fromLatin1(input->iformat->name);
    result.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    result.sampleRate = stream->codecpar->sample_rate;
    result.channels = stream->codecpar->ch_layout.nb_channels;
    // Falls back to the rate of the whole container when the stream names none.
    result.bitRate = stream->codecpar->bit_rate ? stream->codecpar->bit_rate : input->bit_rate;
    if (input->duration != AV_NOPTS_VALUE)
        result.duration = double(input->duration) / AV_TIME_BASE;

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!codec || !decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        result.error = "no decoder";
        return result;
    }
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    double squares = 0;
    qint64 values = 0;
    auto drain = [&] {
        // Ends when the decoder wants more input or has reached its end. Emptying it after each
        // packet keeps it ready to accept the next one.
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            result.decodedFrames += frame->nb_samples;
            for (int i = 0; i < frame->nb_samples; ++i)
                for (int c = 0; c < frame->ch_layout.nb_channels; ++c) {
                    const double v = sampleAt(frame.get(), c, i);
                    squares += v * v;
                    ++values;
                }
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0)
                ++result.decodeErrors;
            drain();
        }
        // Packets of other streams must be released too, as the same packet is reused for each
        // read.
        av_packet_unref(packet.get());
    }
    // A null packet marks the end of input, so that the decoder hands out the frames it still
    // holds.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    result.rms = values ? std::sqrt(squares / double(values)) : 0;
    // Refused packets do not clear ok; look at decodeErrors as well.
    result.ok = true;
    return result;
}
