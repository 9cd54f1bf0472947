/*
 * Ties renderers to the detail levels of a group and keeps the group's record in the LOD selection
 * manager up to date. Register adds the record and then stamps the group index and a mask of
 * levels on each renderer's scene node; Unregister undoes both. Loading, deactivation, destruction
 * and the setters all go through this pair, while transform changes update the record in place.
 * m_LODGroupIndex holds the state: -1 is unregistered, 0 is registered but disabled, and above 0
 * is the manager's index.
 */
#include "Runtime/Camera/LODGroup.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/LODSelectionManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IMPLEMENT_CLASS_WITH_CALLBACKS(LODGroup, &LODGroup::InitializeClass, &LODGroup::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LocalReferencePoint(0.0f, 0.0f, 0.0f), m_Size(1.0f), m_LODGroupIndex(-1),
      m_Enabled(true), m_ScreenRelativeTransitionHeight(0.0f), m_CachedRenderers(kMemRenderer)
{
}

LODGroup::~LODGroup()
{
    // Renderers hold a pointer to their group, so it has to be cleared before the group is gone.
    Unregister();
}

void LODGroup::InitializeClass()
{
    // The manager lives from here to CleanupClass, and the transform callback relies on it.
    CreateLODSelectionManager();
    RegisterMessageCallback(ClassID::LODGroup, kOnTransformChanged, &LODGroup::TransformChangedCallback,
                            kMessageParameterInt);
}

void LODGroup::CleanupClass()
{
    DestroyLODSelectionManager();
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LODs.clear();
}

void LODGroup::ResetHook()
{
    Super::ResetHook();
    // Appends three empty levels, so it counts on the list being empty, as Reset leaves it.
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Cuts surplus levels from the end, so the first ones survive.
    if (m_LODs.size() > kMaximumLODLevels)
        m_LODs.resize(kMaximumLODLevels);
}

void LODGroup::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // Loaded again (a script or the inspector changed it): claim afresh.
    Unregister();
    if (IsGameObjectActive())
        Register();
}

void LODGroup::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Unregister();
}

int LODGroup::GetUsableLODCount() const
{
    return std::min(int(m_LODs.size()), int(kMaximumLODLevels));
}

void LODGroup::SetLODGroupIndex(int index)
{
    m_LODGroupIndex = index;
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    // Without a transform the local point is used as the world point.
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

float LODGroup::GetWorldSpaceSize() const
{
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    if (transform == nullptr)
        return m_Size;
    const Vector3f scale = transform->GetWorldScaleLossy();
    // Takes the largest axis by absolute value, so mirroring doesn't matter: scale (1, -3, 2) with
    // m_Size 2 gives 6.
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z))) * m_Size;
}

void LODGroup::Register()
{
    // Has to precede the loop, which copies m_LODGroupIndex into the scene nodes. A disabled group
    // still claims its renderers, but with index 0, the value nodes also carry without a group.
    if (m_Enabled)
        GetLODSelectionManager().AddGroup(*this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        m_LODGroupIndex = 0;

    for (size_t i = 0; i < m_LODs.size(); ++i)
    {
        // One bit per level; shifting a 32-bit value by 32 or more is undefined, hence the guard.
        const uint32_t bit = i < 32 ? 1u << i : 0u;
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = entry.renderer;
            if (renderer == nullptr)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            SceneNode* node = renderer->GetSceneNode();
            // The first claim assigns the mask, which drops old bits, and later levels add theirs.
            // A renderer in levels 0 and 2 gets 1, then 1 | 4 = 5. Only the first claim caches the
            // renderer, so it is listed once.
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                if (node != nullptr)
                {
                    node->lodGroup = m_LODGroupIndex;
                    node->lodMask = bit;
                }
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                // The earlier group keeps the renderer and this one leaves it untouched, so
                // Unregister won't release it either. A message too long for the buffer is cut
                // off.
                char message[512];
                std::snprintf(message, sizeof(message),
                              "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                              renderer->GetName(), GetName(), owner->GetName());
                WarningStringWithInstanceID(message, renderer->GetInstanceID());
            }
            else if (node != nullptr)
                node->lodMask |= bit;
        }
    }
}

void LODGroup::Unregister()
{
    // Makes repeated calls harmless, as when a deactivated group is later destroyed.
    if (m_LODGroupIndex == -1)
        return;
    // Raw pointers, used without a check: a renderer that goes away earlier has to be taken out
    // through RemoveFromCachedRenderers.
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = renderer->GetSceneNode())
        {
            node->lodGroup = 0;
            node->lodMask = 0;
        }
    }
    m_CachedRenderers.clear();
    LODSelectionManager* manager = GetLODSelectionManagerPtr();
    // Index 0 has no record to remove, and the manager may already have been destroyed by
    // CleanupClass.
    if (m_LODGroupIndex != 0 && manager != nullptr)
        manager->RemoveGroup(*this);
    // Reset last, so the index is still valid while RemoveGroup runs.
    m_LODGroupIndex = -1;
}

void LODGroup::Refresh()
{
    // An unregistered group only stores the new value; the next Register picks it up.
    if (m_LODGroupIndex == -1)
        return;
    Unregister();
    Register();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    Refresh();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    Refresh();
}

void LODGroup::GetLODInfoForRenderer(const Renderer& renderer, int32_t& index, uint32_t& mask) const
{
    // Reads the level lists and not the cache, so it also answers for an unregistered group, with
    // index -1. Comparing instance IDs avoids resolving each entry; a renderer in levels 1 and 2
    // gives 2 | 4 = 6.
    index = m_LODGroupIndex;
    mask = 0;
    const int instanceID = renderer.GetInstanceID();
    for (size_t i = 0; i < m_LODs.size() && i < 32; ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
            if (entry.renderer.GetInstanceID() == instanceID)
                mask |= 1u << i;
}

void LODGroup::RemoveFromCachedRenderers(Renderer* renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
        if (m_CachedRenderers[i] == renderer)
        {
            // Fills the gap with the last entry, since the order of the cache has no meaning. One
            // match is enough because Register lists a renderer once.
            m_CachedRenderers[i] = m_CachedRenderers.back();
            m_CachedRenderers.pop_back();
            return;
        }
}

void LODGroup::TransformChangedCallback(Object* receiver, int, const MessagePayload& payload)
{
    // The change mask travels in the low 32 bits of the payload.
    static_cast<LODGroup*>(receiver)->OnTransformChanged(int(int32_t(uint32_t(payload.data))));
}

void LODGroup::OnTransformChanged(int changeMask)
{
    // Neither an unregistered nor a disabled group has a record to update.
    if (m_LODGroupIndex <= 0)
        return;
    LODSelectionManager& manager = GetLODSelectionManager();
    // The size depends on the scale alone, so a move or rotation needs only the new reference
    // point.
    if ((changeMask & kScaleChanged) != 0)
        manager.UpdateGroupRecord(m_LODGroupIndex, *this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        manager.SetWorldReferencePoint(m_LODGroupIndex, GetWorldReferencePoint());
}
