/*
 * Collects the renderers a camera can see and gives them a chance to react before they are drawn.
 * Cull has the scene call SceneNodeVisible for the nodes that pass, then sends the will-render
 * messages, and last copies the transform data. Each live culler is in a shared registry, through
 * which the flush functions empty the outputs when renderers go away.
 */
#include "Runtime/Camera/Culler.h"

#include "Runtime/Camera/LODSelectionManager.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CullingDepth.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <set>

namespace
{
const char* const kCullerSourceFile = "Runtime/Camera/Culler";
const char* const kFlushWhileRendering =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";

// Built on first use, so a culler constructed during static initialisation still finds it ready.
std::set<Culler*>& GetCullers()
{
    static std::set<Culler*> cullers;
    return cullers;
}
} // namespace

Culler::Culler() : m_Output(nullptr), m_WillRenderList(kMemRenderer), m_IsCulling(false)
{
    GetCullers().insert(this);
}

Culler::~Culler()
{
    Flush();
    GetCullers().erase(this);
}

bool Culler::SceneNodeVisible(void* userData, const SceneNode& node, const AABB&)
{
    Culler& culler = *static_cast<Culler*>(userData);
    // Cull casts the listed entries to Renderer, so intermediate nodes are kept out of the list.
    if (!node.isIntermediate && node.needsWillRender)
        culler.m_WillRenderList.push_back(node.renderer);
    VisibleNode visible = {};
    visible.renderer = node.renderer;
    const LODSelectionManager* lods = GetLODSelectionManagerPtr();
    visible.lodFade = lods != nullptr ? lods->GetLODFade(node.lodGroup, node.lodMask) : 0.999f;
    culler.m_Output->push_back(visible);
    return true;
}

void Culler::Cull(CullingParameters& parameters, const IntermediateRenderers* intermediates, VisibleNodes& out)
{
    // Raised before the recursion test, so both ways out of this function have to lower it again.
    SetCullingAndRenderingDepth(true);
    if (m_IsCulling)
    {
        LogMessageString("Recursive culling with the same camera is not possible", 0, kCullerSourceFile, __LINE__,
                         kErrorMode);
        SetCullingAndRenderingDepth(false);
        return;
    }
    // The pointer is kept after the cull, and Flush and the destructor write through it. The
    // caller's vector must therefore outlive this culler.
    m_Output = &out;
    m_IsCulling = true;
    m_WillRenderList.clear();
    out.clear();

    Orrex::Scene* scene = Orrex::GetScenePtr();
    // A mask of 0 skips the scene walk and leaves out empty, as it was cleared above.
    if (parameters.cullingMask != 0 && scene != nullptr)
        scene->CullScene(parameters, &Culler::SceneNodeVisible, this, intermediates);

    // The renderer list stays locked for as long as the messages run, and is released before the
    // transforms are read.
    if (scene != nullptr)
        scene->LockRendererList(true);
    for (BaseRenderer* renderer : m_WillRenderList)
        static_cast<Renderer*>(renderer)->SendMessage(kOnWillRenderObject, MessagePayload::None());
    if (scene != nullptr)
        scene->LockRendererList(false);

    // Scripts may have moved what they were told about.
    for (VisibleNode& node : out)
        static_cast<TransformInfo&>(node) = node.renderer->GetTransformInfo();

    m_IsCulling = false;
    SetCullingAndRenderingDepth(false);
}

// The error is only a report: the output is cleared either way. A culler that has not culled yet
// has no output to clear.
void Culler::Flush()
{
    if (GetCullingAndRenderingDepth() != 0 && m_Output != nullptr && !m_Output->empty())
        LogMessageString(kFlushWhileRendering, 0, kCullerSourceFile, __LINE__, kErrorMode);
    if (m_Output != nullptr)
        m_Output->clear();
    // A cull under way would otherwise still call the renderers it listed.
    m_WillRenderList.clear();
}

void FlushEveryCuller()
{
    for (Culler* culler : GetCullers())
        culler->Flush();
}

// The outputs are emptied before the scene is told to notify and clear its visibility. If a cull
// or render is under way this logs once itself, and each culler that still holds nodes logs as
// well.
void FlushAllCullers()
{
    if (GetCullingAndRenderingDepth() != 0)
        LogMessageString(kFlushWhileRendering, 0, kCullerSourceFile, __LINE__, kErrorMode);
    FlushEveryCuller();
    if (Orrex::Scene* scene = Orrex::GetScenePtr())
    {
        scene->NotifyInvisible();
        scene->ClearVisibility();
    }
}
