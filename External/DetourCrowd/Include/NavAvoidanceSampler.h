#pragma once
// Velocity planning for a crowd agent: candidate velocities around the
// desired one are scored against nearby agents (discs) and walls, and the
// cheapest wins. Candidates come from a grid or from rings refined over a
// few passes. No allocation after Init.

#include <cstdint>

// One of the crowd's eight avoidance sets.
struct NavAvoidanceSettings
{
    // Share of the desired velocity the sampling is centred on.
    float velocityBias = 0.7f;
    // Penalties per unit of deviation, relative to the maximum speed.
    float desiredVelocityWeight = 1.0f;
    float currentVelocityWeight = 0.0f;
    // Passing discs on the wrong side.
    float sideWeight = 0.8f;
    // Early collision.
    float impactWeight = 1.0f;
    // Ending far from the steering target; 0 disables the term.
    float goalWeight = 0.0f;
    // [Units: s] looked ahead.
    float horizonTime = 2.0f;
    // 0 selects ring sampling; n > 0 an n x n grid.
    uint8_t gridSize = 0;
    // [Limit: 1..32] directions per ring.
    uint8_t ringDivisions = 7;
    // [Limit: 1..4]
    uint8_t ringCount = 3;
    // Refinement passes.
    uint8_t ringDepth = 3;
};

struct NavAvoidanceDisc
{
    float centre[3];
    float velocity[3];
    float desiredVelocity[3];
    float radius;
    // Unit direction from the agent to the disc, and the side to pass it on.
    float direction[3];
    float sideNormal[3];
};

struct NavAvoidanceWall
{
    float start[3];
    float end[3];
    // No polygon behind the wall.
    uint8_t meshEdge;
    // Within the clearance of the agent.
    uint8_t touch;
};

// The agent a plan is made for. Points and velocities are 3 floats.
struct NavAvoidanceAgent
{
    const float* position;
    float radius;
    // The filter's clearance radius; walls within it touch the agent.
    float clearance;
    float maxSpeed;
    const float* velocity;
    const float* desiredVelocity;
    const float* steeringTarget;
};

class NavAvoidanceSampler
{
public:
    NavAvoidanceSampler();
    ~NavAvoidanceSampler();
    NavAvoidanceSampler(const NavAvoidanceSampler&) = delete;
    NavAvoidanceSampler& operator=(const NavAvoidanceSampler&) = delete;

    bool Init(int discCapacity, int wallCapacity);
    void Reset();
    // Obstacles past the capacity are dropped.
    void AddDisc(const float* centre, float radius, const float* velocity, const float* desiredVelocity);
    void AddWall(const float* start, const float* end, uint8_t meshEdge);

    // Write the planned velocity; return the number of candidates scored.
    int SampleGrid(const NavAvoidanceAgent& agent, float* planned, const NavAvoidanceSettings& settings);
    int SampleRings(const NavAvoidanceAgent& agent, float* planned, const NavAvoidanceSettings& settings);
    // The grid when the settings have a grid size, else the rings.
    int SampleVelocity(const NavAvoidanceAgent& agent, float* planned, const NavAvoidanceSettings& settings);
    // The penalty of one candidate velocity, after the same preparation.
    float ScoreCandidate(const NavAvoidanceAgent& agent, const float* candidate, const NavAvoidanceSettings& settings);

    int GetDiscCount() const { return m_DiscCount; }
    const NavAvoidanceDisc& GetDisc(int i) const { return m_Discs[i]; }
    int GetWallCount() const { return m_WallCount; }
    const NavAvoidanceWall& GetWall(int i) const { return m_Walls[i]; }

private:
    void Release();
    void Prepare(const NavAvoidanceAgent& agent, const NavAvoidanceSettings& settings);
    float Score(const NavAvoidanceAgent& agent, const float* candidate) const;

    NavAvoidanceSettings m_Settings;
    float m_InverseHorizonTime;
    float m_MaxSpeed;
    float m_InverseMaxSpeed;
    int32_t m_DiscCapacity;
    NavAvoidanceDisc* m_Discs;
    int32_t m_DiscCount;
    int32_t m_WallCapacity;
    NavAvoidanceWall* m_Walls;
    int32_t m_WallCount;
};
