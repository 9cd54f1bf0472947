#pragma once
// RenderManager (class 30, manager slot 6): the rendering subsystem's
// manager as far as the player needs it before that subsystem exists: a
// global manager that "mainData" holds and start-up preloads, with the window
// rectangle the host sets, and the behaviours whose script has
// OnRenderObject. The camera passes come with the cameras; until then the
// frame subsystems' camera entry stays empty.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LinkedList.h"

class MonoBehaviour;
typedef List<MonoBehaviour> RenderObjectCallbackList;

class RenderManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(RenderManager, GlobalGameManager)

    RenderManager(MemLabelId label, ObjectCreationMode mode);

    // [Units: pixels]
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetWindowRect(const Rectf& rect) { m_WindowRect = rect; }

    // The scripting host links a behaviour in while it is in its managers and
    // its script has OnRenderObject; emptied when the manager goes.
    RenderObjectCallbackList& GetOnRenderObjectCallbacks() { return m_OnRenderObjectCallbacks; }

protected:
    ~RenderManager() override;

private:
    Rectf m_WindowRect;
    RenderObjectCallbackList m_OnRenderObjectCallbacks;
};

RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
