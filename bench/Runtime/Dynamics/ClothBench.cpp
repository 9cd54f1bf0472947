// 300 steps of 0.02 s of a 32 x 32 cloth (2 x 2 m, 1,089 particles) falling
// from 1.5 m onto a static sphere of radius 0.5 m (Drape32). The scene is
// built anew outside the timing for every iteration. Variants:
//   baseline           the same btSoftBody links, bending links, margin,
//                      damping, iterations and distance-field cells in a
//                      bare btSoftRigidDynamicsWorld, positions and normals read
//                      after every step
//   kit                a kit cloth in a kit scene, its receive buffers
//                      written after every step
//   kit_selfcollision  the kit cloth with its continuous self-collision
//                      (reported)
//   kit_tearable       the kit cloth tearable with room for twice its
//                      particles (reported)
//   engine             an InteractiveCloth over a SphereCollider, stepped
//                      by the physics manager's fixed step, its render
//                      arrays brought up to date after every step (it may
//                      fall asleep once it rests, as the engine lets it)
#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitClothMesh.h"
#include "Platform/physicskit/PhysicsKitCooking.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitStream.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "PhysicsBenchStart.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Mesh/Mesh.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
// Drops the same flat sheet onto a sphere in three physics set-ups and times the fall. TimeSteps
// drives them all: with the clock paused it builds a fresh drape, then times kSteps calls of its
// Step, and pauses again to read tears and sleep and to tear the scene down. The drape types have
// no common base; they match by offering a constructor, Step and overloads of Tears and Asleep.
// They share the constants here and the grid from TheSheet, so a change to either reaches all the
// variants.
const int kSteps = 300;
const float kStep = 0.02f;
// Quads per side, so 33 vertices per side. Vertex numbers are cast to 16 bits, and the tearable
// cloth has room for twice the vertices: beyond 180 quads (2 x 181 x 181 = 65,522) that room no
// longer fits 16-bit numbers.
const int kQuads = 32;
const float kSize = 2.0f, kHeight = 1.5f, kRadius = 0.5f;
const float kThickness = 0.05f, kDamping = 0.2f, kDensity = 1.0f;
const int kIterations = 5;

// The grid the drapes are built from: packed xyz floats and three 16-bit indices per triangle,
// 2,048 triangles in all.
struct Sheet
{
    Sheet()
    {
        // Row by row, x fastest, so vertex (i, j) has the number j * 33 + i. The -1 is half of
        // kSize and centres the sheet over the sphere; i = 16 lands on x = 0. Changing kSize alone
        // would shift the sheet off centre.
        for (int j = 0; j <= kQuads; ++j)
            for (int i = 0; i <= kQuads; ++i)
                points.insert(points.end(), {-1.0f + kSize * (float)i / kQuads, kHeight,
                                             -1.0f + kSize * (float)j / kQuads});
        for (int j = 0; j < kQuads; ++j)
            for (int i = 0; i < kQuads; ++i)
            {
                // The quad's corners: a and b on row j, c and d below them on row j + 1. The first
                // quad has 0, 1, 33, 34 and gives the triangles 0 33 1 and 1 33 34, both wound so
                // that their normals point up.
                const int a = j * (kQuads + 1) + i, b = a + 1, c = a + kQuads + 1, d = c + 1;
                indices.insert(indices.end(), {(uint16_t)a, (uint16_t)c, (uint16_t)b, (uint16_t)b, (uint16_t)c,
                                               (uint16_t)d});
            }
    }
    std::vector<float> points;
    std::vector<uint16_t> indices;
};

const Sheet& TheSheet()
{
    // Built on the first call and kept until exit. The drape constructors make that call, so it
    // falls into paused time.
    static const Sheet sheet;
    return sheet;
}

// Plain Bullet. The world keeps pointers to the members declared before it, which must be
// constructed first and destroyed last, so their order matters.
struct BareDrape
{
    BareDrape() : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration)
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Soft bodies take their gravity from the world info and not from the world's own setting,
        // so without this line the cloth would hang in the air.
        world.getWorldInfo().m_gravity = btVector3(0, -9.81f, 0);
        // The kit's scenes sample distance fields in 5 cm cells.
        world.getWorldInfo().m_sparsesdf.setDefaultVoxelsz(0.05f);
        // Empties the cell cache, so that no cell sampled at the former size is looked up after
        // the change.
        world.getWorldInfo().m_sparsesdf.Reset();
        sphere.setCollisionShape(&sphereShape);
        world.addCollisionObject(&sphere);
        const Sheet& sheet = TheSheet();
        std::vector<btScalar> points(sheet.points.begin(), sheet.points.end());
        std::vector<int> triangles(sheet.indices.begin(), sheet.indices.end());
        // Derives the nodes from the highest index and a link from each triangle edge. The false
        // keeps the links in the order they are made instead of shuffling them, so runs are
        // repeatable.
        body = btSoftBodyHelpers::CreateFromTriMesh(world.getWorldInfo(), points.data(), triangles.data(),
                                                    (int)triangles.size() / 3, false);
        // A material of its own, so that the lower stiffness applies to the bending links and the
        // stretch links keep theirs.
        btSoftBody::Material* bending = body->appendMaterial();
        bending->m_kLST = 0.5f;
        // Adds links between nodes two links apart; they resist folding.
        body->generateBendingConstraints(2, bending);
        body->m_cfg.kDP = kDamping;
        body->m_cfg.kDF = 0.5f;
        body->m_cfg.piterations = kIterations;
        body->getCollisionShape()->setMargin(kThickness);
        // Density is per area: 1 x 2 x 2 gives a mass of 4. The true spreads it by face area, so
        // border nodes weigh less than inner ones.
        body->setTotalMass(kDensity * kSize * kSize, true);
        world.addSoftBody(body);
        out.resize(points.size() * 2);
    }
    ~BareDrape()
    {
        // The world still points at the body and the sphere, and the sphere members are destroyed
        // before the world, so both are taken out here. The body is owned by this struct and
        // deleted once removed.
        world.removeSoftBody(body);
        delete body;
        world.removeCollisionObject(&sphere);
    }
    void Step()
    {
        // With 0 substeps Bullet advances by exactly one step of the given length, without
        // splitting or interpolating it.
        world.stepSimulation(kStep, 0);
        for (int i = 0; i < body->m_nodes.size(); ++i)
            for (int k = 0; k < 3; ++k)
            {
                // Six floats a node, position then normal: node 1 fills out[6] to out[8] and
                // out[9] to out[11].
                out[(size_t)i * 6 + k] = body->m_nodes[i].m_x[k];
                out[(size_t)i * 6 + 3 + k] = body->m_nodes[i].m_n[k];
            }
    }

    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world;
    btSphereShape sphereShape{kRadius};
    btCollisionObject sphere;
    btSoftBody* body = nullptr;
    std::vector<float> out;
};

// The cloth gets the addresses of this object's vectors and counters, so a KitDrape must not be
// copied or moved, nor its vectors resized, while the cloth lives. Passing tearable prepares the
// mesh and the buffers; the cloth's own tearable flag comes separately through flags, and the two
// must agree.
struct KitDrape
{
    KitDrape(uint32_t flags, bool tearable)
    {
        // The engine's SDK, so that the engine variant finds its scenes.
        StartPhysicsForBench(kStep);
        sdk = GetPhysicsSDK() != nullptr ? GetPhysicsSDK() : CreatePhysicsSDK(kPhysicsKitVersion, nullptr, nullptr);
        PhysicsKitSceneDesc sceneDesc;
        sceneDesc.gravity.y = -9.81f;
        scene = sdk->createScene(sceneDesc);
        scene->setTiming(kStep, 1, 0);
        PhysicsKitShapeDesc sphere(kShapeSphere);
        sphere.radius = kRadius;
        PhysicsKitActorDesc actor;
        // The actor description holds a pointer, so the shape description has to live until
        // createActor returns.
        actor.shapes.push_back(&sphere);
        scene->createActor(actor);

        const Sheet& sheet = TheSheet();
        PhysicsKitClothMeshDesc meshDesc;
        meshDesc.numVertices = (uint32_t)sheet.points.size() / 3;
        meshDesc.numTriangles = (uint32_t)sheet.indices.size() / 3;
        // Tightly packed input: three 4-byte floats a point, three 2-byte indices a triangle.
        meshDesc.pointStrideBytes = 12;
        meshDesc.triangleStrideBytes = 6;
        meshDesc.points = sheet.points.data();
        meshDesc.triangles = sheet.indices.data();
        meshDesc.flags = kClothMesh16BitIndices | (tearable ? kClothMeshTearable : 0);
        MemoryStream stream;
        CookClothMesh(meshDesc, stream);
        mesh = sdk->createClothMesh(stream);

        // 1,089 vertices, or 2,178 when tearing may split some. The index buffer does not grow
        // with it and keeps room for the sheet's 6,144 indices.
        const uint32_t room = meshDesc.numVertices * (tearable ? 2 : 1);
        positions.resize(room * 3);
        normals.resize(room * 3);
        indices.resize(sheet.indices.size());
        parents.resize(room);
        PhysicsKitClothDesc desc;
        desc.clothMesh = mesh;
        desc.thickness = kThickness;
        desc.bendingStiffness = 0.5f;
        desc.dampingCoefficient = kDamping;
        desc.solverIterations = kIterations;
        desc.density = kDensity;
        // Never asleep, so both sides step all 300 times.
        desc.sleepLinearVelocity = 0.0f;
        // The caller's flags come on top of the gravity, bending and damping that the kit variants
        // share.
        desc.flags = kClothGravity | kClothBending | kClothDamping | flags;
        desc.meshData.verticesPosBegin = positions.data();
        desc.meshData.verticesNormalBegin = normals.data();
        desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = 12;
        desc.meshData.maxVertices = room;
        desc.meshData.numVerticesPtr = &vertexCount;
        desc.meshData.indicesBegin = indices.data();
        desc.meshData.indicesByteStride = 2;
        desc.meshData.maxIndices = (uint32_t)indices.size();
        desc.meshData.numIndicesPtr = &indexCount;
        desc.meshData.parentIndicesBegin = parents.data();
        desc.meshData.parentIndicesByteStride = 2;
        desc.meshData.maxParentIndices = room;
        desc.meshData.numParentIndicesPtr = &parentCount;
        desc.meshData.flags = kMeshData16BitIndices;
        cloth = scene->createCloth(desc);
    }
    ~KitDrape()
    {
        // The cloth goes first, as it was made from the mesh and lives in the scene. The SDK is
        // left alone because the engine shares it.
        scene->releaseCloth(*cloth);
        sdk->releaseClothMesh(*mesh);
        sdk->releaseScene(*scene);
    }
    void Step()
    {
        scene->simulate(kStep);
        scene->fetchResults(true);
    }

    PhysicsSDK* sdk;
    PhysicsKitScene* scene;
    PhysicsKitClothMesh* mesh;
    PhysicsKitCloth* cloth;
    std::vector<float> positions, normals;
    std::vector<uint16_t> indices, parents;
    // Filled through the pointers given in the cloth description.
    uint32_t vertexCount = 0, indexCount = 0, parentCount = 0;
};

// The same drop through game objects and components. The physics manager owns the scene, so this
// struct keeps pointers to just the objects it must destroy.
struct EngineDrape
{
    EngineDrape()
    {
        StartPhysicsForBench(kStep);
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        sphere = &CreateGameObject("Sphere", kTransformOnly);
        static_cast<SphereCollider*>(AddComponent(*sphere, ClassID::SphereCollider, nullptr, nullptr))
            ->SetRadius(kRadius);
        const Sheet& sheet = TheSheet();
        const uint32_t count = (uint32_t)sheet.points.size() / 3;
        // The mesh takes 32-bit indices, so the sheet's 16-bit ones are widened.
        std::vector<uint32_t> triangles(sheet.indices.begin(), sheet.indices.end());
        mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(reinterpret_cast<const Vector3f*>(sheet.points.data()), count);
        std::vector<Vector3f> up(count, Vector3f(0, 1, 0));
        mesh->SetNormals(up.data(), count);
        mesh->ReplaceSubMeshIndices(triangles.data(), (uint32_t)triangles.size(), 0, 0);
        sheetObject = &CreateGameObject("Sheet", kTransformOnly);
        cloth = static_cast<InteractiveCloth*>(AddComponent(*sheetObject, ClassID::InteractiveCloth, nullptr, nullptr));
        cloth->SetThickness(kThickness);
        cloth->SetDamping(kDamping);
        cloth->SetBendingStiffness(0.5f);
        cloth->SetDensity(kDensity);
        // The mesh is set after the other properties, so they are in place when the cloth receives
        // it. The sheet object is not moved: the vertices already carry the 1.5 m height.
        cloth->SetMesh(mesh);
    }
    ~EngineDrape()
    {
        // The object with the cloth is destroyed before the mesh that the cloth uses.
        DestroyGameObjectHierarchy(*sheetObject);
        DestroyGameObjectHierarchy(*sphere);
        Object::DestroyLocked(mesh);
    }
    void Step()
    {
        GetPhysicsManager().FixedUpdate();
        cloth->UpdateRenderData();
    }

    Orrex::GameObject* sphere = nullptr;
    Orrex::GameObject* sheetObject = nullptr;
    Mesh* mesh = nullptr;
    InteractiveCloth* cloth = nullptr;
};

uint32_t Tears(const BareDrape&)
{
    return 0;
}

uint32_t Tears(const EngineDrape&)
{
    return 0;
}

bool Asleep(const BareDrape& drape)
{
    return !drape.body->isActive();
}

bool Asleep(const KitDrape& drape)
{
    return drape.cloth->isSleeping();
}

// A missing kit cloth also counts as asleep, so asleep_at_end is 1 in that case too.
bool Asleep(const EngineDrape& drape)
{
    return drape.cloth->GetKitCloth() == nullptr || drape.cloth->GetKitCloth()->isSleeping();
}

uint32_t Tears(const KitDrape& drape)
{
    return drape.cloth->GetTearCount();
}

// The arguments are taken by value because every iteration passes them to a new Drape.
template<class Drape, class... Args>
void TimeSteps(benchmark::State& state, Args... args)
{
    uint32_t tears = 0;
    bool asleep = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Drape> drape(new Drape(args...));
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            drape->Step();
        state.PauseTiming();
        // Read while the drape still exists. Each iteration overwrites the values, so the counters
        // report the last one.
        tears = Tears(*drape);
        asleep = Asleep(*drape);
        // Destroyed explicitly while the clock is paused; left to the end of the scope, the
        // teardown would be timed.
        drape.reset();
        state.ResumeTiming();
    }
    // One item is one step, 300 per iteration.
    state.SetItemsProcessed(state.iterations() * kSteps);
    state.counters["tears"] = (double)tears;
    state.counters["asleep_at_end"] = asleep ? 1.0 : 0.0;
}

void Baseline(benchmark::State& state)
{
    TimeSteps<BareDrape>(state);
}

void Kit(benchmark::State& state)
{
    TimeSteps<KitDrape>(state, 0u, false);
}

void KitSelfCollision(benchmark::State& state)
{
    TimeSteps<KitDrape>(state, (uint32_t)kClothSelfCollision, false);
}

void KitTearable(benchmark::State& state)
{
    // Tearing needs both arguments: the flag for the cloth, and true for the mesh and the doubled
    // buffers.
    TimeSteps<KitDrape>(state, (uint32_t)kClothTearable, true);
}

void Engine(benchmark::State& state)
{
    TimeSteps<EngineDrape>(state);
}

// Initialising this constant registers the benchmarks before main runs; its value is not used.
const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Drape32/baseline", &Baseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Drape32/kit", &Kit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Drape32/kit_selfcollision", &KitSelfCollision)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Drape32/kit_tearable", &KitTearable)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Drape32/engine", &Engine)->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
