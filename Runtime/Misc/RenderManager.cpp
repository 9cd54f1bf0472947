/*
 * Registers the class and finds its instance through the manager table with a checked cast.
 */
#include "Runtime/Misc/RenderManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"

IMPLEMENT_CLASS(RenderManager)

RenderManager::RenderManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

RenderManager::~RenderManager()
{
}

// Only for use once the slot is filled, as the pointer is dereferenced directly; otherwise take
// the pointer form.
RenderManager& GetRenderManager()
{
    return *GetRenderManagerPtr();
}

RenderManager* GetRenderManagerPtr()
{
    return DynamicObjectCast<RenderManager>(GetManagerPtrFromTable(kRenderManagerIndex));
}
