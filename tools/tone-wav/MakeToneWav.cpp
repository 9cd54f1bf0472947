// make-tone-wav OUT.wav: writes the sample game's sound, one second of a
// 440 Hz sine at half of full scale, 16-bit mono at 44100 Hz, through
// libsndfile. content/Tone440.wav is its output; a test checks that the
// committed file is what this program writes.

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
const int kRate = 44100;
const double kFrequency = 440.0;
const double kPeak = 0.5;
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make-tone-wav OUT.wav\n");
        return 2;
    }
    std::vector<short> samples(kRate);
    for (int i = 0; i < kRate; ++i)
        samples[i] = short(std::lround(kPeak * 32767.0 * std::sin(2.0 * M_PI * kFrequency * i / kRate)));

    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
    if (file == nullptr)
    {
        std::fprintf(stderr, "make-tone-wav: cannot write %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    if (written != sf_count_t(samples.size()))
    {
        std::fprintf(stderr, "make-tone-wav: %s is incomplete\n", argv[1]);
        return 1;
    }
    return 0;
}
