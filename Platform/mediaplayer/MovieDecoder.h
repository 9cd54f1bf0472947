#pragma once
// Decodes a movie's video into pictures with FFmpeg, from a MovieInput of
// its own. One thread at a time.

#include "Platform/mediaplayer/MovieInput.h"
#include "Platform/mediaplayer/MoviePicture.h"

#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

class MovieDecoder
{
public:
    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // A path, a "file:" URL or an http(s) URL; false with the reason when the
    // input cannot be opened or holds no video the decoder knows.
    bool Open(const std::string& location, std::string* error);
    // An input that is already in memory (the fuzzer's bytes); the buffer
    // must outlive the decoder.
    bool OpenMemory(const uint8_t* bytes, size_t size, std::string* error);

    // The movie's length, 0 when it does not say. [Units: s]
    double GetDuration() const;

    // The next picture in presentation order; false at the end of the video
    // or on a decoding error that ends it. [Units: time in seconds from the
    // first picture]
    bool NextPicture(MoviePicture* picture);

private:
    bool OpenStream(std::string* error);
    // The decoded frame handed over as a picture; false for one no screen
    // could show.
    bool TakePicture(MoviePicture* picture);

    MovieInput m_Input;
    AVFormatContext* m_Format = nullptr; // the input's
    AVCodecContext* m_Codec = nullptr;
    AVFrame* m_Frame = nullptr;
    AVPacket* m_Packet = nullptr;
    int m_Stream = -1;
    double m_TimeBase = 0.0;
    double m_FirstTime = -1.0;
    bool m_Draining = false;
};
