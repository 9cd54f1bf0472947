// Seeds for SoundDecoderFuzz: a short WAV of each integer width and float,
// an MP3, raw samples and a tracker module, each behind its type byte.

#include "Platform/soundkit/Support/SoundTestFiles.h"

#include <string>
#include <sys/stat.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    mkdir(argv[1], 0755);
    mkdir(argv[2], 0755);
    const std::vector<float> tone = MakeSine(440.0, 8000, 400, 0.5);
    struct Seed
    {
        const char* name;
        unsigned char typeByte;
        std::vector<unsigned char> bytes;
    };
    std::vector<Seed> seeds = {
        {"wav8", 2, EncodeTestFile(tone, 8000, 1, kTestWav8)},
        {"wav16", 2, EncodeTestFile(tone, 8000, 1, kTestWav16)},
        {"wav24", 2, EncodeTestFile(tone, 8000, 1, kTestWav24)},
        {"wav32", 2, EncodeTestFile(tone, 8000, 1, kTestWav32)},
        {"wavfloat", 2, EncodeTestFile(tone, 8000, 1, kTestWavFloat)},
        {"mp3", 0, EncodeTestFile(MakeSine(440.0, 44100, 4000, 0.5), 44100, 1, kTestMp3)},
        {"raw", 1 | (1 << 2), std::vector<unsigned char>(200, 0x40)},
        {"mod", 3, MakeTestModule(428, 32, 4)},
    };
    for (const Seed& seed : seeds)
        if (!WriteFuzzSeed(std::string(argv[1]) + "/" + seed.name, seed.typeByte, seed.bytes))
            return 1;
    return 0;
}
