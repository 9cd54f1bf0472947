// Adds the player-data fuzzer's damaged-level seeds: the sample's mainData
// with one word changed, each a fault that once reached freed objects when
// the level was destroyed (a transform whose game object is missing, a
// transform whose father does not list it, a table entry that points at
// another object's bytes).
//   MakeDamagedLevelSeeds MAINDATA SEED_DIR

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
int32_t ReadInt32(const std::string& data, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, &data[at], sizeof value);
    return value;
}

void WriteInt32(std::string& data, size_t at, int32_t value)
{
    std::memcpy(&data[at], &value, sizeof value);
}

bool WriteSeed(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary);
    out << data;
    if (out)
        return true;
    std::fprintf(stderr, "MakeDamagedLevelSeeds: cannot write %s\n", path.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeDamagedLevelSeeds MAINDATA SEED_DIR\n");
        return 2;
    }
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    std::vector<ObjectInfo> transforms;
    {
        SerializedFile file;
        if (!file.InitializeReadFromFile(argv[1], nullptr, 4096, 8, 0))
        {
            std::fprintf(stderr, "MakeDamagedLevelSeeds: cannot read %s\n", argv[1]);
            return 1;
        }
        for (const ObjectInfo& info : file.GetObjects())
            if (info.classID == ClassID::Transform)
                transforms.push_back(info);
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string level((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A transform's data: its game object (file ID, local ID) first, its
    // father (the same) last. Table entries: local ID, start past the data
    // offset, size (a little-endian table of 32-bit IDs).
    const uint32_t dataOffset = uint32_t(uint8_t(level[12])) << 24 | uint32_t(uint8_t(level[13])) << 16 |
                                uint32_t(uint8_t(level[14])) << 8 | uint32_t(uint8_t(level[15]));
    const ObjectInfo* child = nullptr;
    const ObjectInfo* stranger = nullptr;
    const ObjectInfo* first = nullptr;
    const ObjectInfo* second = nullptr;
    for (const ObjectInfo& info : transforms)
    {
        if (child == nullptr && info.byteSize > 8 && ReadInt32(level, info.byteStart + info.byteSize - 4) != 0)
            child = &info;
        for (const ObjectInfo& other : transforms)
            if (first == nullptr && &other != &info && other.byteSize == info.byteSize)
            {
                first = &info;
                second = &other;
            }
    }
    for (const ObjectInfo& info : transforms)
        if (child != nullptr && stranger == nullptr && &info != child &&
            info.localID != ReadInt32(level, child->byteStart + child->byteSize - 4))
            stranger = &info;
    if (child == nullptr || stranger == nullptr || first == nullptr)
    {
        std::fprintf(stderr, "MakeDamagedLevelSeeds: %s has no child transform or no two of one size\n", argv[1]);
        return 1;
    }
    const std::string seeds = argv[2];
    bool written = true;

    std::string missingGameObject = level;
    WriteInt32(missingGameObject, child->byteStart + 4, 0x7FFF);
    written = WriteSeed(seeds + "/damaged-missing-game-object", missingGameObject) && written;

    std::string otherFather = level;
    WriteInt32(otherFather, child->byteStart + child->byteSize - 4, stranger->localID);
    written = WriteSeed(seeds + "/damaged-other-father", otherFather) && written;

    const uint32_t entry[3] = {uint32_t(second->localID), second->byteStart - dataOffset, second->byteSize};
    const size_t at = level.find(std::string(reinterpret_cast<const char*>(entry), sizeof entry), 20);
    if (at == std::string::npos || at >= dataOffset)
    {
        std::fprintf(stderr, "MakeDamagedLevelSeeds: no table entry of local ID %d\n", second->localID);
        return 1;
    }
    std::string sharedBytes = level;
    WriteInt32(sharedBytes, at + 4, int32_t(first->byteStart - dataOffset));
    written = WriteSeed(seeds + "/damaged-shared-bytes", sharedBytes) && written;

    GetMemoryManager().ReleaseThreadTempAllocator();
    return written ? 0 : 1;
}
