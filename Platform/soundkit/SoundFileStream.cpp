// Sounds whose bytes come through the caller's file callbacks: read whole
// for a sample, or, for a WAV stream, played while the bytes arrive: the
// header is read when the sound is made, the sample data by the stream
// thread as it comes. MPEG streams are SoundMpegStream.cpp's.

#include "Platform/soundkit/SoundKitState.h"

#include <algorithm>
#include <cstring>

namespace SoundKit
{

namespace
{
// Bounds the search for the data chunk. CreateFileCallbackSound asks for 64, 256, 1024, 4096,
// 16384 and then 65536 bytes, and takes a header still incomplete there as bad.
const size_t kMaxHeaderBytes = 65536;

// Needs at + 4 <= b.size(), which the caller checks. Building the value byte by byte works at odd
// offsets and on either byte order; the casts come first because a top byte of 0x80 or more would
// overflow a signed int when shifted by 24.
uint32_t Little32(const std::vector<unsigned char>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t Little16(const std::vector<unsigned char>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

// A short-lived view of an opened file. It neither owns nor closes the handle, and it refers to
// the caller's record, which must outlive it.
struct OpenFile
{
    const CreateSoundInfo& info;
    void* handle;
    void* userData;

    // Appends until `bytes` holds `want` or the file gives no more now;
    // false when it stopped short.
    bool ReadUpTo(std::vector<unsigned char>& bytes, size_t want) const
    {
        unsigned char buffer[4096];
        while (bytes.size() < want)
        {
            unsigned int got = 0;
            // Asking for no more than is missing keeps `bytes` from growing past `want`, so
            // nothing is read that the caller would have to give back.
            const unsigned int ask = unsigned(std::min(sizeof(buffer), want - bytes.size()));
            const int result = info.fileRead(handle, buffer, ask, &got, userData);
            // The count comes from the caller's code; without the clamp a larger one would make
            // the insert read past the end of `buffer`.
            got = std::min(got, ask);
            bytes.insert(bytes.end(), buffer, buffer + got);
            // Looked at only after the bytes are appended, since a short read delivers its bytes
            // together with an end-of-file code. A read that fails but still fills up to `want`
            // counts as success.
            if (result != 0 || got == 0)
                return bytes.size() >= want;
        }
        return true;
    }
};

// `format` doubles as the mark that a usable "fmt " chunk was seen: ParseWavHeader refuses a data
// chunk while it is kFormatNone.
struct WavLayout
{
    int format = kFormatNone;
    int channels = 0;
    int rate = 0;
    size_t dataOffset = 0;
    uint32_t dataSize = 0;
};

// 0 once the header up to the data chunk is in `b`; kSoundErrFileBad while
// it is incomplete; kSoundErrUnsupportedFormat for what the stream cannot
// play (not WAV, or not 16-bit, 24-bit or float samples).
int ParseWavHeader(const std::vector<unsigned char>& b, WavLayout& layout)
{
    if (b.size() < 12)
        return kSoundErrFileBad;
    if (std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return kSoundErrUnsupportedFormat;
    size_t at = 12;
    while (at + 8 <= b.size())
    {
        const uint32_t size = Little32(b, at + 4);
        if (std::memcmp(&b[at], "data", 4) == 0)
        {
            // Without a format before it the sample data has no frame size, and the stream cannot
            // seek back once it has read on.
            if (layout.format == kFormatNone)
                return kSoundErrUnsupportedFormat;
            // Offset from the start of the file, as `b` begins there. The size is passed on as
            // written, even 0 or all ones; CreateFileCallbackSound resolves those.
            layout.dataOffset = at + 8;
            layout.dataSize = size;
            return kSoundOK;
        }
        if (std::memcmp(&b[at], "fmt ", 4) == 0)
        {
            // The fields read below lie in the first 16 bytes of the chunk's body, which starts at
            // at + 8: tag at 0, channels at 2, rate at 4 and bits at 14, hence at + 22.
            if (size < 16 || at + 8 + 16 > b.size())
                return kSoundErrFileBad;
            uint16_t tag = Little16(b, at + 8);
            if (tag == 0xFFFE && size >= 40 && at + 8 + 26 <= b.size())
                tag = Little16(b, at + 8 + 24); // the extensible header's sub-format
            layout.channels = Little16(b, at + 10);
            layout.rate = int(Little32(b, at + 12));
            const int bits = Little16(b, at + 22);
            if (tag == 1 && bits == 16)
                layout.format = kFormatPCM16;
            else if (tag == 1 && bits == 24)
                layout.format = kFormatPCM24;
            else if (tag == 3 && bits == 32)
                layout.format = kFormatPCMFloat;
            if (layout.format == kFormatNone || layout.channels <= 0 || layout.channels > 8 || layout.rate <= 0)
                return kSoundErrUnsupportedFormat;
        }
        // RIFF chunks are padded to an even length: a body of 5 bytes advances 8 + 5 + 1 = 14. A
        // step beyond the bytes at hand ends the loop as incomplete, so the caller reads more and
        // parses again from the start.
        at += 8 + size_t(size) + (size & 1);
    }
    return kSoundErrFileBad;
}

// `info.fileOpen` must be set; only the read callback is checked. The outputs are cleared first,
// so a callback that gives no size leaves 0, which callers treat as unknown. Whatever code a
// failed open gives, the answer is kSoundErrFileNotFound.
int OpenThroughCallbacks(const char* name, const CreateSoundInfo& info, unsigned int* fileSize, void** handle,
                         void** userData)
{
    if (info.fileRead == nullptr)
        return kSoundErrInvalidParam;
    *fileSize = 0;
    *handle = nullptr;
    *userData = nullptr;
    return info.fileOpen(name, 0, fileSize, handle, userData) == 0 ? kSoundOK : kSoundErrFileNotFound;
}

void CloseThroughCallbacks(const CreateSoundInfo& info, void* handle, void* userData)
{
    if (info.fileClose != nullptr)
        info.fileClose(handle, userData);
}
} // namespace

// Appends the whole file to `bytes` and closes it again whether or not anything came. Only a
// result with no bytes is an error; a file that stops short of its announced size is accepted.
int ReadFileThroughCallbacks(const char* name, const CreateSoundInfo& info, std::vector<unsigned char>& bytes)
{
    unsigned int fileSize = 0;
    void *handle, *userData;
    const int result = OpenThroughCallbacks(name, info, &fileSize, &handle, &userData);
    if (result != kSoundOK)
        return result;
    const OpenFile file{info, handle, userData};
    // Until the file gives no more: the size may be an estimate.
    size_t want = fileSize != 0 && fileSize != 0xFFFFFFFFu ? fileSize : 65536;
    // With a size of 100000 the first round stops there, and the second aims at 165536 and comes
    // short, which ends the loop. A file that outgrew its size is thus still read to its end.
    while (file.ReadUpTo(bytes, want))
        want = bytes.size() + 65536;
    CloseThroughCallbacks(info, handle, userData);
    return bytes.empty() ? kSoundErrFileBad : kSoundOK;
}

int CreateFileCallbackSound(KitState& kit, const char* name, uint32_t mode, const CreateSoundInfo& info, Sound** sound)
{
    unsigned int fileSize = 0;
    void *handle, *userData;
    int result = OpenThroughCallbacks(name, info, &fileSize, &handle, &userData);
    if (result != kSoundOK)
        return result;
    // The suggested type alone picks the decoder, before a byte is read, because the WAV search
    // below would use up the start of the file. The open handle goes along to the MPEG or module
    // maker.
    if (info.suggestedSoundType == kSoundTypeMPEG || info.suggestedSoundType == kSoundTypeAudioQueue)
        return CreateMpegFileSound(kit, name, mode, info, fileSize, handle, userData, sound);
    if (IsModuleType(info.suggestedSoundType))
        return CreateModuleFileSound(kit, name, mode, info, handle, userData, sound);
    const OpenFile file{info, handle, userData};
    std::vector<unsigned char> header;
    WavLayout layout;
    size_t want = 64;
    for (;;)
    {
        const bool all = file.ReadUpTo(header, want);
        result = ParseWavHeader(header, layout);
        // Only an incomplete header is worth another round, and only while the file still gives
        // bytes and the limit is not reached. `header` keeps what it has, so a larger `want` reads
        // just the difference.
        if (result != kSoundErrFileBad || !all || want >= kMaxHeaderBytes)
            break;
        want *= 4;
    }
    if (result != kSoundOK)
    {
        CloseThroughCallbacks(info, handle, userData);
        return result;
    }
    Sound* made = new Sound();
    made->type = kSoundTypeWAV;
    made->format = layout.format;
    made->channels = layout.channels;
    made->bits = BytesPerSample(layout.format) * 8;
    made->frequency = float(layout.rate);
    made->mode = mode;
    made->userData = info.userData;
    const unsigned int frameBytes = unsigned(BytesPerSample(layout.format) * layout.channels);
    // A header written before the length was known says 0 or all ones:
    // then the file's (estimated) size tells.
    uint64_t dataBytes = layout.dataSize;
    if (dataBytes == 0 || dataBytes == 0xFFFFFFFFu)
        dataBytes = fileSize > layout.dataOffset ? fileSize - layout.dataOffset : 0;
    // Whole frames only: 16-bit stereo has 4 bytes a frame, so 176402 data bytes make 44100 frames
    // and the odd 2 are left out.
    made->frames = unsigned(std::min<uint64_t>(dataBytes / frameBytes, 0xFFFFFFFFu));

    AttachFileStream(*made, name, info, handle, userData);
    UserStream& stream = *made->stream;
    stream.dataOffset = layout.dataOffset;
    // The header search usually reads into the samples: with data at 44 and 64 bytes read, 20
    // bytes are already here. They must go to `pending`, as they cannot be read again; the cap by
    // the sound's length keeps chunks after the data from being played.
    const size_t headerData = std::min<size_t>(header.size() - layout.dataOffset, size_t(made->frames) * frameBytes);
    stream.pending.assign(header.begin() + long(layout.dataOffset), header.begin() + long(layout.dataOffset + headerData));
    stream.finished = made->frames == 0;
    return AddFileStreamSound(kit, made, sound);
}

// Takes over the open handle for the sound. Format and channels must be set before, as they size
// the ring, and `pending` can be filled only afterwards, since the stream is made here. The open
// callback and name are kept for RestartFileStream.
void AttachFileStream(Sound& sound, const char* name, const CreateSoundInfo& info, void* handle, void* userData)
{
    const unsigned int frameBytes = unsigned(BytesPerSample(sound.format) * sound.channels);
    std::unique_ptr<UserStream> stream(new UserStream());
    stream->fileRead = info.fileRead;
    stream->fileClose = info.fileClose;
    stream->fileSize = info.fileSize;
    stream->fileOpen = info.fileOpen;
    stream->fileName = name;
    stream->fileHandle = handle;
    stream->fileUserData = userData;
    // For 16-bit stereo this is 16384 / 4 = 4096 frames, so the ring holds 16384 frames or 65536
    // bytes.
    stream->chunkFrames = std::max(1u, kPCMReadChunkBytes / frameBytes);
    stream->ringFrames = stream->chunkFrames * 4;
    sound.samples.assign(size_t(stream->ringFrames) * frameBytes, 0);
    sound.stream = std::move(stream);
}

// Takes ownership of `made`: on failure its file is closed and the sound deleted, and `*sound` is
// left untouched.
int AddFileStreamSound(KitState& kit, Sound* made, Sound** sound)
{
    MutexAutoLock lock(kit.lock);
    // Checked under the lock because the file was opened and read without it, and the kit may have
    // been closed meanwhile.
    if (!kit.initialised)
    {
        CloseFileStream(*made);
        delete made;
        return kSoundErrNotInitialized;
    }
    EnsureStreamThread(kit);
    kit.sounds.push_back(made);
    *sound = made;
    return kSoundOK;
}

// Call with the kit lock held. At the end of a pass exactly one flag is set, by whether the stream
// loops; before the end both are cleared.
void EndPass(UserStream& stream, bool ended)
{
    stream.restartPending = ended && stream.loops;
    stream.finished = ended && !stream.loops;
}

// Runs on the stream thread, with the file callbacks outside the kit lock. The ring is left alone,
// so frames of the last pass not yet played still sound while the file is reopened.
bool RestartFileStream(KitState& kit, Sound& sound)
{
    UserStream& stream = *sound.stream;
    if (stream.fileClose != nullptr)
        stream.fileClose(stream.fileHandle, stream.fileUserData);
    unsigned int fileSize = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    bool opened = stream.fileOpen != nullptr && stream.fileOpen(stream.fileName, 0, &fileSize, &handle, &userData) == 0;
    // Stored even when the open failed, so that the handle closed above is not used or closed
    // again.
    stream.fileHandle = handle;
    stream.fileUserData = userData;
    stream.pending.clear();
    if (opened && stream.mpeg != nullptr)
        opened = RestartMpegFeed(stream, fileSize);
    else if (opened && stream.moduleType != 0)
        stream.moduleRendered = false;
    else if (opened)
    {
        // Past the WAV header to the first frame.
        std::vector<unsigned char> header(stream.dataOffset);
        unsigned int got = 0;
        if (!header.empty())
            stream.fileRead(handle, header.data(), unsigned(header.size()), &got, userData);
        opened = got == header.size();
    }
    MutexAutoLock lock(kit.lock);
    stream.restartPending = false;
    if (!opened)
    {
        // Nothing more to read, nor a file to close again.
        if (handle == nullptr)
            stream.fileClose = nullptr;
        stream.finished = true;
        return false;
    }
    // `writeCounter` runs on across passes to keep the ring position continuous; its distance from
    // `passStart` tells how far this pass has come.
    stream.passStart = stream.writeCounter;
    return true;
}

// The free part of the ring, at most one chunk, in bytes. With 2384 of 16384 frames free, 16-bit
// stereo gives 9536.
size_t DecodedBytesWanted(KitState& kit, const Sound& sound)
{
    const UserStream& stream = *sound.stream;
    unsigned int room;
    {
        MutexAutoLock lock(kit.lock);
        room = stream.ringFrames - stream.Ahead();
    }
    return size_t(std::min(room, stream.chunkFrames)) * size_t(BytesPerSample(sound.format)) * sound.channels;
}

// Moves decoded whole frames from `pending` into the ring, at most `wantBytes`; the rest waits for
// the next turn. `ended` says the decoder has no more to give, yet the pass ends only once
// `pending` is used up too.
bool PassDecodedFrames(KitState& kit, Sound& sound, size_t wantBytes, bool ended)
{
    UserStream& stream = *sound.stream;
    const size_t frameBytes = size_t(BytesPerSample(sound.format)) * sound.channels;
    const size_t frames = std::min(wantBytes, stream.pending.size()) / frameBytes;
    MutexAutoLock lock(kit.lock);
    ++stream.fileReads;
    for (size_t f = 0; f < frames; ++f)
    {
        const size_t ringFrame = size_t((stream.writeCounter + f) % stream.ringFrames);
        std::memcpy(&sound.samples[ringFrame * frameBytes], &stream.pending[f * frameBytes], frameBytes);
    }
    stream.writeCounter += frames;
    stream.pending.erase(stream.pending.begin(), stream.pending.begin() + long(frames * frameBytes));
    // Less than one frame can never be played, so such a remainder counts as empty.
    const bool drained = ended && stream.pending.size() < frameBytes;
    const uint64_t pass = stream.writeCounter - stream.passStart;
    if (!stream.lengthKnown && drained)
    {
        sound.frames = unsigned(std::min<uint64_t>(pass, 0x7FFFFFFF));
        stream.lengthKnown = true;
    }
    else if (!stream.lengthKnown && pass >= sound.frames)
        sound.frames = unsigned(std::min<uint64_t>(pass + stream.chunkFrames, 0x7FFFFFFF));
    EndPass(stream, drained && sound.frames != 0);
    stream.dry = frames == 0 && !drained;
    return frames != 0;
}

void ReportStreamDecodeError(KitState& kit, const Sound& sound)
{
    // The callback may call into the kit: it runs without the kit lock.
    SystemCallback callback;
    System* system;
    {
        MutexAutoLock lock(kit.lock);
        callback = kit.systemCallback;
        system = kit.system;
    }
    if (callback != nullptr)
        callback(system, kSystemCallbackStreamDecodeError, sound.userData);
}

// One turn of the stream thread; true when frames reached the ring. The lock is held only around
// the counters and the copy, never during a file callback, which may take its time.
bool ReadFileStream(KitState& kit, Sound& sound, std::vector<unsigned char>& chunk)
{
    UserStream& stream = *sound.stream;
    bool restart;
    {
        MutexAutoLock lock(kit.lock);
        restart = stream.restartPending;
    }
    if (restart && !RestartFileStream(kit, sound))
        return false;
    if (stream.mpeg != nullptr)
        return ReadMpegFileStream(kit, sound);
    if (stream.moduleType != 0)
        return ReadModuleFileStream(kit, sound);
    const size_t frameBytes = size_t(BytesPerSample(sound.format)) * sound.channels;
    unsigned int room;
    uint64_t written;
    {
        MutexAutoLock lock(kit.lock);
        room = stream.ringFrames - stream.Ahead();
        written = stream.writeCounter;
    }
    // Frames this pass still has to deliver: of 10000, with 25000 written and the pass begun at
    // 16000, 1000 are left. The inner minimum keeps the unsigned difference from wrapping below
    // zero.
    const uint64_t left = uint64_t(sound.frames) - std::min<uint64_t>(sound.frames, written - stream.passStart);
    const size_t wantFrames = size_t(std::min<uint64_t>(std::min(room, stream.chunkFrames), left));
    const size_t wantBytes = wantFrames * frameBytes;
    // Bytes from the header search or a split frame are used first, and only what is missing is
    // asked for.
    if (stream.pending.size() < wantBytes)
    {
        chunk.resize(wantBytes - stream.pending.size());
        unsigned int got = 0;
        stream.fileRead(stream.fileHandle, chunk.data(), unsigned(chunk.size()), &got, stream.fileUserData);
        got = std::min(got, unsigned(chunk.size()));
        stream.pending.insert(stream.pending.end(), chunk.begin(), chunk.begin() + got);
    }
    // A read may end inside a frame: 10 bytes of 4-byte frames give 2 frames, and the last 2 bytes
    // stay in `pending` to be completed next time.
    const size_t frames = std::min(wantFrames, stream.pending.size() / frameBytes);
    if (sound.format == kFormatPCMFloat)
        ClearNonFiniteFloats(stream.pending.data(), frames * frameBytes);
    MutexAutoLock lock(kit.lock);
    ++stream.fileReads;
    stream.dry = frames == 0;
    if (frames == 0)
        return false;
    for (size_t f = 0; f < frames; ++f)
    {
        // Wraps frame by frame: from a counter of 16380 in a ring of 16384, the fifth frame lands
        // at 0.
        const size_t ringFrame = size_t((stream.writeCounter + f) % stream.ringFrames);
        std::memcpy(&sound.samples[ringFrame * frameBytes], &stream.pending[f * frameBytes], frameBytes);
    }
    stream.writeCounter += frames;
    EndPass(stream, stream.writeCounter - stream.passStart >= sound.frames);
    stream.pending.erase(stream.pending.begin(), stream.pending.begin() + long(frames * frameBytes));
    return true;
}

// Does nothing for a sound without a stream or close callback. The handle is not cleared, so call
// it once, just before the sound is deleted.
void CloseFileStream(Sound& sound)
{
    UserStream* stream = sound.stream.get();
    if (stream != nullptr && stream->fileClose != nullptr)
        stream->fileClose(stream->fileHandle, stream->fileUserData);
}

} // namespace SoundKit
