// User sounds and the recording drivers that fill them: devices a test adds
// and a WAV file standing for a microphone, each delivering its samples one
// mixed block at a time, looping.

#include "Platform/soundkit/SoundDeviceOutput.h"
#include "Platform/soundkit/SoundKitState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace SoundKit
{

namespace
{
const int kFileDeviceCaps = 0x10;

// Encodes one channel of one frame in the sound's own format. The frame must lie within
// sound.samples, as nothing here checks it.
void StoreSample(Sound& sound, unsigned int frame, int channel, float value)
{
    const float v = std::max(-1.0f, std::min(1.0f, value));
    const int width = BytesPerSample(sound.format);
    unsigned char* p = &sound.samples[(size_t(frame) * sound.channels + channel) * width];
    if (sound.format == kFormatPCMFloat)
    {
        std::memcpy(p, &v, 4);
        return;
    }
    // At 16 bits scale is 32768 and top 32767, so -1.0 stores as -32768 while 1.0 rounds to 32768
    // and is cut to 32767. The limits are 64-bit because at 32 bits the scale, 2^31, does not fit
    // an int32_t.
    const double scale = double(1u << (width * 8 - 1));
    const int64_t top = int64_t(scale) - 1;
    const int32_t stored = int32_t(std::max<int64_t>(-int64_t(scale), std::min(top, int64_t(std::lround(v * scale)))));
    // Low byte first, in two's complement: a 24-bit -2 becomes FE FF FF.
    for (int i = 0; i < width; ++i)
        p[i] = uint8_t(uint32_t(stored) >> (8 * i));
}

// The file's samples as mono floats (channels averaged); false when it
// cannot be read as a WAV file.
bool ReadRecordFile(const std::string& path, RecordDriver& driver)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    Sound sound;
    // A file with no frames counts as unreadable, so a driver made from a file always has samples
    // to loop over.
    if (DecodeWithSndfile(bytes.data(), bytes.size(), kSoundTypeWAV, sound) != kSoundOK || sound.frames == 0)
        return false;
    driver.samples.resize(sound.frames);
    for (unsigned int f = 0; f < sound.frames; ++f)
    {
        float sum = 0.0f;
        for (int c = 0; c < sound.channels; ++c)
            sum += ReadSample(sound, f, c);
        driver.samples[f] = sum / float(sound.channels);
    }
    driver.rate = int(sound.frequency);
    // The file offers one rate only; DeliverRecordings resamples it to whatever the sound uses.
    driver.minFrequency = driver.maxFrequency = driver.rate;
    return true;
}

// Runs apply on the driver at index with the kit lock held and returns its result, or an error
// without calling it. The reference may not outlive the call, since OpenRecordDrivers rebuilds the
// list.
template<class Apply>
int WithDriver(int index, Apply apply)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!kit.initialised)
        return kSoundErrNotInitialized;
    if (index < 0 || size_t(index) >= kit.recordDrivers.size())
        return kSoundErrInvalidParam;
    return apply(kit.recordDrivers[size_t(index)]);
}
} // namespace

// Makes either a plain sample, zeroed and then filled if there is a callback, or a stream with no
// samples of its own here. The checks all come before the allocation, so a refused call leaves
// nothing to free and *sound untouched.
int CreateUserSound(KitState& kit, uint32_t mode, const CreateSoundInfo* info, Sound** sound)
{
    if (info == nullptr || info->channelCount <= 0 || info->channelCount > 8 || info->defaultFrequency <= 0)
        return kSoundErrInvalidParam;
    const int width = BytesPerSample(info->format);
    if (width == 0)
        return kSoundErrFormat;
    Sound* made = new Sound();
    made->type = kSoundTypeRaw;
    made->format = info->format;
    made->channels = info->channelCount;
    made->bits = width * 8;
    made->frequency = float(info->defaultFrequency);
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames.
    made->frames = unsigned(info->length / (unsigned(width) * unsigned(made->channels)));
    made->mode = mode;
    made->userData = info->userData;
    // A stream holds only its ring.
    const bool streamed = info->pcmReadCallback != nullptr && (mode & kModeCreateStream) != 0;
    if (!streamed)
        made->samples.assign(size_t(made->frames) * width * made->channels, 0);
    if (info->pcmReadCallback != nullptr && !streamed)
        FillUserSound(*made, *info);
    MutexAutoLock lock(kit.lock);
    if (streamed)
        AttachUserStream(kit, *made, *info);
    // RecordStart accepts only sounds found in this list.
    kit.sounds.push_back(made);
    *sound = made;
    return kSoundOK;
}

// Rebuilds the list whose order gives the public driver indexes: test devices or else capture
// devices, then the microphone file last. Clearing it also forgets every recording target.
void OpenRecordDrivers(KitState& kit)
{
    kit.recordDrivers.clear();
    const TestHooks& hooks = GetTestHooks();
    for (int i = 0; i < hooks.recordDeviceCount; ++i)
    {
        const TestRecordDevice& device = hooks.recordDevices[i];
        RecordDriver driver;
        driver.name = device.name != nullptr ? device.name : "";
        driver.caps = device.caps;
        driver.minFrequency = device.minFrequency;
        driver.maxFrequency = device.maxFrequency;
        if (device.samples != nullptr)
            driver.samples.assign(device.samples, device.samples + device.sampleCount);
        // A rate of zero would make the read step zero and repeat one sample for ever.
        driver.rate = device.rate > 0 ? device.rate : 44100;
        kit.recordDrivers.push_back(driver);
    }
    // Tests that add devices hear only theirs.
    if (hooks.recordDeviceCount == 0)
        ListCaptureDevices(kit);
    if (kit.recordFile.empty())
        return;
    RecordDriver file;
    const size_t slash = kit.recordFile.find_last_of('/');
    file.name = slash == std::string::npos ? kit.recordFile : kit.recordFile.substr(slash + 1);
    file.caps = kFileDeviceCaps;
    // An unreadable file costs only its own driver; the others stay usable.
    if (ReadRecordFile(kit.recordFile, file))
        kit.recordDrivers.push_back(file);
    else
        std::fprintf(stderr, "sound kit: cannot read the microphone file %s\n", kit.recordFile.c_str());
}

// Drivers hold a bare pointer to their target, so this must run before the sound is deleted. The
// loop goes on after a match because RecordStart lets several drivers share one sound.
void StopRecordingInto(KitState& kit, const Sound* sound)
{
    for (RecordDriver& driver : kit.recordDrivers)
        if (driver.target == sound)
            driver.target = nullptr;
}

// Resamples each recording driver's looped samples into its target for one mixed block. Drivers
// marked capture are skipped, and a driver without samples records silence.
void DeliverRecordings(KitState& kit, unsigned int frames)
{
    for (RecordDriver& driver : kit.recordDrivers)
    {
        Sound* sound = driver.target;
        if (sound == nullptr || sound->frames == 0 || driver.capture)
            continue;
        // The block's time of the device at the sound's frequency.
        const unsigned int count = unsigned(std::lround(double(frames) * sound->frequency / kit.sampleRate));
        // Device samples per recorded frame: a 48000 Hz device into a 24000 Hz sound steps by 2,
        // and 1024 frames mixed at 48000 Hz record 512.
        const double step = double(driver.rate) / sound->frequency;
        for (unsigned int i = 0; i < count; ++i)
        {
            float value = 0.0f;
            if (!driver.samples.empty())
            {
                // Linear interpolation that wraps at the end: with 4 samples, position 3.25 gives
                // three quarters of the last and one quarter of the first. The fmod below keeps
                // the position under the size, so this index stays in range.
                const size_t at = size_t(driver.readPosition);
                const size_t next = (at + 1) % driver.samples.size();
                const float t = float(driver.readPosition - double(at));
                value = driver.samples[at] + (driver.samples[next] - driver.samples[at]) * t;
                driver.readPosition = std::fmod(driver.readPosition + step, double(driver.samples.size()));
            }
            // The target is null once this returns false, so another call would dereference it.
            if (!RecordValue(driver, value))
                break;
        }
    }
}

// Writes one mono value to all channels of the current frame and moves on. Needs a target with at
// least one frame; returns false when a one-shot recording has just filled it.
bool RecordValue(RecordDriver& driver, float value)
{
    Sound& sound = *driver.target;
    for (int c = 0; c < sound.channels; ++c)
        StoreSample(sound, driver.writePosition, c, value);
    if (++driver.writePosition < sound.frames)
        return true;
    driver.writePosition = 0;
    if (driver.loop)
        return true;
    // The end of a one-shot recording: IsRecording turns false and the position reads 0.
    driver.target = nullptr;
    return false;
}

int System::SetRecordFile(const char* path)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    // The path is read when the drivers are opened, so a later change would not reach the list.
    if (kit.initialised)
        return kSoundErrInitialized;
    kit.recordFile = path != nullptr ? path : "";
    return kSoundOK;
}

int System::GetRecordNumDrivers(int* count)
{
    if (count == nullptr)
        return kSoundErrInvalidParam;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!kit.initialised)
        return kSoundErrNotInitialized;
    *count = int(kit.recordDrivers.size());
    return kSoundOK;
}

int System::GetRecordDriverInfo(int index, char* name, int nameLength)
{
    if (name == nullptr || nameLength <= 0)
        return kSoundErrInvalidParam;
    return WithDriver(index, [name, nameLength](RecordDriver& driver) {
        // Cuts a long name to fit and always terminates it: a length of 4 turns "Microphone" into
        // "Mic".
        std::snprintf(name, size_t(nameLength), "%s", driver.name.c_str());
        return int(kSoundOK);
    });
}

int System::GetRecordDriverCaps(int index, int* caps, int* minFrequency, int* maxFrequency)
{
    return WithDriver(index, [caps, minFrequency, maxFrequency](RecordDriver& driver) {
        if (caps != nullptr)
            *caps = driver.caps;
        if (minFrequency != nullptr)
            *minFrequency = driver.minFrequency;
        if (maxFrequency != nullptr)
            *maxFrequency = driver.maxFrequency;
        return int(kSoundOK);
    });
}

// Claims the driver under the lock, then opens the capture device, if it is one, after the lock is
// released. Starting again on a busy driver replaces its target.
int System::RecordStart(int index, Sound* sound, bool loop)
{
    int result = kSoundOK;
    if (InjectedFailure("record start", &result))
        return result;
    KitState& kit = Kit();
    // A capture device opens anew at the sound's frequency, outside the kit
    // lock, which its thread takes.
    if (index >= 0)
        CloseCaptureDevice(kit, size_t(index));
    bool capture = false;
    int frequency = 0;
    result = WithDriver(index, [&kit, sound, loop, &capture, &frequency](RecordDriver& driver) {
        if (sound == nullptr || (sound->mode & kModeOpenUser) == 0 || sound->stream != nullptr ||
            std::find(kit.sounds.begin(), kit.sounds.end(), sound) == kit.sounds.end())
            return int(kSoundErrInvalidParam);
        driver.target = sound;
        driver.loop = loop;
        // Only the write position restarts; the device's read position carries on from where it
        // was.
        driver.writePosition = 0;
        // Copied out because the driver may not be touched once WithDriver has let go of the lock.
        capture = driver.capture;
        frequency = int(sound->frequency);
        return int(kSoundOK);
    });
    if (result != kSoundOK || !capture || OpenCaptureDevice(kit, size_t(index), frequency))
        return result;
    // Undoes the target set above, so a device that failed to open does not show as recording.
    RecordStop(index);
    return kSoundErrOutputInit;
}

int System::RecordStop(int index)
{
    const int result = WithDriver(index, [](RecordDriver& driver) {
        driver.target = nullptr;
        return int(kSoundOK);
    });
    // Closed after the lock is released, for the same reason as in RecordStart, and only once
    // WithDriver has accepted the index.
    if (result == kSoundOK)
        CloseCaptureDevice(Kit(), size_t(index));
    return result;
}

int System::IsRecording(int index, bool* recording)
{
    if (recording == nullptr)
        return kSoundErrInvalidParam;
    *recording = false;
    return WithDriver(index, [recording](RecordDriver& driver) {
        *recording = driver.target != nullptr;
        return int(kSoundOK);
    });
}

// Gives the frame to be written next, not a running total: it returns to 0 at each wrap, and also
// when a one-shot recording ends.
int System::GetRecordPosition(int index, unsigned int* position)
{
    if (position == nullptr)
        return kSoundErrInvalidParam;
    *position = 0;
    return WithDriver(index, [position](RecordDriver& driver) {
        *position = driver.writePosition;
        return int(kSoundOK);
    });
}

} // namespace SoundKit
