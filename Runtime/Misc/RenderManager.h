#pragma once
// RenderManager (class 30, manager slot 6): the rendering subsystem's
// manager as far as the player needs it before that subsystem exists: a
// global manager that "mainData" holds and start-up preloads, with the window
// rectangle the host sets. The camera passes come with the cameras; until
// then the frame subsystems' camera entry stays empty.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Rect.h"

class RenderManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(RenderManager, GlobalGameManager)

    RenderManager(MemLabelId label, ObjectCreationMode mode);

    // [Units: pixels]
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetWindowRect(const Rectf& rect) { m_WindowRect = rect; }

protected:
    ~RenderManager() override;

private:
    Rectf m_WindowRect;
};

RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
