// Writes the seeds of ScriptComponentFuzzer: for each fixture script, its
// index byte and the fields its new instance writes, into the folder given
// first; empties the corpus folder given second.
//   MakeScriptComponentSeeds SEEDS CORPUS

#include "ScriptComponentFuzzContext.h"

#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cstdio>
#include <string>

using namespace ScriptComponentFuzz;

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeScriptComponentSeeds SEEDS CORPUS\n");
        return 2;
    }
    const std::string seeds = argv[1];
    const std::string corpus = argv[2];
    DeleteFileOrDirectory(seeds);
    DeleteFileOrDirectory(corpus);
    if (!CreateDirectory(seeds) || !CreateDirectory(corpus) || !StartEngine())
        return 1;

    for (int index = 0; index < kScriptClassCount; ++index)
    {
        MonoBehaviour* behaviour = NewBehaviour(index);
        const std::vector<uint8_t> record = WriteRecord(*behaviour);
        DestroyBehaviour(*behaviour);
        std::vector<uint8_t> seed(record.begin() + kHeadSize, record.end());
        seed.insert(seed.begin(), static_cast<uint8_t>(index));

        const std::string path = AppendPathComponent(seeds, std::string(kScriptClasses[index]) + ".seed");
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(seed.data(), 1, seed.size(), file) != seed.size() || std::fclose(file) != 0)
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
