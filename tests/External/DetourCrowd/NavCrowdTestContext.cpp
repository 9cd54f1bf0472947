/*
 * Builds the small scenes the crowd tests share and wraps a loaded mesh and a crowd into one
 * object. The soup functions lay out unit squares and leave out the cells that are to be holes.
 * TestCrowd sets up the crowd over its own mesh, and its helpers turn x and z into points at
 * height 0 before they call the crowd.
 */
#include "NavCrowdTestContext.h"

Json GridSoup(int width, int depth)
{
    Json polygons = Json::array();
    for (int z = 0; z < depth; ++z)
        for (int x = 0; x < width; ++x)
            polygons.push_back(Square(float(x), float(z), 1));
    return Soup(float(width), float(depth), polygons);
}

Json GapSoup()
{
    return Soup(4, 1, Json::array({Square(0, 0, 1), Square(2, 0, 1)}),
                Json::array({OffMeshLink({0.9f, 0, 0.5f}, {2.1f, 0, 0.5f}, false, 0.1f)}));
}

Json RoomWithPillarSoup(int size)
{
    Json polygons = Json::array();
    // The hole takes cells pillar and pillar + 1 on both axes. For size 10 these are 4 and 5, a
    // hole from 4 to 6 around the middle at 5. For an odd size it lies half a cell off the middle.
    const int pillar = size / 2 - 1;
    for (int z = 0; z < size; ++z)
        for (int x = 0; x < size; ++x)
            if (x < pillar || x > pillar + 1 || z < pillar || z > pillar + 1)
                polygons.push_back(Square(float(x), float(z), 1));
    return Soup(float(size), float(size), polygons);
}

NavAvoidanceSettings Rings(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    NavAvoidanceSettings settings;
    settings.ringDivisions = divisions;
    settings.ringCount = rings;
    settings.ringDepth = depth;
    return settings;
}

NavCrowdAgentSettings AgentSettings(float radius, float maxSpeed, uint8_t updateFlags, uint8_t avoidanceType)
{
    // Zeroed first, so that fields not set below are 0 and not left to chance.
    NavCrowdAgentSettings settings = {};
    settings.radius = radius;
    settings.height = 2;
    settings.maxAcceleration = 8;
    settings.maxSpeed = maxSpeed;
    settings.updateFlags = updateFlags;
    settings.avoidanceType = avoidanceType;
    settings.walkableMask = 0xFFFFFFFFu;
    return settings;
}

TestCrowd::TestCrowd(const Json& soup, int capacity, float maxAgentRadius, int searchBudget) : mesh(soup), crowd(CreateNavCrowd())
{
    EXPECT_TRUE(crowd->Init(capacity, maxAgentRadius, &mesh.TileSet(), searchBudget));
}

TestCrowd::~TestCrowd()
{
    // The crowd was given the address of the mesh's tile set, so it has to go first. The body runs
    // before the members are destroyed, which keeps the mesh alive until then.
    DestroyNavCrowd(crowd);
}

int TestCrowd::Place(float x, float z, const NavCrowdAgentSettings& settings)
{
    const float point[3] = {x, 0, z};
    return crowd->PlaceAgent(point, settings);
}

bool TestCrowd::RequestGoal(int agent, float x, float z)
{
    const float goal[3] = {x, 0, z};
    return crowd->RequestAgentGoal(agent, mesh.PolygonAt(x, 0, z), goal);
}

void TestCrowd::Run(int updates, float dt)
{
    for (int i = 0; i < updates; ++i)
        crowd->Update(dt, nullptr);
}

std::vector<NavPolygonRef> TestCrowd::PathOf(int agent) const
{
    const NavAgentCorridor& corridor = Agent(agent).corridor;
    // A copy, which stays valid when later updates or growth change the corridor.
    return std::vector<NavPolygonRef>(corridor.GetPath(), corridor.GetPath() + corridor.GetCount());
}
