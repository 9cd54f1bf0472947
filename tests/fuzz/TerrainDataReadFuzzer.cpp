// libFuzzer target: a TerrainData read from bytes through its read
// transfer, its main-thread load step (with the kit's height field), its
// height queries and delayed level of detail, and the patch meshes and
// strips of up to 64 patches on the recording device. Built with clang,
// AddressSanitizer and UndefinedBehaviorSanitizer (tests/fuzz/README.md).

#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineStartup.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every rejected input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    StartEngineForTests();
    SetGfxDevice(new RecordingGfxDevice());
    CreatePhysicsSDK(kPhysicsKitVersion, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(data, data + size);
    TerrainData* terrain =
        static_cast<TerrainData*>(Object::CreateByClassID(ClassID::TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    terrain->Reset();
    ReadObjectFromVector(*terrain, bytes, 0);
    terrain->PostLoad(0);

    Heightmap& heightmap = terrain->GetHeightmap();
    float sum = 0.0f;
    for (float u = -0.25f; u <= 1.25f; u += 0.125f)
        for (float v = -0.25f; v <= 1.25f; v += 0.125f)
            sum += heightmap.GetInterpolatedHeight(u, v) + heightmap.GetSteepness(u, v);
    float block[4];
    heightmap.GetHeights(heightmap.GetWidth() - 2, heightmap.GetHeight() - 2, 2, 2, block);
    sum += block[0];
    dynamic_array<int> patches(kMemDefault);
    heightmap.ComputeDelayedLod(patches);

    // The finest patches are the most; a budget keeps each input short.
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    int built = 0;
    for (int level = heightmap.GetLevels(); level >= 0 && built < 64; --level)
    {
        const int count = 1 << (heightmap.GetLevels() - level);
        for (int p = 0; p < count * count && built < 64; ++p, ++built)
        {
            heightmap.BuildPatchVertices(*mesh, p % count, p / count, level, nullptr);
            heightmap.ApplyPatchStrip(*mesh, p);
        }
    }
    Object::DestroyLocked(mesh);
    Object::DestroyLocked(terrain);
    return sum == 12345.678f ? 1 : 0;
}
