// Ray queries on one physics world, Bullet's own ray test against the
// engine's, in the same run:
//   Raycast1kBoxes   10,000 rays through 1,000 static unit boxes (a 10 x 10
//                    x 10 grid 3 apart); baseline: rayTest with a closest-hit
//                    callback on the scene's Bullet world; engine:
//                    PhysicsManager::Raycast
//   RaycastAllMesh   10,000 rays down onto a mesh collider of 100,352
//                    triangles (a 224 x 224 grid); baseline: rayTest with an
//                    all-hits callback; engine: PhysicsManager::RaycastAll,
//                    which also works out each hit's barycentric coordinate
#include "PhysicsBenchStart.h"

#include "Platform/physicskit/PhysicsKitScene.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace
{
// Compares Bullet's own ray test with the engine's raycasts on one shared set of colliders, so
// both sides of a pair search the same geometry. TheWorld builds the scene on its first call and
// keeps it for later runs. The baselines reach the Bullet world through the engine's dynamics
// scene, so TheWorld() has to run before Bullet(). The rays are made ahead of the timed loop, and
// each result goes to DoNotOptimize so that the query cannot be dropped.
const int kRays = 10000;
const int kGrid = 224;

const char* const kTransformOnly[] = {"Transform", nullptr};

// Rays from the -z side into the box grid, each along +z at its own x, y.
std::vector<Ray> BoxRays()
{
    std::vector<Ray> rays;
    for (int i = 0; i < kRays; ++i)
    {
        // Boxes are 3 apart and rays 0.3: ray 10 at x = 3 is in line with a box column, ray 5 at x
        // = 1.5 is in a gap. With unit boxes, 29 of the 100 values on each axis meet a box, so 841
        // of the 10,000 rays hit and the rest time a miss.
        const float x = float(i % 100) * 0.3f, y = float(i / 100) * 0.3f;
        rays.push_back(Ray(Vector3f(x, y, -5.0f), Vector3f(0, 0, 1)));
    }
    return rays;
}

// Rays straight down onto the grid mesh.
std::vector<Ray> MeshRays()
{
    std::vector<Ray> rays;
    for (int i = 0; i < kRays; ++i)
    {
        // The last ray of a row is at 0.5 + 99 * 2.2 = 218.3, still inside the 224 wide grid. The
        // start height is relative to the mesh; the benchmarks lower it by 1000.
        const float x = 0.5f + float(i % 100) * 2.2f, z = 0.5f + float(i / 100) * 2.2f;
        rays.push_back(Ray(Vector3f(x, 10.0f, z), Vector3f(0, -1, 0)));
    }
    return rays;
}

struct World
{
    std::vector<Orrex::GameObject*> objects;
    Mesh* mesh = nullptr;

    World()
    {
        StartPhysicsForBench(0.02f);
        for (int i = 0; i < 1000; ++i)
        {
            Orrex::GameObject& box = CreateGameObject("Box", kTransformOnly);
            box.GetTransformComponent()->SetPosition(
                Vector3f(float(i % 10) * 3.0f, float((i / 10) % 10) * 3.0f, float(i / 100) * 3.0f));
            AddComponent(box, ClassID::BoxCollider, nullptr, nullptr);
            objects.push_back(&box);
        }
        std::vector<Vector3f> positions;
        for (int z = 0; z <= kGrid; ++z)
            for (int x = 0; x <= kGrid; ++x)
                positions.push_back(Vector3f(float(x), 0.0f, float(z)));
        std::vector<uint32_t> indices;
        for (int z = 0; z < kGrid; ++z)
            for (int x = 0; x < kGrid; ++x)
            {
                // a to d are the corners of one cell, in rows of 225 vertices: the first cell has
                // a = 0, b = 1, c = 225, d = 226. The orders a, c, b and b, c, d make the cross
                // product of both triangles point up, towards the rays.
                const uint32_t a = uint32_t(z * (kGrid + 1) + x), b = a + 1, c = a + kGrid + 1, d = c + 1;
                for (uint32_t index : {a, c, b, b, c, d})
                    indices.push_back(index);
            }
        mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->ReplaceSubMeshIndices(indices.data(), uint32_t(indices.size()), 0, 0);
        // The mesh lies far below the boxes, out of the box rays' way.
        Orrex::GameObject& ground = CreateGameObject("Ground", kTransformOnly);
        ground.GetTransformComponent()->SetPosition(Vector3f(0.0f, -1000.0f, 0.0f));
        static_cast<MeshCollider*>(AddComponent(ground, ClassID::MeshCollider, nullptr, nullptr))
            ->SetSharedMesh(mesh);
        objects.push_back(&ground);
        // A step of zero length is run and completed before the first query, so no simulated time
        // passes.
        GetDynamicsScene()->simulate(0.0f);
        GetDynamicsScene()->fetchResults();
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

btDiscreteDynamicsWorld& Bullet()
{
    return GetDynamicsScene()->GetWorld();
}

void RaycastBaseline(benchmark::State& state)
{
    TheWorld();
    const std::vector<Ray> rays = BoxRays();
    for (auto _ : state)
        for (const Ray& ray : rays)
        {
            const btVector3 from(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z);
            const btVector3 to = from + btVector3(ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z) * 100.0f;
            // Made anew for each ray, because a hit lowers the closest fraction and would cut the
            // next ray short. The fraction is of the 100 long segment: a box face 4.5 away gives
            // about 0.045, a miss leaves 1.
            btCollisionWorld::ClosestRayResultCallback hit(from, to);
            Bullet().rayTest(from, to, hit);
            benchmark::DoNotOptimize(hit.m_closestHitFraction);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void RaycastEngine(benchmark::State& state)
{
    TheWorld();
    const std::vector<Ray> rays = BoxRays();
    PhysicsManager& manager = GetPhysicsManager();
    for (auto _ : state)
        for (const Ray& ray : rays)
        {
            RaycastHit hit;
            benchmark::DoNotOptimize(manager.Raycast(ray, 100.0f, hit, 0xFFFFFFFFu));
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

struct AllHits : public btCollisionWorld::RayResultCallback
{
    // Keeps the whole ray: every hit is wanted.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override
    {
        ++count;
        // Bullet takes the returned value as the limit for further hits. Nothing here lowers
        // m_closestHitFraction, so it stays at its initial 1.
        return m_closestHitFraction;
    }
    int count = 0;
};

void RaycastAllBaseline(benchmark::State& state)
{
    TheWorld();
    const std::vector<Ray> rays = MeshRays();
    for (auto _ : state)
        for (const Ray& ray : rays)
        {
            // The mesh lies at y = -1000, so the start height 10 becomes -990 and the segment ends
            // at -1010, crossing the mesh halfway.
            const btVector3 from(ray.m_Origin.x, ray.m_Origin.y - 1000.0f, ray.m_Origin.z);
            const btVector3 to = from + btVector3(0, -20.0f, 0);
            AllHits hits;
            Bullet().rayTest(from, to, hits);
            benchmark::DoNotOptimize(hits.count);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void RaycastAllEngine(benchmark::State& state)
{
    TheWorld();
    const std::vector<Ray> rays = MeshRays();
    PhysicsManager& manager = GetPhysicsManager();
    // Taken by value, because the loop moves the origin; the shift must not build up in the list
    // from one iteration to the next.
    for (auto _ : state)
        for (Ray ray : rays)
        {
            ray.m_Origin.y -= 1000.0f;
            benchmark::DoNotOptimize(manager.RaycastAll(ray, 20.0f, 0xFFFFFFFFu).size());
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

// The lambda runs during static initialisation, which registers the benchmarks before main; the
// bool only gives it something to initialise.
const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Raycast1kBoxes/baseline", &RaycastBaseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Raycast1kBoxes/engine", &RaycastEngine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RaycastAllMesh/baseline", &RaycastAllBaseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RaycastAllMesh/engine", &RaycastAllEngine)->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
