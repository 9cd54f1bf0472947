/*
 * Chooses for a camera which levels of detail each registered group shows, and how far a
 * cross-fade between two levels has gone. Adding or updating a group turns its heights into switch
 * distances; the mask pass compares the camera's scaled distance with them, and the fade query
 * reads the result for one renderer. Three parallel arrays share one index, which groups and their
 * renderers' scene nodes also store, so moving a record means updating those copies.
 */
#include "Runtime/Camera/LODSelectionManager.h"

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"

#include <algorithm>
#include <cmath>

namespace
{
LODGroupRecord EmptyRecord()
{
    LODGroupRecord record;
    record.worldReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    record.maxDistanceSqr = 0.0f;
    for (float& distance : record.switchDistances)
        distance = 0.0f;
    record.lodCount = 0;
    record.fadeDistance = 0.0f;
    record.group = nullptr;
    return record;
}
} // namespace

// Pushes the reserved entry into all three arrays, so the first group added gets index 1.
LODSelectionManager::LODSelectionManager() : m_LODBias(1.0f), m_MaximumLODLevel(0)
{
    m_SelectedLODs.push_back(0);
    m_FadeValues.push_back(0.0f);
    m_Records.push_back(EmptyRecord());
}

const uint8_t* LODSelectionManager::ComputeLODMasks(const CullingParameters& parameters)
{
    // Switch distances are world size over height, so camera distance times this factor compares
    // directly with them. At 90 degrees the factor is 2: a group of size 1 with heights 0.6, 0.3
    // and 0.1 switches at 1.67, 3.33 and 10, and from distance 1 the scaled value 2 picks level 1,
    // mask 2. A bias of 2 halves the factor and picks level 0.
    float factor = parameters.isOrthographic
                       ? 2.0f * parameters.orthographicSize
                       : 2.0f * std::tan(parameters.fieldOfView * float(M_PI) / 360.0f);
    factor /= m_LODBias;
    const uint32_t startBit = m_MaximumLODLevel >= 0 && m_MaximumLODLevel < 32 ? 1u << m_MaximumLODLevel : 0u;
    const float factorSqr = factor * factor;
    const int count = int(m_Records.size());
    for (int j = 1; j < count; ++j)
    {
        const LODGroupRecord& record = m_Records[j];
        uint32_t mask = 0;
        float fade = 0.0f;
        if (!parameters.isOrthographic)
        {
            const float distanceSqr = SqrMagnitude(parameters.position - record.worldReferencePoint) * factorSqr;
            if (distanceSqr <= record.maxDistanceSqr)
            {
                uint32_t bit = startBit;
                for (int i = m_MaximumLODLevel; i < record.lodCount; ++i, bit <<= 1)
                {
                    const float distance = record.switchDistances[i];
                    if (distanceSqr >= distance * distance)
                        continue;
                    const float remaining = record.fadeDistance != 0.0f ? distance - std::sqrt(distanceSqr) : 0.0f;
                    if (record.fadeDistance != 0.0f && remaining < record.fadeDistance)
                    {
                        // Inside the band the next coarser level shows too, and the fade falls
                        // from 1 at the band's start towards 0 at the switch distance.
                        mask = bit | (bit << 1);
                        fade = remaining / record.fadeDistance;
                    }
                    else
                    {
                        mask = bit;
                        fade = 1.0f;
                    }
                    break;
                }
            }
        }
        else
        {
            // Size on screen does not depend on distance here, so the factor itself stands in for
            // the scaled distance.
            uint32_t bit = startBit;
            for (int i = m_MaximumLODLevel; i < record.lodCount; ++i, bit <<= 1)
            {
                const float distance = record.switchDistances[i];
                if (!(factor < distance))
                    continue;
                if (record.fadeDistance > distance - factor)
                {
                    mask = bit | (bit << 1);
                    fade = (distance - factor) / record.fadeDistance;
                }
                else
                {
                    mask = bit;
                    fade = 1.0f;
                }
                break;
            }
        }
        m_SelectedLODs[j] = uint8_t(mask);
        m_FadeValues[j] = fade;
    }
    return m_SelectedLODs.data();
}

float LODSelectionManager::GetLODFade(int index, uint32_t rendererMask) const
{
    if (rendererMask == 0 || index < 0 || index >= int(m_SelectedLODs.size()))
        return 0.999f;
    const uint32_t selected = m_SelectedLODs[index];
    // Also true when nothing is selected. A renderer listed on both sides of a fade has to stay
    // solid, so it does not fade.
    if ((selected & rendererMask) == selected)
        return 0.999f;
    uint32_t low = selected;
    if ((selected & (selected - 1)) != 0)
    {
        uint32_t high = 1u << 31;
        while ((selected & high) == 0)
            high >>= 1;
        // The finer of the two adjacent levels is the one fading out. With mask 6 and fade 0.25, a
        // renderer in level 1 gets 0.25 and one in level 2 gets 0.75.
        low = high >> 1;
    }
    const float fade = (rendererMask & low) != 0 ? m_FadeValues[index] : 1.0f - m_FadeValues[index];
    return std::min(std::max(fade, 0.0f), 0.999f);
}

void LODSelectionManager::AddGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = int(m_Records.size());
    m_SelectedLODs.push_back(0);
    m_FadeValues.push_back(0.0f);
    m_Records.push_back(EmptyRecord());
    group.SetLODGroupIndex(index);
    UpdateGroupRecord(index, group, worldReferencePoint, worldSize);
}

void LODSelectionManager::RemoveGroup(LODGroup& group)
{
    const int index = group.GetLODGroupIndex();
    const int last = int(m_Records.size()) - 1;
    // Disabled (0) and unregistered (-1) groups own no record, and the reserved entry must stay in
    // place.
    if (index <= 0 || index > last)
        return;
    m_SelectedLODs[index] = m_SelectedLODs[last];
    m_FadeValues[index] = m_FadeValues[last];
    m_Records[index] = m_Records[last];
    m_SelectedLODs.pop_back();
    m_FadeValues.pop_back();
    m_Records.pop_back();
    if (index != last)
    {
        // The group that filled the gap and its renderers' scene nodes still hold the old last
        // index, which no longer exists after the pops.
        LODGroup& moved = *m_Records[index].group;
        moved.SetLODGroupIndex(index);
        for (Renderer* renderer : moved.GetCachedRenderers())
            if (SceneNode* node = renderer->GetSceneNode())
                node->lodGroup = index;
    }
    group.SetLODGroupIndex(-1);
}

void LODSelectionManager::UpdateGroupRecord(int index, LODGroup& group, const Vector3f& worldReferencePoint,
                                            float worldSize)
{
    LODGroupRecord& record = m_Records[index];
    record.worldReferencePoint = worldReferencePoint;
    record.group = &group;
    // The record has room for 8 levels, whatever a file stores.
    record.lodCount = group.GetUsableLODCount();
    float largest = 0.0f;
    const std::vector<LOD>& lods = group.GetLODs();
    for (int i = 0; i < record.lodCount; ++i)
    {
        record.switchDistances[i] = worldSize / lods[i].screenRelativeHeight;
        largest = std::max(largest, record.switchDistances[i]);
    }
    record.maxDistanceSqr = largest * largest;
    const float transition = group.GetScreenRelativeTransitionHeight();
    record.fadeDistance = 0.0f;
    if (transition > 1e-5f && record.lodCount > 0)
    {
        const float first = lods[0].screenRelativeHeight;
        // One width serves all levels, measured at level 0: size 1, height 0.6 and transition 0.1
        // give 1 / 0.5 - 1 / 0.6, about 0.33.
        record.fadeDistance = worldSize / (first - transition) - worldSize / first;
    }
}

namespace
{
LODSelectionManager* g_LODSelectionManager = nullptr;
}

LODSelectionManager* GetLODSelectionManagerPtr()
{
    return g_LODSelectionManager;
}

LODSelectionManager& GetLODSelectionManager()
{
    return *g_LODSelectionManager;
}

void CreateLODSelectionManager()
{
    if (g_LODSelectionManager == nullptr)
        g_LODSelectionManager = new LODSelectionManager();
}

void DestroyLODSelectionManager()
{
    delete g_LODSelectionManager;
    // Cleared so the pointer accessor reports no manager and a later create makes a new one.
    g_LODSelectionManager = nullptr;
}
