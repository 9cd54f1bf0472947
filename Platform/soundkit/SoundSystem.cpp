// The kit system: lifecycle, settings, sounds, groups and DSP units.

#include "Platform/soundkit/SoundDeviceOutput.h"
#include "Platform/soundkit/SoundKitState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace SoundKit
{

namespace
{
TestHooks g_Hooks = {"", 0, 0, 0, nullptr, 0};

std::string g_FailOperation;

void* MixThreadMain(void*)
{
    KitState& kit = Kit();
    // The thread's own quit request comes from its destructor at exit.
    while (!kit.mixThreadQuit.load() && !kit.mixThread.IsQuitSignaled())
    {
        double blockSeconds;
        {
            MutexAutoLock lock(kit.lock);
            if (!kit.initialised || kit.stepped)
                blockSeconds = 0.01;
            else
            {
                MixBlock();
                blockSeconds = double(kit.dspBufferLength) / kit.sampleRate;
            }
        }
        Thread::Sleep(blockSeconds);
    }
    return nullptr;
}

void ReleaseGroupLocked(KitState& kit, ChannelGroup* group)
{
    for (ChannelSlot& slot : kit.channels)
        if (slot.inUse && slot.group == group)
            slot.group = kit.master != group ? kit.master : nullptr;
    for (ChannelGroup* child : group->children)
        child->parent = kit.master != group ? kit.master : nullptr;
    if (group->parent != nullptr)
    {
        std::vector<ChannelGroup*>& siblings = group->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
        if (kit.master != group)
            for (ChannelGroup* child : group->children)
                kit.master->children.push_back(child);
    }
    for (DSP* dsp : group->dsps)
        dsp->group = nullptr;
    kit.groups.erase(std::remove(kit.groups.begin(), kit.groups.end(), group), kit.groups.end());
    delete group;
}

void ReleaseSoundLocked(KitState& kit, Sound* sound)
{
    StopRecordingInto(kit, sound);
    for (ChannelSlot& slot : kit.channels)
        if (slot.inUse && slot.sound == sound)
            FreeChannel(slot);
    kit.sounds.erase(std::remove(kit.sounds.begin(), kit.sounds.end(), sound), kit.sounds.end());
    CloseFileStream(*sound);
    delete sound;
}

// Stops mixing, ends every channel, releases every sound and group, and
// finishes the output file. The kit lock is not held: the mixing thread takes it.
void CloseLocked(KitState& kit)
{
    ClosePlaybackDevice(kit);
    CloseCaptureDevices(kit);
    StopStreamThread(kit);
    if (kit.mixThread.IsRunning() || kit.initialised)
    {
        kit.mixThreadQuit.store(true);
        if (kit.mixThread.IsRunning())
            kit.mixThread.WaitForExit();
    }
    MutexAutoLock lock(kit.lock);
    for (ChannelSlot& slot : kit.channels)
        if (slot.inUse)
            FreeChannel(slot);
    kit.channels.clear();
    while (!kit.sounds.empty())
        ReleaseSoundLocked(kit, kit.sounds.back());
    while (!kit.groups.empty())
    {
        ChannelGroup* group = kit.groups.back();
        kit.groups.pop_back();
        delete group;
    }
    for (DSP* dsp : kit.dsps)
        delete dsp;
    kit.dsps.clear();
    for (Reverb3D* reverb : kit.reverbs)
        delete reverb;
    kit.reverbs.clear();
    kit.master = nullptr;
    kit.wavFile.Close();
    kit.initialised = false;
}
} // namespace

namespace
{
// A process that ends without closing the kit (a benchmark, a tool) still
// stops and joins the kit's threads and completes its mix file: handlers
// registered with atexit after the state was made run before its destructor.
void CloseKitAtExit()
{
    CloseLocked(Kit());
}
} // namespace

KitState& Kit()
{
    static KitState kit;
    static const bool closesAtExit = std::atexit(&CloseKitAtExit) == 0;
    (void)closesAtExit;
    return kit;
}

System* GetInitialisedSystem()
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    return kit.initialised ? kit.system : nullptr;
}

TestHooks& GetTestHooks()
{
    return g_Hooks;
}

void ResetTestHooks()
{
    g_Hooks = TestHooks{"", 0, 0, 0, nullptr, 0};
}

size_t GetLiveSoundCount()
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    return kit.sounds.size();
}

bool InjectedFailure(const char* operation, int* result)
{
    if (g_Hooks.failOperation == nullptr || std::strcmp(g_Hooks.failOperation, operation) != 0)
        return false;
    *result = g_Hooks.failCode != 0 ? g_Hooks.failCode : kSoundErrInjected;
    return true;
}

const char* SoundResultText(int result)
{
    switch (result)
    {
    case kSoundOK: return "No errors. ";
    case kSoundErrBadCommand: return "Tried to call a function on a data type that does not allow this type of functionality. ";
    case kSoundErrChannelAlloc: return "Error trying to allocate a channel. ";
    case kSoundErrFileBad: return "Error loading file. ";
    case kSoundErrFileNotFound: return "File not found. ";
    case kSoundErrFormat: return "Unsupported file or audio format. ";
    case kSoundErrInitialized: return "Cannot call this command after the system has been initialized. ";
    case kSoundErrNotInitialized: return "This command failed because the system was not initialized. ";
    case kSoundErrUnsupportedFormat: return "Unsupported file or audio format. ";
    case kSoundErrInvalidHandle: return "An invalid object handle was used. ";
    case kSoundErrInvalidParam: return "An invalid parameter was passed to this function. ";
    case kSoundErrMemory: return "Not enough memory or resources. ";
    case kSoundErrOutputInit: return "Error initializing output device. ";
    case kSoundErrOutputFile: return "Error writing the output file. ";
    case kSoundErrInjected: return "Failure injected by a test. ";
    default: return "Unknown error. ";
    }
}

int CreateSystem(System** system)
{
    int result;
    if (system == nullptr)
        return kSoundErrInvalidParam;
    *system = nullptr;
    if (InjectedFailure("create system", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (kit.system != nullptr)
        return kSoundErrInitialized;
    kit.system = new System();
    kit.outputType = kOutputAuto;
    kit.speakerMode = 2;
    kit.dspBufferLength = 1024;
    kit.dspBufferCount = 4;
    kit.sampleRate = 44100;
    kit.dspClock = 0;
    kit.stepped = false;
    kit.steppedSeconds = 0.0;
    kit.outputPath.clear();
    kit.recordFile.clear();
    *system = kit.system;
    return kSoundOK;
}

int System::Release()
{
    KitState& kit = Kit();
    CloseLocked(kit);
    MutexAutoLock lock(kit.lock);
    kit.system = nullptr;
    delete this;
    return kSoundOK;
}

int System::GetNumDrivers(int* count)
{
    int result;
    if (InjectedFailure("get num drivers", &result))
        return result;
    // With the mix going to a file no device is reported, so the no-sound
    // output runs.
    KitState& kit = Kit();
    bool toFile;
    {
        MutexAutoLock lock(kit.lock);
        toFile = !kit.outputPath.empty();
    }
    *count = toFile ? 0 : CountPlaybackDevices();
    return kSoundOK;
}

int System::SetOutput(int outputType)
{
    int result;
    if (InjectedFailure("set output", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (kit.initialised)
        return kSoundErrInitialized;
    if (outputType != kOutputAuto && outputType != kOutputNoSound)
        return kSoundErrInvalidParam;
    kit.outputType = outputType;
    return kSoundOK;
}

int System::GetDriver(int* driver)
{
    *driver = 0;
    return kSoundOK;
}

int System::SetDriver(int driver)
{
    int result;
    if (InjectedFailure("set driver", &result))
        return result;
    return driver == 0 ? kSoundOK : kSoundErrInvalidParam;
}

int System::GetDriverCaps(int, int* caps, int* minFrequency, int* maxFrequency, int* speakerMode)
{
    int result;
    if (InjectedFailure("get driver caps", &result))
        return result;
    if (caps != nullptr)
        *caps = 0;
    if (minFrequency != nullptr)
        *minFrequency = 8000;
    if (maxFrequency != nullptr)
        *maxFrequency = 192000;
    if (speakerMode != nullptr)
        *speakerMode = g_Hooks.driverSpeakerMode != 0 ? g_Hooks.driverSpeakerMode : 2;
    return kSoundOK;
}

int System::SetSpeakerMode(int mode)
{
    int result;
    if (InjectedFailure("set speaker mode", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (kit.initialised)
        return kSoundErrInitialized;
    if (mode < 0 || mode > 9)
        return kSoundErrInvalidParam;
    kit.speakerMode = mode;
    return kSoundOK;
}

int System::GetSpeakerMode(int* mode)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    *mode = kit.speakerMode;
    return kSoundOK;
}

int System::SetDSPBufferSize(unsigned int length, int count)
{
    int result;
    if (InjectedFailure("set dsp buffer size", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (kit.initialised)
        return kSoundErrInitialized;
    if (length < 64 || length > 16384 || count < 2)
        return kSoundErrInvalidParam;
    kit.dspBufferLength = length;
    kit.dspBufferCount = count;
    return kSoundOK;
}

int System::GetDSPBufferSize(unsigned int* length, int* count)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (length != nullptr)
        *length = kit.dspBufferLength;
    if (count != nullptr)
        *count = kit.dspBufferCount;
    return kSoundOK;
}

int System::SetSoftwareFormat(int sampleRate, int, int, int, int)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (kit.initialised)
        return kSoundErrInitialized;
    if (sampleRate < 8000 || sampleRate > 192000)
        return kSoundErrInvalidParam;
    kit.sampleRate = sampleRate;
    return kSoundOK;
}

int System::GetSoftwareFormat(int* sampleRate, int* format, int* outputChannels, int* maxInputChannels, int* resampler,
                              int* bits)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (sampleRate != nullptr)
        *sampleRate = kit.sampleRate;
    if (format != nullptr)
        *format = kFormatPCMFloat;
    if (outputChannels != nullptr)
        *outputChannels = 2;
    if (maxInputChannels != nullptr)
        *maxInputChannels = 6;
    if (resampler != nullptr)
        *resampler = 1;
    if (bits != nullptr)
        *bits = 32;
    return kSoundOK;
}

int System::Init(int maxChannels, unsigned int, const void*)
{
    int result;
    if (InjectedFailure("init", &result))
        return result;
    KitState& kit = Kit();
    {
        MutexAutoLock lock(kit.lock);
        if (kit.initialised)
            return kSoundErrInitialized;
        if (maxChannels <= 0 || maxChannels > 4093)
            return kSoundErrInvalidParam;
        if (g_Hooks.channelLimit > 0)
            maxChannels = g_Hooks.channelLimit;
        kit.channels.assign(size_t(maxChannels), ChannelSlot());
        kit.master = new ChannelGroup();
        kit.master->name = "ChannelGroup master";
        kit.groups.push_back(kit.master);
        // A mix file that cannot be made is reported by GetOutputFileResult;
        // the kit still mixes.
        kit.wavFile.ClearFailure();
        if (!kit.outputPath.empty())
            kit.wavFile.Open(kit.outputPath, kit.sampleRate, 2);
        OpenRecordDrivers(kit);
        kit.initialised = true;
        kit.mixThreadQuit.store(false);
    }
    bool device = false;
    if (kit.outputType == kOutputAuto && kit.outputPath.empty() && CountPlaybackDevices() > 0)
        device = OpenPlaybackDevice(kit);
    if (device)
    {
        // The device's clock paces the mix; game-time stepping would mix twice.
        MutexAutoLock lock(kit.lock);
        kit.stepped = false;
        return kSoundOK;
    }
    kit.mixThread.SetName("SoundKitMixer");
    kit.mixThread.Run(&MixThreadMain, nullptr);
    return kSoundOK;
}

int System::Close()
{
    CloseLocked(Kit());
    return kSoundOK;
}

int System::Update()
{
    int result;
    if (InjectedFailure("update", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!kit.initialised)
        return kSoundErrNotInitialized;
    if (kit.stepped)
    {
        const uint64_t due = uint64_t(kit.steppedSeconds * kit.sampleRate + 0.5);
        while (kit.dspClock + kit.dspBufferLength <= due)
        {
            WaitForUserStreams(kit);
            MixBlock();
        }
    }
    return kSoundOK;
}

int System::SetStreamBufferSize(unsigned int size, int unit)
{
    int result;
    if (InjectedFailure("set stream buffer size", &result))
        return result;
    if (size == 0 || (unit != kTimeUnitRawBytes && unit != kTimeUnitMilliseconds && unit != kTimeUnitPCM))
        return kSoundErrInvalidParam;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    kit.streamBufferSize = size;
    kit.streamBufferUnit = unit;
    return kSoundOK;
}

int System::GetStreamBufferSize(unsigned int* size, int* unit)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (size != nullptr)
        *size = kit.streamBufferSize;
    if (unit != nullptr)
        *unit = kit.streamBufferUnit;
    return kSoundOK;
}

int System::SetCallback(SystemCallback callback)
{
    int result;
    if (InjectedFailure("set callback", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    kit.systemCallback = callback;
    return kSoundOK;
}

int System::Set3DRolloffCallback(RolloffCallback callback)
{
    int result;
    if (InjectedFailure("set 3d rolloff callback", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    kit.rolloffCallback = callback;
    return kSoundOK;
}

int System::Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    kit.dopplerScale = dopplerScale;
    kit.distanceFactor = distanceFactor;
    kit.rolloffScale = rolloffScale;
    return kSoundOK;
}

int System::Set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                    const Vector* forward, const Vector* up)
{
    if (listener != 0)
        return kSoundErrInvalidParam;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (position != nullptr)
        kit.listenerPosition = *position;
    if (velocity != nullptr)
        kit.listenerVelocity = *velocity;
    if (forward != nullptr)
        kit.listenerForward = *forward;
    if (up != nullptr)
        kit.listenerUp = *up;
    return kSoundOK;
}

int System::Get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up)
{
    if (listener != 0)
        return kSoundErrInvalidParam;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (position != nullptr)
        *position = kit.listenerPosition;
    if (velocity != nullptr)
        *velocity = kit.listenerVelocity;
    if (forward != nullptr)
        *forward = kit.listenerForward;
    if (up != nullptr)
        *up = kit.listenerUp;
    return kSoundOK;
}

int System::SetOutputFile(const char* path)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (kit.initialised)
        return kSoundErrInitialized;
    kit.outputPath = path != nullptr ? path : "";
    return kSoundOK;
}

int System::GetOutputFileResult(std::string* reason)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!kit.wavFile.Failed())
        return kSoundOK;
    if (reason != nullptr)
        *reason = kit.wavFile.GetError();
    return kSoundErrOutputFile;
}

int System::SetSteppedClock(bool stepped)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    kit.stepped = stepped;
    return kSoundOK;
}

int System::GetSteppedClock(bool* stepped)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    *stepped = kit.stepped;
    return kSoundOK;
}

int System::AdvanceSteppedClock(double seconds)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (seconds > 0.0)
        kit.steppedSeconds += seconds;
    return kSoundOK;
}

int System::MixBlocks(int count)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!kit.initialised)
        return kSoundErrNotInitialized;
    for (int i = 0; i < count; ++i)
    {
        WaitForUserStreams(kit);
        MixBlock();
    }
    return kSoundOK;
}

int System::LockDSP()
{
    Kit().lock.Lock();
    return kSoundOK;
}

int System::UnlockDSP()
{
    Kit().lock.Unlock();
    return kSoundOK;
}

int System::GetDSPClock(unsigned int* high, unsigned int* low)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    *high = unsigned(kit.dspClock >> 32);
    *low = unsigned(kit.dspClock & 0xFFFFFFFFu);
    return kSoundOK;
}

int System::CreateSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound)
{
    int result;
    if (sound == nullptr || (nameOrData == nullptr && (mode & kModeOpenUser) == 0))
        return kSoundErrInvalidParam;
    *sound = nullptr;
    if (InjectedFailure("create sound", &result))
        return result;
    KitState& kit = Kit();
    {
        MutexAutoLock lock(kit.lock);
        if (!kit.initialised)
            return kSoundErrNotInitialized;
    }
    if ((mode & kModeOpenUser) != 0)
        return CreateUserSound(kit, mode, info, sound);
    const bool callbacks = info != nullptr && info->fileOpen != nullptr;
    if (callbacks && (mode & kModeCreateStream) != 0)
        return CreateFileCallbackSound(kit, nameOrData, mode, *info, sound);
    // Decoding runs outside the kit lock so a loading thread does not stall the mixer.
    std::vector<unsigned char> fileBytes;
    const unsigned char* bytes;
    size_t size;
    if (callbacks)
    {
        result = ReadFileThroughCallbacks(nameOrData, *info, fileBytes);
        if (result != kSoundOK)
            return result;
        bytes = fileBytes.data();
        size = fileBytes.size();
    }
    else if ((mode & kModeOpenMemory) != 0)
    {
        if (info == nullptr)
            return kSoundErrInvalidParam;
        bytes = reinterpret_cast<const unsigned char*>(nameOrData);
        size = info->length;
    }
    else
    {
        std::FILE* file = std::fopen(nameOrData, "rb");
        if (file == nullptr)
            return kSoundErrFileNotFound;
        std::fseek(file, 0, SEEK_END);
        const long fileSize = std::ftell(file);
        const unsigned long offset = info != nullptr ? info->fileOffset : 0;
        unsigned long length = info != nullptr && info->length != 0 ? info->length : 0;
        if (fileSize < 0 || offset > unsigned(fileSize))
        {
            std::fclose(file);
            return kSoundErrFileBad;
        }
        if (length == 0 || offset + length > unsigned(fileSize))
            length = unsigned(fileSize) - offset;
        fileBytes.resize(length);
        std::fseek(file, long(offset), SEEK_SET);
        const size_t got = std::fread(fileBytes.data(), 1, length, file);
        std::fclose(file);
        if (got != length)
            return kSoundErrFileBad;
        bytes = fileBytes.data();
        size = fileBytes.size();
    }
    Sound* made = new Sound();
    result = DecodeSound(bytes, size, mode, info, *made);
    if (result != kSoundOK)
    {
        delete made;
        return result;
    }
    made->mode = mode;
    if (made->format == kFormatPCMFloat)
        ClearNonFiniteFloats(made->samples.data(), made->samples.size());
    if ((mode & kModeCreateCompressedSample) != 0)
        made->encodedBytes = size;
    if (info != nullptr)
        made->userData = info->userData;
    MutexAutoLock lock(kit.lock);
    if (!kit.initialised)
    {
        delete made;
        return kSoundErrNotInitialized;
    }
    kit.sounds.push_back(made);
    *sound = made;
    return kSoundOK;
}

namespace
{
// A fresh slot for a new channel (channelIndex -1: the first free one); its
// handle, or 0 (kit lock held).
ChannelSlot* StartChannel(KitState& kit, int channelIndex, bool paused, Channel* channel, int* result)
{
    size_t index = kit.channels.size();
    *result = kSoundOK;
    if (channelIndex >= 0)
    {
        if (size_t(channelIndex) >= kit.channels.size())
        {
            *result = kSoundErrInvalidParam;
            return nullptr;
        }
        index = size_t(channelIndex);
        if (kit.channels[index].inUse)
            FreeChannel(kit.channels[index]);
    }
    else
    {
        for (size_t i = 0; i < kit.channels.size(); ++i)
            if (!kit.channels[i].inUse)
            {
                index = i;
                break;
            }
    }
    if (index == kit.channels.size())
    {
        *result = kSoundErrChannelAlloc;
        return nullptr;
    }
    ChannelSlot& slot = kit.channels[index];
    const uint32_t generation = slot.generation;
    slot = ChannelSlot();
    slot.generation = generation;
    slot.inUse = true;
    slot.group = kit.master;
    slot.paused = paused;
    slot.startClock = kit.dspClock;
    *channel = (generation << 12) | uint32_t(index + 1);
    return &slot;
}
} // namespace

int System::PlaySound(int channelIndex, Sound* sound, bool paused, Channel* channel)
{
    int result;
    if (channel == nullptr || sound == nullptr)
        return kSoundErrInvalidParam;
    *channel = 0;
    if (InjectedFailure("play sound", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!kit.initialised)
        return kSoundErrNotInitialized;
    if (std::find(kit.sounds.begin(), kit.sounds.end(), sound) == kit.sounds.end())
        return kSoundErrInvalidParam;
    ChannelSlot* slot = StartChannel(kit, channelIndex, paused, channel, &result);
    if (slot == nullptr)
        return result;
    slot->sound = sound;
    slot->frequency = sound->frequency;
    if (sound->stream != nullptr)
        RestartUserStream(*sound, 0);
    slot->mode = sound->mode & (kModeLoopOff | kModeLoopNormal | kMode2D | kMode3D);
    return kSoundOK;
}

int System::PlayDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel)
{
    int result;
    if (channel == nullptr || dsp == nullptr)
        return kSoundErrInvalidParam;
    *channel = 0;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (!kit.initialised)
        return kSoundErrNotInitialized;
    if (std::find(kit.dsps.begin(), kit.dsps.end(), dsp) == kit.dsps.end() || dsp->group != nullptr ||
        dsp->channel != 0)
        return kSoundErrInvalidParam;
    ChannelSlot* slot = StartChannel(kit, channelIndex, paused, channel, &result);
    if (slot == nullptr)
        return result;
    slot->sourceDSP = dsp;
    slot->frequency = float(kit.sampleRate);
    slot->mode = kMode2D | kModeLoopNormal;
    return kSoundOK;
}

int System::CreateDSP(const DSPDescription* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return kSoundErrInvalidParam;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    DSP* made = new DSP();
    made->description = *description;
    kit.dsps.push_back(made);
    *dsp = made;
    return kSoundOK;
}

int System::CreateDSPByType(int type, DSP** dsp)
{
    if (dsp == nullptr)
        return kSoundErrInvalidParam;
    *dsp = nullptr;
    std::unique_ptr<SoundEffect> effect = CreateSoundEffect(type);
    if (effect == nullptr)
        return kSoundErrUnsupportedFormat;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    DSP* made = new DSP();
    made->effect = std::move(effect);
    kit.dsps.push_back(made);
    *dsp = made;
    return kSoundOK;
}

int System::GetMasterChannelGroup(ChannelGroup** group)
{
    int result;
    *group = nullptr;
    if (InjectedFailure("get master channel group", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (kit.master == nullptr)
        return kSoundErrNotInitialized;
    *group = kit.master;
    return kSoundOK;
}

int System::CreateChannelGroup(const char* name, ChannelGroup** group)
{
    int result;
    *group = nullptr;
    if (InjectedFailure("create channel group", &result))
        return result;
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (kit.master == nullptr)
        return kSoundErrNotInitialized;
    ChannelGroup* made = new ChannelGroup();
    made->name = name != nullptr ? name : "";
    made->parent = kit.master;
    kit.master->children.push_back(made);
    kit.groups.push_back(made);
    *group = made;
    return kSoundOK;
}

int SoundRelease(Sound* sound)
{
    KitState& kit = Kit();
    // Waits for a read of the stream thread, which may be reading this sound.
    MutexAutoLock serving(kit.streamLock);
    MutexAutoLock lock(kit.lock);
    if (std::find(kit.sounds.begin(), kit.sounds.end(), sound) == kit.sounds.end())
        return kSoundErrInvalidParam;
    ReleaseSoundLocked(kit, sound);
    return kSoundOK;
}

int SoundGetLength(Sound* sound, unsigned int* length, int unit)
{
    if (sound == nullptr || length == nullptr)
        return kSoundErrInvalidParam;
    if (unit == kTimeUnitPCM)
        *length = sound->frames;
    else if (unit == kTimeUnitMilliseconds)
        *length = unsigned(double(sound->frames) * 1000.0 / sound->frequency);
    else if (unit == kTimeUnitRawBytes)
        *length = sound->stream != nullptr ? sound->frames * unsigned(BytesPerSample(sound->format) * sound->channels)
                                           : unsigned(sound->samples.size());
    else
        return kSoundErrInvalidParam;
    return kSoundOK;
}

int SoundGetFormat(Sound* sound, int* type, int* format, int* channels, int* bits)
{
    if (sound == nullptr)
        return kSoundErrInvalidParam;
    if (type != nullptr)
        *type = sound->type;
    if (format != nullptr)
        *format = sound->format;
    if (channels != nullptr)
        *channels = sound->channels;
    if (bits != nullptr)
        *bits = sound->bits;
    return kSoundOK;
}

int SoundGetDefaults(Sound* sound, float* frequency, float* volume, float* pan, int* priority)
{
    if (sound == nullptr)
        return kSoundErrInvalidParam;
    if (frequency != nullptr)
        *frequency = sound->frequency;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return kSoundOK;
}

int SoundGetMode(Sound* sound, uint32_t* mode)
{
    if (sound == nullptr)
        return kSoundErrInvalidParam;
    *mode = sound->mode;
    return kSoundOK;
}

int SoundSetMode(Sound* sound, uint32_t mode)
{
    if (sound == nullptr)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    if ((mode & (kModeLoopOff | kModeLoopNormal)) != 0)
        sound->mode = (sound->mode & ~uint32_t(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
    if ((mode & (kMode2D | kMode3D)) != 0)
        sound->mode = (sound->mode & ~uint32_t(kMode2D | kMode3D)) | (mode & (kMode2D | kMode3D));
    return kSoundOK;
}

int SoundGetMemoryUsed(Sound* sound, unsigned int* bytes)
{
    if (sound == nullptr)
        return kSoundErrInvalidParam;
    *bytes = unsigned(sizeof(Sound) + (sound->encodedBytes != 0 ? sound->encodedBytes : sound->samples.size()));
    return kSoundOK;
}

int SoundLock(Sound* sound, unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
              unsigned int* len2)
{
    if (sound == nullptr || ptr1 == nullptr || len1 == nullptr)
        return kSoundErrInvalidParam;
    int result;
    if (InjectedFailure("lock", &result))
        return result;
    if (sound->stream != nullptr)
        return kSoundErrBadCommand; // a stream's samples are a passing ring
    const size_t size = sound->samples.size();
    if (size == 0 || offset >= size || length > size)
        return kSoundErrInvalidParam;
    Kit().lock.Lock(); // released by SoundUnlock
    *ptr1 = &sound->samples[offset];
    if (size_t(offset) + length <= size)
    {
        *len1 = length;
        if (ptr2 != nullptr)
            *ptr2 = nullptr;
        if (len2 != nullptr)
            *len2 = 0;
    }
    else
    {
        *len1 = unsigned(size - offset);
        if (ptr2 != nullptr)
            *ptr2 = sound->samples.data();
        if (len2 != nullptr)
            *len2 = unsigned(length - *len1);
    }
    return kSoundOK;
}

int SoundUnlock(Sound* sound, void* ptr1, void* ptr2, unsigned int len1, unsigned int len2)
{
    if (sound == nullptr)
        return kSoundErrInvalidParam;
    if (sound->format == kFormatPCMFloat)
    {
        ClearNonFiniteFloats(ptr1, len1);
        ClearNonFiniteFloats(ptr2, len2);
    }
    Kit().lock.Unlock();
    return kSoundOK;
}

int SoundSetUserData(Sound* sound, void* userData)
{
    if (sound == nullptr)
        return kSoundErrInvalidParam;
    sound->userData = userData;
    return kSoundOK;
}

int SoundGetUserData(Sound* sound, void** userData)
{
    if (sound == nullptr)
        return kSoundErrInvalidParam;
    *userData = sound->userData;
    return kSoundOK;
}

int GroupRelease(ChannelGroup* group)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    if (group == nullptr || std::find(kit.groups.begin(), kit.groups.end(), group) == kit.groups.end())
        return kSoundErrInvalidParam;
    if (group == kit.master)
        kit.master = nullptr;
    ReleaseGroupLocked(kit, group);
    return kSoundOK;
}

int GroupSetVolume(ChannelGroup* group, float volume)
{
    if (group == nullptr)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    group->volume = volume;
    return kSoundOK;
}

int GroupGetVolume(ChannelGroup* group, float* volume)
{
    if (group == nullptr)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    *volume = group->volume;
    return kSoundOK;
}

int GroupAddGroup(ChannelGroup* parent, ChannelGroup* child)
{
    if (parent == nullptr || child == nullptr || parent == child)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    for (ChannelGroup* up = parent; up != nullptr; up = up->parent)
        if (up == child)
            return kSoundErrInvalidParam; // would make a cycle
    if (child->parent != nullptr)
    {
        std::vector<ChannelGroup*>& siblings = child->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->parent = parent;
    parent->children.push_back(child);
    return kSoundOK;
}

int GroupGetParentGroup(ChannelGroup* group, ChannelGroup** parent)
{
    if (group == nullptr)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    *parent = group->parent;
    return kSoundOK;
}

int GroupAddDSP(ChannelGroup* group, DSP* dsp)
{
    if (group == nullptr || dsp == nullptr)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    if (dsp->group != nullptr || dsp->channel != 0)
        return kSoundErrBadCommand;
    dsp->group = group;
    group->dsps.push_back(dsp);
    return kSoundOK;
}

int DSPRemove(DSP* dsp)
{
    if (dsp == nullptr)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    std::vector<DSP*>* list = nullptr;
    if (dsp->group != nullptr)
        list = &dsp->group->dsps;
    else if (ChannelSlot* slot = FindChannel(dsp->channel))
        list = &slot->dsps;
    if (list != nullptr)
        list->erase(std::remove(list->begin(), list->end(), dsp), list->end());
    dsp->group = nullptr;
    dsp->channel = 0;
    return kSoundOK;
}

int DSPRelease(DSP* dsp)
{
    if (dsp == nullptr)
        return kSoundErrInvalidParam;
    DSPRemove(dsp);
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    // A channel playing the unit ends with it.
    for (ChannelSlot& slot : kit.channels)
        if (slot.inUse && slot.sourceDSP == dsp)
            FreeChannel(slot);
    kit.dsps.erase(std::remove(kit.dsps.begin(), kit.dsps.end(), dsp), kit.dsps.end());
    delete dsp;
    return kSoundOK;
}

int DSPSetBypass(DSP* dsp, bool bypass)
{
    if (dsp == nullptr)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    dsp->bypass = bypass;
    return kSoundOK;
}

int DSPGetUserData(DSP* dsp, void** userData)
{
    if (dsp == nullptr)
        return kSoundErrInvalidParam;
    *userData = dsp->description.userData;
    return kSoundOK;
}

int DSPSetParameter(DSP* dsp, int index, float value)
{
    if (dsp == nullptr)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    if (dsp->effect == nullptr || index < 0 || index >= dsp->effect->GetParameterCount())
        return kSoundErrInvalidParam;
    dsp->effect->SetParameter(index, value);
    return kSoundOK;
}

int DSPGetParameter(DSP* dsp, int index, float* value)
{
    if (dsp == nullptr || value == nullptr)
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    if (dsp->effect == nullptr || index < 0 || index >= dsp->effect->GetParameterCount())
        return kSoundErrInvalidParam;
    *value = dsp->effect->GetParameter(index);
    return kSoundOK;
}

} // namespace SoundKit
