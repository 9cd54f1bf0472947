// Tracker modules (IT 10, MOD 12, S3M 17, XM 21) rendered by libxmp into a
// 16-bit stereo sample at 44100 Hz, played once through: the song ends where
// it would loop back. A named type must match the file's own signature.

#include "Platform/soundkit/SoundKitState.h"

#include <xmp.h>

#include <cstring>

namespace SoundKit
{

namespace
{
const int kModuleRate = 44100;
// Far beyond any game's song; stops a module whose order never loops back.
const size_t kMaxModuleBytes = size_t(256) << 20;

bool HasBytes(const unsigned char* bytes, size_t size, size_t at, const char* text)
{
    const size_t n = std::strlen(text);
    return size >= at + n && std::memcmp(bytes + at, text, n) == 0;
}

// The type the file's signature names; MOD has many tags (and none in the
// oldest files), so it is what loads and is none of the others.
int SignatureType(const unsigned char* bytes, size_t size)
{
    if (HasBytes(bytes, size, 0, "IMPM"))
        return kSoundTypeIT;
    if (HasBytes(bytes, size, 0, "Extended Module: "))
        return kSoundTypeXM;
    if (HasBytes(bytes, size, 44, "SCRM"))
        return kSoundTypeS3M;
    return kSoundTypeMOD;
}
} // namespace

bool IsModuleType(int type)
{
    return type == kSoundTypeIT || type == kSoundTypeMOD || type == kSoundTypeS3M || type == kSoundTypeXM;
}

int DecodeModule(const unsigned char* bytes, size_t size, int type, Sound& sound)
{
    if (bytes == nullptr || size == 0 || size > size_t(0x7fffffff))
        return kSoundErrUnsupportedFormat;
    const int found = SignatureType(bytes, size);
    if (type != kSoundTypeUnknown && type != found)
        return kSoundErrUnsupportedFormat;

    xmp_context context = xmp_create_context();
    if (context == nullptr)
        return kSoundErrMemory;
    // libxmp's loader takes a non-const pointer but only reads through it.
    if (xmp_load_module_from_memory(context, const_cast<unsigned char*>(bytes), long(size)) != 0)
    {
        xmp_free_context(context);
        return kSoundErrUnsupportedFormat;
    }
    if (xmp_start_player(context, kModuleRate, 0) != 0)
    {
        xmp_release_module(context);
        xmp_free_context(context);
        return kSoundErrUnsupportedFormat;
    }

    sound.type = found;
    sound.format = kFormatPCM16;
    sound.channels = 2;
    sound.bits = 16;
    sound.frequency = float(kModuleRate);
    sound.samples.clear();
    sound.frames = 0;
    xmp_frame_info frame;
    while (xmp_play_frame(context) == 0)
    {
        xmp_get_frame_info(context, &frame);
        if (frame.loop_count > 0 || frame.buffer_size <= 0)
            break;
        const size_t at = sound.samples.size();
        sound.samples.resize(at + size_t(frame.buffer_size));
        std::memcpy(&sound.samples[at], frame.buffer, size_t(frame.buffer_size));
        if (sound.samples.size() > kMaxModuleBytes)
            break;
    }
    sound.frames = unsigned(sound.samples.size() / 4);
    sound.samples.resize(size_t(sound.frames) * 4);
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    return kSoundOK;
}

} // namespace SoundKit
