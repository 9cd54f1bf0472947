#pragma once
// The ManagerTable: every manager at a fixed index, beside the class ID it
// must have. Slots 0-17 hold the global managers (from "mainData"), 18-22 the
// level managers that come with each scene. Pointers start null; the class IDs
// are filled by ResolveManagerClassIDs at engine initialisation.
//
// Also the playing flag, true for the whole run of the player.

class Object;
class GlobalGameManager;

enum ManagerTableIndex
{
    kPlayerSettingsIndex = 0,
    kInputManagerIndex = 1,
    kTagManagerIndex = 2,
    kAudioManagerIndex = 3,
    kScriptMapperIndex = 4,
    kMonoManagerIndex = 5,
    kRenderManagerIndex = 6,
    kTimeManagerIndex = 7,
    kAnimationManagerIndex = 8,
    kDelayedCallManagerIndex = 9,
    kPhysicsManagerIndex = 10,
    kBuildSettingsIndex = 11,
    kNotificationManagerIndex = 12,
    kQualitySettingsIndex = 13,
    kResourceManagerIndex = 14,
    kNetworkManagerIndex = 15,
    kMasterServerInterfaceIndex = 16,
    kNavMeshLayersIndex = 17,
    kSceneIndex = 18,
    kRenderSettingsIndex = 19,
    kHaloManagerIndex = 20,
    kLightmapSettingsIndex = 21,
    kNavMeshSettingsIndex = 22,

    kGlobalManagerCount = 18,
    kFirstLevelManagerIndex = 18,
    kManagerCount = 23,
};

struct ManagerTable
{
    // Object, not GameManager: loading stores what it read and checks its class after.
    Object* managers[kManagerCount];
    int classIDs[kManagerCount]; // -1: the slot stays empty
};

// Read inline: scripts reach managers through it on every property read.
extern ManagerTable g_ManagerTable;

ManagerTable& GetManagerTableArray();
inline Object* GetManagerFromTable(int index)
{
    return g_ManagerTable.managers[index];
}
inline Object* GetManagerPtrFromTable(int index)
{
    return g_ManagerTable.managers[index];
}
GlobalGameManager* GetGlobalGameManager(int index);
void SetManagerInTable(int index, Object* manager);

// Each slot's class ID by its class name; -1 for a name the registry lacks.
// After Object::FinalizeClassRegistry.
void ResolveManagerClassIDs();
// Registered class name of the manager expected at the index.
const char* GetManagerClassNameForIndex(int index);

bool IsPlaying();
void SetIsPlaying(bool playing);
