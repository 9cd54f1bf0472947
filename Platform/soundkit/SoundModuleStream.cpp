// A tracker module streamed through the caller's file callbacks. libxmp
// loads a module only whole, so the stream gathers the file as it arrives,
// silent meanwhile, and once the size callback gives the file's size and
// all of it is in, renders it once through and plays it.

#include "Platform/soundkit/SoundKitState.h"

#include <algorithm>

namespace SoundKit
{

namespace
{
// As DecodeModule renders.
const int kModuleRate = 44100;
const size_t kGatherBytes = 16384;
} // namespace

int CreateModuleFileSound(KitState& kit, const char* name, uint32_t mode, const CreateSoundInfo& info, void* handle, void* userData,
                          Sound** sound)
{
    Sound* made = new Sound();
    made->type = info.suggestedSoundType;
    made->format = kFormatPCM16;
    made->channels = 2;
    made->bits = 16;
    made->frequency = float(kModuleRate);
    made->mode = mode;
    made->userData = info.userData;
    // Unknown until it is rendered, as an MPEG stream's.
    made->frames = 0x7FFFFFFFu;
    AttachFileStream(*made, name, info, handle, userData);
    made->stream->moduleType = info.suggestedSoundType;
    return AddFileStreamSound(kit, made, sound);
}

bool ReadModuleFileStream(KitState& kit, Sound& sound)
{
    UserStream& stream = *sound.stream;
    if (!stream.moduleRendered)
    {
        unsigned char buffer[kGatherBytes];
        for (;;)
        {
            unsigned int got = 0;
            stream.fileRead(stream.fileHandle, buffer, unsigned(sizeof(buffer)), &got, stream.fileUserData);
            got = std::min(got, unsigned(sizeof(buffer)));
            stream.moduleBytes.insert(stream.moduleBytes.end(), buffer, buffer + got);
            if (got < sizeof(buffer))
                break;
        }
        unsigned int size = 0xFFFFFFFFu;
        const bool complete = stream.fileSize != nullptr &&
                              stream.fileSize(stream.fileHandle, &size, stream.fileUserData) == 0 &&
                              size != 0xFFFFFFFFu && stream.moduleBytes.size() >= size;
        if (!complete)
            return PassDecodedFrames(kit, sound, 0, false);
        Sound rendered;
        const int result = DecodeModule(stream.moduleBytes.data(), stream.moduleBytes.size(), stream.moduleType,
                                        rendered);
        std::vector<unsigned char>().swap(stream.moduleBytes);
        stream.moduleRendered = true;
        if (result == kSoundOK)
            stream.pending = std::move(rendered.samples);
        else
            ReportStreamDecodeError(kit, sound);
    }
    return PassDecodedFrames(kit, sound, DecodedBytesWanted(kit, sound), true);
}

} // namespace SoundKit
