/*
 * Keeps the scene's linked list of lights and the directional light of highest weight in it, and
 * works out which lights matter to a camera and to an object. Adding, removing or changing a light
 * goes through ConsiderMainLight, which falls back to a full rescan when the current main light
 * loses weight or leaves the list. Per camera, BeginActiveLights fills an array of active lights,
 * at once or in a job, and EndActiveLights frees it. Between the two, CullLightsForObject narrows
 * the directly computed array to one object's lights, sorted by importance, and ComputeLightFade
 * works on that sorted order.
 */
#include "Runtime/Camera/SceneLightList.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Threads/JobScheduler.h"

#include <algorithm>
#include <limits>

SceneLightList::SceneLightList()
    : m_ActiveLights(kMemRenderer)
    , m_MainLight(nullptr)
    , m_MainLightWeight(0.0f)
    , m_ActiveStarted(false)
    , m_ActiveUsesJob(false)
    , m_ActiveDone(false)
    , m_JobCullData(nullptr)
    , m_JobActiveLights(kMemRenderer)
    , m_JobGroup(-1)
{
}

SceneLightList::~SceneLightList()
{
    EndActiveLights();
    m_Lights.clear();
}

// The weight is the colour's luminance times intensity, and a shadow-casting light counts 16
// times. A white light of intensity 0.1 with shadows weighs 1.6 and so beats a white one of
// intensity 1 without them.
float MainLightWeight(const Light& light)
{
    if (light.GetType() != kLightKindDirectional || light.GetRenderMode() == kLightRenderForceVertex ||
        light.GetLightmappingForRender() == kLightmappingBakedOnly)
        return 0.0f;
    const ColorRGBAf& c = light.GetColor();
    float w = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * light.GetIntensity();
    if (light.GetShadowType() != 0)
        w *= 16.0f;
    return w;
}

void SceneLightList::AddLight(Light& light)
{
    // Unlinking first makes a repeated add move the light to the end instead of linking it twice.
    // It must be linked before ConsiderMainLight, which turns away lights outside the list.
    light.GetListNode().RemoveFromList();
    m_Lights.push_back(light.GetListNode());
    ConsiderMainLight(light);
}

void SceneLightList::RemoveLight(Light& light)
{
    // The light has to be out of the list before the rescan, or RecomputeMainLight could choose it
    // again.
    light.GetListNode().RemoveFromList();
    if (m_MainLight == &light)
        RecomputeMainLight();
}

void SceneLightList::ForgetLight(Light& light)
{
    RemoveLight(light);
}

void SceneLightList::ConsiderMainLight(Light& light)
{
    // Only a light of the list can be the main light: one being removed or
    // destroyed must not come back through a late change.
    if (!light.IsInLightList())
    {
        if (m_MainLight == &light)
            RecomputeMainLight();
        return;
    }
    const float w = MainLightWeight(light);
    // A main light that got weaker may now lose to another, so the whole list is compared again:
    // if it drops from 2.0 to 0.5 while another weighs 1.0, the other takes over. One that got
    // stronger falls through and just has its stored weight updated.
    if (m_MainLight == &light && m_MainLightWeight > w)
    {
        RecomputeMainLight();
        return;
    }
    // A tie keeps the current main light, so among equals the one considered first stays.
    if (m_MainLight != nullptr && w <= m_MainLightWeight)
        return;
    if (w > 0.0f)
    {
        m_MainLight = &light;
        m_MainLightWeight = w;
    }
}

void SceneLightList::RecomputeMainLight()
{
    // Clearing the main light first also ends the mutual recursion: each light is visited once, so
    // ConsiderMainLight never finds the visited light already chosen and does not call back here.
    m_MainLight = nullptr;
    m_MainLightWeight = 0.0f;
    for (ListNode<Light>& node : m_Lights)
        ConsiderMainLight(*node.GetData());
}

// Writes only to the given array, which lets the same code serve the direct call and the worker.
// Lights outside the view are still listed, with visible false, and CullLightsForObject copies
// that flag into its entries.
void SceneLightList::FindActiveLights(const ShadowCullData& cullData, dynamic_array<ActiveLight>& out)
{
    out.clear();
    Plane viewPlane;
    // The plane passes through the eye facing along the view direction, so its distances are
    // depths in front of the camera, negative behind it.
    viewPlane.SetNormalAndPosition(cullData.viewDir, cullData.eyePos);
    const float farClip = cullData.camera != nullptr ? cullData.camera->GetFar() : std::numeric_limits<float>::infinity();
    const float inf = std::numeric_limits<float>::infinity();
    for (ListNode<Light>& node : m_Lights)
    {
        Light& light = *node.GetData();
        if (light.GetLightmappingForRender() == kLightmappingBakedOnly || light.GetCullingMask() == 0)
            continue;
        ActiveLight active;
        active.light = &light;
        if (light.GetType() == kLightKindDirectional)
        {
            active.visible = true;
            active.viewDistance = -inf;
            active.bounds = AABB(Vector3f::zero, Vector3f(inf, inf, inf));
        }
        else
        {
            const Orrex::GameObject* gameObject = light.GetGameObjectPtr();
            const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
            const Matrix4x4f lightToWorld =
                transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
            const Vector3f position = lightToWorld.GetPosition();
            float radius = light.GetRange();
            // The rim of a cone's base lies farther from the tip than its axis length, so range is
            // scaled by the inverse cosine: range 10 and 1.25 give a radius of 12.5.
            if (light.GetType() == kLightKindSpot)
                radius *= light.GetSpotInvCosine();
            active.viewDistance = viewPlane.GetDistanceToPoint(position);
            active.visible = IntersectSphereFrustum(position, radius, cullData.cameraCullPlanes);
            if (light.GetType() == kLightKindSpot)
            {
                Vector3f corners[5];
                CalculateSpotLightCorners(light, lightToWorld, corners);
                float nearest = viewPlane.GetDistanceToPoint(corners[0]);
                AABB box(corners[0], Vector3f::zero);
                for (int i = 1; i < 5; ++i)
                {
                    nearest = std::min(nearest, viewPlane.GetDistanceToPoint(corners[i]));
                    box.Encapsulate(corners[i]);
                }
                // Both values bound the spot's depth from below, so the larger is the tighter one.
                // With depth 115, radius 12.5 and nearest corner 105, the bound is max(102.5, 105)
                // = 105, and a far clip of 100 rejects the light.
                nearest = std::max(active.viewDistance - radius, nearest);
                if (farClip < nearest)
                    active.visible = false;
                active.bounds = box;
            }
            else
                active.bounds = AABB(position, Vector3f(radius, radius, radius));
        }
        out.push_back(active);
    }
}

void SceneLightList::ActiveLightsJob(void* userData)
{
    SceneLightList& list = *static_cast<SceneLightList*>(userData);
    list.FindActiveLights(*list.m_JobCullData, list.m_JobActiveLights);
}

// The job form keeps a pointer to cullData, so the record must outlive the job. An earlier job
// must have been ended first, because its group number is overwritten here.
void SceneLightList::BeginActiveLights(const ShadowCullData& cullData, bool useJob)
{
    m_ActiveUsesJob = useJob;
    m_ActiveStarted = true;
    if (!useJob)
    {
        FindActiveLights(cullData, m_ActiveLights);
        m_ActiveDone = true;
        return;
    }
    m_ActiveLights.clear();
    m_JobCullData = &cullData;
    JobScheduler* scheduler = GetJobScheduler();
    m_JobGroup = scheduler != nullptr ? scheduler->BeginGroup(1) : -1;
    // Adapts the void job function to the pointer-returning signature the scheduler takes. Being
    // local to a member function, it may call the private ActiveLightsJob.
    struct Trampoline
    {
        static void* Run(void* userData)
        {
            ActiveLightsJob(userData);
            return nullptr;
        }
    };
    if (m_JobGroup == -1 || !scheduler->SubmitJob(m_JobGroup, &Trampoline::Run, this, nullptr))
    {
        // No group to run it in: compute it here, so the output exists.
        if (m_JobGroup != -1)
            scheduler->WaitForGroup(m_JobGroup);
        m_JobGroup = -1;
        FindActiveLights(cullData, m_JobActiveLights);
    }
}

// The first call waits for the group and later ones return at once. The reference is good until
// EndActiveLights frees the array.
const dynamic_array<ActiveLight>& SceneLightList::GetJobActiveLights()
{
    if (m_JobGroup != -1)
    {
        GetJobScheduler()->WaitForGroup(m_JobGroup);
        m_JobGroup = -1;
    }
    return m_JobActiveLights;
}

void SceneLightList::EndActiveLights()
{
    // The job writes into its array until its group is done: wait before
    // the array goes.
    if (m_JobGroup != -1)
    {
        GetJobScheduler()->WaitForGroup(m_JobGroup);
        m_JobGroup = -1;
    }
    m_ActiveUsesJob = false;
    m_JobCullData = nullptr;
    m_ActiveStarted = false;
    m_ActiveDone = false;
    m_JobActiveLights.clear_and_free();
    m_ActiveLights.clear_and_free();
}

// Reads only m_ActiveLights, so BeginActiveLights must have run without a job. The entries stay in
// scratch after the return.
int SceneLightList::CullLightsForObject(const AABB& worldAABB, const AABB& localAABB, const Matrix4x4f& worldMatrix,
                                        float invScale, uint32_t layerMask, MemoryBlock& scratch,
                                        bool skipAutoLightmapped)
{
    const size_t start = scratch.GetSize();
    int count = 0;
    for (const ActiveLight& active : m_ActiveLights)
    {
        const Light& light = *active.light;
        if (skipAutoLightmapped && light.GetLightmappingForRender() == kLightmappingAuto)
            continue;
        if ((light.GetCullingMask() & layerMask) == 0 || !light.IsValidToRender())
            continue;
        const int type = light.GetType();
        if (type == kLightKindSpot)
        {
            if (!IntersectAABBAABB(active.bounds, worldAABB))
                continue;
            // The combined matrix runs from object space through world and light space to the
            // spot's clip space. Planes extracted from it are therefore in object space, where the
            // local box can be tested directly.
            Matrix4x4f projection, flip, pf, pfm, full;
            projection.SetPerspectiveCotan(light.GetSpotCotangent(), std::max(0.0001f, light.GetRange() * 0.00001f),
                                           light.GetRange());
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            MultiplyMatrices4x4(&projection, &flip, &pf);
            MultiplyMatrices4x4(&pf, &light.GetWorldToLightMatrix(), &pfm);
            MultiplyMatrices4x4(&pfm, &worldMatrix, &full);
            Plane planes[6];
            FrustumPlanesFromMatrix(full, planes);
            if (!IntersectAABBFrustum(localAABB, planes))
                continue;
        }
        else if (type == kLightKindPoint)
        {
            if (!IntersectAABBAABB(active.bounds, worldAABB))
                continue;
            // The axes carry the object's scale, so each dot product holds it once too often and
            // the true local position needs a division by its square. At uniform scale 2 a light 6
            // units along x gives 12, times 0.25 is 3, and a range of 4 shrinks to 2.
            const Vector3f d = light.GetWorldPosition() - worldMatrix.GetPosition();
            const Vector3f q(Dot(d, worldMatrix.GetAxisX()), Dot(d, worldMatrix.GetAxisY()),
                             Dot(d, worldMatrix.GetAxisZ()));
            const float s = invScale;
            if (!IntersectAABBSphere(localAABB, Sphere(q * (s * s), light.GetRange() * s)))
                continue;
        }
        const ColorRGBAf& c = light.GetColor();
        float importance = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * light.GetIntensity();
        if (type == kLightKindDirectional)
        {
            if (light.GetShadowType() != 0)
                importance *= 16.0f;
        }
        else
            importance *= light.AttenuateDistanceSqr(SqrMagnitude(worldAABB.m_Center - light.GetWorldPosition()));
        // The offset of 1000 puts forced per-pixel lights ahead of ordinary ones and forced vertex
        // lights behind: 0.5 becomes 1000.5 or -999.5. ComputeLightFade recognises such a jump by
        // the same number.
        if (light.GetRenderMode() == kLightRenderForcePixel)
            importance += 1000.0f;
        else if (light.GetRenderMode() == kLightRenderForceVertex)
            importance -= 1000.0f;
        ObjectLightEntry* entry = static_cast<ObjectLightEntry*>(scratch.Append(sizeof(ObjectLightEntry)));
        entry->light = active.light;
        entry->importance = importance;
        entry->visible = active.visible;
        ++count;
    }
    // The entries are found again from the start offset, so no pointer has to survive the appends.
    // Lights of equal importance may end up in any order.
    ObjectLightEntry* entries = scratch.At<ObjectLightEntry>(start);
    std::sort(entries, entries + count,
              [](const ObjectLightEntry& a, const ObjectLightEntry& b) { return a.importance > b.importance; });
    return count;
}

// Gives how far an entry stands above its successor within the gap between its neighbours.
// Importances 5, 3, 1 give 2 / 4.001, about 0.5; an entry level with the next one gives 0, so the
// two can trade places without a jump. The added 0.001 avoids dividing by zero when all three are
// equal. When the result is false, fade is left untouched.
bool ComputeLightFade(const ObjectLightEntry* entries, int count, int index, float& fade)
{
    if (index <= 0 || index >= count - 1)
        return false;
    const float d = entries[index - 1].importance - entries[index + 1].importance;
    if (d >= 1000.0f)
        return false;
    fade = std::clamp((entries[index].importance - entries[index + 1].importance) / (d + 0.001f), 0.0f, 1.0f);
    return true;
}
