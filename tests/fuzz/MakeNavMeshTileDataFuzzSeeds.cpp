// Seeds of the navigation tile-data fuzzer: every soup of a folder built into
// a tile-set blob, plus an empty corpus folder.
//   MakeNavMeshTileDataFuzzSeeds SOUP_DIR SEED_DIR CORPUS_DIR
#include "tools/navmesh-soup-builder/NavMeshSoupBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

// Turns each .json soup in a folder into one binary blob with the soup builder and counts the
// results. The output folders are cleared first, and the corpus folder is left empty. The first
// soup that fails to build ends the run with the builder's message, and a run that builds nothing
// also returns 1.
int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fputs("usage: MakeNavMeshTileDataFuzzSeeds SOUP_DIR SEED_DIR CORPUS_DIR\n", stderr);
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    fs::remove_all(argv[2], error);
    fs::remove_all(argv[3], error);
    // Unlike the removals above, these overloads take no error code, so a failure throws.
    fs::create_directories(argv[2]);
    fs::create_directories(argv[3]);
    int written = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[1]))
    {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::vector<uint8_t> blob;
        std::string message;
        if (!BuildNavMeshBlobFromText(text.str(), entry.path().string(), &blob, &message))
        {
            std::fprintf(stderr, "MakeNavMeshTileDataFuzzSeeds: %s\n", message.c_str());
            return 1;
        }
        // The stem keeps the soup's name, so room.json becomes room.bin.
        const fs::path out = fs::path(argv[2]) / (entry.path().stem().string() + ".bin");
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()), std::streamsize(blob.size()));
        ++written;
    }
    std::printf("%d seeds\n", written);
    return written > 0 ? 0 : 1;
}
