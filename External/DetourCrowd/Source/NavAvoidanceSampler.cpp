/*
 * Chooses a velocity for one agent by scoring candidates against nearby discs and walls, where the
 * lowest penalty wins. After Init has sized the buffers, a caller empties them with Reset, adds
 * the obstacles and then asks for a sample. Each sampling call first runs Prepare, which stores
 * the settings, the passing side of each disc and the touch flag of each wall, and then calls
 * Score per candidate. Score reads that stored state, so it must not run before Prepare has seen
 * the same agent and obstacles.
 */
#include "External/DetourCrowd/Include/NavAvoidanceSampler.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "External/Detour/Include/NavMeshGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// The centre point plus the largest ring pattern SampleRings allows, 32 divisions on 4 rings,
// which makes 129 points. Raising either clamp there means raising this too.
const int kMaxPatternPoints = 1 + 32 * 4;

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float Length2D(const float* v)
{
    return NavSqrt(v[0] * v[0] + v[2] * v[2]);
}

float LengthSqr2D(const float* v)
{
    return v[0] * v[0] + v[2] * v[2];
}
} // namespace

NavAvoidanceSampler::NavAvoidanceSampler()
    : m_InverseHorizonTime(0), m_MaxSpeed(0), m_InverseMaxSpeed(0), m_DiscCapacity(0), m_Discs(nullptr), m_DiscCount(0),
      m_WallCapacity(0), m_Walls(nullptr), m_WallCount(0)
{
}

NavAvoidanceSampler::~NavAvoidanceSampler()
{
    Release();
}

void NavAvoidanceSampler::Release()
{
    NavFree(m_Discs);
    NavFree(m_Walls);
    m_Discs = nullptr;
    m_Walls = nullptr;
    m_DiscCapacity = m_WallCapacity = 0;
    m_DiscCount = m_WallCount = 0;
}

// Earlier buffers are dropped even when the new capacities are refused, so a false return leaves
// the sampler empty.
bool NavAvoidanceSampler::Init(int discCapacity, int wallCapacity)
{
    Release();
    if (discCapacity < 0 || wallCapacity < 0)
        return false;
    // At least one element is requested even for capacity 0, so a null result can only mean that
    // the allocation failed. The stored capacity stays 0 and the add methods still refuse
    // everything.
    m_Discs = static_cast<NavAvoidanceDisc*>(NavAlloc(sizeof(NavAvoidanceDisc) * size_t(std::max(discCapacity, 1))));
    m_Walls = static_cast<NavAvoidanceWall*>(NavAlloc(sizeof(NavAvoidanceWall) * size_t(std::max(wallCapacity, 1))));
    if (m_Discs == nullptr || m_Walls == nullptr)
    {
        Release();
        return false;
    }
    std::memset(m_Discs, 0, sizeof(NavAvoidanceDisc) * size_t(std::max(discCapacity, 1)));
    std::memset(m_Walls, 0, sizeof(NavAvoidanceWall) * size_t(std::max(wallCapacity, 1)));
    m_DiscCapacity = discCapacity;
    m_WallCapacity = wallCapacity;
    return true;
}

void NavAvoidanceSampler::Reset()
{
    m_DiscCount = 0;
    m_WallCount = 0;
}

// Discs past the capacity are dropped silently, so callers should add the most important ones
// first.
void NavAvoidanceSampler::AddDisc(const float* centre, float radius, const float* velocity, const float* desiredVelocity)
{
    if (m_DiscCount >= m_DiscCapacity)
        return;
    NavAvoidanceDisc& disc = m_Discs[m_DiscCount++];
    NavVCopy(disc.centre, centre);
    disc.radius = radius;
    NavVCopy(disc.velocity, velocity);
    NavVCopy(disc.desiredVelocity, desiredVelocity);
}

// The order of start and end matters: when the agent touches the wall, Score takes the blocked
// side from it.
void NavAvoidanceSampler::AddWall(const float* start, const float* end, uint8_t meshEdge)
{
    if (m_WallCount >= m_WallCapacity)
        return;
    NavAvoidanceWall& wall = m_Walls[m_WallCount++];
    NavVCopy(wall.start, start);
    NavVCopy(wall.end, end);
    wall.meshEdge = meshEdge;
    wall.touch = 0;
}

void NavAvoidanceSampler::Prepare(const NavAvoidanceAgent& agent, const NavAvoidanceSettings& settings)
{
    for (int i = 0; i < m_DiscCount; ++i)
    {
        NavAvoidanceDisc& disc = m_Discs[i];
        float* dp = disc.direction;
        NavVSub(dp, disc.centre, agent.position);
        // A disc on the agent itself is passed as if it stood to +x.
        if (NavVLenSqr(dp) < 0.00001f)
            dp[0] = 1;
        NavVNormalize(dp);
        float dv[3];
        // The sign of this cross product picks the side that Score will charge for. Seen from the
        // other agent, both vectors flip and the product stays the same, so both take the same
        // branch and get opposite normals, which lets them pass each other instead of dodging the
        // same way. Values below 0.01, a head-on meeting included, fall to the first branch.
        NavVSub(dv, disc.desiredVelocity, agent.desiredVelocity);
        if (dv[0] * dp[2] - dp[0] * dv[2] < 0.01f)
            NavVSet(disc.sideNormal, -dp[2], 0, dp[0]);
        else
            NavVSet(disc.sideNormal, dp[2], 0, -dp[0]);
    }
    const float touchDistance = agent.clearance + 0.01f;
    for (int i = 0; i < m_WallCount; ++i)
    {
        NavAvoidanceWall& wall = m_Walls[i];
        float t = 0;
        wall.touch = DistancePointSegmentSquared2D(agent.position, wall.start, wall.end, &t) < touchDistance * touchDistance ? 1 : 0;
    }
    m_Settings = settings;
    // The horizon time is a divisor here and must not be zero.
    m_InverseHorizonTime = 1.0f / settings.horizonTime;
    m_MaxSpeed = agent.maxSpeed;
    // A standing agent has no speed to measure deviations against.
    m_InverseMaxSpeed = agent.maxSpeed > 0 ? 1.0f / agent.maxSpeed : 0.0f;
}

// Adds up weighted penalties for leaving the desired and the current velocity, for the passing
// side, for the earliest impact and, if enabled, for progress to the steering target.
float NavAvoidanceSampler::Score(const NavAvoidanceAgent& agent, const float* vc) const
{
    const NavAvoidanceSettings& s = m_Settings;
    float tmin = s.horizonTime;
    float side = 0;
    for (int i = 0; i < m_DiscCount; ++i)
    {
        const NavAvoidanceDisc& disc = m_Discs[i];
        float vab[3];
        // Doubling the candidate and taking off the agent's own velocity assumes that the other
        // side makes half of the avoiding change.
        NavVScale(vab, vc, 2);
        NavVSub(vab, vab, agent.velocity);
        NavVSub(vab, vab, disc.velocity);
        // Veering towards the side normal while closing in costs up to 1 per disc, the other side
        // nothing. With the disc at +x and the normal at +z, a relative velocity of (1, 0, 0.25)
        // costs 0.5 and (1, 0, -0.25) costs 0.
        side += Clamp(std::min(0.5f * NavVDot2D(disc.direction, vab) + 0.5f, 2 * NavVDot2D(disc.sideNormal, vab)), 0, 1);

        const float a = LengthSqr2D(vab);
        // Without relative motion there is no impact time, and the divisions by a below would blow
        // up.
        if (a < 0.0001f)
            continue;
        float d[3];
        NavVSub(d, disc.centre, agent.position);
        const float radiusSum = agent.radius + disc.radius;
        const float b = NavVDot2D(d, vab);
        const float c = LengthSqr2D(d) - radiusSum * radiusSum;
        // Solves for the times at which the centres are exactly radiusSum apart. A disc 10 ahead
        // with radiusSum 1 and closing speed 2 gives a = 4, b = 20, c = 99 and a root of 2, so
        // contact lasts from 4.5 to 5.5.
        const float discriminant = b * b - a * c;
        if (discriminant < 0)
            continue;
        const float root = NavSqrt(discriminant);
        float t0 = (b - root) / a;
        // For an overlap, t0 lies in the past. With centres 0.5 apart and radiusSum 1, leaving at
        // speed 1 gives t0 = -1.5 and counts as 0.75, while pushing deeper gives t0 = -0.5 and
        // counts as 0.25, the worse score.
        const float t1 = (b + root) / a;
        // Already overlapping: the sooner they separate, the better.
        if (t0 < 0 && t1 > 0)
            t0 = -0.5f * t0;
        if (t0 >= 0 && t0 < tmin)
            tmin = t0;
    }

    for (int i = 0; i < m_WallCount; ++i)
    {
        const NavAvoidanceWall& wall = m_Walls[i];
        float hit = 0;
        if (wall.touch != 0)
        {
            // Touching: only heading into the wall counts.
            const float* p = wall.start;
            const float* q = wall.end;
            // For a wall running along +x, a candidate with negative z is leaving and is skipped.
            // A product of exactly 0, as for moving along the wall or standing still, still counts
            // as an impact at time 0.
            if ((q[0] - p[0]) * vc[2] - (q[2] - p[2]) * vc[0] < 0)
                continue;
            hit = 0;
        }
        else if (agent.clearance > 0 && wall.meshEdge != 0)
        {
            if (!SweepDiscAgainstWall(agent.position, vc, wall.start, wall.end, agent.clearance, &hit))
                continue;
        }
        else if (!IntersectRayWall(agent.position, vc, wall.start, wall.end, &hit))
            continue;
        // Walls count as if they were twice as far off in time, so they repel less than discs do.
        hit *= 2;
        if (hit < tmin)
            tmin = hit;
    }

    const float sideTerm = s.sideWeight * (m_DiscCount > 0 ? side / float(m_DiscCount) : side);
    float toDesired[3], toCurrent[3];
    NavVSub(toDesired, vc, agent.desiredVelocity);
    NavVSub(toCurrent, vc, agent.velocity);
    const float desiredTerm = s.desiredVelocityWeight * Length2D(toDesired) * m_InverseMaxSpeed;
    const float currentTerm = s.currentVelocityWeight * Length2D(toCurrent) * m_InverseMaxSpeed;
    // The 0.1 keeps the term finite: an impact at time 0 costs 10 times the weight, none within
    // the horizon about 0.91 times.
    const float impactTerm = s.impactWeight / (tmin * m_InverseHorizonTime + 0.1f);

    float goalTerm = 0;
    if (s.goalWeight > 0)
    {
        const float u = Length2D(agent.desiredVelocity);
        const float r = NavVDist2D(agent.position, agent.steeringTarget);
        // Applies only while the target lies beyond what the desired speed covers within the
        // horizon; this also keeps u and r from being zero as divisors.
        if (u > 0.001f && r > u * s.horizonTime)
        {
            float end[3];
            NavVMad(end, agent.position, vc, s.horizonTime);
            const float b = NavVDist2D(end, agent.steeringTarget);
            // Scaled so that heading straight for the target at desired speed costs exactly the
            // weight. With u = 2, a horizon of 2.5 and r = 10, that candidate gives (5 + 5) / 10 =
            // 1, while standing still gives (2.5 + 10) / 10 = 1.25.
            goalTerm = s.goalWeight * (s.horizonTime * (1 + LengthSqr2D(vc) / (u * u)) + 2 * b / u) / (2 * r / u);
        }
    }
    return desiredTerm + currentTerm + sideTerm + impactTerm + goalTerm;
}

float NavAvoidanceSampler::ScoreCandidate(const NavAvoidanceAgent& agent, const float* candidate, const NavAvoidanceSettings& settings)
{
    Prepare(agent, settings);
    return Score(agent, candidate);
}

// Scores a square grid centred on the biased desired velocity and returns how many candidates were
// scored. If all of them exceed the speed limit, planned stays zero. On equal penalties the
// earlier candidate is kept.
int NavAvoidanceSampler::SampleGrid(const NavAvoidanceAgent& agent, float* planned, const NavAvoidanceSettings& settings)
{
    Prepare(agent, settings);
    NavVSet(planned, 0, 0, 0);
    const int n = settings.gridSize;
    const float bias = settings.velocityBias;
    // A grid of one cell has no spacing: its only candidate is the centre.
    const float cs = n > 1 ? 2 * agent.maxSpeed * (1 - bias) / float(n - 1) : 0.0f;
    const float half = float(n - 1) * cs * 0.5f;
    const float cx = agent.desiredVelocity[0] * bias;
    const float cz = agent.desiredVelocity[2] * bias;
    // Half a cell of slack keeps grid points just outside the speed circle. With maximum speed 3,
    // bias 0.5 and 4 cells per side, the spacing is 1 and the limit 3.5.
    const float limit = agent.maxSpeed + cs * 0.5f;
    float best = FLT_MAX;
    int scored = 0;
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            const float candidate[3] = {cx + float(x) * cs - half, 0, cz + float(y) * cs - half};
            if (LengthSqr2D(candidate) > limit * limit)
                continue;
            const float penalty = Score(agent, candidate);
            ++scored;
            if (penalty < best)
            {
                best = penalty;
                NavVCopy(planned, candidate);
            }
        }
    }
    return scored;
}

// Scores a ring pattern around the biased desired velocity, then repeats it at half the size
// around the best point found. With a depth of 0 nothing is scored and planned is the biased
// desired velocity itself.
int NavAvoidanceSampler::SampleRings(const NavAvoidanceAgent& agent, float* planned, const NavAvoidanceSettings& settings)
{
    Prepare(agent, settings);
    const int divisions = std::clamp<int>(settings.ringDivisions, 1, 32);
    const int rings = std::clamp<int>(settings.ringCount, 1, 4);
    const float da = (2.0f * float(M_PI)) / float(divisions);
    const float base = std::atan2(agent.desiredVelocity[2], agent.desiredVelocity[0]);

    float pattern[kMaxPatternPoints * 2];
    int points = 0;
    // The centre point lets every later pass score the previous winner again, so refining cannot
    // end on a worse velocity.
    pattern[points * 2 + 0] = 0;
    pattern[points * 2 + 1] = 0;
    ++points;
    for (int i = 0; i < rings; ++i)
    {
        const float radius = float(rings - i) / float(rings);
        // Odd rings are turned by half a step to fill the gaps between the points of their
        // neighbours. With 8 divisions the step is 45 degrees and the turn 22.5.
        const float start = base + ((i & 1) != 0 ? 0.5f * da : 0.0f);
        for (int k = 0; k < divisions; ++k)
        {
            const float angle = start + float(k) * da;
            pattern[points * 2 + 0] = std::cos(angle) * radius;
            pattern[points * 2 + 1] = std::sin(angle) * radius;
            ++points;
        }
    }

    const float bias = settings.velocityBias;
    float result[3] = {agent.desiredVelocity[0] * bias, 0, agent.desiredVelocity[2] * bias};
    float cr = agent.maxSpeed * (1 - bias);
    const float limit = agent.maxSpeed + 0.001f;
    int scored = 0;
    for (int pass = 0; pass < settings.ringDepth; ++pass)
    {
        float best = FLT_MAX;
        float bestCandidate[3] = {0, 0, 0};
        bool any = false;
        for (int i = 0; i < points; ++i)
        {
            const float candidate[3] = {result[0] + pattern[i * 2 + 0] * cr, 0, result[2] + pattern[i * 2 + 1] * cr};
            if (LengthSqr2D(candidate) > limit * limit)
                continue;
            const float penalty = Score(agent, candidate);
            ++scored;
            // The flag accepts the first scored candidate whatever its penalty, so bestCandidate
            // remains zero only if the whole pattern was over the limit.
            if (!any || penalty < best)
            {
                best = penalty;
                NavVCopy(bestCandidate, candidate);
                any = true;
            }
        }
        NavVCopy(result, bestCandidate);
        cr *= 0.5f;
    }
    NavVCopy(planned, result);
    return scored;
}

int NavAvoidanceSampler::SampleVelocity(const NavAvoidanceAgent& agent, float* planned, const NavAvoidanceSettings& settings)
{
    return settings.gridSize != 0 ? SampleGrid(agent, planned, settings) : SampleRings(agent, planned, settings);
}
