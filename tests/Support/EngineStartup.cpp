/*
 * Runs the engine's registration steps in one fixed order, with two optional caller hooks slotted
 * between them.
 */
#include "Support/EngineStartup.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/BaseClasses/TagManager.h"

void StartEngineForTests(const EngineStartupOptions& options)
{
    RegisterAllClasses();
    if (options.registerClasses != nullptr)
        options.registerClasses();
    // The caller's class hook has to run before this, or its classes would miss the finalised
    // registry.
    Object::FinalizeClassRegistry();
    AssignMessageIDs();
    ResolveManagerClassIDs();
    RegisterDefaultTagsAndLayers();
    Object::RunPostInitCallbacks();
    if (options.registerMessageCallbacks != nullptr)
        options.registerMessageCallbacks();
    BuildMessageHandler();
}
