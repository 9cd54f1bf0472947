#pragma once
// A movie's container opened with FFmpeg: a file or an http(s) address (only
// the "file,http,https,tcp,tls" protocols are allowed, so a movie cannot
// reach anything else), or bytes already in memory. The pictures and the
// sound track each read one of their own. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;

class MovieInput
{
public:
    MovieInput() {}
    ~MovieInput();
    MovieInput(const MovieInput&) = delete;
    MovieInput& operator=(const MovieInput&) = delete;

    // A path, a "file:" URL or an http(s) URL; false with the reason.
    bool Open(const std::string& location, std::string* error);
    // The buffer must outlive the input.
    bool OpenMemory(const uint8_t* bytes, size_t size, std::string* error);

    // The opened container with its streams' information read; null before.
    AVFormatContext* Get() const { return m_Format; }

private:
    bool FindStreams(std::string* error);

    AVFormatContext* m_Format = nullptr;
    struct MemoryInput;
    MemoryInput* m_Memory = nullptr;
};

// The opened decoder of the input's best stream of an AVMediaType; null
// when it has none (`stream` -1) or that stream's decoder cannot be opened.
AVCodecContext* OpenBestStreamDecoder(AVFormatContext* format, int mediaType, int* stream);

enum MoviePacketResult
{
    kMoviePacketSent, // or another stream's, passed over
    kMovieInputEnded, // the decoder was told to drain
    kMovieDecodeFailed,
};
// Hands the decoder the input's next packet of `stream`; `packet` is the
// caller's, left empty. A packet the decoder finds invalid is passed over.
MoviePacketResult SendNextPacket(AVFormatContext* format, AVCodecContext* codec, int stream, AVPacket* packet);

// FFmpeg's text for one of its status codes.
std::string MovieErrorText(int status);
