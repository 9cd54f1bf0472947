#pragma once
// A movie's sound track, played through the sound kit while the movie's
// pictures show: FFmpeg decodes it from an input of its own, on the kit's
// stream thread as the kit asks for samples, so the sound never waits for
// the pictures. It starts with the first picture, pauses with the movie and
// stops at its end. Open and Start on the movie's decoder thread; the rest
// on any thread.

#include "Platform/mediaplayer/MovieInput.h"
#include "Platform/soundkit/SoundKit.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

class MovieSoundTrack
{
public:
    MovieSoundTrack();
    ~MovieSoundTrack();
    MovieSoundTrack(const MovieSoundTrack&) = delete;
    MovieSoundTrack& operator=(const MovieSoundTrack&) = delete;

    // The location's sound track (as MovieDecoder opens it); false when it
    // has none that decodes. An input in memory for the fuzzer: the buffer
    // outlives the track.
    bool Open(const std::string& location);
    bool OpenMemory(const uint8_t* bytes, size_t size);
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }

    // Plays it on a channel of the kit's system (nothing without one or
    // without a track), paused when asked.
    void Start(bool paused);
    void SetPaused(bool paused);
    // [Units: 0 to 1]
    void SetVolume(float volume);
    // Ends the channel and lets the kit's sound go; a stopped track stays
    // silent.
    void Stop();
    // In a kit mixing by a stepped clock (a run with a fixed frame time,
    // whose game clock stands still while a movie plays), the movie's own
    // clock steps the mix on by that much; in real-time mixing nothing.
    // [Units: s]
    void StepMix(double seconds);
    // The kit channel playing it, 0 for none.
    SoundKit::Channel GetChannel() const;

    // Interleaved float samples of the next `frames` frames; silence past
    // the track's end. Kit stream thread (the fuzzer: its own).
    void Read(float* samples, unsigned int frames);

private:
    static int ReadCallback(SoundKit::Sound* sound, void* data, unsigned int bytes);
    bool OpenStream();
    // Decodes packets until samples are pending; false at the end.
    bool DecodeMore();

    MovieInput m_Input;
    AVFormatContext* m_Format = nullptr; // the input's
    AVCodecContext* m_Codec = nullptr;
    AVFrame* m_Frame = nullptr;
    AVPacket* m_Packet = nullptr;
    SwrContext* m_Resampler = nullptr;
    int m_Stream = -1;
    int m_Frequency = 0;
    int m_Channels = 0;
    double m_Duration = 0.0; // [Units: s] 0 when unknown
    bool m_Ended = false;
    std::vector<float> m_Pending;
    size_t m_PendingRead = 0;

    mutable Mutex m_Mutex; // the kit sound and channel
    SoundKit::Sound* m_Sound = nullptr;
    SoundKit::Channel m_Channel = 0;
    float m_Volume = 1.0f;
    bool m_Stopped = false;
};
