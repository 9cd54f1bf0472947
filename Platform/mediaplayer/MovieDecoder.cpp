#include "Platform/mediaplayer/MovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace
{
const char* const kProtocolWhitelist = "file,http,https,tcp,tls";
const int kMemoryBlockSize = 4096;
// Larger pictures are refused rather than allocated.
const int kMaxPictureSide = 8192;

std::string ErrorText(int status)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof(text));
    return text;
}
} // namespace

struct MovieDecoder::MemoryInput
{
    const uint8_t* bytes;
    size_t size;
    size_t position;
    AVIOContext* io;

    static int Read(void* opaque, uint8_t* buffer, int capacity)
    {
        MemoryInput* input = static_cast<MemoryInput*>(opaque);
        const size_t left = input->size - input->position;
        if (left == 0)
            return AVERROR_EOF;
        const size_t count = std::min(left, size_t(capacity));
        std::memcpy(buffer, input->bytes + input->position, count);
        input->position += count;
        return int(count);
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        MemoryInput* input = static_cast<MemoryInput*>(opaque);
        if (whence == AVSEEK_SIZE)
            return int64_t(input->size);
        int64_t target = offset;
        if ((whence & 3) == SEEK_CUR)
            target += int64_t(input->position);
        else if ((whence & 3) == SEEK_END)
            target += int64_t(input->size);
        if (target < 0 || target > int64_t(input->size))
            return AVERROR(EINVAL);
        input->position = size_t(target);
        return target;
    }
};

MovieDecoder::MovieDecoder()
{
}

MovieDecoder::~MovieDecoder()
{
    av_packet_free(&m_Packet);
    av_frame_free(&m_Frame);
    avcodec_free_context(&m_Codec);
    avformat_close_input(&m_Format);
    if (m_Memory != nullptr)
    {
        if (m_Memory->io != nullptr)
            av_freep(&m_Memory->io->buffer);
        avio_context_free(&m_Memory->io);
        delete m_Memory;
    }
}

bool MovieDecoder::Open(const std::string& location, std::string* error)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kProtocolWhitelist, 0);
    const int status = avformat_open_input(&m_Format, location.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0)
    {
        *error = "The movie could not be opened: " + ErrorText(status);
        return false;
    }
    return OpenStream(error);
}

bool MovieDecoder::OpenMemory(const uint8_t* bytes, size_t size, std::string* error)
{
    m_Memory = new MemoryInput{bytes, size, 0, nullptr};
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kMemoryBlockSize));
    m_Memory->io = avio_alloc_context(buffer, kMemoryBlockSize, 0, m_Memory, &MemoryInput::Read, nullptr,
                                      &MemoryInput::Seek);
    m_Format = avformat_alloc_context();
    m_Format->pb = m_Memory->io;
    const int status = avformat_open_input(&m_Format, nullptr, nullptr, nullptr);
    if (status < 0)
    {
        *error = "The movie could not be opened: " + ErrorText(status);
        return false;
    }
    return OpenStream(error);
}

bool MovieDecoder::OpenStream(std::string* error)
{
    int status = avformat_find_stream_info(m_Format, nullptr);
    if (status < 0)
    {
        *error = "The movie could not be read: " + ErrorText(status);
        return false;
    }
    const AVCodec* decoder = nullptr;
    m_Stream = av_find_best_stream(m_Format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m_Stream < 0 || decoder == nullptr)
    {
        *error = "The movie holds no video that can be decoded";
        return false;
    }
    const AVStream* stream = m_Format->streams[m_Stream];
    m_Codec = avcodec_alloc_context3(decoder);
    if (m_Codec == nullptr || avcodec_parameters_to_context(m_Codec, stream->codecpar) < 0 ||
        (status = avcodec_open2(m_Codec, decoder, nullptr)) < 0)
    {
        *error = "The movie's video decoder could not be opened";
        return false;
    }
    m_TimeBase = av_q2d(stream->time_base);
    m_Frame = av_frame_alloc();
    m_Packet = av_packet_alloc();
    return true;
}

bool MovieDecoder::NextPicture(MoviePicture* picture)
{
    if (m_Codec == nullptr)
        return false;
    while (true)
    {
        const int received = avcodec_receive_frame(m_Codec, m_Frame);
        if (received == 0)
            return TakePicture(picture);
        if (received != AVERROR(EAGAIN))
            return false;
        if (m_Draining)
            return false;
        const int read = av_read_frame(m_Format, m_Packet);
        if (read < 0)
        {
            m_Draining = true;
            avcodec_send_packet(m_Codec, nullptr);
            continue;
        }
        if (m_Packet->stream_index == m_Stream)
        {
            const int sent = avcodec_send_packet(m_Codec, m_Packet);
            if (sent < 0 && sent != AVERROR_INVALIDDATA)
            {
                av_packet_unref(m_Packet);
                return false;
            }
        }
        av_packet_unref(m_Packet);
    }
}

bool MovieDecoder::TakePicture(MoviePicture* picture)
{
    const int width = m_Frame->width;
    const int height = m_Frame->height;
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        m_Frame->format == AV_PIX_FMT_NONE || !sws_isSupportedInput(AVPixelFormat(m_Frame->format)))
        return false;
    AVFrame* taken = av_frame_alloc();
    if (taken == nullptr)
        return false;
    const int64_t pts = m_Frame->best_effort_timestamp;
    av_frame_move_ref(taken, m_Frame);
    picture->frame = std::shared_ptr<const AVFrame>(taken, [](const AVFrame* frame) {
        AVFrame* owned = const_cast<AVFrame*>(frame);
        av_frame_free(&owned);
    });
    picture->width = width;
    picture->height = height;
    const double time = pts == AV_NOPTS_VALUE ? 0.0 : double(pts) * m_TimeBase;
    if (m_FirstTime < 0.0)
        m_FirstTime = time;
    picture->time = std::max(0.0, time - m_FirstTime);
    return true;
}
