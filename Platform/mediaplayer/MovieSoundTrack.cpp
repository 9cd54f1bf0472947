/*
 * Plays a movie's audio through the sound kit as a user stream that the kit fills by callback.
 * Opening sets up the decoder and a converter to interleaved floats; Start then creates and plays
 * the sound, and ReadCallback has Read serve samples from m_Pending, which DecodeMore refills.
 * m_Mutex guards the sound, channel, volume and stop flag, while the decoding state is used
 * without it. Once stopped, a track does not start again.
 */
#include "Platform/mediaplayer/MovieSoundTrack.h"

#include "Platform/mediaplayer/FFmpegCalls.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// A track of unknown length is given this long a sound; the movie's end
// stops it before. [Units: s]
const double kUnknownLength = 3600.0;
// Rates outside this are refused rather than resampled. [Units: Hz]
const int kMinFrequency = 4000, kMaxFrequency = 192000;
// Decoded samples of one packet at most, past which a packet is dropped.
const int kMaxFrameSamples = 1 << 20;
} // namespace

MovieSoundTrack::MovieSoundTrack()
{
}

MovieSoundTrack::~MovieSoundTrack()
{
    // Stop comes first because a read in progress still uses the decoder, frame and resampler
    // freed below.
    Stop();
    if (m_Resampler != nullptr)
        FFmpeg().swr_free(&m_Resampler);
    if (m_Packet != nullptr)
        FFmpeg().av_packet_free(&m_Packet);
    if (m_Frame != nullptr)
        FFmpeg().av_frame_free(&m_Frame);
    if (m_Codec != nullptr)
        FFmpeg().avcodec_free_context(&m_Codec);
}

bool MovieSoundTrack::Open(const std::string& location)
{
    std::string error;
    return m_Input.Open(location, &error) && OpenStream();
}

bool MovieSoundTrack::OpenMemory(const uint8_t* bytes, size_t size)
{
    std::string error;
    return m_Input.OpenMemory(bytes, size, &error) && OpenStream();
}

bool MovieSoundTrack::OpenStream()
{
    // Borrowed from m_Input, which must stay open as long as the track decodes. When a later step
    // fails, whatever was already made is left for the destructor.
    m_Format = m_Input.Get();
    m_Codec = OpenBestStreamDecoder(m_Format, AVMEDIA_TYPE_AUDIO, &m_Stream);
    if (m_Codec == nullptr)
        return false;
    const int frequency = m_Codec->sample_rate;
    const int channels = m_Codec->ch_layout.nb_channels;
    if (frequency < kMinFrequency || frequency > kMaxFrequency || channels <= 0)
        return false;
    // The kit mixes mono and stereo; more channels are folded into two.
    m_Channels = std::min(channels, 2);
    m_Frequency = frequency;
    AVChannelLayout outLayout;
    FFmpeg().av_channel_layout_default(&outLayout, m_Channels);
    // Input and output rates are equal, so only the sample format and channel count change. That
    // is why DecodeMore can size its output by the frame's own sample count.
    const int status = FFmpeg().swr_alloc_set_opts2(&m_Resampler, &outLayout, AV_SAMPLE_FMT_FLT, frequency,
                                           &m_Codec->ch_layout, m_Codec->sample_fmt, frequency, 0, nullptr);
    FFmpeg().av_channel_layout_uninit(&outLayout);
    if (status < 0 || FFmpeg().swr_init(m_Resampler) < 0)
        return false;
    // FFmpeg marks an unknown duration with a negative value; it becomes 0 here, which Start reads
    // as unknown.
    m_Duration = m_Format->duration > 0 ? double(m_Format->duration) / AV_TIME_BASE : 0.0;
    m_Frame = FFmpeg().av_frame_alloc();
    m_Packet = FFmpeg().av_packet_alloc();
    return m_Frame != nullptr && m_Packet != nullptr;
}

void MovieSoundTrack::Start(bool paused)
{
    SoundKit::System* system = SoundKit::GetInitialisedSystem();
    if (m_Resampler == nullptr || system == nullptr)
        return;
    MutexAutoLock lock(m_Mutex);
    if (m_Stopped || m_Sound != nullptr)
        return;
    SoundKit::CreateSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    // The extra second leaves slack for a track longer than its stated duration, and Read fills
    // what is not needed with silence. The length is in bytes, 4 per float: 10 s of 48000 Hz
    // stereo gives 11 * 48000 * 2 * 4 = 4224000.
    const double seconds = m_Duration > 0.0 ? std::min(m_Duration + 1.0, kUnknownLength) : kUnknownLength;
    info.length = unsigned(seconds * m_Frequency) * unsigned(m_Channels) * 4u;
    info.channelCount = m_Channels;
    info.defaultFrequency = m_Frequency;
    info.format = SoundKit::kFormatPCMFloat;
    info.pcmReadCallback = &ReadCallback;
    info.userData = this;
    const uint32_t mode = SoundKit::kModeOpenUser | SoundKit::kModeCreateStream | SoundKit::kModeSoftware |
                          SoundKit::kMode2D | SoundKit::kModeLoopOff;
    if (system->CreateSound("movie sound track", mode, &info, &m_Sound) != SoundKit::kSoundOK)
    {
        m_Sound = nullptr;
        return;
    }
    // Played paused at first, so the volume is in place before anything is heard; the caller's
    // pause state is applied last.
    if (system->PlaySound(-1, m_Sound, true, &m_Channel) != SoundKit::kSoundOK)
    {
        // The sound stays in m_Sound for Stop to release, and while it is there a further Start
        // does nothing.
        m_Channel = 0;
        return;
    }
    SoundKit::ChannelSetVolume(m_Channel, m_Volume);
    SoundKit::ChannelSetPaused(m_Channel, paused);
}

// Without a channel the request is dropped, not remembered: Start takes its own pause state. A
// volume set early is kept and applied by Start.
void MovieSoundTrack::SetPaused(bool paused)
{
    MutexAutoLock lock(m_Mutex);
    if (m_Channel != 0)
        SoundKit::ChannelSetPaused(m_Channel, paused);
}

void MovieSoundTrack::SetVolume(float volume)
{
    MutexAutoLock lock(m_Mutex);
    m_Volume = volume;
    if (m_Channel != 0)
        SoundKit::ChannelSetVolume(m_Channel, volume);
}

void MovieSoundTrack::Stop()
{
    SoundKit::Sound* sound;
    {
        // The sound is taken out of the member under the lock, so it is released once even if Stop
        // is called again, and m_Stopped bars a Start that comes later.
        MutexAutoLock lock(m_Mutex);
        m_Stopped = true;
        if (m_Channel != 0)
            SoundKit::ChannelStop(m_Channel);
        m_Channel = 0;
        sound = m_Sound;
        m_Sound = nullptr;
    }
    // The release waits for a read in progress, which takes no lock of ours.
    if (sound != nullptr)
        SoundKit::SoundRelease(sound);
}

// Acts only when the system reports a stepped clock. The clock is the system's and no state of
// this track is used; it is advanced before Update.
void MovieSoundTrack::StepMix(double seconds)
{
    SoundKit::System* system = SoundKit::GetInitialisedSystem();
    bool stepped = false;
    if (system == nullptr || seconds <= 0.0 || system->GetSteppedClock(&stepped) != SoundKit::kSoundOK || !stepped)
        return;
    system->AdvanceSteppedClock(seconds);
    system->Update();
}

SoundKit::Channel MovieSoundTrack::GetChannel() const
{
    MutexAutoLock lock(m_Mutex);
    return m_Channel;
}

int MovieSoundTrack::ReadCallback(SoundKit::Sound* sound, void* data, unsigned int bytes)
{
    void* userData = nullptr;
    SoundKit::SoundGetUserData(sound, &userData);
    MovieSoundTrack* track = static_cast<MovieSoundTrack*>(userData);
    if (track == nullptr || track->m_Channels == 0)
        return SoundKit::kSoundOK;
    // A frame is one float per channel, so 16384 bytes of stereo are 2048 frames.
    track->Read(static_cast<float*>(data), bytes / (4u * unsigned(track->m_Channels)));
    return SoundKit::kSoundOK;
}

// Fills the whole request, with silence for whatever cannot be decoded. Leftovers stay in
// m_Pending: if packets decode to 2048 floats each, a request for 3000 takes 2048 and then 952,
// leaving 1096 for the next read.
void MovieSoundTrack::Read(float* samples, unsigned int frames)
{
    size_t wanted = size_t(frames) * size_t(m_Channels);
    while (wanted > 0)
    {
        if (m_PendingRead == m_Pending.size() && !DecodeMore())
        {
            std::fill(samples, samples + wanted, 0.0f);
            return;
        }
        const size_t count = std::min(wanted, m_Pending.size() - m_PendingRead);
        std::copy(m_Pending.begin() + long(m_PendingRead), m_Pending.begin() + long(m_PendingRead + count), samples);
        m_PendingRead += count;
        samples += count;
        wanted -= count;
    }
}

// Asks the decoder for a frame before sending a packet, as one packet may yield several frames.
// The loop goes on until samples arrive, because a packet may belong to another stream or yield
// nothing.
bool MovieSoundTrack::DecodeMore()
{
    m_Pending.clear();
    m_PendingRead = 0;
    while (m_Codec != nullptr && m_Pending.empty())
    {
        const int received = FFmpeg().avcodec_receive_frame(m_Codec, m_Frame);
        if (received == 0)
        {
            // Skipping leaves m_Pending empty, so the loop asks for the next frame. The limit also
            // bounds the buffer, at 1048576 samples for each of two channels at most.
            if (m_Frame->nb_samples <= 0 || m_Frame->nb_samples > kMaxFrameSamples)
                continue;
            m_Pending.resize(size_t(m_Frame->nb_samples) * size_t(m_Channels));
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_Pending.data())};
            const int converted = FFmpeg().swr_convert(m_Resampler, out, m_Frame->nb_samples,
                                              const_cast<const uint8_t**>(m_Frame->extended_data),
                                              m_Frame->nb_samples);
            // swr_convert returns samples per channel, or a negative status that leaves the buffer
            // empty. The range test after it is written negated because NaN fails both comparisons
            // and so becomes 0 too.
            m_Pending.resize(converted > 0 ? size_t(converted) * size_t(m_Channels) : 0);
            // Decoders may give non-finite floats for broken input; the kit
            // mixes what it is given.
            for (float& sample : m_Pending)
                if (!(sample >= -16.0f && sample <= 16.0f))
                    sample = 0.0f;
            continue;
        }
        // Only EAGAIN means that the decoder wants input; a drained decoder reports its end with
        // another status, and nothing is sent after m_Ended.
        if (received != AVERROR(EAGAIN) || m_Ended)
            return false;
        const MoviePacketResult sent = SendNextPacket(m_Format, m_Codec, m_Stream, m_Packet);
        if (sent == kMovieDecodeFailed)
            return false;
        // Reaching the end of the input does not leave the loop, since the draining decoder may
        // still hold frames.
        m_Ended = sent == kMovieInputEnded;
    }
    return !m_Pending.empty();
}
