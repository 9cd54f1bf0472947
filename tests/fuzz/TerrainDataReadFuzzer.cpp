// libFuzzer target: a TerrainData read from bytes through its read
// transfer, its main-thread load step (with the kit's height field, the
// alphamaps and base map), its height queries and delayed level of detail,
// the patch meshes and strips of up to 64 patches, the alphamap, detail and
// tree operations, and detail patch meshes of up to 16 patches of its
// prototypes given a grass texture, on the recording device. Inputs whose
// sizes would make one run take seconds (alphamaps or base map above 256,
// more than 16 splats, more than 64 detail patches a side) are only read.
// Built with clang, AddressSanitizer and UndefinedBehaviorSanitizer
// (tests/fuzz/README.md).

#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/EngineStartup.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
Texture2D* GrassTexture()
{
    static Texture2D* texture = [] {
        Texture2D* made = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
        made->Reset();
        made->InitStorage(8, 8, kTexFormatRGBA32, 0, 1);
        return made;
    }();
    return texture;
}
} // namespace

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
    SplatDatabase& splats = terrain->GetSplatDatabase();
    DetailDatabase& details = terrain->GetDetailDatabase();
    if (splats.GetAlphamapResolution() > 256 || splats.GetBaseMapResolution() > 256 || splats.SplatCount() > 16 ||
        details.GetPatchCount() > 64)
    {
        Object::DestroyLocked(terrain);
        return 0;
    }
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

    // Splats, trees and details through their checked operations.
    std::vector<float> weights(size_t(4 * 4) * splats.SplatCount());
    splats.GetAlphamaps(0, 0, 4, 4, weights.data(), weights.size());
    splats.SetAlphamaps(1, 1, 4, 4, weights.data(), weights.size());
    splats.RecalculateBasemapIfDirty();
    TreeDatabase& trees = terrain->GetTreeDatabase();
    trees.RemoveTrees(Vector2f(0.5f, 0.5f), 0.1f, -1);
    trees.RecalculateTreePositions();
    const int resolution = details.GetResolution();
    int layers[64];
    sum += (float)details.GetSupportedLayers(0, 0, resolution, resolution, layers, 64);
    std::vector<int> counts(64, 3);
    details.SetDetailLayer(resolution / 2, resolution / 3, 8, 8, 0, counts.data(), counts.size());
    details.GetDetailLayer(0, 0, 8, 8, 0, counts.data(), counts.size());
    std::vector<DetailPrototype> prototypes = details.GetDetailPrototypes();
    for (DetailPrototype& prototype : prototypes)
        prototype.prototypeTexture = PPtr<Texture2D>(GrassTexture());
    details.SetDetailPrototypes(prototypes);
    const Vector3f terrainSize = heightmap.GetSize();
    for (int p = 0; p < 16 && p < details.GetPatchCount() * details.GetPatchCount(); ++p)
        for (int mode = 0; mode < 3; ++mode)
            Object::DestroyLocked(details.CreatePatchMesh(p % details.GetPatchCount(), p / details.GetPatchCount(),
                                                          terrainSize, -1, mode, mode == 1 ? 0.5f : 1.0f));
    Object::DestroyLocked(terrain);
    return sum == 12345.678f ? 1 : 0;
}
