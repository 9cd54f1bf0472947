#pragma once
// SceneLightList: the lights of the loaded scene, kept by the render
// settings. It tracks the brightest directional light (the main light),
// finds per camera the lights that may touch what the camera sees, and per
// drawn object chooses which lights light it and how: main light of the
// base pass, per-pixel light of an additive pass, one of up to four vertex
// lights, or folded into the object's spherical-harmonics lighting.
// Main thread only; the active-light job of the deferred path runs
// FindActiveLights on a worker.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/MemoryBlock.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class Light;
class BaseRenderer;
struct ShadowCullData;
struct TransformInfo;

struct ActiveLight
{
    Light* light;
    bool visible;       // the light's volume meets the camera's view
    float viewDistance; // from the view plane; -infinity for directional
    AABB bounds;        // of the light's volume in world space
};

struct ObjectLightEntry
{
    Light* light;
    float importance;
    bool visible;
};
static_assert(sizeof(ObjectLightEntry) == 16, "light entries are 16 bytes on 64-bit");

// The forward lighting of one object, followed in its block by
// pixelCount + vertexCount light pointers: per-pixel lights, then vertex
// lights. Blocks start 8-byte aligned.
struct ForwardLightsBlock
{
    float sh[27]; // coefficient k of channel c at 3k + c
    Light* mainLight;
    int32_t pixelCount;
    int32_t vertexCount; // at most 4
    float lastPixelLightFade;
    float lastVertexLightFade;

    Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
    Light* const* GetPixelLights() const { return GetLights(); }
    Light* const* GetVertexLights() const { return GetLights() + pixelCount; }
};

// The vertex lighting of one object: count, then count light pointers.
struct VertexLightsBlock
{
    int32_t count;
    int32_t padding;
    Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
};

// One drawn object as the light selection sees it.
struct LightSelectionObject
{
    const TransformInfo* transformInfo;
    BaseRenderer* renderer;
};

class SceneLightList
{
public:
    SceneLightList();
    // Waits for a running job, frees the active lights, unlinks every light.
    ~SceneLightList();
    SceneLightList(const SceneLightList&) = delete;
    SceneLightList& operator=(const SceneLightList&) = delete;

    // Links at the end (unlinking it first) and considers it as main light.
    void AddLight(Light& light);
    // Unlinks; a removed main light is replaced by the next best.
    void RemoveLight(Light& light);
    // A light being destroyed: unlinked, and the main light chosen anew when
    // it was the main light, so no pointer to it is kept.
    void ForgetLight(Light& light);
    void ConsiderMainLight(Light& light);
    void RecomputeMainLight();
    Light* GetMainLight() const { return m_MainLight; }
    float GetMainLightWeight() const { return m_MainLightWeight; }
    List<Light>& GetLights() { return m_Lights; }

    // --- Per camera -----------------------------------------------------------
    // useJob computes the active lights on a worker (the deferred path) into
    // GetJobActiveLights; otherwise at once into GetActiveLights.
    void BeginActiveLights(const ShadowCullData& cullData, bool useJob);
    // Waits for the job before it frees its array.
    void EndActiveLights();
    void FindActiveLights(const ShadowCullData& cullData, dynamic_array<ActiveLight>& out);
    const dynamic_array<ActiveLight>& GetActiveLights() const { return m_ActiveLights; }
    // The job's output; valid once the job group finished.
    const dynamic_array<ActiveLight>& GetJobActiveLights();
    bool IsActiveStarted() const { return m_ActiveStarted; }
    bool IsActiveDone() const { return m_ActiveDone; }
    bool IsActiveUsingJob() const { return m_ActiveUsesJob; }

    // --- Per object -----------------------------------------------------------
    // Appends one entry per touching light to scratch, sorted by importance
    // (highest first); returns their count.
    int CullLightsForObject(const AABB& worldAABB, const AABB& localAABB, const Matrix4x4f& worldMatrix,
                            float invScale, uint32_t layerMask, MemoryBlock& scratch, bool skipAutoLightmapped);
    // Appends a ForwardLightsBlock and its lights to output; returns its
    // offset. scratch keeps its size.
    size_t SelectForwardLights(const LightSelectionObject& object, bool lightmapped, bool lightmapsModeDual,
                               bool vertexLitOnly, int maxPixelLights, bool noAddPass, const float ambient[3],
                               MemoryBlock& output, MemoryBlock& scratch);
    // Appends a VertexLightsBlock; returns its offset.
    size_t SelectVertexLights(const LightSelectionObject& object, bool lightmapped, MemoryBlock& output,
                              MemoryBlock& scratch);

private:
    static void ActiveLightsJob(void* userData);

    List<Light> m_Lights;
    dynamic_array<ActiveLight> m_ActiveLights;
    Light* m_MainLight;
    float m_MainLightWeight;
    bool m_ActiveStarted;
    bool m_ActiveUsesJob;
    bool m_ActiveDone;
    // The job form's record, output and group (-1 when none runs).
    const ShadowCullData* m_JobCullData;
    dynamic_array<ActiveLight> m_JobActiveLights;
    int m_JobGroup;
};

// False (no fade) at the ends, and where the neighbours differ by 1000 or
// more (a forced light sits between them).
bool ComputeLightFade(const ObjectLightEntry* entries, int count, int index, float& fade);
// Adds the light's contribution from its direction to the 27 coefficients.
void AddLightToSH(const LightSelectionObject& object, const Light& light, float sh[27], float weight);
// Weight of a light as main light: 0 when it cannot be one.
float MainLightWeight(const Light& light);
