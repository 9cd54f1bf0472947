// Seeds for DownloadedSoundFuzz: an MP3 and a WAV download, each behind the
// byte that picks its type (MPEG 13, WAV 20) and a chunk of 583 bytes.

#include "Platform/soundkit/Support/SoundTestFiles.h"

#include <string>
#include <sys/stat.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    mkdir(argv[1], 0755);
    struct Seed
    {
        const char* name;
        unsigned char typeByte;
        std::vector<unsigned char> bytes;
    };
    const std::vector<Seed> seeds = {
        {"mp3", 0x30, EncodeTestFile(MakeSine(440.0, 44100, 6000, 0.5), 44100, 1, kTestMp3)},
        {"wav", 0x31, EncodeTestFile(MakeSine(440.0, 8000, 800, 0.5), 8000, 1, kTestWav16)},
    };
    for (const Seed& seed : seeds)
        if (!WriteFuzzSeed(std::string(argv[1]) + "/" + seed.name, seed.typeByte, seed.bytes))
            return 1;
    return 0;
}
