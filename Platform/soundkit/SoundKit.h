#pragma once
// Our sound kit: a software mixer with sounds decoded by libsndfile, channel
// groups as a tree of gains, 3-D channels and a DSP clock. When SDL2 reports
// a playback device (and the mix goes to no file) the kit plays through it,
// SDL's thread pulling the mix; otherwise the driver count is 0 and the
// no-sound output (type 2) still mixes on a kit thread (or, with stepping, at
// each Update) and can write the mix to a WAV file (16-bit stereo at the
// output rate).
//
// Threads: every call takes the kit lock, so the main and loading threads
// may call at once while the mixer runs. The rolloff and DSP callbacks run on
// the mixing thread with the kit lock held; they must not call the kit.
// User streams (mode 0x400 | 0x80 with a PCM read callback) and file streams
// (file callbacks) are read ahead on one stream thread of the kit, into a
// ring of four read chunks, without the kit lock held. Stepped mixing waits
// (at most 2 s a block) until each playing stream has the block's samples, a
// file stream only those that have arrived; the real-time mixer never waits,
// and a stream that is late is silent for the block and keeps its place.
// Callbacks must not release their own sound.
//
// Results are codes (SoundResult); SoundResultText gives one text per code,
// ending in a blank.
//
// Mixing rules, fixed here for the callers that rely on them:
// - Pan law (2-D and 3-D): left gain = min(1, 1 - pan), right = min(1, 1 + pan).
// - 3-D channels (mode 16) take the distance attenuation from the rolloff
//   callback when their sound has mode 0x4000000, else min / max(d, min);
//   pan level blends 2-D pan and volume (0) with the 3-D result (1); spread
//   (degrees) narrows the 3-D pan: 360 is equal in both ears.
// - Doppler: f' = f (c + k vl) / (c - k vs) with c = 340 units/s, k = the
//   Doppler scale times the channel's Doppler level, vl and vs the listener's
//   and the source's speeds toward each other.
// - One linear resampler plays every channel at its frequency (pitch and
//   clip rate) against the output rate.

#include <cstddef>
#include <cstdint>
#include <string>

namespace SoundKit
{

enum SoundResult
{
    kSoundOK = 0,
    kSoundErrBadCommand = 1,
    kSoundErrChannelAlloc = 2,
    kSoundErrFileBad = 14,
    kSoundErrFileNotFound = 18,
    kSoundErrFormat = 19,
    kSoundErrInitialized = 22,
    kSoundErrNotInitialized = 23,
    kSoundErrUnsupportedFormat = 25, // unsupported file or audio format
    kSoundErrInvalidHandle = 36,     // a channel that ended or was reused
    kSoundErrInvalidParam = 37,
    kSoundErrMemory = 43,
    kSoundErrOutputInit = 60,
    kSoundErrOutputFile = 61, // the mix file could not be created or written
    kSoundErrInjected = 99,
};
// One text per code, ending in a blank. Unknown codes share one text.
const char* SoundResultText(int result);

// Output types.
enum { kOutputAuto = 0, kOutputNoSound = 2 };
// Time units.
enum { kTimeUnitMilliseconds = 1, kTimeUnitPCM = 2, kTimeUnitRawBytes = 8 };
// Mode bits of sounds and channels.
enum : uint32_t
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x08,
    kMode3D = 0x10,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400, // the record's length, format, channels and frequency; samples from its read callback, else silent
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,
    kModeCustomRolloff = 0x4000000,
};
// Sound types (codec numbers) the kit knows.
enum
{
    kSoundTypeUnknown = 0,
    kSoundTypeIT = 10,  // tracker modules, rendered by libxmp
    kSoundTypeMOD = 12,
    kSoundTypeMPEG = 13,
    kSoundTypeRaw = 16,
    kSoundTypeS3M = 17,
    kSoundTypeWAV = 20,
    kSoundTypeXM = 21,
    kSoundTypeAudioQueue = 24, // the software MPEG decoder on this host
};
// Types of the kit's built-in DSP units (SoundEffects.h gives their
// parameters).
enum
{
    kDSPTypeLowPass = 3,
    kDSPTypeHighPass = 5,
    kDSPTypeEcho = 6,
    kDSPTypeDistortion = 8,
    kDSPTypeChorus = 12,
    kDSPTypeSFXReverb = 17,
};
// The most a PCM read callback is asked for at once.
const unsigned int kPCMReadChunkBytes = 16384;
// Sample formats of sounds and locked data.
enum
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};

struct Vector
{
    float x, y, z;
};

class System;
struct Sound;
struct ChannelGroup;
struct DSP;
struct Reverb3D;
// A channel handle: pool index and generation. 0 is no channel. A handle
// whose channel ended or was reused answers kSoundErrInvalidHandle.
typedef uint32_t Channel;

// Answers the distance attenuation (0..1) of a 3-D channel with custom rolloff.
typedef float (*RolloffCallback)(Channel channel, float distance);
// Processes a block in place: frames × channels interleaved floats.
typedef void (*DSPReadCallback)(DSP* dsp, float* samples, unsigned int frames, int channels);
// What the system callback is told, with what `data` is.
enum SystemCallbackType
{
    kSystemCallbackDeviceListChanged = 0, // data: null
    // A file stream's bytes could not be decoded; the stream ended where they
    // began. data: the sound's user data. Called on the stream thread.
    kSystemCallbackStreamDecodeError = 1,
};
typedef int (*SystemCallback)(System* system, int type, void* data);
// A user sound's samples: fills `bytes` bytes (whole frames, the sound's
// format, interleaved). Streams call it on the kit's stream thread; a sound
// that is not a stream calls it while it is created, on the creating thread.
typedef int (*PCMReadCallback)(Sound* sound, void* data, unsigned int bytes);
// A user stream moves: the next read starts at `position` (in `unit`, PCM
// frames). Called on the stream thread when the stream is played and when its
// channel's position is set.
typedef int (*PCMSetPositionCallback)(Sound* sound, int subsound, unsigned int position, int unit);
// A file the kit reads through the caller: `name` is what CreateSound was
// given. Each returns 0, or the caller's code (20 seek refused, 22 end of
// file, 37 invalid parameter, 54 not ready). A read never waits: it gives
// what there is, with 22 when that is less than asked.
typedef int (*FileOpenCallback)(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                void** userData);
typedef int (*FileCloseCallback)(void* handle, void* userData);
typedef int (*FileReadCallback)(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                void* userData);
typedef int (*FileSeekCallback)(void* handle, unsigned int position, void* userData);
// The file's size as now known (all ones while it is not): asked by a
// stream whose open gave none, each time a read comes short.
typedef int (*FileSizeCallback)(void* handle, unsigned int* fileSize, void* userData);

// The creation record: whoever fills it zeroes it and sets `size`.
struct CreateSoundInfo
{
    int size;
    unsigned int length;     // bytes of memory data, or of the file range
    unsigned int fileOffset; // where the sound's bytes start in a file
    int channelCount;
    int defaultFrequency;
    int format;
    int decodeBufferSize;
    // A user sound (mode 0x400) with a read callback gets its samples from it,
    // at most kPCMReadChunkBytes a call; without one it stays silent.
    PCMReadCallback pcmReadCallback;
    PCMSetPositionCallback pcmSetPositionCallback;
    void* userData;
    int suggestedSoundType;
    // With an open callback the sound's bytes come through these four. Not
    // a stream: read whole now. A stream (WAV, MPEG of types 13 and 24, or
    // a tracker module, played once its file is complete): played as its
    // bytes arrive, read ahead by the stream thread; it cannot seek, and a
    // looping channel reads its file again from the start (the open callback
    // once more) when it has played its end. An MPEG stream ends once it has
    // read the file size the open gave; when that was unknown (all ones),
    // the size callback may give it later, else the stream plays until it is
    // stopped.
    FileOpenCallback fileOpen;
    FileCloseCallback fileClose;
    FileReadCallback fileRead;
    FileSeekCallback fileSeek;
    int audioQueuePolicy;
    FileSizeCallback fileSize;
};

// A 3-D reverb's character, twenty 4-byte slots (millibels, seconds, Hz,
// percent); SoundReverb3D.cpp says which slots it plays.
struct ReverbProperties
{
    int32_t instance;
    int32_t environment;
    float environmentDiffusion;
    int32_t room;
    int32_t roomHF;
    int32_t roomLF;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    float modulationTime;
    float modulationDepth;
    float hfReference;
    float lfReference;
    float diffusion;
    float density;
    uint32_t flags;
};
static_assert(sizeof(ReverbProperties) == 80, "the reverb record is 80 bytes");

struct DSPDescription
{
    DSPReadCallback read;
    void* userData;
};

// Test hooks: process-wide, read when the system is created or initialised.
// A recording device a test adds: it delivers `samples` (mono, at `rate`)
// looping.
struct TestRecordDevice
{
    const char* name;
    int caps; // sample-format bits: 0x08 8-bit, 0x10 16-bit, 0x20 24-bit, 0x40 32-bit, 0x80 float
    int minFrequency;
    int maxFrequency;
    const float* samples;
    size_t sampleCount;
    int rate;
};

struct TestHooks
{
    // The operation of this name ("create system", "init", "set speaker
    // mode", ...) fails with failCode; empty: none.
    const char* failOperation;
    int failCode;
    // 0 keeps the channel count init asks for.
    int channelLimit;
    // Speaker mode the (no-sound) driver reports; 0 means stereo (2).
    int driverSpeakerMode;
    // Recording devices listed before the microphone file's.
    const TestRecordDevice* recordDevices;
    int recordDeviceCount;
};
TestHooks& GetTestHooks();
void ResetTestHooks();
// The sounds the kit holds now, for tests that check a release.
size_t GetLiveSoundCount();

int CreateSystem(System** system);
// The one system CreateSystem made, once it was initialised; null before
// and after. Other platform layers (a movie's sound track) play through it.
System* GetInitialisedSystem();

class System
{
public:
    // Lifecycle.
    int Release();
    int GetNumDrivers(int* count);
    int SetOutput(int outputType);
    int GetDriver(int* driver);
    int SetDriver(int driver);
    int GetDriverCaps(int driver, int* caps, int* minFrequency, int* maxFrequency, int* speakerMode);
    int SetSpeakerMode(int mode);
    int GetSpeakerMode(int* mode);
    // Only while not initialised.
    int SetDSPBufferSize(unsigned int length, int count);
    int GetDSPBufferSize(unsigned int* length, int* count);
    // Only while not initialised.
    int SetSoftwareFormat(int sampleRate, int format, int outputChannels, int maxInputChannels, int resampler);
    int GetSoftwareFormat(int* sampleRate, int* format, int* outputChannels, int* maxInputChannels,
                          int* resampler, int* bits);
    int Init(int maxChannels, unsigned int flags, const void* extraDriverData);
    int Close();
    int Update();
    int SetStreamBufferSize(unsigned int size, int unit);
    int GetStreamBufferSize(unsigned int* size, int* unit);
    int SetCallback(SystemCallback callback);
    int Set3DRolloffCallback(RolloffCallback callback);
    int Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    int Set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                const Vector* up);
    int Get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up);

    // Output to a WAV file, complete at Close or Release. Only while not
    // initialised; an empty path writes none.
    int SetOutputFile(const char* path);
    // kSoundErrOutputFile, with the system's reason, once the mix file of the
    // last Init could not be created or written; Close completes it, and a
    // failure there is reported here afterwards too. kSoundOK otherwise.
    int GetOutputFileResult(std::string* reason);
    // Stepping: with a positive rate of game time, Update mixes exactly the
    // whole DSP blocks due by the clock given here, instead of a kit thread
    // mixing in real time.
    int SetSteppedClock(bool stepped);
    int GetSteppedClock(bool* stepped);
    int AdvanceSteppedClock(double seconds);
    // Mixes n blocks at once (tests).
    int MixBlocks(int count);

    // DSP lock and clock.
    int LockDSP();
    int UnlockDSP();
    int GetDSPClock(unsigned int* high, unsigned int* low);

    // Sounds.
    int CreateSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound);
    int PlaySound(int channelIndex, Sound* sound, bool paused, Channel* channel);
    // A channel whose samples are the unit's output over silence, each block
    // (its read callback or built-in effect); it plays until stopped or the
    // unit is released.
    int PlayDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel);
    int CreateDSP(const DSPDescription* description, DSP** dsp);
    // A built-in unit; kSoundErrUnsupportedFormat for a type the kit lacks.
    int CreateDSPByType(int type, DSP** dsp);
    // A 3-D reverb, inactive, at the origin with no reach.
    int CreateReverb(Reverb3D** reverb);

    // Recording drivers: the test hooks' devices (without any, SDL's capture
    // devices, which record from SDL's thread as they hear), then the WAV
    // file set here before Init (named after the file, 16-bit, at its own
    // rate).
    // Each delivers its samples in real time, looping: every mixed block
    // writes the block's time of them into the sound recording from it,
    // resampled to the sound's frequency.
    int SetRecordFile(const char* path);
    int GetRecordNumDrivers(int* count);
    int GetRecordDriverInfo(int index, char* name, int nameLength);
    int GetRecordDriverCaps(int index, int* caps, int* minFrequency, int* maxFrequency);
    // Into a user sound (mode 0x400) from its start; without loop it stops
    // at the sound's end. Starting again restarts.
    int RecordStart(int index, Sound* sound, bool loop);
    int RecordStop(int index);
    int IsRecording(int index, bool* recording);
    // The next frame of the sound to be written.
    int GetRecordPosition(int index, unsigned int* position);

    // Groups.
    int GetMasterChannelGroup(ChannelGroup** group);
    int CreateChannelGroup(const char* name, ChannelGroup** group);

private:
    System() = default;
    friend int CreateSystem(System** system);
};

// Sound operations.
int SoundRelease(Sound* sound);
int SoundGetLength(Sound* sound, unsigned int* length, int unit);
int SoundGetFormat(Sound* sound, int* type, int* format, int* channels, int* bits);
int SoundGetDefaults(Sound* sound, float* frequency, float* volume, float* pan, int* priority);
int SoundGetMode(Sound* sound, uint32_t* mode);
int SoundSetMode(Sound* sound, uint32_t mode);
int SoundGetMemoryUsed(Sound* sound, unsigned int* bytes);
// Locks a byte range of the decoded samples; past the end it wraps to the
// start as a second region.
int SoundLock(Sound* sound, unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
              unsigned int* len2);
int SoundUnlock(Sound* sound, void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
int SoundSetUserData(Sound* sound, void* userData);
int SoundGetUserData(Sound* sound, void** userData);

// Channel operations: each answers kSoundErrInvalidHandle for a stale handle.
int ChannelStop(Channel channel);
int ChannelSetPaused(Channel channel, bool paused);
int ChannelGetPaused(Channel channel, bool* paused);
int ChannelIsPlaying(Channel channel, bool* playing);
// Delay type 1: start at an absolute DSP clock.
int ChannelSetDelay(Channel channel, int type, unsigned int high, unsigned int low);
int ChannelSetVolume(Channel channel, float volume);
int ChannelSetFrequency(Channel channel, float frequency);
int ChannelGetFrequency(Channel channel, float* frequency);
int ChannelSetPriority(Channel channel, int priority);
int ChannelSetPan(Channel channel, float pan);
int ChannelSetMute(Channel channel, bool mute);
int ChannelSetMode(Channel channel, uint32_t mode);
int ChannelGetMode(Channel channel, uint32_t* mode);
int ChannelSetPosition(Channel channel, unsigned int position, int unit);
int ChannelGetPosition(Channel channel, unsigned int* position, int unit);
int ChannelSet3DMinMaxDistance(Channel channel, float minDistance, float maxDistance);
int ChannelSet3DDopplerLevel(Channel channel, float level);
int ChannelSet3DConeSettings(Channel channel, float insideAngle, float outsideAngle, float outsideVolume);
int ChannelSet3DConeOrientation(Channel channel, const Vector* orientation);
int ChannelSet3DAttributes(Channel channel, const Vector* position, const Vector* velocity);
int ChannelSet3DPanLevel(Channel channel, float level);
int ChannelSet3DSpread(Channel channel, float degrees);
int ChannelSetUserData(Channel channel, void* userData);
int ChannelGetUserData(Channel channel, void** userData);
int ChannelSetChannelGroup(Channel channel, ChannelGroup* group);
int ChannelGetChannelGroup(Channel channel, ChannelGroup** group);
int ChannelGetCurrentSound(Channel channel, Sound** sound);
// The last `count` samples of one output channel (0 or 1) of what the
// channel added to its group, and their spectrum as GroupGetSpectrum gives
// it. A channel keeps its samples from its first such query on: until then
// they read as silence.
int ChannelGetWaveData(Channel channel, float* data, int count, int channelOffset);
int ChannelGetSpectrum(Channel channel, float* data, int count, int channelOffset, int windowType);
// Appends a unit to the channel's own chain, run in order on its samples
// before they reach its group. A unit sits in one chain at a time
// (kSoundErrBadCommand); the channel's end takes it out again.
int ChannelAddDSP(Channel channel, DSP* dsp);

// Group operations.
int GroupRelease(ChannelGroup* group);
int GroupSetVolume(ChannelGroup* group, float volume);
int GroupGetVolume(ChannelGroup* group, float* volume);
int GroupAddGroup(ChannelGroup* parent, ChannelGroup* child);
int GroupGetParentGroup(ChannelGroup* group, ChannelGroup** parent);
int GroupAddDSP(ChannelGroup* group, DSP* dsp);
// The last `count` mixed samples of one output channel of the group.
int GroupGetWaveData(ChannelGroup* group, float* data, int count, int channelOffset);
// Magnitudes of `count` bins (power of two, 64..8192) over the last 2×count
// samples; window 0 rectangle, 1 triangle, 2 Hamming, 3 Hann.
int GroupGetSpectrum(ChannelGroup* group, float* data, int count, int channelOffset, int windowType);

// DSP units.
int DSPRelease(DSP* dsp);
int DSPRemove(DSP* dsp);
int DSPSetBypass(DSP* dsp, bool bypass);
int DSPGetUserData(DSP* dsp, void** userData);
// 3-D reverbs. Each active reverb runs on the master mix and adds its tail
// by the listener's place: fully within its min distance, not at all beyond
// its max distance, falling linearly between; when the weights of all
// reverbs sum above 1 each is divided by that sum.
int Reverb3DRelease(Reverb3D* reverb);
int Reverb3DSetActive(Reverb3D* reverb, bool active);
int Reverb3DSet3DAttributes(Reverb3D* reverb, const Vector* position, float minDistance, float maxDistance);
int Reverb3DSetProperties(Reverb3D* reverb, const ReverbProperties* properties);
int Reverb3DGetProperties(Reverb3D* reverb, ReverbProperties* properties);

// A built-in unit's parameter by index, clamped to its range;
// kSoundErrInvalidParam for an index it lacks or a unit with a callback.
int DSPSetParameter(DSP* dsp, int index, float value);
int DSPGetParameter(DSP* dsp, int index, float* value);

} // namespace SoundKit
