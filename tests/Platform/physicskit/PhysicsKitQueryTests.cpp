// The kit scene's queries with real Bullet: rays on triangle meshes, group
// masks per compound child, the raycasting flag, closest against any, sweeps
// that start inside a shape, bound candidates of the sphere overlap and the
// refused distances.
#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Platform/physicskit/Support/PhysicsKitTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Copies both vectors as given and does not normalise dir. The tests here pass unit axis vectors,
// so a hit distance reads directly in world units.
PhysicsKitRay Ray(PhysicsKitVec3 orig, PhysicsKitVec3 dir)
{
    PhysicsKitRay ray;
    ray.orig = orig;
    ray.dir = dir;
    return ray;
}

// Keeps a copy of each hit the scene offers. Returning true asks for the next hit; StopAtFirst
// further down shows the other answer.
struct AllHits : PhysicsKitRaycastReport
{
    bool onHit(const PhysicsKitRaycastHit& hit) override
    {
        hits.push_back(hit);
        return true;
    }
    std::vector<PhysicsKitRaycastHit> hits;
};

// Sorts the shapes of a bounds-only overlap query. The sphere must be set before the query runs,
// because onEvent tests each offered shape against it.
struct ShapeBatches : PhysicsKitShapeReport
{
    bool onEvent(uint32_t count, PhysicsKitShape* const* shapes) override
    {
        for (uint32_t i = 0; i < count; ++i)
            if (shapes[i]->checkOverlapSphere(sphere))
                exact.push_back(shapes[i]);
        // Adds up rather than assigns, so the total stays right if the shapes arrive in several
        // batches. The total less exact.size() is the number of shapes offered on their bounds
        // alone.
        candidates += count;
        return true;
    }
    PhysicsKitSphere sphere;
    uint32_t candidates = 0;
    std::vector<PhysicsKitShape*> exact;
};

// Gives each test a fresh SDK and an empty scene. Static places actors in it, the test then
// queries m_Scene, and m_Output collects what the SDK reports, which the refusal test counts.
class PhysicsKitQueryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An SDK that is still alive has to go first, so that the one made next is bound to this
        // fixture's m_Output.
        if (PhysicsSDK* other = GetPhysicsSDK())
            ReleasePhysicsSDK(*other);
        m_SDK = CreatePhysicsSDK(kPhysicsKitVersion, nullptr, &m_Output);
        ASSERT_NE(nullptr, m_SDK);
        m_Scene = m_SDK->createScene(PhysicsKitSceneDesc());
        ASSERT_NE(nullptr, m_Scene);
    }

    void TearDown() override
    {
        // The scene is released through the SDK that made it, so it goes before the SDK.
        m_SDK->releaseScene(*m_Scene);
        ReleasePhysicsSDK(*m_SDK);
    }

    // Makes an actor without a body, which is what makes it static. The zero-length simulate and
    // fetch then run as a pair, so each actor has been through a step before a query while no time
    // passes.
    PhysicsKitActor* Static(const PhysicsKitPose& pose, std::vector<PhysicsKitShapeDesc> shapes)
    {
        PhysicsKitActorDesc actor;
        // The loop variable must stay a reference: the desc stores pointers into the by-value
        // vector, which lives until this method returns. A copy per turn would leave the pointers
        // dangling.
        for (const PhysicsKitShapeDesc& shape : shapes)
            actor.shapes.push_back(&shape);
        actor.globalPose = pose;
        PhysicsKitActor* made = m_Scene->createActor(actor);
        m_Scene->simulate(0.0f);
        m_Scene->fetchResults();
        return made;
    }

    // A cube given by its half extent, so Box(0.5f) has sides of 1. The group is what the query
    // masks select: bit n of a mask lets group n through.
    static PhysicsKitShapeDesc Box(float half, const PhysicsKitPose& local = PhysicsKitPose(), int group = 0,
                                   uint32_t flags = kShapeDefaultFlags)
    {
        PhysicsKitShapeDesc box(kShapeBox);
        box.dimensions = V(half, half, half);
        box.localPose = local;
        box.group = group;
        box.shapeFlags = flags;
        return box;
    }

    PhysicsSDK* m_SDK = nullptr;
    PhysicsKitScene* m_Scene = nullptr;
    RecordingOutput m_Output;
};

TEST_F(PhysicsKitQueryTest, ARayOnATriangleMeshGivesItsFaceAndACoordinateThatRebuildsThePoint)
{
    // A quad of two triangles in the mesh's xz plane; the actor is turned a
    // quarter about y and raised, so the local and world frames differ.
    PhysicsKitTriangleMesh mesh({0, 0, 0, 4, 0, 0, 4, 0, 4, 0, 0, 4}, {0, 1, 2, 0, 2, 3});
    PhysicsKitShapeDesc desc(kShapeMesh);
    desc.triangleMesh = &mesh;
    PhysicsKitPose pose = At(1, 2, 3);
    // A rotation of 90 degrees stores the sine and cosine of 45 degrees, both sqrt(0.5), in y and
    // w.
    pose.rotation.y = std::sqrt(0.5f);
    pose.rotation.w = std::sqrt(0.5f);
    Static(pose, {desc});
    struct Case
    {
        float x, z; // world point under the ray
        // Mesh triangle 0 covers x >= z and triangle 1 the rest. The first ray has world offset
        // (0.5, -3) from the actor, which is mesh x 3, z 0.5, so face 0. The second has offset (3,
        // -0.5), mesh x 0.5, z 3, so face 1.
        uint32_t face;
    } cases[] = {{1 + 0.5f, 3 - 3.0f, 0}, {1 + 3.0f, 3 - 0.5f, 1}};
    for (const Case& c : cases)
    {
        PhysicsKitRaycastHit hit;
        ASSERT_NE(nullptr, m_Scene->raycastClosestShape(Ray(V(c.x, 10, c.z), V(0, -1, 0)), kAllShapes, hit,
                                                        0xFFFFFFFFu, 100.0f, 0xFFFFFFFFu));
        EXPECT_EQ(c.face, hit.faceID);
        // From y 10 down to the quad, which the actor raises to y 2.
        EXPECT_NEAR(8.0f, hit.distance, 1e-3f);
        // Either sign passes, so the check does not depend on the winding of the triangles.
        EXPECT_NEAR(1.0f, std::fabs(hit.worldNormal.y), 1e-4f);
        // (1 - u - v) V0 + u V1 + v V2 in the mesh frame, then to the world.
        const uint16_t* t = mesh.GetTriangles() + 3 * hit.faceID;
        const float* p = mesh.GetPoints();
        // For the first ray, mesh point (3, 0.5) in the triangle (0, 0), (4, 0), (4, 4) gives u
        // 0.625, v 0.125 and w 0.25: x is 2.5 + 0.5 and z is 0.5.
        const float w = 1.0f - hit.u - hit.v;
        const float lx = w * p[3 * t[0]] + hit.u * p[3 * t[1]] + hit.v * p[3 * t[2]];
        const float lz = w * p[3 * t[0] + 2] + hit.u * p[3 * t[1] + 2] + hit.v * p[3 * t[2] + 2];
        // A quarter turn about y: world x = lz, world z = -lx.
        EXPECT_NEAR(c.x, 1 + lz, 1e-3f);
        EXPECT_NEAR(c.z, 3 - lx, 1e-3f);
        EXPECT_NEAR(c.x, hit.worldImpact.x, 1e-3f);
        EXPECT_NEAR(2.0f, hit.worldImpact.y, 1e-3f);
    }
}

TEST_F(PhysicsKitQueryTest, TheMaskIsTestedForEachChildOfTheActor)
{
    // Two boxes of one actor along the ray: the near one in group 1, the far
    // one in group 2.
    Static(At(0, 0, 0), {Box(0.5f, At(0, 0, 2), 1), Box(0.5f, At(0, 0, 6), 2)});
    struct Case
    {
        uint32_t mask;
        bool hit;
        // The near faces lie at 2 - 0.5 = 1.5 and 6 - 0.5 = 5.5. With only bit 2 set the ray must
        // pass through the near box to reach the far one, so the mask cannot be decided once for
        // the whole actor.
        float distance;
    } cases[] = {{0xFFFFFFFFu, true, 1.5f}, {1u << 1, true, 1.5f}, {1u << 2, true, 5.5f}, {1u << 3, false, 0}, {0, false, 0}};
    for (const Case& c : cases)
    {
        PhysicsKitRaycastHit hit;
        PhysicsKitShape* shape =
            m_Scene->raycastClosestShape(Ray(V(0, 0, 0), V(0, 0, 1)), kAllShapes, hit, c.mask, 100.0f, 0xFFFFFFFFu);
        EXPECT_EQ(c.hit, shape != nullptr) << c.mask;
        if (shape != nullptr)
        {
            EXPECT_NEAR(c.distance, hit.distance, 1e-3f) << c.mask;
        }
        AllHits all;
        // The full mask reports both children, a mask naming one group reports that child alone,
        // and the others report nothing.
        EXPECT_EQ(c.mask == 0xFFFFFFFFu ? 2u : (c.hit ? 1u : 0u),
                  m_Scene->raycastAllShapes(Ray(V(0, 0, 0), V(0, 0, 1)), all, kAllShapes, c.mask, 100.0f, 0));
    }
}

TEST_F(PhysicsKitQueryTest, TheRaycastingFlagHidesAShapeFromRaysButNotFromSweepsOrOverlaps)
{
    Static(At(0, 0, 5), {Box(0.5f, PhysicsKitPose(), 0, kShapeDefaultFlags | kShapeDisableRaycasting)});
    PhysicsKitRaycastHit hit;
    EXPECT_EQ(nullptr, m_Scene->raycastClosestShape(Ray(V(0, 0, 0), V(0, 0, 1)), kAllShapes, hit, 0xFFFFFFFFu,
                                                    100.0f, 0xFFFFFFFFu));
    EXPECT_FALSE(m_Scene->raycastAnyShape(Ray(V(0, 0, 0), V(0, 0, 1)), kAllShapes, 0xFFFFFFFFu, 100.0f));

    PhysicsKitCapsule capsule;
    capsule.p0 = V(0, -0.5f, 0);
    capsule.p1 = V(0, 0.5f, 0);
    capsule.radius = 0.25f;
    PhysicsKitSweepHit sweep;
    ASSERT_EQ(1u, m_Scene->linearCapsuleSweep(capsule, V(0, 0, 10), kSweepStatics | kSweepDynamics, &sweep, 1,
                                              0xFFFFFFFFu));
    // The capsule's front starts at z 0.25 and the box's near face is at 4.5, so it travels 4.25
    // of the 10 units and t is 0.425: a fraction of the motion, not a distance.
    EXPECT_NEAR((5 - 0.5f - 0.25f) / 10.0f, sweep.t, 2e-3f);

    PhysicsKitSphere sphere;
    // The centre lies 0.1 beyond the box's far face at z 5.5, and the radius of 0.2 reaches back
    // into it.
    sphere.center = V(0, 0, 5.6f);
    sphere.radius = 0.2f;
    EXPECT_TRUE(m_Scene->checkOverlapSphere(sphere, kAllShapes, 0xFFFFFFFFu));
}

TEST_F(PhysicsKitQueryTest, AnyStopsAtTheFirstHitWhileClosestTakesTheNearest)
{
    // Made far box first, so the broadphase is likely to offer it first.
    Static(At(0, 0, 9), {Box(0.5f)});
    Static(At(0, 0, 3), {Box(0.5f)});
    const PhysicsKitRay ray = Ray(V(0, 0, 0), V(0, 0, 1));
    PhysicsKitRaycastHit hit;
    ASSERT_NE(nullptr, m_Scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFFu, 100.0f, 0xFFFFFFFFu));
    EXPECT_NEAR(2.5f, hit.distance, 1e-3f);
    EXPECT_TRUE(m_Scene->raycastAnyShape(ray, kAllShapes, 0xFFFFFFFFu, 100.0f));
    // The near face is at 2.5, so a limit of 2 ends the ray before either box.
    EXPECT_FALSE(m_Scene->raycastAnyShape(ray, kAllShapes, 0xFFFFFFFFu, 2.0f));
    // Both boxes are static, so asking for dynamic shapes alone leaves nothing to hit.
    EXPECT_FALSE(m_Scene->raycastAnyShape(ray, kDynamicShapes, 0xFFFFFFFFu, 100.0f));

    // Returning false ends the query. The ray crosses both boxes, so a count of 1 shows that the
    // answer was obeyed, not that there was only one hit to give.
    struct StopAtFirst : PhysicsKitRaycastReport
    {
        bool onHit(const PhysicsKitRaycastHit&) override
        {
            ++seen;
            return false;
        }
        int seen = 0;
    } first;
    m_Scene->raycastAllShapes(ray, first, kAllShapes, 0xFFFFFFFFu, 100.0f, 0);
    EXPECT_EQ(1, first.seen);
}

TEST_F(PhysicsKitQueryTest, ACapsuleStartingInsideABoxHitsItAtZero)
{
    // The capsule reaches 0.45 up and down and 0.2 sideways, so this box of half extent 1 encloses
    // it completely at the start.
    PhysicsKitActor* box = Static(At(0, 0, 0), {Box(1.0f)});
    Static(At(0, 0, 6), {Box(0.5f)});
    PhysicsKitCapsule capsule;
    capsule.p0 = V(0, -0.25f, 0);
    capsule.p1 = V(0, 0.25f, 0);
    capsule.radius = 0.2f;
    PhysicsKitSweepHit hits[4];
    ASSERT_EQ(1u, m_Scene->linearCapsuleSweep(capsule, V(0, 0, 10), 3, hits, 1, 0xFFFFFFFFu));
    EXPECT_EQ(box->getShapes()[0], hits[0].hitShape);
    EXPECT_EQ(0.0f, hits[0].t);
    // A shape that starts inside has no entry face to take a normal from; the expected one points
    // against the motion along +z.
    EXPECT_NEAR(-1.0f, hits[0].normal.z, 1e-5f);
    // Every hit: the one inside, then the far box.
    ASSERT_EQ(2u, m_Scene->linearCapsuleSweep(capsule, V(0, 0, 10), 11, hits, 4, 0xFFFFFFFFu));
    EXPECT_EQ(0.0f, hits[0].t);
    // The second box has its near face at 5.5 and the capsule's front starts at 0.2, so t is 5.3 /
    // 10 = 0.53. The hits come back in order of t.
    EXPECT_NEAR((6 - 0.5f - 0.2f) / 10.0f, hits[1].t, 2e-3f);
}

TEST_F(PhysicsKitQueryTest, TheInaccurateSphereOverlapOffersBoundCandidatesThatTheReportSortsOut)
{
    // A sphere of radius 1 at the origin; the query sphere at (1, 1, 0) with
    // radius 0.3 lies in its bounds' corner but 1.41 from its centre.
    PhysicsKitShapeDesc sphereDesc(kShapeSphere);
    sphereDesc.radius = 1.0f;
    PhysicsKitActor* far = Static(At(0, 0, 0), {sphereDesc});
    // The box's nearest corner is (1.1, 1.1), 0.14 from the query centre and within the radius of
    // 0.3, so this one is a true overlap. The sphere is not: 1.41 exceeds 1 + 0.3.
    PhysicsKitActor* near = Static(At(1.2f, 1.2f, 0), {Box(0.1f)});
    Static(At(20, 0, 0), {Box(0.5f)});
    ShapeBatches report;
    report.sphere.center = V(1, 1, 0);
    report.sphere.radius = 0.3f;
    // The last argument, false, asks for bound candidates only. They go to the report, since no
    // buffer is given; the box at x 20 is too far away to be offered.
    EXPECT_EQ(2u, m_Scene->overlapSphereShapes(report.sphere, kAllShapes, 0, nullptr, &report, 0xFFFFFFFFu, false));
    EXPECT_EQ(2u, report.candidates);
    ASSERT_EQ(1u, report.exact.size());
    EXPECT_EQ(near->getShapes()[0], report.exact[0]);
    EXPECT_FALSE(far->getShapes()[0]->checkOverlapSphere(report.sphere));
    PhysicsKitShape* buffer[4] = {};
    // With true the scene does the exact test itself, so the sphere is already gone from the
    // buffer.
    EXPECT_EQ(1u, m_Scene->overlapSphereShapes(report.sphere, kAllShapes, 4, buffer, nullptr, 0xFFFFFFFFu, true));
    EXPECT_EQ(near->getShapes()[0], buffer[0]);
    // The near box is in group 0, so clearing bit 0 hides the only shape that truly overlaps.
    EXPECT_FALSE(m_Scene->checkOverlapSphere(report.sphere, kAllShapes, ~(1u << 0)));
}

TEST_F(PhysicsKitQueryTest, DistancesOfZeroOrLessOrNotANumberAreRefusedAndLogged)
{
    Static(At(0, 0, 3), {Box(0.5f)});
    // A sweep takes a motion vector: one of length 0 or not finite is
    // refused, a negative distance only turns it round.
    struct Case
    {
        float distance;
        // Four calls are made per case, three rays and one sweep, and each refusal logs one
        // message. At -1 the sweep is valid, so only the rays are refused.
        size_t refusals;
    } cases[] = {{0.0f, 4}, {-1.0f, 3}, {NAN, 4}};
    for (const Case& c : cases)
    {
        const float distance = c.distance;
        // Cleared for each case, so the size checked at the end counts that case's refusals alone.
        m_Output.messages.clear();
        const PhysicsKitRay ray = Ray(V(0, 0, 0), V(0, 0, 1));
        PhysicsKitRaycastHit hit;
        EXPECT_EQ(nullptr, m_Scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFFu, distance, 0));
        EXPECT_FALSE(m_Scene->raycastAnyShape(ray, kAllShapes, 0xFFFFFFFFu, distance));
        AllHits all;
        EXPECT_EQ(0u, m_Scene->raycastAllShapes(ray, all, kAllShapes, 0xFFFFFFFFu, distance, 0));
        PhysicsKitCapsule capsule;
        capsule.radius = 0.25f;
        PhysicsKitSweepHit sweep;
        // At -1 this motion is accepted but leads away from the box at z 3, so it returns 0 hits
        // without logging.
        EXPECT_EQ(0u, m_Scene->linearCapsuleSweep(capsule, V(0, 0, distance), 3, &sweep, 1, 0xFFFFFFFFu));
        EXPECT_EQ(c.refusals, m_Output.messages.size()) << distance;
    }
}
} // namespace
