// orrex-make-movie OUT WIDTH HEIGHT FPS FRAMES RRGGBB...: writes a test movie,
// MPEG-4 video in an MP4 container, of FRAMES frames at FPS frames per
// second, each a flat colour. The colours take the frames in equal runs, in
// order ("FF0000 0000FF" over 10 frames: five red, then five blue). Movies
// are made at test time; none is committed.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstdlib>
#include <array>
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
    rgb[0] = uint8_t(value >> 16);
    rgb[1] = uint8_t(value >> 8);
    rgb[2] = uint8_t(value);
    return true;
}

bool ParsePositive(const char* text, int* value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (*end != '\0' || parsed <= 0 || parsed > 100000)
        return false;
    *value = int(parsed);
    return true;
}

bool WritePackets(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (true)
    {
        const int status = avcodec_receive_packet(codec, packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            break;
        if (status < 0)
        {
            ok = false;
            break;
        }
        // Without a duration the last picture falls outside the MP4 edit list.
        packet->duration = 1;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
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

int main(int argc, char** argv)
{
    int width = 0, height = 0, fps = 0, frames = 0;
    if (argc < 7 || !ParsePositive(argv[2], &width) || !ParsePositive(argv[3], &height) ||
        !ParsePositive(argv[4], &fps) || !ParsePositive(argv[5], &frames) || width % 2 != 0 || height % 2 != 0)
    {
        std::fprintf(stderr, "usage: orrex-make-movie OUT WIDTH HEIGHT FPS FRAMES RRGGBB... (even sizes)\n");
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
    codec->time_base = AVRational{1, fps};
    codec->framerate = AVRational{fps, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->gop_size = fps;
    // Flat colours at a fixed, fine quantiser so that decoded pixels stay
    // close to the colour asked for.
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = FF_QP2LAMBDA * 2;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec, encoder, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
    {
        std::fprintf(stderr, "orrex-make-movie: the MPEG-4 encoder could not be opened\n");
        return 1;
    }
    stream->time_base = codec->time_base;
    // The index first, so that the movie plays from a stream that cannot seek.
    AVDictionary* muxerOptions = nullptr;
    av_dict_set(&muxerOptions, "movflags", "faststart", 0);
    const bool opened = avio_open(&format->pb, argv[1], AVIO_FLAG_WRITE) >= 0 &&
                        avformat_write_header(format, &muxerOptions) >= 0;
    av_dict_free(&muxerOptions);
    if (!opened)
    {
        std::fprintf(stderr, "orrex-make-movie: %s could not be written\n", argv[1]);
        return 1;
    }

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
        const std::array<uint8_t, 3>& colour = colours[size_t(i) * colours.size() / size_t(frames)];
        for (size_t p = 0; p < rgb.size(); p += 3)
            std::memcpy(&rgb[p], colour.data(), 3);
        av_frame_make_writable(frame);
        const uint8_t* source[1] = {rgb.data()};
        const int stride[1] = {width * 3};
        sws_scale(scaler, source, stride, 0, height, frame->data, frame->linesize);
        frame->pts = i;
        ok = WritePackets(codec, format, stream, frame);
    }
    ok = ok && WritePackets(codec, format, stream, nullptr) && av_write_trailer(format) == 0;

    av_frame_free(&frame);
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
    avio_closep(&format->pb);
    avformat_free_context(format);
    if (!ok)
    {
        std::fprintf(stderr, "orrex-make-movie: encoding failed\n");
        return 1;
    }
    return 0;
}
