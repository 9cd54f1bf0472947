#pragma once
// Crowd scenarios over small soups: the soups the crowd's pieces are tried
// on, and a crowd over a loaded test mesh with helpers that place agents,
// give them goals and run updates.

#include "NavMeshTestContext.h"

#include "External/DetourCrowd/Include/NavCrowd.h"

// A grid of unit squares in one tile, width x depth cells.
Json GridSoup(int width, int depth);
// Two unit squares with a gap between them bridged by a one-way link.
Json GapSoup();
// A room of size x size unit squares without the 2 x 2 in its middle.
Json RoomWithPillarSoup(int size);

// The default avoidance settings with these ring settings.
NavAvoidanceSettings Rings(uint8_t divisions, uint8_t rings, uint8_t depth);

NavCrowdAgentSettings AgentSettings(float radius, float maxSpeed, uint8_t updateFlags, uint8_t avoidanceType = 0);

class TestCrowd
{
public:
    explicit TestCrowd(const Json& soup, int capacity = 4, float maxAgentRadius = 0.5f, int searchBudget = 100);
    ~TestCrowd();

    TestNavMesh mesh;
    NavCrowd* crowd;

    int Place(float x, float z, const NavCrowdAgentSettings& settings);
    bool RequestGoal(int agent, float x, float z);
    void Run(int updates, float dt);
    const NavCrowdAgent& Agent(int index) const { return *crowd->AgentAt(index); }
    NavCrowdAgent& MutableAgent(int index) { return *crowd->AgentAt(index); }
    std::vector<NavPolygonRef> PathOf(int agent) const;
};
