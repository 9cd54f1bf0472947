// Playing only while seen: culling type 1 watches the renderers below the
// game object, types 2 and 3 let the scene test bounds against each camera.
#include "Runtime/Animation/Animation.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cmath>

namespace
{
// Depth first, parents before children; a game object whose renderer
// another animation watches ends its branch and reports the conflict.
bool CollectCullingRenderers(Transform& transform, Animation& animation, std::vector<Renderer*>& renderers)
{
    // A conflict ends only the branch it is found in. Siblings are still visited and registered,
    // so a true result leaves a partly filled list that the caller has to undo.
    Orrex::GameObject* gameObject = transform.GetGameObjectPtr();
    Renderer* renderer =
        gameObject != nullptr ? static_cast<Renderer*>(gameObject->QueryComponent(ClassID::Renderer)) : nullptr;
    bool conflict = false;
    if (renderer != nullptr)
    {
        if (renderer->GetCullingAnimation() != nullptr && renderer->GetCullingAnimation() != &animation)
            return true;
        renderer->SetCullingAnimation(&animation);
        renderers.push_back(renderer);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            conflict |= CollectCullingRenderers(*child, animation, renderers);
    return conflict;
}
} // namespace

// The list holds raw pointers that are dereferenced here, so a renderer must leave it through
// RemoveCullingRenderer before it dies. The back pointer is reset only while it still names this
// animation, which keeps another animation's registration intact.
void Animation::ClearCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        if (renderer->GetCullingAnimation() == this)
            renderer->SetCullingAnimation(nullptr);
    m_CullingRenderers.clear();
}

// Old registrations go first, otherwise renderers that have since left the hierarchy would keep
// counting. Without a game object or transform the list stays empty and the visible state is left
// as it was.
void Animation::SetupRendererCulling()
{
    ClearCullingRenderers();
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    if (root == nullptr)
        return;
    if (!CollectCullingRenderers(*root, *this, m_CullingRenderers))
    {
        CheckRendererVisibility();
        return;
    }
    // Two animations culling by one renderer would fight over it.
    m_CullingType = kCullAlways;
    // The failed collection has already registered this animation with some renderers. Leaving
    // those entries would make later setups of other animations see a conflict with one that no
    // longer culls.
    ClearCullingRenderers();
    LogMessageString(FormatString("Multiple visibility culling animations in the same hierarchy, animation culling for "
                                  "animation component in %s will be turned off.",
                                  gameObject->GetName()),
                     0, __FILE__, __LINE__, kLogMode, GetInstanceID());
    AddToManager();
}

// One visible renderer is enough. An empty list counts as not visible, so a hierarchy without
// renderers reports false.
void Animation::CheckRendererVisibility()
{
    bool visible = false;
    for (Renderer* renderer : m_CullingRenderers)
        visible |= renderer->IsVisibleInScene();
    SetVisible(visible);
}

// Fills the gap with the last entry, so the order of the list is not kept. The renderer's own back
// pointer is not touched, and a renderer that is not listed is ignored.
void Animation::RemoveCullingRenderer(Renderer* renderer)
{
    auto found = std::find(m_CullingRenderers.begin(), m_CullingRenderers.end(), renderer);
    if (found == m_CullingRenderers.end())
        return;
    *found = m_CullingRenderers.back();
    m_CullingRenderers.pop_back();
}

void Animation::LinkSceneCulling()
{
    if (m_CullingType != kCullByClipBounds && m_CullingType != kCullByUserBounds)
        return;
    Orrex::Scene* scene = Orrex::GetScenePtr();
    // The IsInList test lets this be called repeatedly without linking the record twice.
    if (scene != nullptr && !m_CullingRecord.node.IsInList())
        scene->AddAnimationToCull(m_CullingRecord);
}

AABB Animation::GetCullingBounds() const
{
    if (m_CullingType == kCullByClipBounds)
        return m_ClipBounds;
    if (m_CullingType == kCullByUserBounds)
        return m_UserAABB;
    // Other culling types have no bounds of their own and yield a zero box at the origin.
    return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

// Without a transform the local box is returned as it is, as if the object stood at the origin
// unrotated and unscaled.
AABB Animation::GetWorldCullingBounds()
{
    const AABB local = GetCullingBounds();
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    if (transform == nullptr)
        return local;
    AABB world;
    TransformAABB(local, transform->GetLocalToWorldMatrix(), world);
    return world;
}

uint32_t Animation::GetCullingLayer() const
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetLayer() : 0;
}
