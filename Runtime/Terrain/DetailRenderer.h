#pragma once
// DetailRenderer: draws the details (grass, billboards, small meshes) of one
// terrain for each camera it is given. Patch meshes near the camera are
// built once per render mode and kept while the camera stays in reach; each
// render culls them by distance and frustum and hands the visible ones to
// the camera as intermediate renderers with the mode's material and the
// frame's wind and camera parameters. Owned by the script object
// "OrrexEngine.DetailRenderer"; main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Terrain/DetailPatchTable.h"

#include <cstdint>

namespace Orrex
{
class Material;
}
using Orrex::Material;
class Camera;
class TerrainData;

class DetailRenderer
{
public:
    // Index = render mode (kDetailBillboard, kDetailMeshLit, kDetailGrass).
    static constexpr int kModeCount = 3;
    static const char* const kShaderNames[kModeCount];

    // The three materials come from the script mapper's shaders of
    // kShaderNames; a shader it cannot find leaves that mode out (logged).
    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // Builds, culls and submits the patches within viewDistance of the
    // camera, on the given layer. density is clamped to [0, 1] and applies to
    // entries built from now on.
    void Render(Camera& camera, float viewDistance, int layer, float detailDensity);
    // Drops the meshes of the patches the database marks dirty.
    void ReloadDirtyDetails();
    void ReloadAllDetails();
    // Destroys the materials, the tables and their meshes. Later renders
    // draw nothing.
    void Dispose();

    // Stored as given; a value outside -1..255 draws without a lightmap.
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    Material* GetMaterial(int mode) const { return m_Materials[mode]; }
    const DetailPatchTable& GetPatchTable(int mode) const { return m_Patches[mode]; }
    // The last render's parameters of the mode, copied into its renderers.
    const MaterialPropertyBlock& GetPropertyBlock(int mode) const { return m_Properties[mode]; }
    const Vector3f& GetTerrainSize() const { return m_TerrainSize; }
    int GetFrameCount() const { return m_FrameCount; }
    float GetWaveTime() const { return m_WaveTime; }

private:
    // Removes the entry and destroys its mesh; returns the next entry.
    static DetailPatchTable::iterator RemoveEntry(DetailPatchTable& table, DetailPatchTable::iterator it);
    bool IsModeDrawn(int mode) const;

    Material* m_Materials[kModeCount];
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    int32_t m_LightmapIndex;
    DetailPatchTable m_Patches[kModeCount];
    Vector3f m_Position;
    int32_t m_FrameCount;
    float m_WaveTime;
    MaterialPropertyBlock m_Properties[kModeCount];
    // The patch count the cached entries were built for.
    int m_BuiltPatchCount;
};
