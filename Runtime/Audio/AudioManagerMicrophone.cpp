// The manager's microphone services: recording drivers by unique name, and
// recordings into a run-time clip named "Microphone".

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Settings/UserAuthorizationManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstdint>
#include <cstring>

namespace
{
const char* const kAudioManagerFile = "Runtime/Audio/AudioManager";
const int kMicrophoneAuthorization = 2;

// Gates listing and starting only; ending a recording, asking whether one runs and reading its
// position or the device's capabilities do not ask for it.
bool HasMicrophoneAuthorization()
{
    return GetUserAuthorizationManager().HasAuthorization(kMicrophoneAuthorization);
}

// The first capability bit found in the order 16-bit, 8-bit, 24-bit, 32-bit,
// float decides; none of them is 16-bit.
void RecordFormatFromCaps(int caps, int* format, int* bytesPerSample)
{
    // Row order is the priority, not bit order: caps 0x28 hold 0x20 and 0x08, and the 0x08 row
    // comes first, so the recording is 8-bit. Each byte count must match its format, since the
    // sound's length is computed from it.
    struct Row
    {
        int bit, format, bytes;
    };
    const Row rows[] = {{0x10, SoundKit::kFormatPCM16, 2}, {0x08, SoundKit::kFormatPCM8, 1},
                        {0x20, SoundKit::kFormatPCM24, 3}, {0x40, SoundKit::kFormatPCM32, 4},
                        {0x80, SoundKit::kFormatPCMFloat, 4}};
    for (const Row& row : rows)
        if ((caps & row.bit) != 0)
        {
            *format = row.format;
            *bytesPerSample = row.bytes;
            return;
        }
    *format = SoundKit::kFormatPCM16;
    *bytesPerSample = 2;
}
} // namespace

void LogAudioKitError(const char* message, int result)
{
    // The origin is the log line's own name, not this source file.
    LogMessageString(FormatString("%s. result=%d (%s)", message, result, SoundKit::SoundResultText(result)), 0,
                     kAudioManagerFile, 0, kErrorMode);
}

std::vector<std::string> AudioManager::GetRecordDevices()
{
    // Cleared before the checks, so a refused or failed listing leaves no stale indices behind and
    // the next lookup by name enumerates again.
    m_RecordDevices.clear();
    std::vector<std::string> names;
    if (m_System == nullptr || !HasMicrophoneAuthorization())
        return names;
    int count = 0;
    if (m_System->GetRecordNumDrivers(&count) != SoundKit::kSoundOK || count <= 0)
        return names;
    for (int i = 0; i < count; ++i)
    {
        char buffer[255];
        // Zeroed so that a query that writes nothing gives an empty name; the device is still
        // listed, which keeps its position in the result equal to its driver index.
        std::memset(buffer, 0, sizeof(buffer));
        m_System->GetRecordDriverInfo(i, buffer, int(sizeof(buffer)));
        buffer[sizeof(buffer) - 1] = '\0';
        std::string name = buffer;
        // Each try starts from the raw name, so suffixes do not pile up: three drivers called
        // "Mic" become "Mic", "Mic 1" and "Mic 2".
        for (int suffix = 1; m_RecordDevices.count(name) != 0; ++suffix)
            name = FormatString("%s %i", buffer, suffix);
        names.push_back(name);
        m_RecordDevices[name] = i;
    }
    return names;
}

int AudioManager::FindRecordingDeviceByName(const std::string& name)
{
    // A filled map is used as it stands, so the index is that of the last listing;
    // GetRecordDevices has to run again to pick up changed devices.
    if (m_RecordDevices.empty())
        GetRecordDevices();
    const auto found = m_RecordDevices.find(name);
    // 0 is also the first driver's index, so a caller cannot tell an unknown name from that
    // driver.
    return found != m_RecordDevices.end() ? found->second : 0;
}

// Needs a kit system, a positive length and a positive frequency; StartRecord checks all three
// before calling. Failures are logged here, and the sound returned is the caller's to release.
SoundKit::Sound* AudioManager::CreateRecordSound(int device, int lengthSeconds, int frequency)
{
    int caps = 0;
    int result = m_System->GetRecordDriverCaps(device, &caps, nullptr, nullptr);
    if (result != SoundKit::kSoundOK)
    {
        LogAudioKitError("Failed to get record driver caps", result);
        return nullptr;
    }
    int format = 0, bytesPerSample = 0;
    RecordFormatFromCaps(caps, &format, &bytesPerSample);
    // In 64 bits: a long recording at a high rate does not fit the kit's
    // 32-bit length, and must be refused rather than wrap to a short sound.
    const uint64_t bytes = uint64_t(bytesPerSample) * uint64_t(lengthSeconds) * uint64_t(frequency);
    // With 16-bit samples at 44100 Hz a second takes 88200 bytes, so 24347 seconds pass and 24348
    // are refused.
    if (bytes > 0x7FFFFFFFu)
    {
        // The origin is the log line's own name, not this source file.
        LogMessageString(FormatString("The recording is too long: %d seconds at %d Hz need more than 2147483647 bytes",
                                      lengthSeconds, frequency),
                         0, kAudioManagerFile, 0, kErrorMode);
        return nullptr;
    }
    SoundKit::CreateSoundInfo info;
    // Must come before the assignments, so that the fields not set below reach the kit as zero.
    std::memset(&info, 0, sizeof(info));
    info.size = int(sizeof(info));
    // Counted in bytes, not samples: 10 seconds at 44100 Hz in 16 bits give 882000.
    info.length = unsigned(bytes);
    info.channelCount = 1;
    info.defaultFrequency = frequency;
    info.format = format;
    SoundKit::Sound* sound = nullptr;
    result = m_System->CreateSound(nullptr, SoundKit::kModeOpenUser | SoundKit::kModeSoftware | SoundKit::kMode2D,
                                   &info, &sound);
    if (result != SoundKit::kSoundOK)
    {
        LogAudioKitError("Failed to create sound clip for recording", result);
        return nullptr;
    }
    return sound;
}

AudioClip* AudioManager::StartRecord(int device, bool loop, int lengthSeconds, int frequency)
{
    if (m_System == nullptr || !HasMicrophoneAuthorization())
        return nullptr;
    // A negative length or frequency would turn into a huge number in CreateRecordSound's unsigned
    // arithmetic, and zero would ask for an empty sound, so both are refused first.
    if (lengthSeconds <= 0)
    {
        // The origin is the log line's own name, not this source file.
        LogMessageString("Length of the recording must be greater than zero (0)", 0, kAudioManagerFile, 0, kErrorMode);
        return nullptr;
    }
    if (frequency <= 0)
    {
        // The origin is the log line's own name, not this source file.
        LogMessageString("Frequency must be greater than zero (0)", 0, kAudioManagerFile, 0, kErrorMode);
        return nullptr;
    }
    SoundKit::Sound* sound = CreateRecordSound(device, lengthSeconds, frequency);
    if (sound == nullptr)
        return nullptr;
    // Started before the clip is created, so a refusal has only the sound to undo.
    const int result = m_System->RecordStart(device, sound, loop);
    if (result != SoundKit::kSoundOK)
    {
        LogAudioKitError("Starting Microphone failed", result);
        // Nobody else holds the sound: release it rather than leak it.
        SoundKit::SoundRelease(sound);
        return nullptr;
    }
    AudioClip* clip = static_cast<AudioClip*>(
        Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->InitWithSound(sound);
    clip->SetName("Microphone");
    KeepAcrossLevelLoadsWhilePlaying(clip);
    return clip;
}

bool AudioManager::EndRecord(int device)
{
    if (m_System == nullptr)
        return false;
    m_System->RecordStop(device);
    return true;
}

bool AudioManager::IsRecording(int device)
{
    bool recording = false;
    if (m_System == nullptr || m_System->IsRecording(device, &recording) != SoundKit::kSoundOK)
        return false;
    return recording;
}

unsigned int AudioManager::GetRecordPosition(int device)
{
    unsigned int position = 0;
    // A failed query also gives 0, the same value as a recording still at its start.
    if (m_System == nullptr || m_System->GetRecordPosition(device, &position) != SoundKit::kSoundOK)
        return 0;
    return position;
}

void AudioManager::GetRecordDeviceCaps(int device, int* minFrequency, int* maxFrequency)
{
    int low = 0, high = 0;
    // A missing system takes the same path as a kit refusal, so it is logged too. The locals keep
    // the caller's values untouched until the query has succeeded.
    const int result = m_System != nullptr ? m_System->GetRecordDriverCaps(device, nullptr, &low, &high)
                                           : int(SoundKit::kSoundErrNotInitialized);
    if (result != SoundKit::kSoundOK)
    {
        LogAudioKitError("Failed to get record driver caps", result);
        return;
    }
    *minFrequency = low;
    *maxFrequency = high;
}
