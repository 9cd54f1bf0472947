#pragma once
// The kit's inner state, shared by its source files. Everything here is
// guarded by KitState::lock.

#include "Platform/soundkit/SoundEffects.h"
#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/WavFileWriter.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace SoundKit
{

// A streamed MPEG file's decoder (SoundMpegStream.cpp).
struct MpegFeed;
struct MpegFeedDeleter
{
    void operator()(MpegFeed* feed) const;
};

// A user stream's read-ahead: `samples` of its sound hold a ring of
// `ringFrames` frames. Frames are counted as they are written and read, so
// the ring holds writeCounter - readCounter frames ahead of the channel.
struct UserStream
{
    PCMReadCallback read = nullptr;
    PCMSetPositionCallback setPosition = nullptr;
    // A file stream reads its bytes through these instead, `pending` holding
    // a part frame; it is finished once its last frame is in the ring.
    FileReadCallback fileRead = nullptr;
    FileCloseCallback fileClose = nullptr;
    FileSizeCallback fileSize = nullptr;
    // What opens the file again for a stream that loops: once its last frame
    // is in the ring, a looping channel's stream reads the file anew from its
    // start (its length then stays that of one pass).
    FileOpenCallback fileOpen = nullptr;
    const char* fileName = nullptr;
    size_t dataOffset = 0; // where a WAV file's frames start
    bool loops = false;    // its channel loops, as the mixer last saw
    bool lengthKnown = false;
    bool restartPending = false;
    uint64_t passStart = 0; // writeCounter where the current pass began
    void* fileHandle = nullptr;
    void* fileUserData = nullptr;
    std::vector<unsigned char> pending;
    // An MPEG file stream decodes its bytes as they come; `pending` then
    // holds decoded frames. Its length is known only once it ended.
    std::unique_ptr<MpegFeed, MpegFeedDeleter> mpeg;
    // A tracker module's file stream (moduleType not 0) gathers the whole
    // file in `moduleBytes`, then renders it into `pending` at once.
    int moduleType = 0;
    std::vector<unsigned char> moduleBytes;
    bool moduleRendered = false;
    bool finished = false;
    // Reads made, and whether the last one found nothing new: a stepped
    // block waits for bytes that have arrived, not for a stalled download.
    uint64_t fileReads = 0;
    bool dry = false;
    unsigned int ringFrames = 0;
    unsigned int chunkFrames = 0; // frames of one read
    uint64_t writeCounter = 0;
    uint64_t readCounter = 0;
    // A restart the stream thread has yet to pass on; each restart starts a
    // new generation, so a read made for the old place is dropped.
    bool seekPending = false;
    unsigned int seekPosition = 0;
    uint64_t generation = 0;
    // The read counter when the last restart was asked for.
    uint64_t restartReadCounter = 0;

    unsigned int Ahead() const { return unsigned(writeCounter - readCounter); }
};

struct Sound
{
    int type = kSoundTypeUnknown;
    int format = kFormatNone;
    int channels = 0;
    int bits = 0;
    float frequency = 44100.0f;
    uint32_t mode = 0;
    void* userData = nullptr;
    unsigned int frames = 0;
    std::vector<unsigned char> samples; // interleaved, in `format`
    size_t encodedBytes = 0;            // bytes kept for compressed samples
    std::unique_ptr<UserStream> stream; // a user stream's ring is `samples`
};

struct DSP
{
    DSPDescription description{};
    // Built-in units process with this; others through description.read.
    std::unique_ptr<SoundEffect> effect;
    // Where the unit is chained: a group, or a channel (0: none).
    ChannelGroup* group = nullptr;
    Channel channel = 0;
    bool bypass = false;
};

// The newest mixed frames of a group or a channel, stereo interleaved, a
// ring of kHistoryFrames frames: what wave data and spectra read.
const size_t kHistoryFrames = 16384;
struct SampleHistory
{
    std::vector<float> samples; // empty: nothing kept yet
    size_t write = 0;           // the ring's next frame

    bool Keeping() const { return !samples.empty(); }
    // Starts keeping frames (silence until the first is mixed).
    void Keep();
    void Record(const float* block, unsigned int frames);
    // The last `count` frames' samples of one output channel (0 or 1).
    void Read(float* data, int count, int channelOffset) const;
};

struct Reverb3D
{
    std::unique_ptr<SoundEffect> effect; // an SFX reverb, wet only
    ReverbProperties properties{};
    Vector position{0, 0, 0};
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    bool active = false;
};

struct ChannelGroup
{
    std::string name;
    float volume = 1.0f;
    ChannelGroup* parent = nullptr;
    std::vector<ChannelGroup*> children;
    std::vector<DSP*> dsps;
    std::vector<float> mix;        // this block, stereo interleaved
    SampleHistory history;         // the last samples heard (the master's always, others' from their first query)
};

struct ChannelSlot
{
    uint32_t generation = 1;
    bool inUse = false;
    Sound* sound = nullptr;
    // Instead of a sound, a unit whose read fills each block from silence.
    DSP* sourceDSP = nullptr;
    // The channel's own chain, run on its samples before its group.
    std::vector<DSP*> dsps;
    ChannelGroup* group = nullptr;
    void* userData = nullptr;
    double position = 0.0; // frames
    float frequency = 44100.0f;
    float volume = 1.0f;
    float pan = 0.0f;
    int priority = 128;
    bool mute = false;
    bool paused = false;
    uint32_t mode = 0;
    uint64_t startClock = 0; // absolute DSP clock of the first sample
    Vector position3D{0, 0, 0};
    Vector velocity3D{0, 0, 0};
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float dopplerLevel = 1.0f;
    float panLevel = 1.0f;
    float spread = 0.0f;
    // What the channel adds to its group, kept from the first wave-data or
    // spectrum query of the channel on.
    SampleHistory history;
};

struct RecordDriver
{
    std::string name;
    int caps = 0;
    int minFrequency = 0;
    int maxFrequency = 0;
    std::vector<float> samples; // mono
    int rate = 44100;
    // The recording, while there is one.
    Sound* target = nullptr;
    bool loop = false;
    double readPosition = 0.0; // in `samples`
    unsigned int writePosition = 0; // frames of the target
    // An SDL capture device writes what it hears from SDL's thread instead,
    // while open (0: not open).
    bool capture = false;
    uint32_t captureDevice = 0;
};

struct KitState
{
    Mutex lock;
    System* system = nullptr;
    bool initialised = false;
    int outputType = kOutputAuto;
    int speakerMode = 2;
    unsigned int dspBufferLength = 1024;
    int dspBufferCount = 4;
    int sampleRate = 44100;
    unsigned int streamBufferSize = 16384;
    int streamBufferUnit = kTimeUnitRawBytes;
    SystemCallback systemCallback = nullptr;
    RolloffCallback rolloffCallback = nullptr;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    Vector listenerPosition{0, 0, 0};
    Vector listenerVelocity{0, 0, 0};
    Vector listenerForward{0, 0, 1};
    Vector listenerUp{0, 1, 0};
    uint64_t dspClock = 0;
    std::vector<ChannelSlot> channels;
    std::vector<Sound*> sounds;
    std::vector<ChannelGroup*> groups;
    std::vector<DSP*> dsps;
    std::vector<float> channelBlock; // a chained channel's block before its group
    std::vector<Reverb3D*> reverbs;
    std::string recordFile;
    std::vector<RecordDriver> recordDrivers;
    std::vector<float> reverbBlock;
    ChannelGroup* master = nullptr;
    std::string outputPath;
    WavFileWriter wavFile;
    bool stepped = false;
    double steppedSeconds = 0.0;
    Thread mixThread;
    std::atomic<bool> mixThreadQuit{false};
    // The playback device (0: none, the kit's thread mixes) and the part of
    // the last block it has not taken yet.
    uint32_t outputDevice = 0;
    std::vector<float> deviceBlock;
    size_t deviceBlockRead = 0;
    // The stream thread, started by the first user stream. It holds
    // streamLock (taken before `lock`) while it reads a stream, so a release
    // waits for the read to end.
    Mutex streamLock; // outlives the thread at exit
    std::atomic<bool> streamThreadQuit{false};
    Thread streamThread;
    size_t nextStream = 0; // where the stream thread's round starts
};

KitState& Kit();

// True when the test hooks fail the named operation; `result` gets the code.
bool InjectedFailure(const char* operation, int* result);

// The slot of a live handle, or null. Kit lock held.
ChannelSlot* FindChannel(Channel channel);
// Ends the channel: the slot becomes free and its handle stale. Kit lock held.
void FreeChannel(ChannelSlot& slot);

// Decodes bytes into the sound (libsndfile, or raw per the record).
int DecodeSound(const unsigned char* bytes, size_t size, uint32_t mode, const CreateSoundInfo* info, Sound& sound);

// Adds the active 3-D reverbs' tails of the master block to it. Kit lock held.
void MixReverbs(KitState& kit, float* master, unsigned int frames);

// A user sound of the record's length (kit lock not held).
int CreateUserSound(KitState& kit, uint32_t mode, const CreateSoundInfo* info, Sound** sound);
// User sounds with a read callback (SoundUserStream.cpp). Not a stream: the
// whole sound is read now (kit lock not held). A stream: its ring is made and
// the stream thread started (kit lock held).
void FillUserSound(Sound& sound, const CreateSoundInfo& info);
void AttachUserStream(KitState& kit, Sound& sound, const CreateSoundInfo& info);
// The stream's next read starts at frame `position` (kit lock held).
void RestartUserStream(Sound& sound, unsigned int position);
// A sound read through the record's file callbacks (SoundFileStream.cpp;
// kit lock not held).
int CreateFileCallbackSound(KitState& kit, const char* name, uint32_t mode, const CreateSoundInfo& info, Sound** sound);
// All the bytes the callbacks give now, for a sound that is not a stream.
int ReadFileThroughCallbacks(const char* name, const CreateSoundInfo& info, std::vector<unsigned char>& bytes);
// A file stream's ring and reader for a sound whose format is set, reading
// through the opened file (kit lock not held).
void AttachFileStream(Sound& sound, const char* name, const CreateSoundInfo& info, void* handle, void* userData);
// Adds a file stream's sound to the kit and starts the stream thread; with
// no initialised kit its file is closed and the sound freed (kit lock not held).
int AddFileStreamSound(KitState& kit, Sound* made, Sound** sound);
// A streamed MPEG sound over the opened file (SoundMpegStream.cpp): its
// first frame's format is read now; kSoundErrFileBad while it has not
// arrived, kSoundErrUnsupportedFormat for bytes that are no MPEG audio. The
// file is closed on failure (kit lock not held).
int CreateMpegFileSound(KitState& kit, const char* name, uint32_t mode, const CreateSoundInfo& info, unsigned int fileSize,
                        void* handle, void* userData, Sound** sound);
// One read of an MPEG file stream into its ring, as ReadFileStream.
bool ReadMpegFileStream(KitState& kit, Sound& sound);
// A new decoder for an MPEG file stream read again from its start, of that
// size (all ones: unknown); the layout must stay the first pass's.
bool RestartMpegFeed(UserStream& stream, unsigned int fileSize);
// A streamed tracker module over the opened file (SoundModuleStream.cpp):
// silent until its file is complete (its size callback says how large it
// is), then rendered whole and played (kit lock not held).
int CreateModuleFileSound(KitState& kit, const char* name, uint32_t mode, const CreateSoundInfo& info, void* handle, void* userData,
                          Sound** sound);
// One read of a module file stream, as ReadFileStream.
bool ReadModuleFileStream(KitState& kit, Sound& sound);
// A decoding file stream's bytes of frames the ring has room for in one read
// (kit lock not held).
size_t DecodedBytesWanted(KitState& kit, const Sound& sound);
// Moves up to wantBytes of decoded frames from `pending` into the ring; once
// `ended` and drained, the sound's length is what was written (kit lock not
// held). False when no frame moved.
bool PassDecodedFrames(KitState& kit, Sound& sound, size_t wantBytes, bool ended);
// Ends a file stream's pass through its file: finished, or read again from
// the start when its channel loops (kit lock held).
void EndPass(UserStream& stream, bool ended);
// Opens a looping file stream's file again and reads it from its start;
// false (the stream finished) when the file does not open (kit lock not
// held).
bool RestartFileStream(KitState& kit, Sound& sound);
// Tells the system callback that a stream's bytes could not be decoded
// (kit lock not held).
void ReportStreamDecodeError(KitState& kit, const Sound& sound);
// Closes a file stream's file (kit lock held).
void CloseFileStream(Sound& sound);
// One read of a file stream into its ring; false when nothing arrived
// (stream lock held, kit lock not held).
bool ReadFileStream(KitState& kit, Sound& sound, std::vector<unsigned char>& chunk);
// Starts the stream thread when it is not running (kit lock held).
void EnsureStreamThread(KitState& kit);
// Ends the stream thread (kit lock not held).
void StopStreamThread(KitState& kit);
// Before a stepped block: waits, the kit lock let go meanwhile, until every
// playing stream holds the block's frames (a file stream: those that have
// arrived), or 2 s have passed (kit lock held).
void WaitForUserStreams(KitState& kit);
// Recording drivers (kit lock held): listed at Init; a released sound stops
// what records into it; each block advances every recording.
void OpenRecordDrivers(KitState& kit);
void StopRecordingInto(KitState& kit, const Sound* sound);
void DeliverRecordings(KitState& kit, unsigned int frames);
// One recorded mono value into the driver's sound; false when that ended a
// recording that does not loop (kit lock held).
bool RecordValue(RecordDriver& driver, float value);
// libsndfile's reading of a file's bytes, the samples in the sound's format.
int DecodeWithSndfile(const unsigned char* bytes, size_t size, int type, Sound& sound);
// libxmp's rendering of a tracker module (types 10, 12, 17, 21, or 0 for any
// of them) once through, as 16-bit stereo at 44100 Hz.
int DecodeModule(const unsigned char* bytes, size_t size, int type, Sound& sound);
bool IsModuleType(int type);
int BytesPerSample(int format);

// Mixes one DSP block into the master group and the output file. Kit lock held.
void MixBlock();

// Float samples are kept finite where they enter a sound (decoding, raw
// data, an unlock), so the mixer reads them unchecked: NaN and infinities
// become 0 in the `bytes` at data.
void ClearNonFiniteFloats(void* data, size_t bytes);

// Sample read of a sound as float, channel c of frame f.
float ReadSample(const Sound& sound, unsigned int frame, int c);

} // namespace SoundKit
