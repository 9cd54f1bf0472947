#pragma once
// Sound fixtures made at test time with libsndfile, and measurements of
// mixed output (interleaved float frames).

#include <cstddef>
#include <string>
#include <vector>

enum TestFileFormat
{
    kTestWav8,
    kTestWav16,
    kTestWav24,
    kTestWav32,
    kTestWavFloat,
    kTestMp3,
};

// amplitude × sin(2π f t), `frames` samples at `rate`.
std::vector<float> MakeSine(double frequency, int rate, size_t frames, double amplitude);
// The file's bytes; interleaved samples of `channels` channels.
std::vector<unsigned char> EncodeTestFile(const std::vector<float>& samples, int rate, int channels,
                                          TestFileFormat format);
// A four-channel "M.K." tracker module: one looped square-wave sample
// (`cycleBytes` signed bytes a cycle) played at Amiga period `period` from the
// first row, the song ending after `rows` rows (a pattern break) at speed 6,
// tempo 125 (0.12 s a row).
std::vector<unsigned char> MakeTestModule(int period, int cycleBytes, int rows);
// A fuzzer's seed: the byte that picks how its harness reads it, then the
// bytes; false when it cannot be written.
bool WriteFuzzSeed(const std::string& path, unsigned char first, const std::vector<unsigned char>& bytes);
// Interleaved floats of a WAV file; empty when it cannot be read.
std::vector<float> ReadWavFloats(const std::string& path);
// The file's bytes as they are (empty when it cannot be read), to compare two mixes.
std::string ReadFileBytes(const std::string& path);
// Floats from locked sample bytes of a kit sample format (1 to 5).
std::vector<float> DecodeLockedSamples(const void* bytes, size_t length, int format);
// Frequency from the rising zero crossings of one channel over frames [first, last).
double MeasureFrequency(const std::vector<float>& samples, int channels, int channel, int rate, size_t first,
                        size_t last);
// Power of everything but the best-fitting sine of `frequency`, relative to it, in dB.
double DistortionDecibels(const std::vector<float>& samples, int channels, int channel, int rate, double frequency,
                          size_t first, size_t last);
// Root mean square of one channel over frames [first, first + count).
double ChannelRMS(const std::vector<float>& samples, int channels, int channel, size_t first, size_t count);
// ChannelRMS of each whole block of `blockFrames` frames, in order.
std::vector<double> BlockLevels(const std::vector<float>& samples, int channels, int channel, size_t blockFrames);
