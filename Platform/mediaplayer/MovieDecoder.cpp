/*
 * Turns a movie's video stream into timed pictures. Opening goes through the MovieInput, then
 * finds the stream and opens its codec; after that each NextPicture call pulls a frame, feeding
 * packets until one comes out. The frame's pixels pass to the picture by reference, so a picture
 * can outlive the next call.
 */
#include "Platform/mediaplayer/MovieDecoder.h"

#include "Platform/mediaplayer/FFmpegCalls.h"

#include <algorithm>

namespace
{
// Larger pictures are refused rather than allocated.
const int kMaxPictureSide = 8192;
} // namespace

MovieDecoder::MovieDecoder()
{
}

MovieDecoder::~MovieDecoder()
{
    // The codec context goes here, before the format it was set up from, which m_Input closes when
    // members are destroyed after this body.
    if (m_Packet != nullptr)
        FFmpeg().av_packet_free(&m_Packet);
    if (m_Frame != nullptr)
        FFmpeg().av_frame_free(&m_Frame);
    if (m_Codec != nullptr)
        FFmpeg().avcodec_free_context(&m_Codec);
}

bool MovieDecoder::Open(const std::string& location, std::string* error)
{
    return m_Input.Open(location, error) && OpenStream(error);
}

bool MovieDecoder::OpenMemory(const uint8_t* bytes, size_t size, std::string* error)
{
    return m_Input.OpenMemory(bytes, size, error) && OpenStream(error);
}

bool MovieDecoder::OpenStream(std::string* error)
{
    m_Format = m_Input.Get();
    m_Codec = OpenBestStreamDecoder(m_Format, AVMEDIA_TYPE_VIDEO, &m_Stream);
    // A negative stream index means no usable stream or decoder was found; an index that is set
    // means the codec itself failed to open.
    if (m_Codec == nullptr)
    {
        *error = m_Stream < 0 ? "The movie holds no video that can be decoded"
                              : "The movie's video decoder could not be opened";
        return false;
    }
    m_TimeBase = av_q2d(m_Format->streams[m_Stream]->time_base);
    m_Frame = FFmpeg().av_frame_alloc();
    m_Packet = FFmpeg().av_packet_alloc();
    return true;
}

double MovieDecoder::GetDuration() const
{
    return m_Format != nullptr && m_Format->duration > 0 ? double(m_Format->duration) / AV_TIME_BASE : 0.0;
}

bool MovieDecoder::NextPicture(MoviePicture* picture)
{
    if (m_Codec == nullptr)
        return false;
    while (true)
    {
        // Receiving comes before sending because one packet may yield several frames or none;
        // EAGAIN means the codec needs more input.
        const int received = FFmpeg().avcodec_receive_frame(m_Codec, m_Frame);
        if (received == 0)
            return TakePicture(picture);
        if (received != AVERROR(EAGAIN))
            return false;
        if (m_Draining)
            return false;
        const MoviePacketResult sent = SendNextPacket(m_Format, m_Codec, m_Stream, m_Packet);
        if (sent == kMovieDecodeFailed)
            return false;
        // Once input has ended the codec still hands out the frames it buffered, so the loop goes
        // on receiving but sends no more.
        m_Draining = sent == kMovieInputEnded;
    }
}

bool MovieDecoder::TakePicture(MoviePicture* picture)
{
    const int width = m_Frame->width;
    const int height = m_Frame->height;
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        m_Frame->format == AV_PIX_FMT_NONE || !FFmpeg().sws_isSupportedInput(AVPixelFormat(m_Frame->format)))
        return false;
    AVFrame* taken = FFmpeg().av_frame_alloc();
    if (taken == nullptr)
        return false;
    // Read before the move, which resets m_Frame and its timestamp.
    const int64_t pts = m_Frame->best_effort_timestamp;
    FFmpeg().av_frame_move_ref(taken, m_Frame);
    picture->frame = std::shared_ptr<const AVFrame>(taken, [](const AVFrame* frame) {
        AVFrame* owned = const_cast<AVFrame*>(frame);
        FFmpeg().av_frame_free(&owned);
    });
    picture->width = width;
    picture->height = height;
    const double time = pts == AV_NOPTS_VALUE ? 0.0 : double(pts) * m_TimeBase;
    if (m_FirstTime < 0.0)
        m_FirstTime = time;
    // Times count from the first picture: with a time base of 1/1000, timestamps 500 and 540
    // become 0 and 0.04 s.
    picture->time = std::max(0.0, time - m_FirstTime);
    return true;
}
