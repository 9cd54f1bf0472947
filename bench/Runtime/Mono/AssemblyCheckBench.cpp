// The checks start-up makes of the game bundle's managed assemblies before
// the runtime is handed one, over the bytes already read:
//   GameAssemblies/baseline         the record's checksum of every assembly
//                                   (one pass over the same bytes)
//   GameAssemblies/image_check      each assembly's image check
//                                   (FindAssemblyImageDamage)
//   GameAssemblies/reference_check  how they refer to one another and to the
//                                   class libraries, whose metadata it reads
//                                   (FindAssemblyReferenceDamage)
//   GameAssemblies/folder_check     both, as start-up makes them
#include "Runtime/Core/Utilities/Checksum.h"
#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/AssemblyReferenceCheck.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// One assembly of the bundle: its file name and its whole contents, with the string serving as a
// byte buffer, so the length comes from size() and not from a terminating zero.
struct Image
{
    std::string name;
    std::string bytes;
};

// The first call reads the folder, and later calls return the same vector. Nothing changes it
// after that, so pointers into its strings stay good until the process ends.
const std::vector<Image>& GameAssemblies()
{
    static const std::vector<Image> images = [] {
        std::vector<Image> read;
        const std::filesystem::path folder = std::filesystem::path(TestPath(ORREX_GAME_BUNDLE_DIR)) / "Data/Managed";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            // The comparison is case-sensitive and the iterator does not descend into subfolders,
            // so only files ending in exactly ".dll" directly under Data/Managed are measured.
            if (entry.path().extension() != ".dll")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            read.push_back({entry.path().filename().string(),
                            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
        }
        // Fewer than five assemblies stops the run, since a rate taken over a nearly empty folder
        // would say nothing about start-up.
        if (read.size() < 5)
            abort();
        return read;
    }();
    return images;
}

// Describes the loaded assemblies as the reference check wants them, by pointer and size into the
// strings that GameAssemblies keeps.
std::vector<AssemblyImageBytes> ImageBytes()
{
    std::vector<AssemblyImageBytes> bytes;
    for (const Image& image : GameAssemblies())
        bytes.push_back({image.name, image.bytes.data(), image.bytes.size()});
    return bytes;
}

const std::vector<std::string> kClassLibraryFolders = {ORREX_MONO_CLASS_LIBRARY_DIR};

// Call this after the timed loop, when the iteration count is complete. Ten iterations over
// assemblies totalling 3,000,000 bytes report 30,000,000 bytes.
void SetBytes(benchmark::State& state)
{
    size_t bytes = 0;
    for (const Image& image : GameAssemblies())
        bytes += image.bytes.size();
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

void Checksums(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The checksum is otherwise unused, so without DoNotOptimize the compiler could drop the
        // work being timed.
        for (const Image& image : GameAssemblies())
            benchmark::DoNotOptimize(ComputeCRC32(image.bytes.data(), image.bytes.size()));
    }
    SetBytes(state);
}

void ImageChecks(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const Image& image : GameAssemblies())
        {
            // An empty result means no damage was found. Stopping on anything else keeps a check
            // that ended early on a bad assembly from passing as a fast one.
            if (!FindAssemblyImageDamage(image.bytes.data(), image.bytes.size()).empty())
                abort();
        }
    }
    SetBytes(state);
}
void ReferenceChecks(benchmark::State& state)
{
    // Built ahead of the loop so that filling the list is not timed.
    const std::vector<AssemblyImageBytes> images = ImageBytes();
    for (auto _ : state)
    {
        if (!FindAssemblyReferenceDamage(images, kClassLibraryFolders).empty())
            abort();
    }
    SetBytes(state);
}

// Each iteration checks every image separately and then makes one reference check over the whole
// set.
void FolderChecks(benchmark::State& state)
{
    const std::vector<AssemblyImageBytes> images = ImageBytes();
    for (auto _ : state)
    {
        for (const Image& image : GameAssemblies())
        {
            if (!FindAssemblyImageDamage(image.bytes.data(), image.bytes.size()).empty())
                abort();
        }
        if (!FindAssemblyReferenceDamage(images, kClassLibraryFolders).empty())
            abort();
    }
    SetBytes(state);
}
} // namespace

BENCHMARK(Checksums)->Name("GameAssemblies/baseline");
BENCHMARK(ImageChecks)->Name("GameAssemblies/image_check");
BENCHMARK(ReferenceChecks)->Name("GameAssemblies/reference_check");
BENCHMARK(FolderChecks)->Name("GameAssemblies/folder_check");
