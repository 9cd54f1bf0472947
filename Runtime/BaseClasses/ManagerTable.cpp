/*
 * Keeps the process-wide array of manager pointers and fills in the class ID that belongs to each
 * slot. Slot numbers tie everything together: the same index selects the pointer, the class name
 * and the resolved ID, and the accessors here use it without a range check.
 */
#include "Runtime/BaseClasses/ManagerTable.h"

#include "Runtime/BaseClasses/GameManager.h"

ManagerTable g_ManagerTable = {};

namespace
{
bool g_IsPlaying = true;

// Order must follow ManagerTableIndex, since position is the only link: entry 18, "Scene", is
// kSceneIndex.
const char* const kManagerClassNames[kManagerCount] = {
    "PlayerSettings", "InputManager",      "TagManager",         "AudioManager",     "ScriptMapper",
    "MonoManager",    "RenderManager",     "TimeManager",        "AnimationManager", "DelayedCallManager",
    "PhysicsManager", "BuildSettings",     "NotificationManager", "QualitySettings", "ResourceManager",
    "NetworkManager", "MasterServerInterface", "NavMeshLayers",  "Scene",            "RenderSettings",
    "HaloManager",    "LightmapSettings",  "NavMeshSettings",
};
} // namespace

ManagerTable& GetManagerTableArray()
{
    return g_ManagerTable;
}

GlobalGameManager* GetGlobalGameManager(int index)
{
    // Unchecked downcast, so only slots 0-17 may be asked for.
    return static_cast<GlobalGameManager*>(g_ManagerTable.managers[index]);
}

void SetManagerInTable(int index, Object* manager)
{
    g_ManagerTable.managers[index] = manager;
}

const char* GetManagerClassNameForIndex(int index)
{
    return kManagerClassNames[index];
}

void ResolveManagerClassIDs()
{
    for (int i = 0; i < kManagerCount; ++i)
        g_ManagerTable.classIDs[i] = -1;
    for (int i = 0; i < kManagerCount; ++i)
        g_ManagerTable.classIDs[i] = Object::GetClassIDByName(kManagerClassNames[i]);
}

bool IsPlaying()
{
    return g_IsPlaying;
}

void SetIsPlaying(bool playing)
{
    g_IsPlaying = playing;
}
