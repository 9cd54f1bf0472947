// Channel operations. Every one takes the kit lock and answers
// kSoundErrInvalidHandle for a handle whose channel ended or was reused.

#include "Platform/soundkit/SoundKitState.h"

#include <cmath>

namespace SoundKit
{

// A handle holds the slot's index plus one in its low 12 bits and the slot's 20-bit generation
// above them. Handle 0x5003 means channels[2] in generation 5. Index 0 is refused, so handle 0
// finds nothing. The lookup takes no lock itself, and the returned pointer is good only while the
// caller holds the kit lock.
ChannelSlot* FindChannel(Channel channel)
{
    KitState& kit = Kit();
    const uint32_t index = channel & 0xFFF;
    if (index == 0 || index > kit.channels.size())
        return nullptr;
    ChannelSlot& slot = kit.channels[index - 1];
    // The generation tells a current handle from one given out for an earlier use of the same
    // slot.
    if (!slot.inUse || (slot.generation & 0xFFFFF) != (channel >> 12))
        return nullptr;
    return &slot;
}

// Ends the channel and expires its handle by moving the slot to its next generation. The attached
// DSPs are let go, not deleted, and settings such as volume, pan and mode keep their last values
// in the slot.
void FreeChannel(ChannelSlot& slot)
{
    slot.inUse = false;
    slot.sound = nullptr;
    slot.sourceDSP = nullptr;
    // A zero channel marks the DSP as free again; ChannelAddDSP would refuse it otherwise.
    for (DSP* dsp : slot.dsps)
        dsp->channel = 0;
    slot.dsps.clear();
    slot.userData = nullptr;
    slot.history = SampleHistory();
    // Generations run from 1 to 0xFFFFF: after 0xFFFFF the mask gives 0, which is skipped to 1.
    slot.generation = (slot.generation + 1) & 0xFFFFF;
    if (slot.generation == 0)
        slot.generation = 1;
}

namespace
{
// Runs `apply` on the live slot under the kit lock.
template<class Apply>
int WithChannel(Channel channel, Apply apply)
{
    KitState& kit = Kit();
    // Held until `apply` has returned, so the slot cannot be freed between the lookup and the
    // change.
    MutexAutoLock lock(kit.lock);
    ChannelSlot* slot = FindChannel(channel);
    // `apply` does not run for a stale handle, so a getter that writes its result only inside its
    // lambda leaves the caller's variable untouched.
    if (slot == nullptr)
        return kSoundErrInvalidHandle;
    return apply(*slot);
}

// Keeps NaN and infinities out of the slot. Each setter picks its own fallback: volume falls to 0,
// while frequency keeps its current value.
float Finite(float v, float fallback)
{
    return std::isfinite(v) ? v : fallback;
}
} // namespace

// Stopping expires the handle, so a second stop with it answers kSoundErrInvalidHandle.
int ChannelStop(Channel channel)
{
    return WithChannel(channel, [](ChannelSlot& s) {
        FreeChannel(s);
        return int(kSoundOK);
    });
}

int ChannelSetPaused(Channel channel, bool paused)
{
    return WithChannel(channel, [paused](ChannelSlot& s) {
        s.paused = paused;
        return int(kSoundOK);
    });
}

int ChannelGetPaused(Channel channel, bool* paused)
{
    return WithChannel(channel, [paused](ChannelSlot& s) {
        *paused = s.paused;
        return int(kSoundOK);
    });
}

// A paused channel counts as playing, because finding the slot is the whole test. The result is
// set to false first, so it is valid even when the call returns an error.
int ChannelIsPlaying(Channel channel, bool* playing)
{
    *playing = false;
    return WithChannel(channel, [playing](ChannelSlot&) {
        *playing = true;
        return int(kSoundOK);
    });
}

int ChannelSetDelay(Channel channel, int type, unsigned int high, unsigned int low)
{
    if (type != 1)
        return kSoundErrInvalidParam;
    return WithChannel(channel, [high, low](ChannelSlot& s) {
        // The cast must come before the shift, since shifting a 32-bit value by 32 is undefined.
        // High 1 and low 5 give clock 4294967301.
        s.startClock = (uint64_t(high) << 32) | low;
        return int(kSoundOK);
    });
}

int ChannelSetVolume(Channel channel, float volume)
{
    return WithChannel(channel, [volume](ChannelSlot& s) {
        // There is no range limit here: finite values below 0 or above 1 are stored as given.
        s.volume = Finite(volume, 0.0f);
        return int(kSoundOK);
    });
}

int ChannelSetFrequency(Channel channel, float frequency)
{
    return WithChannel(channel, [frequency](ChannelSlot& s) {
        s.frequency = Finite(frequency, s.frequency);
        return int(kSoundOK);
    });
}

int ChannelGetFrequency(Channel channel, float* frequency)
{
    return WithChannel(channel, [frequency](ChannelSlot& s) {
        *frequency = s.frequency;
        return int(kSoundOK);
    });
}

int ChannelSetPriority(Channel channel, int priority)
{
    return WithChannel(channel, [priority](ChannelSlot& s) {
        s.priority = priority;
        return int(kSoundOK);
    });
}

int ChannelSetPan(Channel channel, float pan)
{
    return WithChannel(channel, [pan](ChannelSlot& s) {
        const float p = Finite(pan, 0.0f);
        // 1.5 is stored as 1, and NaN has already become 0, the centre.
        s.pan = p < -1.0f ? -1.0f : (p > 1.0f ? 1.0f : p);
        return int(kSoundOK);
    });
}

int ChannelSetMute(Channel channel, bool mute)
{
    return WithChannel(channel, [mute](ChannelSlot& s) {
        s.mute = mute;
        return int(kSoundOK);
    });
}

// The loop bits and the 2D/3D bits are two separate groups. A group with no bit set in `mode`
// stays as it was, so passing kModeLoopNormal alone changes looping and keeps 2D or 3D. Other bits
// in `mode` are ignored.
int ChannelSetMode(Channel channel, uint32_t mode)
{
    return WithChannel(channel, [mode](ChannelSlot& s) {
        if ((mode & (kModeLoopOff | kModeLoopNormal)) != 0)
            s.mode = (s.mode & ~uint32_t(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
        if ((mode & (kMode2D | kMode3D)) != 0)
            s.mode = (s.mode & ~uint32_t(kMode2D | kMode3D)) | (mode & (kMode2D | kMode3D));
        return int(kSoundOK);
    });
}

int ChannelGetMode(Channel channel, uint32_t* mode)
{
    return WithChannel(channel, [mode](ChannelSlot& s) {
        *mode = s.mode;
        return int(kSoundOK);
    });
}

int ChannelSetPosition(Channel channel, unsigned int position, int unit)
{
    return WithChannel(channel, [position, unit](ChannelSlot& s) {
        // Without a sound there is no length or rate to check the position against.
        if (s.sound == nullptr)
            return int(kSoundErrInvalidParam);
        if (s.sound->stream != nullptr && s.sound->stream->fileRead != nullptr)
            return int(kSoundErrBadCommand); // a file stream cannot seek
        double frames;
        // 1500 ms of a 44100 Hz sound is frame 66150. The sound's own rate is used, not the
        // channel's current frequency.
        if (unit == kTimeUnitPCM)
            frames = position;
        else if (unit == kTimeUnitMilliseconds)
            frames = double(position) * s.sound->frequency / 1000.0;
        else
            return int(kSoundErrInvalidParam);
        // The end itself is out of range, so a sound with no frames refuses every position, 0
        // included.
        if (frames >= s.sound->frames)
            return int(kSoundErrInvalidParam);
        s.position = frames;
        // The slot keeps the fractional frame, while the stream restarts at the whole frame below
        // it.
        if (s.sound->stream != nullptr)
            RestartUserStream(*s.sound, unsigned(frames));
        return int(kSoundOK);
    });
}

// Converts with the sound's own rate, the reverse of ChannelSetPosition, so frame 66150 at 44100
// Hz reads as 1500 ms. Fractions are cut off, and an unknown unit leaves *position unwritten.
int ChannelGetPosition(Channel channel, unsigned int* position, int unit)
{
    return WithChannel(channel, [position, unit](ChannelSlot& s) {
        if (s.sound == nullptr)
            return int(kSoundErrInvalidParam);
        if (unit == kTimeUnitPCM)
            *position = unsigned(s.position);
        else if (unit == kTimeUnitMilliseconds)
            *position = unsigned(s.position * 1000.0 / s.sound->frequency);
        else
            return int(kSoundErrInvalidParam);
        return int(kSoundOK);
    });
}

int ChannelSet3DMinMaxDistance(Channel channel, float minDistance, float maxDistance)
{
    return WithChannel(channel, [minDistance, maxDistance](ChannelSlot& s) {
        // The two distances are not compared with each other; each is stored on its own.
        s.minDistance = Finite(minDistance, 1.0f);
        s.maxDistance = Finite(maxDistance, 10000.0f);
        return int(kSoundOK);
    });
}

int ChannelSet3DDopplerLevel(Channel channel, float level)
{
    return WithChannel(channel, [level](ChannelSlot& s) {
        s.dopplerLevel = Finite(level, 0.0f);
        return int(kSoundOK);
    });
}

int ChannelSet3DConeSettings(Channel channel, float, float, float)
{
    // Cones are not mixed: every channel radiates equally (inside 360).
    return WithChannel(channel, [](ChannelSlot&) { return int(kSoundOK); });
}

// The orientation is ignored; the call just reports whether the handle is live.
int ChannelSet3DConeOrientation(Channel channel, const Vector*)
{
    return WithChannel(channel, [](ChannelSlot&) { return int(kSoundOK); });
}

int ChannelSet3DAttributes(Channel channel, const Vector* position, const Vector* velocity)
{
    return WithChannel(channel, [position, velocity](ChannelSlot& s) {
        // A null pointer leaves that attribute unchanged, so a caller can move a channel without
        // touching its velocity.
        if (position != nullptr)
            s.position3D = *position;
        if (velocity != nullptr)
            s.velocity3D = *velocity;
        return int(kSoundOK);
    });
}

int ChannelSet3DPanLevel(Channel channel, float level)
{
    return WithChannel(channel, [level](ChannelSlot& s) {
        const float v = Finite(level, 1.0f);
        // Limits the level to 0..1; a non-finite level has become 1.
        s.panLevel = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return int(kSoundOK);
    });
}

int ChannelSet3DSpread(Channel channel, float degrees)
{
    return WithChannel(channel, [degrees](ChannelSlot& s) {
        const float v = Finite(degrees, 0.0f);
        // -10 becomes 0 and 400 becomes 360.
        s.spread = v < 0.0f ? 0.0f : (v > 360.0f ? 360.0f : v);
        return int(kSoundOK);
    });
}

int ChannelSetUserData(Channel channel, void* userData)
{
    return WithChannel(channel, [userData](ChannelSlot& s) {
        // The pointer is stored without taking ownership; FreeChannel just resets it to null.
        s.userData = userData;
        return int(kSoundOK);
    });
}

int ChannelGetUserData(Channel channel, void** userData)
{
    *userData = nullptr;
    return WithChannel(channel, [userData](ChannelSlot& s) {
        *userData = s.userData;
        return int(kSoundOK);
    });
}

int ChannelSetChannelGroup(Channel channel, ChannelGroup* group)
{
    // Checked before the handle, so a null group on a dead channel answers kSoundErrInvalidParam.
    if (group == nullptr)
        return kSoundErrInvalidParam;
    return WithChannel(channel, [group](ChannelSlot& s) {
        s.group = group;
        return int(kSoundOK);
    });
}

int ChannelGetChannelGroup(Channel channel, ChannelGroup** group)
{
    return WithChannel(channel, [group](ChannelSlot& s) {
        *group = s.group;
        return int(kSoundOK);
    });
}

// A live channel without a sound gives null together with kSoundOK.
int ChannelGetCurrentSound(Channel channel, Sound** sound)
{
    return WithChannel(channel, [sound](ChannelSlot& s) {
        *sound = s.sound;
        return int(kSoundOK);
    });
}

int ChannelAddDSP(Channel channel, DSP* dsp)
{
    if (dsp == nullptr)
        return kSoundErrInvalidParam;
    return WithChannel(channel, [channel, dsp](ChannelSlot& s) {
        // A DSP can sit in one place at a time: in a group, on a channel or as this channel's
        // source. The test runs under the kit lock together with the attachment below.
        if (dsp->group != nullptr || dsp->channel != 0 || dsp == s.sourceDSP)
            return int(kSoundErrBadCommand);
        // Stores the handle rather than the slot's address; FreeChannel sets it back to 0.
        dsp->channel = channel;
        s.dsps.push_back(dsp);
        return int(kSoundOK);
    });
}

} // namespace SoundKit
