/*
 * Opens a movie for FFmpeg from a location or from memory, and holds the helpers that pick a
 * stream's decoder and feed it packets. Both ways of opening load FFmpeg first and finish in
 * FindStreams; the memory one puts its own read and seek callbacks under the format context.
 * MovieInput owns the format context, while the codec contexts made here belong to the caller.
 */
#include "Platform/mediaplayer/MovieInput.h"

#include "Platform/mediaplayer/FFmpegCalls.h"

#include <algorithm>
#include <cstring>

namespace
{
// FFmpeg checks this list for nested protocols too, so tcp and tls must be present for http and
// https to connect.
const char* const kProtocolWhitelist = "file,http,https,tcp,tls";
const int kMemoryBlockSize = 4096;

bool OpenFFmpegForMovie(std::string* error)
{
    std::string reason;
    if (OpenFFmpeg(&reason))
        return true;
    *error = "The movie could not be opened: " + reason;
    return false;
}
} // namespace

std::string MovieErrorText(int status)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    FFmpeg().av_strerror(status, text, sizeof(text));
    return text;
}

struct MovieInput::MemoryInput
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
        // A short count is a normal result: with 10000 bytes and a capacity of 4096, the reads
        // give 4096, 4096 and 1808, then end of file.
        const size_t count = std::min(left, size_t(capacity));
        std::memcpy(buffer, input->bytes + input->position, count);
        input->position += count;
        return int(count);
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        MemoryInput* input = static_cast<MemoryInput*>(opaque);
        // This asks for the total size and must leave the position alone.
        if (whence == AVSEEK_SIZE)
            return int64_t(input->size);
        int64_t target = offset;
        // The mask drops FFmpeg's extra flag bits, such as AVSEEK_FORCE, leaving the plain origin.
        if ((whence & 3) == SEEK_CUR)
            target += int64_t(input->position);
        else if ((whence & 3) == SEEK_END)
            target += int64_t(input->size);
        // The very end is a valid target, where the next read reports end of file. Keeping the
        // position within the size stops the subtraction in Read from wrapping round.
        if (target < 0 || target > int64_t(input->size))
            return AVERROR(EINVAL);
        input->position = size_t(target);
        return target;
    }
};

MovieInput::~MovieInput()
{
    // The format is closed before the memory input because it reads through that input's
    // callbacks, and FFmpeg leaves a caller-supplied io context for its owner to free.
    if (m_Format != nullptr)
        FFmpeg().avformat_close_input(&m_Format);
    if (m_Memory != nullptr)
    {
        if (m_Memory->io != nullptr)
        {
            // Freed through the context, not a saved pointer, since FFmpeg may have replaced the
            // buffer it was given.
            FFmpeg().av_freep(&m_Memory->io->buffer);
            FFmpeg().avio_context_free(&m_Memory->io);
        }
        delete m_Memory;
    }
}

bool MovieInput::Open(const std::string& location, std::string* error)
{
    if (!OpenFFmpegForMovie(error))
        return false;
    AVDictionary* options = nullptr;
    FFmpeg().av_dict_set(&options, "protocol_whitelist", kProtocolWhitelist, 0);
    const int status = FFmpeg().avformat_open_input(&m_Format, location.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    FFmpeg().av_dict_free(&options);
    if (status < 0)
    {
        *error = "The movie could not be opened: " + MovieErrorText(status);
        return false;
    }
    return FindStreams(error);
}

bool MovieInput::OpenMemory(const uint8_t* bytes, size_t size, std::string* error)
{
    if (!OpenFFmpegForMovie(error))
        return false;
    m_Memory = new MemoryInput{bytes, size, 0, nullptr};
    uint8_t* buffer = static_cast<uint8_t*>(FFmpeg().av_malloc(kMemoryBlockSize));
    m_Memory->io = FFmpeg().avio_alloc_context(buffer, kMemoryBlockSize, 0, m_Memory, &MemoryInput::Read, nullptr,
                                      &MemoryInput::Seek);
    m_Format = FFmpeg().avformat_alloc_context();
    // Set before opening, so that FFmpeg reads through the callbacks and needs no location.
    m_Format->pb = m_Memory->io;
    const int status = FFmpeg().avformat_open_input(&m_Format, nullptr, nullptr, nullptr);
    if (status < 0)
    {
        *error = "The movie could not be opened: " + MovieErrorText(status);
        return false;
    }
    return FindStreams(error);
}

bool MovieInput::FindStreams(std::string* error)
{
    const int status = FFmpeg().avformat_find_stream_info(m_Format, nullptr);
    if (status < 0)
    {
        *error = "The movie could not be read: " + MovieErrorText(status);
        // Closing also nulls m_Format, so the destructor does not close it again.
        FFmpeg().avformat_close_input(&m_Format);
        return false;
    }
    return true;
}

MoviePacketResult SendNextPacket(AVFormatContext* format, AVCodecContext* codec, int stream, AVPacket* packet)
{
    if (FFmpeg().av_read_frame(format, packet) < 0)
    {
        // A null packet tells the codec to drain; a read error is treated as the end of input as
        // well.
        FFmpeg().avcodec_send_packet(codec, nullptr);
        return kMovieInputEnded;
    }
    int sent = 0;
    if (packet->stream_index == stream)
        sent = FFmpeg().avcodec_send_packet(codec, packet);
    // The codec keeps its own reference to what it needs, so the packet is released whether it was
    // sent or belonged to another stream.
    FFmpeg().av_packet_unref(packet);
    // Invalid data costs only that packet and decoding goes on; other errors end it. Another
    // stream's packet counts as sent, so the caller simply asks again.
    return sent < 0 && sent != AVERROR_INVALIDDATA ? kMovieDecodeFailed : kMoviePacketSent;
}

AVCodecContext* OpenBestStreamDecoder(AVFormatContext* format, int mediaType, int* stream)
{
    const AVCodec* decoder = nullptr;
    *stream = FFmpeg().av_find_best_stream(format, AVMediaType(mediaType), -1, -1, &decoder, 0);
    if (*stream < 0 || decoder == nullptr)
    {
        *stream = -1;
        return nullptr;
    }
    AVCodecContext* codec = FFmpeg().avcodec_alloc_context3(decoder);
    // On failure, freeing nulls `codec`, so null is returned while `stream` keeps its index;
    // callers can tell this from finding no stream.
    if (codec == nullptr || FFmpeg().avcodec_parameters_to_context(codec, format->streams[*stream]->codecpar) < 0 ||
        FFmpeg().avcodec_open2(codec, decoder, nullptr) < 0)
        FFmpeg().avcodec_free_context(&codec);
    return codec;
}
