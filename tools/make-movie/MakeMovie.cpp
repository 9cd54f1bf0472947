// orrex-make-movie [--tone HZ] OUT WIDTH HEIGHT FPS FRAMES RRGGBB...: writes a
// test movie, MPEG-4 video in an MP4 container, of FRAMES frames at FPS
// frames per second, each a flat colour. The colours take the frames in
// equal runs, in order ("FF0000 0000FF" over 10 frames: five red, then five
// blue). With --tone the movie has a sound track as long as its pictures: a
// sine of HZ at half of full scale, mono AAC at 44100 Hz. Movies are made at
// test time; none is committed.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool ParseColour(const char* text, uint8_t rgb[3])
{
    if (std::strlen(text) != 6)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (*end != '\0')
        return false;
    // Each cast keeps the low eight bits: FF8000 gives 255, 128 and 0.
    rgb[0] = uint8_t(value >> 16);
    rgb[1] = uint8_t(value >> 8);
    rgb[2] = uint8_t(value);
    return true;
}

bool ParsePositive(const char* text, int* value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // An empty text parses as 0 and is refused. A number too large for long is clamped by strtol
    // and fails the upper bound. value is written only on success.
    if (*end != '\0' || parsed <= 0 || parsed > 100000)
        return false;
    *value = int(parsed);
    return true;
}

const int kToneRate = 44100;

// Sends one frame to the encoder and writes every packet that is ready. A null frame tells the
// encoder that no more will come, so its delayed packets come out; after that it takes no further
// frames. Sound passes false for pictures, because its packets span many ticks of the codec's
// clock and keep the duration the encoder gave them.
bool WritePackets(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame,
                  bool pictures = true)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (true)
    {
        // EAGAIN means the encoder wants another frame, AVERROR_EOF that a flush is complete; both
        // are normal ends. Reading until then leaves the encoder ready for the next frame.
        const int status = avcodec_receive_packet(codec, packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            break;
        if (status < 0)
        {
            ok = false;
            break;
        }
        // Without a duration the last picture falls outside the MP4 edit list.
        if (pictures)
            packet->duration = 1;
        // The muxer may change the stream's time base when it writes the header, so times are
        // converted here. If a 25 fps stream ticks at 1/12800, pts 3 becomes 1536 and the duration
        // of 1 becomes 512, which is why the duration is set first.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the same one can
        // be filled again.
        if (av_interleaved_write_frame(format, packet) < 0)
        {
            ok = false;
            break;
        }
    }
    av_packet_free(&packet);
    return ok;
}
} // namespace

// The tone's encoder and stream; null without --tone.
struct ToneTrack
{
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    int frequency = 0;
    // Also the pts of the next frame, as the codec's clock ticks once per sample.
    int64_t written = 0; // samples

    // Must run before the header is written, because the muxer has to know each stream by then. On
    // failure the destructor frees what was allocated.
    bool Open(AVFormatContext* format, int hz)
    {
        frequency = hz;
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (encoder == nullptr)
            return false;
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(encoder);
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = kToneRate;
        av_channel_layout_default(&codec->ch_layout, 1);
        codec->bit_rate = 96000;
        codec->time_base = AVRational{1, kToneRate};
        // The container wants the codec's setup in its header rather than in the packets; the
        // encoder reads this flag when it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, encoder, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            return false;
        stream->time_base = codec->time_base;
        frame = av_frame_alloc();
        frame->format = codec->sample_fmt;
        frame->sample_rate = kToneRate;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        // The encoder sets frame_size when it is opened, and the buffer below is sized from it, so
        // the order matters.
        frame->nb_samples = codec->frame_size;
        return av_frame_get_buffer(frame, 0) >= 0;
    }
    // Encodes the tone up to `until` samples, in whole encoder frames.
    bool WriteUntil(AVFormatContext* format, int64_t until)
    {
        // May overshoot by less than one encoder frame. At 25 fps the first picture asks for 1764
        // samples; with frames of 1024 two are written, and the second picture's 3528 then starts
        // from 2048.
        while (written < until)
        {
            // The encoder may still hold the buffer of the last frame; this gives the frame a new
            // one in that case.
            av_frame_make_writable(frame);
            float* samples = reinterpret_cast<float*>(frame->data[0]);
            // The phase comes from the sample's place in the whole track, so the wave runs on
            // without a jump between frames. Mono planar sound has all its samples in data[0].
            for (int i = 0; i < frame->nb_samples; ++i)
                samples[i] = float(0.5 * std::sin(2.0 * M_PI * frequency * double(written + i) / kToneRate));
            frame->pts = written;
            written += frame->nb_samples;
            if (!WritePackets(codec, format, stream, frame, false))
                return false;
        }
        return true;
    }
    bool Finish(AVFormatContext* format) { return WritePackets(codec, format, stream, nullptr, false); }
    // Both calls accept null members, so a track that was never opened is fine. The stream belongs
    // to the format context and is not freed here.
    ~ToneTrack()
    {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

int main(int argc, char** argv)
{
    int width = 0, height = 0, fps = 0, frames = 0, tone = 0;
    if (argc > 2 && std::strcmp(argv[1], "--tone") == 0)
    {
        if (!ParsePositive(argv[2], &tone))
        {
            std::fprintf(stderr, "orrex-make-movie: --tone takes a frequency in Hz\n");
            return 2;
        }
        // Shifts the arguments so that OUT is argv[1] with or without --tone.
        argc -= 2;
        argv += 2;
    }
    // Seven arguments mean at least one colour, which the choice of colour per frame relies on.
    // Sizes must be even because YUV 4:2:0 halves the colour planes both ways.
    if (argc < 7 || !ParsePositive(argv[2], &width) || !ParsePositive(argv[3], &height) ||
        !ParsePositive(argv[4], &fps) || !ParsePositive(argv[5], &frames) || width % 2 != 0 || height % 2 != 0)
    {
        std::fprintf(stderr, "usage: orrex-make-movie [--tone HZ] OUT WIDTH HEIGHT FPS FRAMES RRGGBB... (even sizes)\n");
        return 2;
    }
    std::vector<std::array<uint8_t, 3>> colours;
    for (int i = 6; i < argc; ++i)
    {
        std::array<uint8_t, 3> rgb;
        if (!ParseColour(argv[i], rgb.data()))
        {
            std::fprintf(stderr, "orrex-make-movie: '%s' is not a colour RRGGBB\n", argv[i]);
            return 2;
        }
        colours.push_back(rgb);
    }

    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", argv[1]) < 0)
        return 1;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = width;
    codec->height = height;
    // One tick per picture, so the frame number serves as its pts.
    codec->time_base = AVRational{1, fps};
    codec->framerate = AVRational{fps, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // Puts key frames at most a second apart.
    codec->gop_size = fps;
    // Flat colours at a fixed, fine quantiser so that decoded pixels stay
    // close to the colour asked for.
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    // FF_QP2LAMBDA converts a quantiser scale, here 2, to the units this field takes.
    codec->global_quality = FF_QP2LAMBDA * 2;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec, encoder, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
    {
        std::fprintf(stderr, "orrex-make-movie: the MPEG-4 encoder could not be opened\n");
        return 1;
    }
    // Only a hint to the muxer, which may pick another time base when it writes the header.
    stream->time_base = codec->time_base;
    ToneTrack toneTrack;
    if (tone != 0 && !toneTrack.Open(format, tone))
    {
        std::fprintf(stderr, "orrex-make-movie: the AAC encoder could not be opened\n");
        return 1;
    }
    // The index first, so that the movie plays from a stream that cannot seek.
    AVDictionary* muxerOptions = nullptr;
    // The muxer moves the index to the front while it writes the trailer, so the file has this
    // layout only once av_write_trailer has succeeded.
    av_dict_set(&muxerOptions, "movflags", "faststart", 0);
    const bool opened = avio_open(&format->pb, argv[1], AVIO_FLAG_WRITE) >= 0 &&
                        avformat_write_header(format, &muxerOptions) >= 0;
    // The header call leaves options it did not use in the dictionary, so it is freed on both
    // outcomes.
    av_dict_free(&muxerOptions);
    if (!opened)
    {
        std::fprintf(stderr, "orrex-make-movie: %s could not be written\n", argv[1]);
        return 1;
    }

    // The size stays the same; only the pixel format is converted.
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                                        SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    bool ok = true;
    for (int i = 0; i < frames && ok; ++i)
    {
        // With 3 colours over 10 frames the runs are 4, 3 and 3 long: frame 3 gives 9 / 10 = 0 and
        // frame 4 gives 12 / 10 = 1. As i is below frames, the index stays below the number of
        // colours. With more colours than frames, some are left out.
        const std::array<uint8_t, 3>& colour = colours[size_t(i) * colours.size() / size_t(frames)];
        for (size_t p = 0; p < rgb.size(); p += 3)
            std::memcpy(&rgb[p], colour.data(), 3);
        av_frame_make_writable(frame);
        const uint8_t* source[1] = {rgb.data()};
        const int stride[1] = {width * 3};
        sws_scale(scaler, source, stride, 0, height, frame->data, frame->linesize);
        frame->pts = i;
        ok = WritePackets(codec, format, stream, frame);
        // Keeps the sound level with the end of this picture, so the two tracks interleave.
        // Working from the total avoids drift: at 24 fps the targets are 1837, then 3675, not
        // 3674. The product is 64 bits wide as it can exceed an int.
        if (ok && tone != 0)
            ok = toneTrack.WriteUntil(format, int64_t(i + 1) * kToneRate / fps);
    }
    // Both encoders must be flushed before the trailer, which completes the index; the first
    // failure skips the rest.
    ok = ok && WritePackets(codec, format, stream, nullptr) && (tone == 0 || toneTrack.Finish(format)) &&
         av_write_trailer(format) == 0;

    av_frame_free(&frame);
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
    // The output is closed while format still exists, since its handle is reached through format.
    avio_closep(&format->pb);
    avformat_free_context(format);
    if (!ok)
    {
        std::fprintf(stderr, "orrex-make-movie: encoding failed\n");
        return 1;
    }
    return 0;
}
