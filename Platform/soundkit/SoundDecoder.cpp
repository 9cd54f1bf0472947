// Decoding of sound bytes: WAV (20) and MPEG (13, 24) through libsndfile from
// memory, tracker modules (10, 12, 17, 21) through libxmp, raw data (16) as
// the record describes it; any other type is unsupported (25). Type 0 lets
// libsndfile recognise the container, then tries the file as a module.

#include "Platform/soundkit/SoundKitState.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>

namespace SoundKit
{

namespace
{
// A read cursor over the caller's bytes, which it does not own. They must outlive the SNDFILE
// opened on it. `position` stays within 0..size because Seek refuses other targets and Read stops
// at the end.
struct MemoryReader
{
    const unsigned char* bytes;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t GetLength(void* user)
{
    return static_cast<MemoryReader*>(user)->size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    MemoryReader& r = *static_cast<MemoryReader*>(user);
    // With size 100, an offset of -10 from the end gives 90. A target equal to the size is allowed
    // and means end of data; a refused one leaves the cursor where it was.
    sf_count_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? r.position + offset : r.size + offset;
    if (target < 0 || target > r.size)
        return -1;
    r.position = target;
    return r.position;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user)
{
    MemoryReader& r = *static_cast<MemoryReader*>(user);
    // Reads are cut short at the end: at position 96 of 100, a request for 16 bytes copies 4, and
    // the next one returns 0.
    sf_count_t n = r.size - r.position;
    if (count < n)
        n = count;
    if (n <= 0)
        return 0;
    std::memcpy(ptr, r.bytes + r.position, size_t(n));
    r.position += n;
    return n;
}

// Fills the write entry of the callback table; the file is opened for reading, so no bytes are
// accepted.
sf_count_t Write(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t Tell(void* user)
{
    return static_cast<MemoryReader*>(user)->position;
}

} // namespace

// 0 marks a format without a fixed sample width, which DecodeSound refuses for raw data.
int BytesPerSample(int format)
{
    switch (format)
    {
    case kFormatPCM8: return 1;
    case kFormatPCM16: return 2;
    case kFormatPCM24: return 3;
    case kFormatPCM32:
    case kFormatPCMFloat: return 4;
    default: return 0;
    }
}

namespace
{
// The stored format for a libsndfile subtype: integers keep their width,
// everything else (float, double, compressed) decodes to float.
int FormatForSubtype(int subtype)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return kFormatPCM8;
    case SF_FORMAT_PCM_16: return kFormatPCM16;
    case SF_FORMAT_PCM_24: return kFormatPCM24;
    case SF_FORMAT_PCM_32: return kFormatPCM32;
    default: return kFormatPCMFloat;
    }
}

// Stores the low `bytes` bytes, lowest first, the order ReadSample expects. -2 in two bytes
// becomes FE FF.
void StoreInt(unsigned char* p, int bytes, int32_t v)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

} // namespace

// Opens the bytes through the callbacks above, checks the container and limits, then decodes all
// samples into `sound`. Its fields are written only after the checks, so a refused file leaves it
// untouched for DecodeSound's second try as a module.
int DecodeWithSndfile(const unsigned char* bytes, size_t size, int type, Sound& sound)
{
    SF_VIRTUAL_IO io = {&GetLength, &Seek, &Read, &Write, &Tell};
    MemoryReader reader = {bytes, sf_count_t(size), 0};
    SF_INFO info;
    // libsndfile expects a zero format when opening a file for reading.
    std::memset(&info, 0, sizeof(info));
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (file == nullptr)
        return kSoundErrUnsupportedFormat;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool wantWav = type == kSoundTypeWAV;
    const bool wantMpeg = type == kSoundTypeMPEG || type == kSoundTypeAudioQueue;
    const bool isWav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
    const bool isMpeg = major == SF_FORMAT_MPEG;
    // The frame limit holds the total sample count to 2^31: a stereo file may report up to
    // 1073741824 frames. Zero frames is accepted.
    if ((wantWav && !isWav) || (wantMpeg && !isMpeg) || info.channels <= 0 || info.channels > 8 ||
        info.samplerate <= 0 || info.frames < 0 || info.frames > (sf_count_t(1) << 31) / info.channels)
    {
        sf_close(file);
        return kSoundErrUnsupportedFormat;
    }
    // A requested type is kept; for type 0 the container found decides, and one that is neither
    // MPEG nor WAV is recorded as 0.
    sound.type = type != kSoundTypeUnknown ? type : isMpeg ? kSoundTypeMPEG : isWav ? kSoundTypeWAV : 0;
    sound.channels = info.channels;
    sound.frequency = float(info.samplerate);
    sound.format = FormatForSubtype(info.format & SF_FORMAT_SUBMASK);
    const int width = BytesPerSample(sound.format);
    sound.bits = width * 8;

    // Read in blocks: MPEG streams may report no frame count, and a lying
    // header must not make us allocate what the data does not hold.
    const int blockFrames = 4096;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    sound.samples.clear();
    sound.frames = 0;
    for (;;)
    {
        sf_count_t got;
        if (sound.format == kFormatPCMFloat)
        {
            floats.resize(size_t(blockFrames) * info.channels);
            got = sf_readf_float(file, floats.data(), blockFrames);
        }
        else
        {
            ints.resize(size_t(blockFrames) * info.channels);
            got = sf_readf_int(file, ints.data(), blockFrames);
        }
        // The frame count comes from what was read, so a file cut short keeps the part that
        // decoded.
        if (got <= 0)
            break;
        const size_t count = size_t(got) * info.channels;
        const size_t at = sound.samples.size();
        sound.samples.resize(at + count * width);
        // Taken after the resize, which may move the buffer.
        unsigned char* out = &sound.samples[at];
        // A 16-bit sample 0x1234 arrives from libsndfile as 0x12340000, and the shift by 32 - 16
        // brings it back to 0x1234. Floats are copied unchanged.
        for (size_t i = 0; i < count; ++i)
        {
            if (sound.format == kFormatPCMFloat)
                std::memcpy(out + i * 4, &floats[i], 4);
            else // libsndfile scales every integer to the full 32-bit range
                StoreInt(out + i * width, width, ints[i] >> (32 - 8 * width));
        }
        sound.frames += unsigned(got);
        // Far beyond any clip; stops a stream that never ends.
        if (sound.samples.size() > (size_t(256) << 20))
            break;
    }
    sf_close(file);
    return kSoundOK;
}

// Raw data is handled first, then modules, then libsndfile. A null `info` means type 0, except
// that raw mode fails without it, since raw bytes carry no description of their own.
int DecodeSound(const unsigned char* bytes, size_t size, uint32_t mode, const CreateSoundInfo* info, Sound& sound)
{
    const int type = info != nullptr ? info->suggestedSoundType : kSoundTypeUnknown;
    if ((mode & kModeOpenRaw) != 0 || type == kSoundTypeRaw)
    {
        if (info == nullptr || info->channelCount <= 0 || info->channelCount > 8 || info->defaultFrequency <= 0)
            return kSoundErrFormat;
        const int width = BytesPerSample(info->format);
        if (width == 0)
            return kSoundErrFormat;
        sound.type = kSoundTypeRaw;
        sound.format = info->format;
        sound.channels = info->channelCount;
        sound.bits = width * 8;
        sound.frequency = float(info->defaultFrequency);
        // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo give 250 frames, and
        // 1000 bytes are copied.
        sound.frames = unsigned(size / (size_t(width) * sound.channels));
        sound.samples.assign(bytes, bytes + size_t(sound.frames) * width * sound.channels);
        return kSoundOK;
    }
    if (IsModuleType(type))
        return DecodeModule(bytes, size, type, sound);
    if (type != kSoundTypeUnknown && type != kSoundTypeWAV && type != kSoundTypeMPEG && type != kSoundTypeAudioQueue)
        return kSoundErrUnsupportedFormat;
    const int result = DecodeWithSndfile(bytes, size, type, sound);
    // Other errors are returned as they are, and a named type gets no second try.
    if (result == kSoundErrUnsupportedFormat && type == kSoundTypeUnknown)
        return DecodeModule(bytes, size, type, sound);
    return result;
}

// Replaces NaN and infinities with zero in place. Null data is a no-op, and one to three bytes
// left over at the end are not touched. The copies through memcpy allow data that is not aligned
// for float.
void ClearNonFiniteFloats(void* data, size_t bytes)
{
    unsigned char* p = static_cast<unsigned char*>(data);
    for (size_t at = 0; p != nullptr && at + 4 <= bytes; at += 4)
    {
        float v;
        std::memcpy(&v, p + at, 4);
        if (!std::isfinite(v))
            std::memset(p + at, 0, 4);
    }
}

// Returns one sample of channel `c` scaled to about -1..1. There is no bounds check: `frame` must
// be below sound.frames and `c` below sound.channels.
float ReadSample(const Sound& sound, unsigned int frame, int c)
{
    const unsigned char* p;
    switch (sound.format)
    {
    case kFormatPCM8:
        // 8-bit samples are signed here: 64 gives 0.5 and byte 0x80 gives -1.
        return int8_t(sound.samples[size_t(frame) * sound.channels + c]) * (1.0f / 128.0f);
    case kFormatPCM16:
        p = &sound.samples[(size_t(frame) * sound.channels + c) * 2];
        // Bytes 00 40 form 16384, which gives 0.5.
        return int16_t(uint16_t(p[0] | (p[1] << 8))) * (1.0f / 32768.0f);
    case kFormatPCM24:
    {
        p = &sound.samples[(size_t(frame) * sound.channels + c) * 3];
        // The three bytes go to the top of the word so that the shift down extends the sign: FF FF
        // FF becomes -1.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) * (1.0f / 8388608.0f);
    }
    case kFormatPCM32:
    {
        int32_t v;
        std::memcpy(&v, &sound.samples[(size_t(frame) * sound.channels + c) * 4], 4);
        return float(double(v) * (1.0 / 2147483648.0));
    }
    case kFormatPCMFloat:
    {
        float v;
        std::memcpy(&v, &sound.samples[(size_t(frame) * sound.channels + c) * 4], 4);
        // One bad sample becomes silence instead of spreading through the mix.
        return std::isfinite(v) ? v : 0.0f;
    }
    default: return 0.0f;
    }
}

} // namespace SoundKit
