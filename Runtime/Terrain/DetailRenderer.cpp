/*
 * Keeps a window of patch meshes around the camera, flags each by distance and frustum, and
 * submits the flagged ones with wind and camera parameters per render mode. Render fills m_Patches
 * on demand from the detail database and stamps what its window touches with m_FrameCount; its
 * last step drops entries with an older stamp. RemoveEntry frees a mesh together with its table
 * node, and the reload methods, Dispose and that last step go through it. The constructor makes
 * one material per mode, and a null material switches its mode off.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <string>

const char* const DetailRenderer::kShaderNames[kModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

namespace
{
const float kDefaultCutoff = 0.375f;

// Floor that lowers negative values by just under one before truncating.
float FloorTowardsNegative(float value)
{
    // Nothing is truncated here; the cast in ToPatchInt finishes the job. For -0.25 this gives
    // about -1.25, which the cast turns into -1, where a plain cast would give 0.
    return value < 0.0f ? value - 0.99999994f : value;
}

// Float to int for patch arithmetic: NaN gives 0, huge values stop at
// +-2^30 so the ranges below cannot overflow.
int ToPatchInt(float value)
{
    // Comparisons with NaN are false, so without this test a NaN would leave the min and max below
    // as -2^30.
    if (!(value == value))
        return 0;
    return (int)std::max(-1073741824.0f, std::min(value, 1073741824.0f));
}

int ClampPatch(int value, int patchCount)
{
    // A camera beyond the edge pulls both ends of its range to the border: with 16 patches, -23
    // and -17 both become 0, so one border column is still looked at. Render has already left when
    // the count is 0.
    return std::max(0, std::min(value, patchCount - 1));
}

Vector3f Direction(const Transform* transform, const Vector3f& local)
{
    // A camera without a transform counts as unrotated, so local and world directions are the
    // same.
    return transform != nullptr ? transform->TransformDirection(local) : local;
}

Vector3f InverseDirection(const Transform* transform, const Vector3f& world)
{
    return transform != nullptr ? transform->InverseTransformDirection(world) : world;
}
} // namespace

DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrainData), m_TerrainSize(Vector3f::zero), m_LightmapIndex(lightmapIndex),
      m_Position(position), m_FrameCount(0), m_WaveTime(0.0f), m_BuiltPatchCount(0)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        // Set before the lookup, so that a shader that is not found leaves a null, which
        // IsModeDrawn reads as a mode to skip.
        m_Materials[mode] = nullptr;
        Object* found = mapper != nullptr ? mapper->FindShader(kShaderNames[mode]) : nullptr;
        if (found == nullptr)
        {
            ErrorString(std::string("Detail shader \"") + kShaderNames[mode] + "\" not found; that render mode is not drawn");
            continue;
        }
        m_Materials[mode] = Material::CreateMaterial(*static_cast<Shader*>(found), 13);
        m_Materials[mode]->SetFloat(FastPropertyName("_Cutoff"), kDefaultCutoff);
    }
}

DetailRenderer::~DetailRenderer()
{
    Dispose();
}

void DetailRenderer::Dispose()
{
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        Object::DestroyLocked(m_Materials[mode]);
        // Clearing the pointer keeps a second Dispose, such as the destructor's, from destroying
        // the same material again.
        m_Materials[mode] = nullptr;
    }
    ReloadAllDetails();
}

DetailPatchTable::iterator DetailRenderer::RemoveEntry(DetailPatchTable& table, DetailPatchTable::iterator it)
{
    // DetailPatchRender has no destructor, so erasing the node alone would leak the mesh. The
    // iterator from erase lets callers remove entries while they walk the table.
    Object::DestroyLocked(it->second.mesh);
    return table.erase(it);
}

void DetailRenderer::ReloadAllDetails()
{
    for (DetailPatchTable& table : m_Patches)
        for (DetailPatchTable::iterator it = table.begin(); it != table.end();)
            it = RemoveEntry(table, it);
}

void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const DetailDatabase& database = data->GetDetailDatabase();
    const int patchCount = database.GetPatchCount();
    for (DetailPatchTable& table : m_Patches)
        for (DetailPatchTable::iterator it = table.begin(); it != table.end();)
        {
            const DetailPatchRender& entry = it->second;
            // An entry outside a resized grid is stale as well.
            const bool inside = entry.px < patchCount && entry.py < patchCount;
            // The bounds test comes first, so the database is not asked about a patch beyond its
            // grid. A removed patch is built again by the next Render whose window covers it.
            if (!inside || database.IsPatchDirty(entry.px, entry.py))
                it = RemoveEntry(table, it);
            else
                ++it;
        }
}

bool DetailRenderer::IsModeDrawn(int mode) const
{
    const Material* material = m_Materials[mode];
    if (material == nullptr)
        return false;
    // Billboards need their shader on this device; the other two draw with
    // whatever the shader falls back to.
    const Shader* shader = material->GetShader();
    return mode != kDetailBillboard || (shader != nullptr && shader->IsSupported());
}

void DetailRenderer::Render(Camera& camera, float viewDistance, int layer, float detailDensity)
{
    // Written so that a NaN density also ends up as 0.
    const float density = detailDensity > 0.0f ? std::min(detailDensity, 1.0f) : 0.0f;
    TerrainData* data = m_TerrainData;
    const TimeManager* time = GetTimeManagerPtr();
    // Advances only in play mode: a strength of 0.5 and a step of 0.02 s add 0.0005.
    if (data != nullptr && time != nullptr && IsPlaying())
        m_WaveTime += data->GetDetailDatabase().GetWavingGrassStrength() * time->GetDeltaTime() * 0.05f;
    // Counts Render calls, not engine frames, so the window of each call that reaches the end
    // decides which entries survive it.
    ++m_FrameCount;
    if (data == nullptr)
        return;

    DetailDatabase& database = data->GetDetailDatabase();
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int P = database.GetPatchCount();
    if (P == 0)
        return;
    // Meshes of another grid would be drawn over the wrong patches.
    if (P != m_BuiltPatchCount)
        ReloadAllDetails();
    // The count is part of the table key: key 20 is patch (4, 1) with 16 patches a side but (4, 2)
    // with 8.
    m_BuiltPatchCount = P;
    // Has to run before the atlas is fetched and meshes are created below, so that both see its
    // result.
    database.UpdateDetailPrototypesIfDirty();
    const FastPropertyName mainTex("_MainTex");
    for (Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(mainTex))
            material->SetTexture(mainTex, database.GetAtlasTexture());

    const float D = viewDistance, D2 = D * D;
    // Camera position relative to the terrain's origin, the space in which the patch meshes are
    // measured.
    const Vector3f c = camera.GetPosition() - m_Position;
    // Example for 16 patches over 160 units, camera at 37 and view distance 25: the centre is 3.7
    // + 0.5, cut to 4, the reach is ceil(2.5) + 1 = 4, and the window is patches 0 to 8. The extra
    // patch makes up for rounding the centre.
    const int cx = ToPatchInt(FloorTowardsNegative(c.x * P / m_TerrainSize.x + 0.5f));
    const int cz = ToPatchInt(FloorTowardsNegative(c.z * P / m_TerrainSize.z + 0.5f));
    const int rx = ToPatchInt(std::ceil(P * D / m_TerrainSize.x) + 1.0f);
    const int rz = ToPatchInt(std::ceil(P * D / m_TerrainSize.z) + 1.0f);
    const int x0 = ClampPatch(cx - rx, P), x1 = ClampPatch(cx + rx, P);
    const int z0 = ClampPatch(cz - rz, P), z1 = ClampPatch(cz + rz, P);

    Plane planes[kPlaneFrustumNum];
    FrustumPlanesFromMatrix(camera.GetWorldToClipMatrix(), planes);
    bool drawn[kModeCount];
    for (int mode = 0; mode < kModeCount; ++mode)
        drawn[mode] = IsModeDrawn(mode);

    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
        {
            // An empty patch gets no entry. One left from before is not stamped either, so the
            // final loop drops it.
            if (database.IsPatchEmpty(x, z))
                continue;
            for (int mode = 0; mode < kModeCount; ++mode)
            {
                if (!drawn[mode])
                    continue;
                // The lookup inserts a blank entry on first touch, with initialized at 0, which
                // triggers the build below.
                DetailPatchRender& entry = m_Patches[mode][x + z * P];
                if (!entry.initialized)
                {
                    // Density and lightmap index are baked in at this point, so later changes
                    // reach a patch only after its entry is removed and rebuilt. A null result is
                    // remembered through the empty flag, which avoids a new attempt on each
                    // render.
                    entry.mesh = database.CreatePatchMesh(x, z, m_TerrainSize, m_LightmapIndex, mode, density);
                    entry.px = x;
                    entry.py = z;
                    entry.initialized = 1;
                    entry.empty = entry.mesh == nullptr;
                }
                // Stamped before the culling tests, so a patch that is in the window but out of
                // sight keeps its mesh.
                entry.lastUsed = m_FrameCount;
                // Cleared ahead of the two early exits; otherwise a patch culled now would be
                // submitted on its old flag.
                entry.visible = 0;
                if (entry.empty)
                    continue;
                AABB bounds = entry.mesh->GetBounds();
                if (bounds.SqrDistance(c) > D2)
                    continue;
                // The distance test above works relative to the terrain, but the frustum planes
                // are in world space, so the box is moved only between the two tests.
                bounds.m_Center += m_Position;
                entry.visible = IntersectAABBFrustum(bounds, planes);
            }
        }

    // Camera-facing axes: world up projected into the view plane; looking
    // straight up or down there is none, and both axes are zero.
    const Transform* transform = camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->GetTransformComponent() : nullptr;
    Vector3f localUp = InverseDirection(transform, Vector3f::yAxis);
    localUp.z = 0.0f;
    const Vector3f up = NormalizeSafe(Direction(transform, localUp));
    // For an unrotated camera, up is (0, 1, 0) and the cross product of (0, 0, -1) with it gives
    // (1, 0, 0).
    const Vector3f right = NormalizeSafe(Cross(Direction(transform, Vector3f(0.0f, 0.0f, -1.0f)), up));

    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const int lightmap = m_LightmapIndex >= -1 && m_LightmapIndex <= 255 ? m_LightmapIndex : -1;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        MaterialPropertyBlock& block = m_Properties[mode];
        // The block outlives the call, so the previous render's values go before new ones are
        // added.
        block.Clear();
        block.AddFloat(FastPropertyName("_maxDistanceSqr"), D2);
        block.AddVector(FastPropertyName("_CameraPosition"), Vector4f(c.x, c.y, c.z, 1.0f / D2));
        // Lit meshes get no waving; for the other modes an amount of 0.5 becomes 3.
        const float amount = mode == kDetailMeshLit ? 0.0f : database.GetWavingGrassAmount() * 6.0f;
        block.AddVector(FastPropertyName("_WaveAndDistance"),
                        Vector4f(m_WaveTime, database.GetWavingGrassSpeed() * 0.4f, amount, D2));
        const ColorRGBAf& tint = database.GetWavingGrassTint();
        block.AddVector(FastPropertyName("_WavingTint"), Vector4f(tint.r, tint.g, tint.b, tint.a));
        block.AddVector(FastPropertyName("_CameraRight"), Vector4f(right.x, right.y, right.z, 0.0f));
        block.AddVector(FastPropertyName("_CameraUp"), Vector4f(up.x, up.y, up.z, 0.0f));
        for (const auto& item : m_Patches[mode])
        {
            const DetailPatchRender& entry = item.second;
            if (!entry.visible)
                continue;
            IntermediateRenderer* renderer = new IntermediateRenderer(
                matrix, entry.mesh, PPtr<Material>(m_Materials[mode]), (uint32_t)layer, false, true, 0);
            renderer->SetPropertyBlock(block);
            renderer->SetLightmapIndex(lightmap);
            AddIntermediateRenderer(renderer, &camera);
        }
    }

    // Patches the camera no longer reaches.
    for (DetailPatchTable& table : m_Patches)
        for (DetailPatchTable::iterator it = table.begin(); it != table.end();)
            it = it->second.lastUsed < m_FrameCount ? RemoveEntry(table, it) : std::next(it);
}
