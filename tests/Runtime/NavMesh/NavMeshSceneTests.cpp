// The two-runner bundle (content/NavChecks/TwoAgents.json) played as the
// player plays it: each runner is sent to the other's side of the pillar and
// followed for 300 frames of 1/30 s against the corners the scene's mesh
// predicts; the level is loaded again and the run must repeat exactly.
#include "PlayerBundleHost.h"

#include "External/Detour/Include/NavMeshPathQuery.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Player/Player.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshScriptQueries.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// At 1/30 s per frame this is ten seconds of play.
const int kFrames = 300;
// The pillar (5..7 on x and z) grown by the agents' radius of 0.5.
const float kHoleMin = 4.5f;
const float kHoleMax = 7.5f;

// What one runner is told to do and what was seen of it. The agent is borrowed from the loaded
// level and looked up again for each play. arrivedAt counts frames from 1, and -1 means not there
// yet.
struct Runner
{
    Runner(const char* name, const Vector3f& destination) : name(name), destination(destination) {}

    const char* name;
    Vector3f destination;
    NavMeshAgent* agent = nullptr;
    std::vector<Vector3f> corners;
    int arrivedAt = -1;
};

// The newest agent of that name: loading the level again leaves the first
// load's objects behind, out of the crowd.
NavMeshAgent* FindRunner(const char* name)
{
    vector_labeled<int> ids;
    Object::FindAllDerivedObjects(ClassID::NavMeshAgent, &ids, true);
    NavMeshAgent* found = nullptr;
    for (int id : ids)
    {
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(FindLiveObjectByInstanceID(id));
        // The search does not stop at a match, so the last id with the name wins.
        if (std::strcmp(agent->GetGameObjectPtr()->GetName(), name) == 0)
            found = agent;
    }
    return found;
}

Vector3f PositionOf(const NavMeshAgent& agent)
{
    return agent.GetGameObjectPtr()->GetTransformComponent()->GetPosition();
}

// Works in the xz plane only and ignores height. The projection is clamped to the segment's ends:
// for p = (5, 0, 3) and a segment from (0, 0, 0) to (4, 0, 0), t is 20 / 16, clamped to 1, and the
// distance is the root of 1 + 9, about 3.16.
float HorizontalDistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab(b.x - a.x, 0, b.z - a.z);
    const Vector3f ap(p.x - a.x, 0, p.z - a.z);
    const float length = SqrMagnitude(ab);
    // length holds the squared length. Two equal corners make it 0, and t = 0 then avoids the
    // division and measures to that point.
    const float t = length > 0 ? std::clamp(Dot(ap, ab) / length, 0.0f, 1.0f) : 0.0f;
    return Magnitude(ap - ab * t);
}

// Needs at least one corner. The distance to the first corner is the starting value, so a list of
// one corner gives an answer too.
float DistanceToPolyline(const Vector3f& p, const std::vector<Vector3f>& corners)
{
    float best = Magnitude(p - corners.front());
    for (size_t i = 1; i < corners.size(); ++i)
        best = std::min(best, HorizontalDistanceToSegment(p, corners[i - 1], corners[i]));
    return best;
}

// The FNV-1a step, xor and then multiply. The hash is carried from call to call, so the order of
// the bytes counts as well as their values.
void HashBytes(uint64_t& hash, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
}

// One play of the level as loaded: predict, send both runners off, follow.
uint64_t PlayTheLevel(Runner (&runners)[2])
{
    // Both plays start from the same value, which makes their hashes comparable. The early exits
    // below return 0.
    uint64_t hash = 1469598103934665603ull;
    NavMesh* mesh = NavMeshScripts::SceneNavMesh();
    EXPECT_NE(nullptr, mesh);
    if (mesh == nullptr)
        return 0;
    for (Runner& runner : runners)
    {
        runner.agent = FindRunner(runner.name);
        EXPECT_NE(nullptr, runner.agent) << runner.name;
        if (runner.agent == nullptr)
            return 0;
        // A handle of 0 or more means that the agent has a slot in the crowd.
        EXPECT_GE(runner.agent->GetCrowdHandle(), 0) << runner.name;
        NavMeshPath path;
        EXPECT_GT(mesh->CalculatePolygonPath(PositionOf(*runner.agent), runner.destination, NavAreaFilter(), path), 0);
        EXPECT_EQ(kNavMeshPathComplete, path.status);
        // A path over n polygons crosses n - 1 shared edges and so has at most n + 1 corners with
        // its ends. Room for n + 2 is enough, and the list is then cut to the number returned.
        runner.corners.assign(size_t(path.polygonCount) + 2, Vector3f());
        runner.corners.resize(size_t(mesh->CalculateCorners(path, runner.corners.data(), int(runner.corners.size()))));
        // The same runners are used for the second play, so the first play's arrival has to be
        // forgotten.
        runner.arrivedAt = -1;
    }
    // Two hole corners each, A's north of the pillar, B's south.
    for (Runner& runner : runners)
        EXPECT_EQ(4u, runner.corners.size()) << runner.name;
    // EXPECT_EQ does not stop the function, so this check keeps the indexing below within the
    // lists.
    if (runners[0].corners.size() != 4 || runners[1].corners.size() != 4)
        return 0;
    // Corners 0 and 3 are the ends of the path, 1 and 2 the bends at the pillar.
    for (int i = 1; i <= 2; ++i)
    {
        EXPECT_NEAR(kHoleMax, runners[0].corners[size_t(i)].z, 1e-3f);
        EXPECT_NEAR(kHoleMin, runners[1].corners[size_t(i)].z, 1e-3f);
    }

    // Both runners are sent off only after both paths are predicted, and no frame is played in
    // between, so they start together.
    for (Runner& runner : runners)
        EXPECT_TRUE(runner.agent->SetDestination(runner.destination)) << runner.name;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        PlayBundleFrames(1);
        for (Runner& runner : runners)
        {
            const Vector3f position = PositionOf(*runner.agent);
            // The raw bytes of the position go in, so a difference in a single bit on a single
            // frame changes the hash.
            HashBytes(hash, &position, sizeof(position));
            // Only the first frame within 0.01 of the destination is kept.
            if (runner.arrivedAt < 0 && Magnitude(position - runner.destination) < 0.01f)
                runner.arrivedAt = frame;
            // Hashing and the arrival check run on every frame, the geometric checks below on
            // every tenth, 30 times per runner.
            if (frame % 10 != 0)
                continue;
            SCOPED_TRACE(std::string(runner.name) + " at frame " + std::to_string(frame));
            EXPECT_LE(DistanceToPolyline(position, runner.corners), 1.0f);
            // The predicted corners lie exactly on the border of the grown pillar, so a thousandth
            // is allowed on each side before a position counts as inside.
            const bool inHole = position.x > kHoleMin + 1e-3f && position.x < kHoleMax - 1e-3f &&
                                position.z > kHoleMin + 1e-3f && position.z < kHoleMax - 1e-3f;
            EXPECT_FALSE(inHole) << position.x << ", " << position.z;
        }
    }
    for (Runner& runner : runners)
    {
        SCOPED_TRACE(runner.name);
        EXPECT_GT(runner.arrivedAt, 0);
        EXPECT_NEAR(0.0f, Magnitude(runner.destination - PositionOf(*runner.agent)), 0.01f);
        // Being close is not enough: by the last frame the runner must have stopped completely.
        EXPECT_EQ(0.0f, Magnitude(runner.agent->GetVelocity()));
        std::printf("NavScene: %s arrived at frame %d\n", runner.name, runner.arrivedAt);
    }
    std::printf("NavScene trace hash: %016" PRIx64 "\n", hash);
    return hash;
}
} // namespace

TEST(NavMeshScene, TwoRunnersPassThePillarOnOppositeSidesTheSameWayTwice)
{
    // The check bundle with the sample's managed folder and built-in
    // resources beside its data.
    TemporaryFolder bundle;
    namespace fs = std::filesystem;
    // The player expects one folder with everything in it, so the level files are copied into Data
    // and the shared folder and resource file are linked beside them.
    const fs::path data = fs::path(bundle.Path()) / "Data";
    fs::create_directories(data);
    for (const char* name : {"mainData", "sharedassets0.assets"})
        fs::copy_file(fs::path(TestPath(ORREX_NAV_CHECKS_BUNDLE_DIR)) / "Data" / name, data / name);
    fs::create_directory_symlink(fs::path(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) / "Data" / "Managed", data / "Managed");
    fs::create_symlink(fs::path(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) / "Data" / "orrex default resources",
                       data / "orrex default resources");

    PlayerBundleSettings settings;
    settings.bundleFolder = bundle.Path();
    ASSERT_TRUE(StartPlayerBundle(settings));

    Runner runners[2] = {Runner("Runner A", Vector3f(11, 0, 6.5f)), Runner("Runner B", Vector3f(1, 0, 5.5f))};
    const uint64_t first = PlayTheLevel(runners);
    const int arrivedA = runners[0].arrivedAt;
    const int arrivedB = runners[1].arrivedAt;
    // The id is saved now because the second play replaces the agent pointer. The pointer is null
    // if the first play did not find the runner.
    const int firstA = runners[0].agent != nullptr ? runners[0].agent->GetInstanceID() : 0;
    PlayerLoadFirstLevel();
    ASSERT_NE(nullptr, FindRunner("Runner A"));
    // A new id shows that the reload made new objects and that FindRunner did not return the first
    // load's agent.
    EXPECT_NE(firstA, FindRunner("Runner A")->GetInstanceID()) << "a new level";
    const uint64_t second = PlayTheLevel(runners);
    EXPECT_EQ(first, second);
    EXPECT_EQ(arrivedA, runners[0].arrivedAt);
    EXPECT_EQ(arrivedB, runners[1].arrivedAt);
    // The comparison above only shows that the run repeats within this process. This constant pins
    // the exact positions, so a change in the simulation that moves a runner by one bit shows
    // here, and the new value is printed in hex.
    EXPECT_EQ(0x0369c53e8fe979d3ull, first) << std::hex << first;
}
