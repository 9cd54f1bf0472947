// Wave data and spectra of groups and channels, read from the newest mixed
// frames each keeps (SampleHistory).

#include "Platform/soundkit/SoundKitState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace SoundKit
{

void SampleHistory::Keep()
{
    // The ring, two floats per frame, is allocated on first request, so the first read gives
    // silence. It must exist before Record or Read touches it.
    if (samples.empty())
        samples.assign(kHistoryFrames * 2, 0.0f);
}

void SampleHistory::Record(const float* block, unsigned int frames)
{
    // Only the newest frames of a block longer than the ring are kept.
    if (frames > kHistoryFrames)
    {
        block += size_t(frames - kHistoryFrames) * 2;
        frames = unsigned(kHistoryFrames);
    }
    // Splits the copy where the ring ends: with the write position 100 frames before the end, a
    // block of 300 puts 100 there and 200 at the start, leaving the position at 200.
    const size_t first = std::min<size_t>(frames, kHistoryFrames - write);
    std::memcpy(samples.data() + write * 2, block, first * 2 * sizeof(float));
    std::memcpy(samples.data(), block + first * 2, (frames - first) * 2 * sizeof(float));
    write = (write + frames) % kHistoryFrames;
}

void SampleHistory::Read(float* data, int count, int channelOffset) const
{
    // Adding the ring length first keeps the unsigned subtraction from wrapping, as count is at
    // most that length. The samples come out oldest first.
    const size_t first = write + kHistoryFrames - size_t(count);
    for (int i = 0; i < count; ++i)
        data[i] = samples[((first + size_t(i)) % kHistoryFrames) * 2 + size_t(channelOffset)];
}

namespace
{
bool ValidWaveRequest(const float* data, int count, int channelOffset)
{
    return data != nullptr && count > 0 && size_t(count) <= kHistoryFrames && channelOffset >= 0 && channelOffset <= 1;
}

bool ValidSpectrumRequest(const float* data, int count, int windowType)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 100 & 99 is 96
    // and is refused.
    return data != nullptr && count >= 64 && count <= 8192 && (count & (count - 1)) == 0 && windowType >= 0 &&
           windowType <= 3;
}

// Magnitudes of `count` bins over the 2 × count samples of `wave`, windowed
// in place: 0 rectangle, 1 triangle, 2 Hamming, 3 Hann.
void Spectrum(std::vector<float>& wave, int count, int windowType, float* data)
{
    const int n = count * 2;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < n; ++i)
    {
        double w = 1.0;
        // Runs from 0 to 1 inclusive, so the window is symmetric.
        const double x = double(i) / (n - 1);
        if (windowType == 1)
            w = 1.0 - std::fabs(2.0 * x - 1.0);
        else if (windowType == 2)
            w = 0.54 - 0.46 * std::cos(2.0 * pi * x);
        else if (windowType == 3)
            w = 0.5 - 0.5 * std::cos(2.0 * pi * x);
        wave[i] = float(wave[i] * w);
    }
    for (int k = 0; k < count; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // A plain sum for each bin, not a fast transform: 8192 bins take 8192 x 16384 steps,
            // so the cost grows with the square of count.
            const double a = 2.0 * pi * k * i / n;
            re += wave[i] * std::cos(a);
            im -= wave[i] * std::sin(a);
        }
        // Scaled so that a sine of amplitude 1 lying exactly on a bin reads 1 with the rectangle
        // window; a constant 1 reads 2 in bin 0.
        data[k] = float(2.0 * std::sqrt(re * re + im * im) / n);
    }
}
} // namespace

int GroupGetWaveData(ChannelGroup* group, float* data, int count, int channelOffset)
{
    if (group == nullptr || !ValidWaveRequest(data, count, channelOffset))
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    group->history.Keep();
    group->history.Read(data, count, channelOffset);
    return kSoundOK;
}

int ChannelGetWaveData(Channel channel, float* data, int count, int channelOffset)
{
    if (!ValidWaveRequest(data, count, channelOffset))
        return kSoundErrInvalidParam;
    MutexAutoLock lock(Kit().lock);
    // The slot is used only while the lock is held.
    ChannelSlot* slot = FindChannel(channel);
    if (slot == nullptr)
        return kSoundErrInvalidHandle;
    slot->history.Keep();
    slot->history.Read(data, count, channelOffset);
    return kSoundOK;
}

int GroupGetSpectrum(ChannelGroup* group, float* data, int count, int channelOffset, int windowType)
{
    if (!ValidSpectrumRequest(data, count, windowType))
        return kSoundErrInvalidParam;
    // Twice as many samples as bins are needed, so the wave request also checks that the ring can
    // hold 2 x count.
    std::vector<float> wave(size_t(count) * 2);
    const int result = GroupGetWaveData(group, wave.data(), count * 2, channelOffset);
    if (result != kSoundOK)
        return result;
    // The lock was released when GroupGetWaveData returned, so the slow sum does not hold up other
    // users of the kit.
    Spectrum(wave, count, windowType, data);
    return kSoundOK;
}

int ChannelGetSpectrum(Channel channel, float* data, int count, int channelOffset, int windowType)
{
    if (!ValidSpectrumRequest(data, count, windowType))
        return kSoundErrInvalidParam;
    std::vector<float> wave(size_t(count) * 2);
    const int result = ChannelGetWaveData(channel, wave.data(), count * 2, channelOffset);
    if (result != kSoundOK)
        return result;
    Spectrum(wave, count, windowType, data);
    return kSoundOK;
}

} // namespace SoundKit
