#pragma once
// Navigation in a test world: NavMesh assets built from small soups, the
// scene's settings in their manager slot, and the one crowd manager that
// NavMeshSettings' class initialisation made.

#include "GameObjectTestContext.h"
#include "NavMeshTestContext.h"

#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshCrowdManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"

#include <vector>

class NavMeshLayers;
class TimeManager;

class NavMeshEngineTest : public WorldTest
{
protected:
    void TearDown() override;

    // A built asset (PostLoad ran) over the soup's blob, or over raw bytes.
    NavMesh& NewNavMesh(const Json& soup);
    NavMesh& NewNavMeshFromBytes(const std::vector<uint8_t>& bytes);
    // Settings in slot 22 naming mesh (null for none), loaded with mode 1.
    NavMeshSettings& LoadSettings(NavMesh* mesh, int mode = 1);
    NavMeshCrowdManager& Manager() { return *GetNavMeshCrowdManagerPtr(); }
    // Active slots of the crowd; 0 without one.
    int ActiveAgentCount();
    // A slot placed straight into the crowd at (x, 0, z), with no owner.
    int PlaceRawAgent(float x, float z);
    // A time manager in slot 7 advancing 1/30 s per frame.
    void StartFrameClock();
    // One frame of the clock at the time scale, then the navigation step.
    void StepFrame(float timeScale = 1.0f);
    // The project's layers with their defaults, in slot 17.
    NavMeshLayers& InstallLayers();

    std::vector<Object*> m_Objects;
    TimeManager* m_Time = nullptr;
    NavMeshLayers* m_Layers = nullptr;
};
