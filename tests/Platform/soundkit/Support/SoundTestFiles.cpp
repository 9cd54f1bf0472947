/*
 * Builds sound data for tests and turns sound back into numbers that can be checked. Sines are
 * encoded through libsndfile by way of a temporary file, while tracker modules are laid out byte
 * by byte in memory. Files and locked sample bytes are read back as floats, from which frequency,
 * distortion and level are measured. Samples are interleaved, so channel c of frame i is at i ×
 * channels + c, and ranges are given in frames. The distortion and level measurements do not check
 * their range, so callers must keep it inside the samples.
 */
#include "Platform/soundkit/Support/SoundTestFiles.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{
const double kPi = 3.14159265358979323846;

int SndfileFormat(TestFileFormat format)
{
    switch (format)
    {
    case kTestWav8: return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    case kTestWav16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case kTestWav24: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case kTestWav32: return SF_FORMAT_WAV | SF_FORMAT_PCM_32;
    case kTestWavFloat: return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case kTestMp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    // Reached only for a value outside the enum. Zero is no libsndfile format, so the open in
    // EncodeTestFile fails and it returns no bytes.
    return 0;
}
} // namespace

// The phase is worked out from the index each time, so no error builds up. At 1000 Hz and a rate
// of 8000, frame 2 is sin(π/2), the full amplitude.
std::vector<float> MakeSine(double frequency, int rate, size_t frames, double amplitude)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = float(amplitude * std::sin(2.0 * kPi * frequency * double(i) / rate));
    return out;
}

std::vector<unsigned char> EncodeTestFile(const std::vector<float>& samples, int rate, int channels,
                                          TestFileFormat format)
{
    // The process id keeps test processes sharing a working directory apart. Calls within one
    // process reuse the name, so they must not overlap.
    const std::string path = "sound-fixture-" + std::to_string(getpid()) + ".bin";
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = rate;
    info.channels = channels;
    info.format = SndfileFormat(format);
    std::vector<unsigned char> bytes;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return bytes;
    // The count is in frames, and samples that do not fill a last frame are left out.
    sf_writef_float(file, samples.data(), sf_count_t(samples.size() / channels));
    // Closing completes the header and flushes the data, so it has to come before the file is read
    // back.
    sf_close(file);
    if (std::FILE* in = std::fopen(path.c_str(), "rb"))
    {
        unsigned char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(in);
    }
    std::remove(path.c_str());
    return bytes;
}

std::vector<float> ReadWavFloats(const std::string& path)
{
    SF_INFO info;
    // libsndfile wants the format field zero when it opens a file for reading, and fills in the
    // rest itself.
    std::memset(&info, 0, sizeof(info));
    std::vector<float> out;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return out;
    out.resize(size_t(info.frames) * info.channels);
    sf_readf_float(file, out.data(), info.frames);
    sf_close(file);
    return out;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Integer samples are scaled to [-1, 1) and read as little-endian: 16-bit bytes 00 40 are 16384,
// or 0.5. For 24 bits the bytes go to the top of a word and are shifted back down to carry the
// sign, so 00 00 80 gives -1. A trailing part of a sample is ignored.
std::vector<float> DecodeLockedSamples(const void* bytes, size_t length, int format)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    std::vector<float> out;
    const size_t width = format == 1 ? 1 : format == 2 ? 2 : format == 3 ? 3 : 4;
    for (size_t i = 0; i + width <= length; i += width)
    {
        if (format == 1)
            out.push_back(int8_t(p[i]) / 128.0f);
        else if (format == 2)
            out.push_back(int16_t(uint16_t(p[i] | p[i + 1] << 8)) / 32768.0f);
        else if (format == 3)
            out.push_back(float(int32_t(uint32_t(p[i]) << 8 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 24) >>
                                8) /
                          8388608.0f);
        else if (format == 4)
        {
            int32_t v;
            std::memcpy(&v, p + i, 4);
            // Divided as a double, so the value is rounded once, when it becomes a float.
            out.push_back(float(v / 2147483648.0));
        }
        else
        {
            float v;
            std::memcpy(&v, p + i, 4);
            out.push_back(v);
        }
    }
    return out;
}

// Counts whole cycles between the first and last rising crossings: 11 crossings spanning 1000
// frames at 44100 are 10 cycles, or 441 Hz.
double MeasureFrequency(const std::vector<float>& samples, int channels, int channel, int rate, size_t first,
                        size_t last)
{
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int crossings = 0;
    for (size_t i = first + 1; i < last && i * channels + channel < samples.size(); ++i)
    {
        const float a = samples[(i - 1) * channels + channel];
        const float b = samples[i * channels + channel];
        if (a < 0.0f && b >= 0.0f)
        {
            // Places the crossing between the two frames by a straight line: from -0.25 to 0.75 it
            // lies 0.25 of a frame after the first.
            const double at = double(i - 1) + a / double(a - b);
            if (firstCrossing < 0.0)
                firstCrossing = at;
            else
                ++crossings;
            lastCrossing = at;
        }
    }
    // Fewer than two crossings give no full cycle, and the two crossing times would not differ.
    if (crossings == 0)
        return 0.0;
    return crossings * double(rate) / (lastCrossing - firstCrossing);
}

double DistortionDecibels(const std::vector<float>& samples, int channels, int channel, int rate, double frequency,
                          size_t first, size_t last)
{
    // Least-squares fit of a sin + b cos + c, then the residual's power.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0, s1 = 0, c1 = 0, y1 = 0;
    const double n = double(last - first);
    for (size_t i = first; i < last; ++i)
    {
        const double w = 2.0 * kPi * frequency * double(i) / rate;
        const double s = std::sin(w), c = std::cos(w), y = samples[i * channels + channel];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
        s1 += s;
        c1 += c;
        y1 += y;
    }
    // Zero when sine and cosine are not independent over the span, as at frequency 0, so the
    // frequency must lie between 0 and half the rate.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    // The offset is the mean of what is left after a and b are solved without it, so a span of
    // whole or many cycles fits best.
    const double offset = (y1 - a * s1 - b * c1) / n;
    double residual = 0.0;
    for (size_t i = first; i < last; ++i)
    {
        const double w = 2.0 * kPi * frequency * double(i) / rate;
        const double e = samples[i * channels + channel] - (a * std::sin(w) + b * std::cos(w) + offset);
        residual += e * e;
    }
    // A sine's mean power is half its squared amplitude. Times n it matches the summed residual,
    // so -60 dB means a residual of one millionth.
    const double signal = (a * a + b * b) / 2.0 * n;
    return 10.0 * std::log10(residual / signal);
}

// `count` must not be zero, as the sum is divided by it. A sine of amplitude 0.5 over whole cycles
// gives about 0.354.
double ChannelRMS(const std::vector<float>& samples, int channels, int channel, size_t first, size_t count)
{
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i)
        sum += double(samples[i * channels + channel]) * samples[i * channels + channel];
    return std::sqrt(sum / double(count));
}

std::vector<unsigned char> MakeTestModule(int period, int cycleBytes, int rows)
{
    // 20 title bytes, 31 sample headers of 30, two song bytes, 128 orders and the 4-byte mark make
    // 1084. The orders stay zero and so point at pattern 0.
    std::vector<unsigned char> mod(1084, 0);
    const char title[] = "orrex test";
    std::memcpy(mod.data(), title, sizeof(title) - 1);
    // Sample 1's header: length, volume and loop in 16-bit words, big-endian.
    unsigned char* header = &mod[20];
    // Lengths are in 16-bit words, so `cycleBytes` should be even: 32 becomes 16. The loop start
    // stays 0, so the loop is the whole sample.
    const int words = cycleBytes / 2;
    header[22] = uint8_t(words >> 8);
    header[23] = uint8_t(words);
    header[25] = 64;
    header[28] = uint8_t(words >> 8);
    header[29] = uint8_t(words);
    mod[950] = 1;   // song length: order 0 only
    mod[951] = 127; // the usual restart byte
    std::memcpy(&mod[1080], "M.K.", 4);
    // Pattern 0: 64 rows of 4 cells (sample, period, effect, parameter).
    std::vector<unsigned char> pattern(64 * 4 * 4, 0);
    unsigned char* note = &pattern[0];
    // The period is split over two bytes: 428 is 0x1AC, stored as 0x01 and 0xAC.
    note[0] = uint8_t((period >> 8) & 0x0F);
    note[1] = uint8_t(period);
    note[2] = 1 << 4; // sample 1, no effect
    if (rows < 64)
    {
        // The break goes in the second channel, so that with one row it does not overwrite the
        // note. For 4 rows it is at byte (3 × 4 + 1) × 4 = 52.
        unsigned char* stop = &pattern[((rows - 1) * 4 + 1) * 4];
        stop[2] = 0x0D; // pattern break at the end of row `rows - 1`
    }
    mod.insert(mod.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < cycleBytes; ++i)
        mod.push_back(uint8_t(int8_t(i < cycleBytes / 2 ? 100 : -100)));
    return mod;
}

// A last block that is not full is dropped. `blockFrames` must be above zero or the loop would not
// advance.
std::vector<double> BlockLevels(const std::vector<float>& samples, int channels, int channel, size_t blockFrames)
{
    std::vector<double> levels;
    for (size_t first = 0; (first + blockFrames) * size_t(channels) <= samples.size(); first += blockFrames)
        levels.push_back(ChannelRMS(samples, channels, channel, first, blockFrames));
    return levels;
}

bool WriteFuzzSeed(const std::string& path, unsigned char first, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fputc(first, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing writes out what is still buffered, so its result counts towards success.
    return std::fclose(file) == 0;
}
