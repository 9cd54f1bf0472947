// User sounds whose samples come from a read callback: read whole at
// creation, or streamed through a ring that the stream thread keeps ahead of
// the channel playing it.

#include "Platform/soundkit/SoundKitState.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace SoundKit
{

namespace
{
const unsigned int kRingChunks = 4;
const std::chrono::seconds kStreamWait(2);

unsigned int FrameBytes(const Sound& sound)
{
    return unsigned(BytesPerSample(sound.format) * sound.channels);
}

// Whole frames of at most one read chunk.
unsigned int ChunkFrames(const Sound& sound)
{
    const unsigned int frameBytes = FrameBytes(sound);
    return std::max(1u, kPCMReadChunkBytes / frameBytes);
}

bool IsSoundPlaying(const KitState& kit, const Sound* sound)
{
    for (const ChannelSlot& slot : kit.channels)
        if (slot.inUse && slot.sound == sound)
            return true;
    return false;
}

// The next stream with a restart to pass on or room for a read, taking turns
// from where the last round stopped; null when none (kit lock held).
Sound* NextStreamToServe(KitState& kit)
{
    const size_t count = kit.sounds.size();
    for (size_t i = 0; i < count; ++i)
    {
        const size_t index = (kit.nextStream + i) % count;
        Sound* sound = kit.sounds[index];
        const UserStream* stream = sound->stream.get();
        if (stream == nullptr || stream->finished)
            continue;
        // An MPEG download is decoded only once a channel plays it: a clip
        // makes a sound for each play, and one it never plays would decode
        // (and report damage) for nothing.
        if (stream->mpeg != nullptr && !IsSoundPlaying(kit, sound))
            continue;
        if (stream->seekPending || stream->Ahead() + stream->chunkFrames <= stream->ringFrames)
        {
            kit.nextStream = index + 1;
            return sound;
        }
    }
    return nullptr;
}

// One read of one stream; false when no stream needed one.
bool ServeOneStream(KitState& kit, std::vector<unsigned char>& chunk)
{
    MutexAutoLock serving(kit.streamLock);
    Sound* sound;
    uint64_t generation;
    bool seek;
    unsigned int seekPosition;
    {
        MutexAutoLock lock(kit.lock);
        sound = NextStreamToServe(kit);
        if (sound == nullptr)
            return false;
        UserStream& stream = *sound->stream;
        generation = stream.generation;
        seek = stream.seekPending;
        seekPosition = stream.seekPosition;
        stream.seekPending = false;
    }
    // The sound stays: a release waits for streamLock.
    UserStream& stream = *sound->stream;
    if (stream.fileRead != nullptr)
        return ReadFileStream(kit, *sound, chunk);
    if (seek && stream.setPosition != nullptr)
        stream.setPosition(sound, 0, seekPosition, kTimeUnitPCM);
    const unsigned int frameBytes = FrameBytes(*sound);
    chunk.assign(size_t(stream.chunkFrames) * frameBytes, 0);
    stream.read(sound, chunk.data(), unsigned(chunk.size()));
    if (sound->format == kFormatPCMFloat)
        ClearNonFiniteFloats(chunk.data(), chunk.size());

    MutexAutoLock lock(kit.lock);
    if (stream.generation != generation || stream.seekPending)
        return true; // restarted meanwhile: the read is for the old place
    for (unsigned int f = 0; f < stream.chunkFrames; ++f)
    {
        const size_t ringFrame = size_t((stream.writeCounter + f) % stream.ringFrames);
        std::memcpy(&sound->samples[ringFrame * frameBytes], &chunk[size_t(f) * frameBytes], frameBytes);
    }
    stream.writeCounter += stream.chunkFrames;
    return true;
}

void* StreamThreadMain(void*)
{
    KitState& kit = Kit();
    std::vector<unsigned char> chunk;
    while (!kit.streamThreadQuit.load() && !kit.streamThread.IsQuitSignaled())
        if (!ServeOneStream(kit, chunk))
            Thread::Sleep(0.001);
    return nullptr;
}
} // namespace

void FillUserSound(Sound& sound, const CreateSoundInfo& info)
{
    const size_t chunkBytes = size_t(ChunkFrames(sound)) * FrameBytes(sound);
    for (size_t offset = 0; offset < sound.samples.size(); offset += chunkBytes)
    {
        const size_t bytes = std::min(chunkBytes, sound.samples.size() - offset);
        info.pcmReadCallback(&sound, &sound.samples[offset], unsigned(bytes));
    }
    if (sound.format == kFormatPCMFloat)
        ClearNonFiniteFloats(sound.samples.data(), sound.samples.size());
}

void AttachUserStream(KitState& kit, Sound& sound, const CreateSoundInfo& info)
{
    std::unique_ptr<UserStream> stream(new UserStream());
    stream->read = info.pcmReadCallback;
    stream->setPosition = info.pcmSetPositionCallback;
    stream->chunkFrames = ChunkFrames(sound);
    stream->ringFrames = stream->chunkFrames * kRingChunks;
    sound.samples.assign(size_t(stream->ringFrames) * FrameBytes(sound), 0);
    sound.stream = std::move(stream);
    EnsureStreamThread(kit);
}

void EnsureStreamThread(KitState& kit)
{
    if (kit.streamThread.IsRunning())
        return;
    kit.streamThreadQuit.store(false);
    kit.streamThread.SetName("SoundKitStream");
    kit.streamThread.Run(&StreamThreadMain, nullptr);
}

void RestartUserStream(Sound& sound, unsigned int position)
{
    UserStream& stream = *sound.stream;
    if (stream.fileRead != nullptr)
        return; // a file stream plays on from where its bytes are
    // A second restart to the same place before a frame was taken changes
    // nothing (playing restarts the stream, and the source then sets its
    // start position): the ring already fills from there, and the script's
    // reader is not told twice.
    if (stream.generation != 0 && stream.seekPosition == position && stream.readCounter == stream.restartReadCounter)
        return;
    ++stream.generation;
    stream.seekPending = true;
    stream.seekPosition = position;
    stream.writeCounter = stream.readCounter;
    stream.restartReadCounter = stream.readCounter;
}

void StopStreamThread(KitState& kit)
{
    if (!kit.streamThread.IsRunning())
        return;
    kit.streamThreadQuit.store(true);
    kit.streamThread.WaitForExit();
}

void WaitForUserStreams(KitState& kit)
{
    if (!kit.streamThread.IsRunning())
        return;
    const unsigned int frames = kit.dspBufferLength;
    const auto deadline = std::chrono::steady_clock::now() + kStreamWait;
    // A file stream's reads when the wait began: once it has read again and
    // found nothing new, what has arrived is all in its ring.
    std::vector<uint64_t> readsAtStart;
    for (;;)
    {
        bool ready = true;
        const bool first = readsAtStart.empty();
        readsAtStart.resize(kit.channels.size(), 0);
        for (size_t i = 0; i < kit.channels.size(); ++i)
        {
            const ChannelSlot& slot = kit.channels[i];
            if (!slot.inUse || slot.paused || slot.sound == nullptr || slot.sound->stream == nullptr ||
                slot.startClock >= kit.dspClock + frames)
                continue;
            const UserStream& stream = *slot.sound->stream;
            if (first)
                readsAtStart[i] = stream.fileReads;
            if (stream.fileRead != nullptr && stream.dry && stream.fileReads > readsAtStart[i])
                continue;
            // The block's frames at the channel's rate, with room for
            // interpolation and a little pitch.
            const double rate = double(slot.frequency) / kit.sampleRate;
            unsigned int need = std::min(unsigned(rate * frames * 1.25) + 4, stream.ringFrames - stream.chunkFrames);
            if ((slot.mode & kModeLoopNormal) == 0 || (slot.mode & kModeLoopOff) != 0)
                need = std::min(need, slot.sound->frames - std::min(slot.sound->frames, unsigned(slot.position)));
            if (!stream.finished && (stream.seekPending || stream.Ahead() < need))
            {
                ready = false;
                break;
            }
        }
        if (ready || std::chrono::steady_clock::now() > deadline)
            return;
        kit.lock.Unlock();
        Thread::Sleep(0.0002);
        kit.lock.Lock();
    }
}

} // namespace SoundKit
