// The kit's system callback: on a change of output devices it selects the
// default device again; a streamed download it could not decode is logged.
// Runs on the kit's threads; touches only the log.

#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClipDownload.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <string>

int AudioManager::SystemCallback(SoundKit::System* system, int type, void* data)
{
    if (type == SoundKit::kSystemCallbackStreamDecodeError)
    {
        LogStreamDecodeError(static_cast<const AudioDownloadFile*>(data));
        return SoundKit::kSoundOK;
    }
    if (type != SoundKit::kSystemCallbackDeviceListChanged)
        return SoundKit::kSoundOK;
    int count = 0;
    int result = system->GetNumDrivers(&count);
    if (result != SoundKit::kSoundOK)
        return result;
    if (count == 0)
        return SoundKit::kSoundOK;
    result = system->SetDriver(0);
    if (result != SoundKit::kSoundOK)
    {
        const std::string message = std::string("FMOD failed to initialize default device...(") +
                                    SoundKit::SoundResultText(result) + ")";
        // The origin is the log line's own name, not this source file.
        LogMessageString(message, 0, "Runtime/Audio/AudioManager.Callbacks", 0, kErrorMode);
    }
    return result;
}
