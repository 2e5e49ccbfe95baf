/*
 * Makes a short compressed audio file in memory for tests, as Ogg Vorbis or as AAC in ADTS, with
 * the FFmpeg libraries. tone() sets up the encoder and the muxer, mixes a generated tone with
 * noise, and passes it frame by frame to encode(), which writes the finished packets into a
 * growing buffer. A last call without a frame empties the encoder, then the trailer is written and
 * the buffer is copied into the result. On failure the result is empty and errorString() tells the
 * step.
 */
#include "avfixture.h"

#include "tone.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <memory>

namespace
{

// Shared by all calls and not cleared on success, so it has a meaning only after tone() has
// returned an empty array.
QString g_error;

struct OutputFree {
    void operator()(AVFormatContext* context) const
    {
        // pb is set from avio_open_dyn_buf until tone() takes the bytes. On an early return in
        // between, the buffer is closed and its bytes are freed here.
        if (context->pb) {
            uint8_t* rest = nullptr;
            avio_close_dyn_buf(context->pb, &rest);
            av_free(rest);
        }
        avformat_free_context(context);
    }
};
struct CodecFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Returns false so that a caller can leave with it directly. Only negative codes are translated;
// with 0 the message names just the step.
bool failed(const char* step, int error = 0)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (error < 0)
        av_strerror(error, text, sizeof text);
    g_error = QStringLiteral("%1 failed %2").arg(QLatin1String(step), QLatin1String(text));
    return false;
}

// Sends frame (null: the end) and writes every packet the encoder has ready.
bool encode(AVCodecContext* codec, AVFormatContext* output, AVStream* stream, AVFrame* frame,
            AVPacket* packet)
{
    int error = avcodec_send_frame(codec, frame);
    if (error < 0)
        return failed("avcodec_send_frame", error);
    // One frame may give no packet or several. The write takes over the packet's data and leaves
    // the packet empty for the next round.
    while ((error = avcodec_receive_packet(codec, packet)) >= 0) {
        // The encoder counts in samples, but the muxer may have chosen another unit for its stream
        // when the header was written.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if ((error = av_interleaved_write_frame(output, packet)) < 0)
            return failed("av_interleaved_write_frame", error);
    }
    // EAGAIN means that the encoder wants more input, EOF that it is emptied after the null frame.
    // Both are the normal end of the loop.
    return error == AVERROR(EAGAIN) || error == AVERROR_EOF || failed("avcodec_receive_packet");
}

} // namespace

QString AvFixture::errorString()
{
    return g_error;
}

QByteArray AvFixture::tone(const QString& container, double seconds, int bitrate)
{
    // Any name other than "ogg" gives AAC.
    const bool ogg = container == QLatin1String("ogg");
    const char* muxer = ogg ? "ogg" : "adts";
    const AVCodec* encoder = avcodec_find_encoder_by_name(ogg ? "libvorbis" : "aac");
    if (!encoder) {
        failed("finding the encoder");
        return QByteArray();
    }
    constexpr int kRate = 44100;
    AVFormatContext* rawOutput = nullptr;
    if (avformat_alloc_output_context2(&rawOutput, nullptr, muxer, nullptr) < 0 || !rawOutput) {
        failed("avformat_alloc_output_context2");
        return QByteArray();
    }
    // From here on the owners free everything on each return.
    std::unique_ptr<AVFormatContext, OutputFree> output(rawOutput);
    std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(encoder));
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!codec || !frame || !packet || !stream) {
        failed("allocating");
        return QByteArray();
    }
    codec->sample_rate = kRate;
    // The loop below writes 32-bit floats, so it relies on the encoder's first format being a
    // float format, planar or not.
    codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&codec->ch_layout, 2);
    // The caller gives kilobits: 128 becomes 128000.
    codec->bit_rate = bitrate * 1000;
    codec->time_base = AVRational{1, kRate};
    // Such containers keep the codec's headers in their own header, so the encoder has to know it
    // before it is opened.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int error = avcodec_open2(codec.get(), encoder, nullptr);
    // The order matters: the parameters are complete once the encoder is open, and writing the
    // header needs them as well as the buffer.
    if (error < 0 || (error = avcodec_parameters_from_context(stream->codecpar, codec.get())) < 0 ||
        (error = avio_open_dyn_buf(&output->pb)) < 0 ||
        (error = avformat_write_header(output.get(), nullptr)) < 0) {
        failed("opening the encoder", error);
        return QByteArray();
    }

    const qint64 total = Tone::framesFor(seconds, kRate);
    const QByteArray pcm = Tone::pcm(total, kRate, 2, 32, true);
    const auto* samples = reinterpret_cast<const float*>(pcm.constData());
    // An encoder that takes any number of samples reports 0 here.
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    const bool planar = av_sample_fmt_is_planar(codec->sample_fmt);
    // A fixed start value gives the same noise on each call.
    quint32 noise = 1;
    for (qint64 at = 0; at < total; at += frameSize) {
        // The last frame may be shorter: one second in frames of 1024 is 43 full frames and one of
        // 68 samples.
        frame->nb_samples = int(qMin<qint64>(frameSize, total - at));
        frame->format = codec->sample_fmt;
        frame->sample_rate = kRate;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        // The buffer's size follows from the sample count, format and layout, so these are set
        // first.
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            failed("av_frame_get_buffer");
            return QByteArray();
        }
        for (int i = 0; i < frame->nb_samples; ++i)
            for (int channel = 0; channel < 2; ++channel) {
                // Noise keeps the encoder near its bitrate, as with real programme material.
                noise = noise * 1103515245u + 12345u;
                // The upper 16 bits, 0 to 65535, become -1 to just below 1, so the noise adds at
                // most 0.2 to either side.
                const float value = samples[(at + i) * 2 + channel] +
                                    0.2f * (float(noise >> 16) / 32768.0f - 1.0f);
                if (planar)
                    reinterpret_cast<float*>(frame->extended_data[channel])[i] = value;
                else
                    reinterpret_cast<float*>(frame->extended_data[0])[i * 2 + channel] = value;
            }
        // The time base is one sample, so the position serves as the time stamp: the second frame
        // of 1024 starts at 1024.
        frame->pts = at;
        const bool sent = encode(codec.get(), output.get(), stream, frame.get(), packet.get());
        // Also clears the frame's fields, which is why they are set again for each round. The
        // encoder holds its own reference to the data if it still needs it.
        av_frame_unref(frame.get());
        if (!sent)
            return QByteArray();
    }
    if (!encode(codec.get(), output.get(), stream, nullptr, packet.get()) ||
        av_write_trailer(output.get()) < 0) {
        failed("finishing the file");
        return QByteArray();
    }
    uint8_t* bytes = nullptr;
    const int size = avio_close_dyn_buf(output->pb, &bytes);
    // The buffer is closed by now, and OutputFree must not close it a second time.
    output->pb = nullptr;
    // Copies the bytes, so the buffer can be freed right after.
    const QByteArray file(reinterpret_cast<const char*>(bytes), size);
    av_free(bytes);
    return file;
}
