#pragma once
// A camera's culler: asks the scene for every node its parameters let
// through, collects them as visible nodes, lets scripts react to
// "OnWillRenderObject" and refreshes each node's transform data. Visible
// nodes hold raw renderer pointers: they stay valid until the next cull of
// the same camera, a flush, or the camera's destruction. Main thread only.

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <vector>

typedef std::vector<VisibleNode> VisibleNodes;

class Culler
{
public:
    // Joins the registry of live cullers.
    Culler();
    // Flushes and leaves the registry.
    ~Culler();
    Culler(const Culler&) = delete;
    Culler& operator=(const Culler&) = delete;

    // A second cull of the same culler while one runs is refused with its
    // error and leaves out as it was. intermediates: the camera's own
    // transient renderers, or null.
    void Cull(CullingParameters& parameters, const IntermediateRenderers* intermediates, VisibleNodes& out);
    void Cull(CullingParameters& parameters, VisibleNodes& out) { Cull(parameters, nullptr, out); }
    // Empties the output list; reported when a cull or render is under way.
    void Flush();
    bool IsCulling() const { return m_IsCulling; }

private:
    static bool SceneNodeVisible(void* userData, const struct SceneNode& node, const AABB& bounds);

    VisibleNodes* m_Output;
    dynamic_array<BaseRenderer*> m_WillRenderList;
    bool m_IsCulling;
};

// Empties every culler's output (each reports when it had nodes while a
// cull or render runs): a renderer destroyed mid-frame calls it, so no loop
// reads a freed renderer.
void FlushEveryCuller();
// Flushes every culler, then the scene's became-invisible notifications are
// sent and its visibility cleared. The engine calls it before the objects
// of a level are destroyed, and so does a renderer destroyed mid-frame.
void FlushAllCullers();
