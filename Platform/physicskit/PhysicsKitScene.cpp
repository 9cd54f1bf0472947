/*
 * Steps a scene of actors, cloths and joints on a Bullet world and turns Bullet's contacts into
 * trigger, contact and joint-break reports. simulate cuts the elapsed time into substeps, runs kit
 * work before and after each Bullet step, and queues the reports; fetchResults then hands them to
 * the receivers. Collision filtering has two stages: ObjectsMayPair when the broadphase is about
 * to make a pair, then ShapesMayCollide each step from the dispatcher or the compound callbacks.
 * The scene owns what its create methods return. Touches, overlaps and queues hold raw pointers
 * between calls, so the release and Forget methods must clear them before an object is deleted.
 */
#include "Platform/physicskit/PhysicsKitScene.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitClothMesh.h"
#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Platform/physicskit/PhysicsKitMaterial.h"
#include "Platform/physicskit/PhysicsKitObjectShapes.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsKitSolver.h"
#include "Platform/physicskit/PhysicsKitWheelShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btIDebugDraw.h>

#include <algorithm>
#include <cmath>

namespace
{
// Taken around every step of any scene (see simulate).
Mutex& BulletGlobalsLock()
{
    // Built on first use, which C++ guards against two threads arriving together. One lock serves
    // all scenes because the globals it guards belong to the process, not to a world.
    static Mutex lock;
    return lock;
}

// A cloth meets triangle meshes and height fields by its own pass
// (PhysicsKitClothConcave.cpp), never through Bullet's.
bool ClothMeetsConcave(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    // Tested both ways round, since Bullet may pass the cloth as either shape.
    return (shape0->getShapeType() == SOFTBODY_SHAPE_PROXYTYPE && shape1->isConcave()) ||
           (shape1->getShapeType() == SOFTBODY_SHAPE_PROXYTYPE && shape0->isConcave());
}

// Answers Bullet's compound callbacks: false skips the pair of children. A pair where a side has
// no kit shape is let through, because there is nothing to filter it by.
bool ChildShapesMayCollide(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    if (ClothMeetsConcave(shape0, shape1))
        return false;
    const PhysicsKitShape* a = KitShape(shape0);
    const PhysicsKitShape* b = KitShape(shape1);
    if (a == nullptr || b == nullptr)
        return true;
    // The callback gets no context argument, so the scene is found through the shape. That lets
    // one process-wide function serve any number of scenes.
    return a->getActor().getScene().ShapesMayCollide(*a, *b);
}

// The kit shape of a contact side: a triangle of a mesh names none, its
// parent (the mesh) does.
PhysicsKitShape* KitShapeOfSide(const btCollisionObjectWrapper* wrap)
{
    for (; wrap != nullptr; wrap = wrap->m_parent)
        if (PhysicsKitShape* shape = KitShape(wrap->getCollisionShape()))
            return shape;
    // Reached when no wrapper up to the outermost one names a kit shape.
    return nullptr;
}

// A contact on a triangle of a smooth mesh: Bullet's internal-edge
// correction, which looks for the mesh as the object's shape, so it is
// shown the mesh alone.
void SmoothTriangleContact(btManifoldPoint& point, const btCollisionObjectWrapper* triangle,
                           const btCollisionObjectWrapper* other, int partId, int index)
{
    const btCollisionObjectWrapper* parent = triangle->m_parent;
    // Goes on only for a triangle whose direct parent is a plain triangle mesh. The cast below
    // relies on this check.
    if (triangle->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE || parent == nullptr ||
        parent->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return;
    const btBvhTriangleMeshShape* mesh = static_cast<const btBvhTriangleMeshShape*>(parent->getCollisionShape());
    // Without an info map there is no edge data to correct by, and the point keeps the normal it
    // was found with.
    if (mesh->getTriangleInfoMap() == nullptr)
        return;
    btCollisionObject alone;
    alone.setCollisionShape(const_cast<btBvhTriangleMeshShape*>(mesh));
    alone.setWorldTransform(parent->getWorldTransform());
    const btCollisionObjectWrapper wrap(nullptr, triangle->getCollisionShape(), &alone, triangle->getWorldTransform(),
                                        partId, index);
    btAdjustInternalEdgeContacts(point, &wrap, other, partId, index);
}

// The material of the index, else the default one.
const PhysicsKitMaterial& MaterialOrDefault(const PhysicsKitScene& scene, int index)
{
    // A released material leaves its slot null, so a shape that still holds its index falls back
    // to material 0. That one exists as long as the scene: the constructor makes it and
    // releaseMaterial refuses it.
    const PhysicsKitMaterial* material = scene.getMaterialFromIndex(index);
    return material != nullptr ? *material : *scene.getMaterialFromIndex(0);
}

// The combined values of two shapes' materials.
void CombineMaterials(btManifoldPoint& point, const PhysicsKitShape& a, const PhysicsKitShape& b)
{
    const PhysicsKitScene& scene = a.getActor().getScene();
    const PhysicsKitMaterial& ma = MaterialOrDefault(scene, a.getMaterial());
    // Shapes with the same index ask the material for its values against itself and skip the flag
    // and combine-mode work below. This runs for each contact point, so the shortcut counts.
    if (a.getMaterial() == b.getMaterial())
    {
        point.m_combinedFriction = ma.getSelfCombinedFriction();
        point.m_combinedRestitution = ma.getSelfCombinedRestitution();
        return;
    }
    const PhysicsKitMaterial& mb = MaterialOrDefault(scene, b.getMaterial());
    // One material with the flag is enough to remove friction, whatever the other material's value
    // or combine mode. Restitution is still combined.
    const bool frictionless = ((ma.getFlags() | mb.getFlags()) & kMaterialDisableFriction) != 0;
    point.m_combinedFriction =
        frictionless ? 0.0f
                     : CombineMaterialValues(ma.getDynamicFriction(), ma.getFrictionCombineMode(),
                                             mb.getDynamicFriction(), mb.getFrictionCombineMode());
    point.m_combinedRestitution = CombineMaterialValues(ma.getRestitution(), ma.getRestitutionCombineMode(),
                                                        mb.getRestitution(), mb.getRestitutionCombineMode());
}

// A contact point where a side names no kit shape, as a triangle of a mesh.
__attribute__((noinline)) bool CombineMaterialsOnTriangles(btManifoldPoint& point,
                                                           const btCollisionObjectWrapper* wrap0, int partId0,
                                                           int index0, const btCollisionObjectWrapper* wrap1,
                                                           int partId1, int index1)
{
    const bool triangle0 = wrap0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    const bool triangle1 = wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    // Both sides are tried, each with its own part and triangle index, since either may be the
    // mesh.
    if (triangle0)
        SmoothTriangleContact(point, wrap0, wrap1, partId0, index0);
    if (triangle1)
        SmoothTriangleContact(point, wrap1, wrap0, partId1, index1);
    // A point on a triangle names the triangle; the reports need the
    // compound child it belongs to.
    if (triangle0 && wrap0->m_parent != nullptr)
        point.m_index0 = wrap0->m_parent->m_index;
    if (triangle1 && wrap1->m_parent != nullptr)
        point.m_index1 = wrap1->m_parent->m_index;
    const PhysicsKitShape* a = KitShapeOfSide(wrap0);
    const PhysicsKitShape* b = KitShapeOfSide(wrap1);
    // With no kit shape on a side there are no materials to read, and the point keeps the friction
    // and restitution Bullet gave it.
    if (a == nullptr || b == nullptr)
        return false;
    CombineMaterials(point, *a, *b);
    return true;
}

// Each new contact point takes the two shapes' combined material values.
// Called for every point of every step. A side that names a kit shape is no
// triangle (Bullet makes triangles of meshes as it goes): the triangle work
// only for a side that names none, out of this path.
bool CombineMaterialsAtPoint(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int partId0, int index0,
                             const btCollisionObjectWrapper* wrap1, int partId1, int index1)
{
    const PhysicsKitShape* a = KitShape(wrap0->getCollisionShape());
    const PhysicsKitShape* b = KitShape(wrap1->getCollisionShape());
    if (a == nullptr || b == nullptr)
        return CombineMaterialsOnTriangles(point, wrap0, partId0, index0, wrap1, partId1, index1);
    CombineMaterials(point, *a, *b);
    return true;
}

// The user pointer carries no type. For a cloth's object it points to a PhysicsKitCloth, so rule
// cloths out with KitCloth before calling this on an object that may be one.
PhysicsKitActor* KitActor(const btCollisionObject* object)
{
    return static_cast<PhysicsKitActor*>(object->getUserPointer());
}

// Triggers are told apart by the object's user index, since their user pointer leads to an actor
// like that of a solid object.
bool IsTriggerObject(const btCollisionObject* object)
{
    return object->getUserIndex() == kTriggerObjectIndex;
}

// The index is checked before the cast because it alone says which class the user pointer leads
// to. Null means that the object is not a cloth.
PhysicsKitCloth* KitCloth(const btCollisionObject* object)
{
    return object->getUserIndex() == kClothObjectIndex ? static_cast<PhysicsKitCloth*>(object->getUserPointer())
                                                        : nullptr;
}

// Two objects of one shape each meet in no compound callback: their shapes
// are filtered here, every step, as the callbacks filter children.
struct KitCollisionDispatcher : public btCollisionDispatcher
{
    explicit KitCollisionDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}

    // Because this is asked every step, unlike the broadphase filter, a change of a shape's group
    // is seen without making the pair anew. Bullet's own test runs first and can reject the pair
    // before the kit's lookups.
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override
    {
        if (!btCollisionDispatcher::needsCollision(body0, body1) ||
            ClothMeetsConcave(body0->getCollisionShape(), body1->getCollisionShape()))
            return false;
        const PhysicsKitShape* a = KitShape(body0->getCollisionShape());
        const PhysicsKitShape* b = KitShape(body1->getCollisionShape());
        // A compound has no single kit shape, so it passes here and its children are filtered by
        // ChildShapesMayCollide instead.
        return a == nullptr || b == nullptr || a->getActor().getScene().ShapesMayCollide(*a, *b);
    }
};

// Bullet's tick callback. The world's user info is the owner passed to setInternalTickCallback,
// hence the cast to the scene.
void AfterRigidSolve(btDynamicsWorld* world, btScalar)
{
    static_cast<PhysicsKitScene*>(world->getWorldUserInfo())->BeforeSoftSolve();
}

// A static actor never counts as awake. A sleeping box on a static floor therefore gives two sides
// that are not awake, and GatherReports treats the touch as asleep.
bool IsAwake(const PhysicsKitActor* actor)
{
    return actor->IsMoving() && !actor->isSleeping();
}

PhysicsKitVec3 Add(const PhysicsKitVec3& a, const btVector3& b)
{
    return FromBullet(ToBullet(a) + b);
}
} // namespace

// [Units: m]
const btScalar kClothDistanceFieldCell = 0.05f;

// Bullet fills its contact and algorithm pools at once, writing every
// element: at its default 4,096 each (about 4 MB) that was 4% of an empty
// scene's start-up in page faults. Past a pool, Bullet allocates from the
// heap, so a smaller one changes where rare extra pairs live, not what
// happens.
btDefaultCollisionConstructionInfo CollisionPoolSizes()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

// Holds the Bullet objects of one scene and is itself two of Bullet's callbacks: the broadphase
// pair filter and the debug drawer, the latter only to receive warnings. Bullet keeps a pointer to
// it for both, so it must not move or be copied.
struct PhysicsKitWorld : public btOverlapFilterCallback, public btIDebugDraw
{
    explicit PhysicsKitWorld(PhysicsKitScene& owner)
        : scene(owner), configuration(CollisionPoolSizes()), dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration)
    {
        // This replaces Bullet's own group and mask test. It is asked when a pair is about to be
        // added, not again for a pair that exists, so a rule that changes later must drop or
        // remake the pair, as SeparateJointedActors and RejoinJointedActors do.
        world.getPairCache()->setOverlapFilterCallback(this);
        world.setDebugDrawer(this);
        // Bullet calls it at the end of the rigid part of a step, before
        // the soft bodies are solved.
        world.setInternalTickCallback(&AfterRigidSolve, &owner, false);
        // Cloth meets colliders through Bullet's sampled distance fields;
        // at its default 0.25 m cells a cloth resting on a 0.5 m sphere
        // sank about 9 cm into it.
        world.getWorldInfo().m_sparsesdf.setDefaultVoxelsz(kClothDistanceFieldCell);
        // setDefaultVoxelsz only stores the size. Reset empties the field and takes the stored
        // size into use, so it has to come second.
        world.getWorldInfo().m_sparsesdf.Reset();
        PhysicsKitSolver::PrepareSolverInfo(world.getSolverInfo());
    }

    // In a collision world the client object of a proxy is the collision object it was made for,
    // which is what the casts rely on.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        return scene.ObjectsMayPair(*static_cast<const btCollisionObject*>(proxy0->m_clientObject),
                                    *static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    }

    // Bullet's warnings reach the output stream as debug warnings.
    void reportErrorWarning(const char* text) override { scene.getSDK().ReportError(kKitErrorDebugWarning, text); }
    // The interface demands these drawing methods; they stay empty because the kit draws nothing
    // through Bullet.
    void drawLine(const btVector3&, const btVector3&, const btVector3&) override {}
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return 0; }

    PhysicsKitScene& scene;
    // Declaration order matters from here on: each object is built from those above it, and the
    // world from all of them. Members are destroyed in reverse, so the world goes first while its
    // dispatcher, broadphase and solver still exist.
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    KitCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    PhysicsKitSolver solver;
    btSoftRigidDynamicsWorld world;
};

PhysicsKitScene::PhysicsKitScene(PhysicsSDK& sdk, const PhysicsKitSceneDesc& desc)
    : m_SDK(sdk), m_World(nullptr), m_MaxTimestep(desc.maxTimestep), m_MaxIterations(desc.maxIterations),
      m_TimeStepMethod(desc.timeStepMethod), m_Simulated(false), m_TriggerReport(nullptr), m_ContactReport(nullptr),
      m_UserNotify(nullptr)
{
    // These three hooks are process-wide. Each scene writes the same functions again, which
    // changes nothing for scenes already running.
    gCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayCollide;
    // Bullet calls this hook only for contacts where at least one object has the custom material
    // callback flag set.
    gContactAddedCallback = &CombineMaterialsAtPoint;
    // The world must exist before setGravity, which writes into it. Its constructor only stores
    // the reference to this scene, whose own set-up is not finished yet.
    m_World = new PhysicsKitWorld(*this);
    setGravity(desc.gravity);
    // One word per group and one bit per other group: with all bits set, every group collides with
    // every other until setGroupCollisionFlag clears a pair.
    for (uint32_t& word : m_GroupCollision)
        word = 0xFFFFFFFFu;
    // No flags means no contact reports for a pair of actor groups until setActorGroupPairFlags
    // asks for them.
    for (auto& row : m_ActorGroupPairFlags)
        for (uint32_t& flags : row)
            flags = 0;
    // The first material made gets index 0 and becomes the default that MaterialOrDefault falls
    // back to.
    createMaterial(PhysicsKitMaterialDesc());
}

// Joints go before the actors they refer to, and the Bullet world goes last because the releases
// still work on it. Each release takes its object off the list, which is what ends these loops.
PhysicsKitScene::~PhysicsKitScene()
{
    while (!m_Joints.empty())
        releaseJoint(*m_Joints.back());
    while (!m_Cloths.empty())
        releaseCloth(*m_Cloths.back());
    while (!m_Actors.empty())
        releaseActor(*m_Actors.back());
    // Slots of released materials hold null, and deleting null does nothing.
    for (PhysicsKitMaterial* material : m_Materials)
        delete material;
    delete m_World;
}

btDiscreteDynamicsWorld& PhysicsKitScene::GetWorld() const
{
    return m_World->world;
}

btSoftRigidDynamicsWorld& PhysicsKitScene::GetSoftWorld() const
{
    return m_World->world;
}

// The distance field caches its cells by shape address. Call this before the shape is freed, or a
// new shape at the same address could be given the old one's distances.
void PhysicsKitScene::ForgetBulletShape(btCollisionShape* shape)
{
    if (shape != nullptr)
        m_World->world.getWorldInfo().m_sparsesdf.RemoveReferences(shape);
}

// Runs inside stepSimulation, once per substep, after the rigid bodies are solved and before the
// soft bodies are. It reads m_SteppedCloths, so that list must not change during a step.
void PhysicsKitScene::BeforeSoftSolve()
{
    for (PhysicsKitCloth* cloth : m_SteppedCloths)
        cloth->RecordBodyVelocities();
}

// The scene owns the cloth returned. A description that is not valid is reported to the SDK and
// gives null.
PhysicsKitCloth* PhysicsKitScene::createCloth(const PhysicsKitClothDesc& desc)
{
    if (!desc.IsValid())
    {
        Refuse("createCloth: the cloth description is not valid");
        return nullptr;
    }
    PhysicsKitCloth* cloth = new PhysicsKitCloth(*this, desc);
    m_Cloths.push_back(cloth);
    return cloth;
}

// A cloth that is not in this scene's list is ignored without an error.
void PhysicsKitScene::releaseCloth(PhysicsKitCloth& cloth)
{
    auto found = std::find(m_Cloths.begin(), m_Cloths.end(), &cloth);
    if (found == m_Cloths.end())
        return;
    m_Cloths.erase(found);
    // The stepped list keeps its pointers from simulate until fetchResults. A cloth released
    // between the two must leave it, or WriteResults would be called on a deleted cloth.
    m_SteppedCloths.erase(std::remove(m_SteppedCloths.begin(), m_SteppedCloths.end(), &cloth), m_SteppedCloths.end());
    delete &cloth;
}

void PhysicsKitScene::Refuse(const char* message) const
{
    m_SDK.ReportError(kKitErrorInvalidParameter, message);
}

// Bullet holds gravity twice: the world's value drives rigid bodies, the one in the world info
// drives soft bodies. Setting only one would make cloth and actors fall differently.
void PhysicsKitScene::setGravity(const PhysicsKitVec3& gravity)
{
    m_World->world.setGravity(ToBullet(gravity));
    m_World->world.getWorldInfo().m_gravity = ToBullet(gravity);
}

PhysicsKitVec3 PhysicsKitScene::getGravity() const
{
    return FromBullet(m_World->world.getGravity());
}

void PhysicsKitScene::setTiming(float maxTimestep, int maxIterations, int method)
{
    // Written as a negated comparison so that NaN is refused too. A refused call leaves the three
    // earlier values in place.
    if (!(maxTimestep > 0.0f) || !std::isfinite(maxTimestep) || maxIterations < 1)
    {
        Refuse("setTiming: the timestep must be finite and above 0, the iterations at least 1");
        return;
    }
    m_MaxTimestep = maxTimestep;
    m_MaxIterations = maxIterations;
    m_TimeStepMethod = method;
}

void PhysicsKitScene::getTiming(float& maxTimestep, int& maxIterations, int& method) const
{
    maxTimestep = m_MaxTimestep;
    maxIterations = m_MaxIterations;
    method = m_TimeStepMethod;
}

// Advances the scene by the whole elapsed time and queues reports; no receiver is called before
// fetchResults. Actors begin first, then the cloths to step are chosen, then the substeps run, and
// the reports are gathered from the contacts the last substep leaves.
void PhysicsKitScene::simulate(float elapsedTime)
{
    // Set even when no time passes, so that the matching fetchResults still returns true.
    m_Simulated = true;
    btDiscreteDynamicsWorld& world = m_World->world;
    if (!(elapsedTime > 0.0f) || !std::isfinite(elapsedTime))
    {
        // Nothing moves, so nothing is reported: bounds only.
        world.updateAabbs();
        return;
    }
    // With a maximum timestep of 0.02, an elapsed 0.05 gives 2.5, so 3 substeps of about 0.0167.
    // The 1e-4 absorbs rounding: 0.04 may divide to 2.0000001 and must stay 2, not become 3. A
    // very small time would round to 0, hence the lower bound of 1.
    const int substeps =
        std::max(1, std::min(m_MaxIterations, (int)std::ceil(elapsedTime / m_MaxTimestep - 1e-4f)));
    // The full time is simulated even at the iteration cap, and nothing is carried over. With a
    // cap of 8, an elapsed 1.0 becomes 8 substeps of 0.125, longer than the maximum timestep.
    const float substep = elapsedTime / (float)substeps;

    btContactSolverInfo& info = world.getSolverInfo();
    // The SDK parameters are read again on each call, so a change takes effect at the next
    // simulate.
    info.m_linearSlop = m_SDK.getParameter(kParamMinPenetration);
    // The sign is turned because Bullet wants a positive speed: a parameter of -2 becomes a
    // threshold of 2.
    info.m_restitutionVelocityThreshold = -m_SDK.getParameter(kParamBounceThreshold);
    world.getDispatchInfo().m_allowedCcdPenetration = m_SDK.getParameter(kParamCCDEpsilon);
    const bool continuous = m_SDK.getParameter(kParamContinuousCD) != 0.0f;
    // Only actors whose present state differs from the setting are updated, so an unchanged
    // setting costs one comparison per actor.
    for (PhysicsKitActor* actor : m_Actors)
        if (actor->UsesContinuousCD() != continuous)
            actor->ApplyCCD();

    for (PhysicsKitActor* actor : m_Actors)
        actor->BeginSimulate(elapsedTime);
    m_SteppedCloths.clear();
    // All cloths get their chance to wake before any is asked whether it is stepped, so a cloth
    // woken here moves in this same call. The choice then holds for all the substeps.
    for (PhysicsKitCloth* cloth : m_Cloths)
        cloth->WakeIfHit(m_Actors.data(), (int)m_Actors.size(), elapsedTime);
    for (PhysicsKitCloth* cloth : m_Cloths)
        if (cloth->IsStepped())
            m_SteppedCloths.push_back(cloth);
    for (int step = 0; step < substeps; ++step)
    {
        // The order within a substep: actors, cloths, joints and wheels prepare, Bullet steps,
        // actors and cloths finish, and then joints are checked for breaking.
        for (PhysicsKitActor* actor : m_Actors)
            actor->BeginSubstep(substep, step == 0);
        for (PhysicsKitCloth* cloth : m_SteppedCloths)
            cloth->BeginSubstep(substep, step, substeps);
        for (PhysicsKitJoint* joint : m_Joints)
            joint->BeginSubstep(substep);
        PhysicsKitWheelShape::Substep(m_Wheels, substep);
        // maxSubSteps 0: exactly one step of this length. A step of
        // Debian's Bullet 3.24 writes process-wide globals outside its own
        // world (gNumClampedCcdMotions, gNumSplitImpulseRecoveries, the
        // polyhedral clipping's test counts, gDisableDeactivation, once-only
        // warning flags), and cloth scenes step on job threads: one lock
        // around the step keeps those writes from racing.
        {
            // The Bullet callbacks of this file, among them the shape filters, the material
            // combining and BeforeSoftSolve, run with this lock held. They must not step another
            // scene.
            MutexAutoLock lock(BulletGlobalsLock());
            world.stepSimulation(substep, 0);
        }
        for (PhysicsKitActor* actor : m_Actors)
            actor->EndSubstep();
        for (PhysicsKitCloth* cloth : m_SteppedCloths)
            cloth->EndSubstep(substep);
        float force = 0.0f;
        // Checked after the step, since breaking depends on what the solver has just done. Broken
        // joints are only queued here: releasing one would change m_Joints during the loop, and
        // the receiver is asked in fetchResults.
        for (PhysicsKitJoint* joint : m_Joints)
            if (joint->CheckBreak(substep, force))
                m_PendingBreaks.emplace_back(joint, force);
    }
    for (PhysicsKitActor* actor : m_Actors)
        actor->EndSimulate();
    for (PhysicsKitCloth* cloth : m_SteppedCloths)
        cloth->EndSimulate(elapsedTime);
    // The length passed is that of a single substep, because the impulses left in the manifolds
    // are those of the last step and not of the whole elapsed time.
    GatherReports(substep);
}

// Delivers what simulate queued: cloth results first, then triggers, contacts and joint breaks.
// Returns false when there was no simulate since the last fetch.
bool PhysicsKitScene::fetchResults(bool)
{
    if (!m_Simulated)
        return false;
    // Cleared before any receiver runs, so a nested fetchResults returns false instead of
    // delivering again.
    m_Simulated = false;
    for (PhysicsKitCloth* cloth : m_SteppedCloths)
        cloth->WriteResults();
    m_SteppedCloths.clear();
    std::vector<PendingTrigger> triggers;
    // The queues are emptied into locals first, so whatever a receiver causes to be queued cannot
    // disturb the loops below. Reports with no receiver set are dropped here, not kept for later.
    triggers.swap(m_PendingTriggers);
    std::vector<std::pair<PhysicsKitContactPair, uint32_t>> contacts;
    contacts.swap(m_PendingContacts);
    if (m_TriggerReport != nullptr)
        for (const PendingTrigger& t : triggers)
            m_TriggerReport->onTrigger(*t.trigger, *t.other, t.status);
    if (m_ContactReport != nullptr)
        for (auto& contact : contacts)
            m_ContactReport->onContactNotify(contact.first, contact.second);
    // A joint released by an earlier answer leaves the list at once.
    while (!m_PendingBreaks.empty())
    {
        // Copied and erased before the call because the answer may release joints, and
        // releaseJoint itself edits this list. No iterator is held across the call for the same
        // reason.
        const std::pair<PhysicsKitJoint*, float> broken = m_PendingBreaks.front();
        m_PendingBreaks.erase(m_PendingBreaks.begin());
        // An answer of true asks for the broken joint to be released; otherwise it stays in the
        // scene.
        if (m_UserNotify != nullptr && m_UserNotify->onJointBreak(broken.second, *broken.first))
            releaseJoint(*broken.first);
    }
    return true;
}

// Compares the contacts left by the last substep with those kept from the previous simulate to
// find what began, goes on and ended. A touch that both begins and ends in earlier substeps of one
// simulate leaves no trace here.
void PhysicsKitScene::GatherReports(float substep)
{
    btDispatcher& dispatcher = *m_World->world.getDispatcher();
    std::set<ShapePair> overlaps;
    // Touching manifolds by actor pair (lower address first), in the order
    // they were found within a pair.
    m_FoundManifolds.clear();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        // Bullet keeps a manifold while the bounds overlap, so one without points is not a touch.
        if (manifold.getNumContacts() == 0)
            continue;
        const btCollisionObject* objects[2] = {manifold.getBody0(), manifold.getBody1()};
        if (IsTriggerObject(objects[0]) || IsTriggerObject(objects[1]))
        {
            // At most one side is a trigger, since ObjectsMayPair turns down two. A trigger's
            // object has a single shape, while the other side may be a compound.
            const int t = IsTriggerObject(objects[0]) ? 0 : 1;
            PhysicsKitShape* trigger = KitShape(objects[t]->getCollisionShape());
            for (int p = 0; p < manifold.getNumContacts(); ++p)
            {
                const btManifoldPoint& point = manifold.getContactPoint(p);
                // The index of the far side picks the compound child that was touched. For mesh
                // triangles CombineMaterialsOnTriangles has already put the child's index there.
                // Four points on one child still make a single entry, because the set drops
                // duplicates.
                PhysicsKitShape* other = KitShapeOfChild(*objects[1 - t], t == 0 ? point.m_index1 : point.m_index0);
                if (other != nullptr)
                    overlaps.insert(ShapePair(trigger, other));
            }
            continue;
        }
        const PhysicsKitActor* a = KitActor(objects[0]);
        const PhysicsKitActor* b = KitActor(objects[1]);
        // The lower address goes first, so that (A, B) and (B, A) share one key. The manifold's
        // index comes second and settles the order within a pair.
        m_FoundManifolds.emplace_back(b < a ? ActorPair(b, a) : ActorPair(a, b), i);
    }
    // By pair, then by manifold index: the order they were found. Resting
    // piles find the same manifolds step after step, already sorted then.
    if (m_FoundManifolds != m_LastFoundManifolds)
    {
        // Sorted only when the list differs from the last one, as an equal list has the same
        // sorted form. The entries hold indices, not manifold pointers, and the manifolds are
        // looked up afresh below.
        m_TouchingManifolds = m_FoundManifolds;
        std::sort(m_TouchingManifolds.begin(), m_TouchingManifolds.end());
        m_LastFoundManifolds.swap(m_FoundManifolds);
    }

    // One touch per actor pair, facing as its first manifold.
    m_NewTouches.clear();
    // Sorting has put the manifolds of an actor pair next to each other, so comparing with the
    // last touch made is enough to group them.
    for (const std::pair<ActorPair, int>& entry : m_TouchingManifolds)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(entry.second);
        const btCollisionObject* objects[2] = {manifold.getBody0(), manifold.getBody1()};
        PhysicsKitActor* actors[2] = {KitActor(objects[0]), KitActor(objects[1])};
        if (m_NewTouches.empty() || m_NewTouches.back().key != entry.first)
        {
            m_NewTouches.emplace_back();
            Touch& touch = m_NewTouches.back();
            touch.key = entry.first;
            touch.actors[0] = actors[0];
            touch.actors[1] = actors[1];
            // One awake side keeps the touch awake. Sleeping touches are still recorded, or they
            // would be reported as ended, but give no ongoing-touch events.
            touch.asleep = !IsAwake(actors[0]) && !IsAwake(actors[1]);
            touch.pair.actors[0] = actors[0];
            touch.pair.actors[1] = actors[1];
            touch.pair.isDeletedActor[0] = touch.pair.isDeletedActor[1] = false;
            // Points serve the start and touching reports only.
            touch.wantsPoints = (getActorGroupPairFlags(actors[0]->getGroup(), actors[1]->getGroup()) &
                                 (kNotifyOnStartTouch | kNotifyOnTouch)) != 0;
        }
        Touch& touch = m_NewTouches.back();
        if (!touch.wantsPoints)
            continue;
        // Manifolds of one pair may name the actors in opposite orders. If the first had (A, B), a
        // later (B, A) gets its shapes swapped and its normal and friction negated, so that the
        // sums add up in one direction.
        const bool flipped = touch.actors[0] != actors[0];
        touch.pair.points.reserve(touch.pair.points.size() + manifold.getNumContacts());
        for (int p = 0; p < manifold.getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            PhysicsKitContactPoint out;
            out.shapes[0] = KitShapeOfChild(*objects[0], point.m_index0);
            out.shapes[1] = KitShapeOfChild(*objects[1], point.m_index1);
            // Bullet's normal points from the second object towards the first.
            btVector3 normal = point.m_normalWorldOnB;
            if (flipped)
            {
                std::swap(out.shapes[0], out.shapes[1]);
                normal = -normal;
            }
            // Bullet keeps one point on each surface; the report gives the midpoint between them.
            out.point = FromBullet(0.5f * (point.getPositionWorldOnA() + point.getPositionWorldOnB()));
            out.normal = FromBullet(normal);
            // Negative while the shapes overlap. It can be slightly positive, since Bullet keeps
            // points a small distance before the surfaces meet.
            out.separation = point.getDistance();
            // Impulse over time gives force: 0.2 N s in a substep of 0.01 s is 20 N.
            out.normalForce = point.m_appliedImpulse / substep;
            touch.pair.sumNormalForce = Add(touch.pair.sumNormalForce, normal * out.normalForce);
            // The solver keeps friction as two impulses along two tangent directions; their vector
            // sum over the substep is the friction force.
            const btVector3 friction = (point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                        point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2) /
                                       substep;
            touch.pair.sumFrictionForce = Add(touch.pair.sumFrictionForce, flipped ? -friction : friction);
            touch.pair.points.push_back(out);
        }
    }

    // Both lists run in actor-pair order: a walk of each finds what began
    // and what ended.
    size_t known = 0;
    // With old keys {1, 3} and new keys {2, 3}, touch 2 moves the walk past 1 to 3, finds no match
    // and is a start. Touch 3 matches and only goes on. This works only while m_Touches stays
    // sorted by key.
    for (Touch& touch : m_NewTouches)
    {
        while (known < m_Touches.size() && m_Touches[known].key < touch.key)
            ++known;
        const uint32_t flags = getActorGroupPairFlags(touch.actors[0]->getGroup(), touch.actors[1]->getGroup());
        uint32_t events = 0;
        // A new touch between awake actors can carry the start and the touching event in one
        // report, as both are bits of one mask.
        if (known == m_Touches.size() || m_Touches[known].key != touch.key)
            events |= flags & kNotifyOnStartTouch;
        if (!touch.asleep)
            events |= flags & kNotifyOnTouch;
        // The move takes the list of points but leaves the actor pointers readable, and the end
        // report later copies them from this same touch.
        if (events != 0)
            m_PendingContacts.emplace_back(std::move(touch.pair), events);
        // What is kept for the end report needs no points.
        touch.pair.points.clear();
    }
    size_t still = 0;
    // The same walk the other way round: an old touch with no equal among the new ones has ended.
    // Its actors still exist, because ForgetActor removes the touches of an actor being released.
    for (const Touch& touch : m_Touches)
    {
        while (still < m_NewTouches.size() && m_NewTouches[still].key < touch.key)
            ++still;
        if (still < m_NewTouches.size() && m_NewTouches[still].key == touch.key)
            continue;
        const uint32_t flags = getActorGroupPairFlags(touch.actors[0]->getGroup(), touch.actors[1]->getGroup());
        if (flags & kNotifyOnEndTouch)
        {
            PhysicsKitContactPair pair = touch.pair;
            // The forces kept are from when the touch was recorded, so they are cleared for a
            // report that the touch is over.
            pair.sumNormalForce = pair.sumFrictionForce = PhysicsKitVec3();
            m_PendingContacts.emplace_back(pair, kNotifyOnEndTouch);
        }
    }
    // The new touches become the ones to compare with next time. The old list is left as scratch
    // space and is cleared before its next use.
    m_Touches.swap(m_NewTouches);

    // An overlap already known from the last simulate is a stay, otherwise an enter. The trigger
    // shape's own flags decide whether it is queued, but it is remembered either way so that the
    // next simulate can tell the two apart.
    for (const ShapePair& pair : overlaps)
    {
        const bool known = m_TriggerOverlaps.count(pair) != 0;
        const uint32_t wanted = known ? kShapeTriggerOnStay : kShapeTriggerOnEnter;
        if (pair.first->getFlags() & wanted)
            m_PendingTriggers.push_back({pair.first, pair.second, known ? kTriggerOnStay : kTriggerOnEnter});
    }
    // Pairs that are remembered but no longer found have left. A pair whose shape was released is
    // not among them, since ForgetShape takes it out.
    for (const ShapePair& pair : m_TriggerOverlaps)
        if (overlaps.count(pair) == 0 && (pair.first->getFlags() & kShapeTriggerOnLeave))
            m_PendingTriggers.push_back({pair.first, pair.second, kTriggerOnLeave});
    m_TriggerOverlaps.swap(overlaps);
}

namespace
{
// One switch for all scenes, off at the start. createActor reads it, so actors that already exist
// are not affected.
bool g_RefuseStaticCapsuleActors = false;

// True for a description without a body whose shapes are all capsules; a single box among them
// makes it false. Having no shapes is ruled out first, or the loop would accept an empty list.
bool IsStaticCapsuleActor(const PhysicsKitActorDesc& desc)
{
    if (desc.body != nullptr || desc.shapes.empty())
        return false;
    for (const PhysicsKitShapeDesc* shape : desc.shapes)
        if (shape->type != kShapeCapsule)
            return false;
    return true;
}
} // namespace

void SetStaticCapsuleActorRefusal(bool refuse)
{
    g_RefuseStaticCapsuleActors = refuse;
}

PhysicsKitActor* PhysicsKitScene::createActor(const PhysicsKitActorDesc& desc)
{
    if (!desc.IsValid())
    {
        Refuse("createActor: the actor description is not valid");
        return nullptr;
    }
    if (g_RefuseStaticCapsuleActors && IsStaticCapsuleActor(desc))
    {
        Refuse("createActor: static capsule actors are switched off");
        return nullptr;
    }
    PhysicsKitActor* actor = new PhysicsKitActor(*this, desc);
    m_Actors.push_back(actor);
    return actor;
}

// An actor that is not in this scene's list is ignored. Otherwise the pointers the scene and its
// joints hold are cleared before the delete.
void PhysicsKitScene::releaseActor(PhysicsKitActor& actor)
{
    auto found = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (found == m_Actors.end())
        return;
    m_Actors.erase(found);
    // The recorded touches go too, so the other actors get no end report for contacts with this
    // one.
    ForgetActor(actor);
    // Its joints break and forget it.
    for (PhysicsKitJoint* joint : m_Joints)
        if (joint->Uses(actor))
            joint->ForgetActor(actor);
    delete &actor;
}

PhysicsKitJoint* PhysicsKitScene::createJoint(const PhysicsKitJointDesc& desc)
{
    bool inScene = true;
    // A null actor is accepted here; one from another scene is not, since a constraint can only
    // join bodies of one Bullet world.
    for (const PhysicsKitActor* actor : desc.actor)
        inScene = inScene && (actor == nullptr || &actor->getScene() == this);
    if (!desc.IsValid() || !inScene)
    {
        Refuse("createJoint: the joint description is not valid");
        return nullptr;
    }
    // The type field alone picks the cast, so it must match the real class of the description.
    // Whatever is neither revolute nor distance is built as a D6 joint.
    PhysicsKitJoint* joint = nullptr;
    if (desc.type == kJointRevolute)
        joint = new PhysicsKitRevoluteJoint(*this, static_cast<const PhysicsKitRevoluteJointDesc&>(desc));
    else if (desc.type == kJointDistance)
        joint = new PhysicsKitDistanceJoint(*this, static_cast<const PhysicsKitDistanceJointDesc&>(desc));
    else
        joint = new PhysicsKitD6Joint(*this, static_cast<const PhysicsKitD6JointDesc&>(desc));
    m_Joints.push_back(joint);
    return joint;
}

void PhysicsKitScene::releaseJoint(PhysicsKitJoint& joint)
{
    auto found = std::find(m_Joints.begin(), m_Joints.end(), &joint);
    if (found == m_Joints.end())
        return;
    m_Joints.erase(found);
    // A joint that is still holding is broken before it is deleted; one that has broken already
    // skips this.
    if (joint.getState() == kJointSimulating)
        joint.Break();
    // A break of this joint may still wait for fetchResults, which would otherwise pass a deleted
    // joint to the receiver.
    m_PendingBreaks.erase(std::remove_if(m_PendingBreaks.begin(), m_PendingBreaks.end(),
                                         [&](const std::pair<PhysicsKitJoint*, float>& b) { return b.first == &joint; }),
                          m_PendingBreaks.end());
    delete &joint;
}

// The pairs are rebuilt on the first question after a joint changed, so a run of joint changes
// costs one rebuild. Only simulating joints with two actors count: a broken joint or one with a
// null actor separates nobody.
bool PhysicsKitScene::ActorsJointed(const PhysicsKitActor& a, const PhysicsKitActor& b) const
{
    if (m_JointedPairsStale)
    {
        m_JointedPairs.clear();
        for (const PhysicsKitJoint* joint : m_Joints)
            if (joint->getState() == kJointSimulating && joint->getActor(0) != nullptr &&
                joint->getActor(1) != nullptr)
                m_JointedPairs.insert(std::minmax<const PhysicsKitActor*>(joint->getActor(0), joint->getActor(1)));
        m_JointedPairsStale = false;
    }
    // Ordered by address, so both ways of asking find the same entry. minmax returns references to
    // its temporary arguments, so its result must be used within the same expression, as here and
    // in the insert above.
    return m_JointedPairs.count(std::minmax<const PhysicsKitActor*>(&a, &b)) != 0;
}

// The broadphase filter is not asked again about a pair that exists, so a pair made before the
// joint is removed by hand, along with its contacts. An object without a proxy has no pairs to
// remove.
void PhysicsKitScene::SeparateJointedActors(const PhysicsKitJoint& joint)
{
    m_JointedPairsStale = true;
    const PhysicsKitActor* a = joint.getActor(0);
    const PhysicsKitActor* b = joint.getActor(1);
    if (a == nullptr || b == nullptr)
        return;
    btBroadphaseProxy* proxyA = a->GetObject()->getBroadphaseHandle();
    btBroadphaseProxy* proxyB = b->GetObject()->getBroadphaseHandle();
    btDiscreteDynamicsWorld& world = m_World->world;
    if (proxyA != nullptr && proxyB != nullptr)
        world.getBroadphase()->getOverlappingPairCache()->removeOverlappingPair(proxyA, proxyB, world.getDispatcher());
}

void PhysicsKitScene::RejoinJointedActors(const PhysicsKitJoint& joint)
{
    // Set before the refresh, which may ask ObjectsMayPair about the pair at once. The joint must
    // have left the simulating state by then too, or the rebuilt list would still hold the pair
    // and turn it down.
    m_JointedPairsStale = true;
    // The broadphase finds pairs only as bounds begin to overlap: the
    // proxy is made anew so that the pair is found again.
    PhysicsKitActor* a = joint.getActor(0);
    // Remaking the proxy of one of the two actors is enough to bring the pair back.
    if (a != nullptr && joint.getActor(1) != nullptr && a->GetObject()->getBroadphaseHandle() != nullptr)
        m_World->world.refreshBroadphaseProxy(a->GetObject());
}

int PhysicsKitScene::getNbStaticShapes() const
{
    int count = 0;
    for (const PhysicsKitActor* actor : m_Actors)
        if (!actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

// A material's index is its place in the list. Slots of released materials are not filled again,
// so an old index never comes to mean a newer material.
PhysicsKitMaterial* PhysicsKitScene::createMaterial(const PhysicsKitMaterialDesc& desc)
{
    PhysicsKitMaterial* material = new PhysicsKitMaterial((int)m_Materials.size(), desc);
    m_Materials.push_back(material);
    return material;
}

void PhysicsKitScene::releaseMaterial(PhysicsKitMaterial& material)
{
    const int index = material.getMaterialIndex();
    // Comparing the pointer as well as the index catches a material of another scene that happens
    // to have the same index.
    if (index == 0 || getMaterialFromIndex(index) != &material)
    {
        Refuse("releaseMaterial: the default material and materials of other scenes cannot be released here");
        return;
    }
    // The slot is set to null, not erased: erasing would shift the later materials and break the
    // indices that shapes hold.
    m_Materials[index] = nullptr;
    delete &material;
}

int PhysicsKitScene::getNbMaterials() const
{
    return (int)std::count_if(m_Materials.begin(), m_Materials.end(),
                              [](const PhysicsKitMaterial* m) { return m != nullptr; });
}

void PhysicsKitScene::setGroupCollisionFlag(int group1, int group2, bool enable)
{
    // A shift by a group outside 0..31 would be undefined, and the array has no word for it.
    if (group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
    {
        Refuse("setGroupCollisionFlag: groups are 0..31");
        return;
    }
    if (enable)
    {
        // Kept symmetric so that a lookup works in either order: groups 3 and 5 set bit 5 in word
        // 3 and bit 3 in word 5.
        m_GroupCollision[group1] |= 1u << group2;
        m_GroupCollision[group2] |= 1u << group1;
    }
    else
    {
        m_GroupCollision[group1] &= ~(1u << group2);
        m_GroupCollision[group2] &= ~(1u << group1);
    }
}

void PhysicsKitScene::setActorGroupPairFlags(int group1, int group2, uint32_t flags)
{
    if (group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
    {
        Refuse("setActorGroupPairFlags: actor groups are 0..31");
        return;
    }
    // Written both ways round, because GatherReports looks the groups up in whatever order the
    // manifold gives the actors.
    m_ActorGroupPairFlags[group1][group2] = flags;
    m_ActorGroupPairFlags[group2][group1] = flags;
}

void PhysicsKitScene::setShapePairFlags(PhysicsKitShape& shape1, PhysicsKitShape& shape2, uint32_t flags)
{
    // Ordered by address, as the lookups in getShapePairFlags and ShapesMayCollide do, so the
    // order of the arguments does not matter.
    const PhysicsKitShape* a = std::min(&shape1, &shape2);
    const PhysicsKitShape* b = std::max(&shape1, &shape2);
    if (flags & kIgnorePair)
        m_IgnoredPairs.insert(std::make_pair(a, b));
    else
        m_IgnoredPairs.erase(std::make_pair(a, b));
    // Pairs already made keep their manifolds until dropped.
    btDiscreteDynamicsWorld& world = m_World->world;
    for (const PhysicsKitShape* shape : {a, b})
    {
        // A trigger shape has a collision object of its own; a solid one is found through its
        // actor's object.
        btCollisionObject* object =
            shape->GetTriggerObject() != nullptr ? shape->GetTriggerObject() : shape->getActor().GetObject();
        // Drops the contacts and algorithms of this object's pairs but keeps the pairs. The next
        // step builds them again and asks the shape filters anew.
        if (btBroadphaseProxy* proxy = object->getBroadphaseHandle())
            world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, world.getDispatcher());
    }
}

uint32_t PhysicsKitScene::getShapePairFlags(PhysicsKitShape& shape1, PhysicsKitShape& shape2) const
{
    const PhysicsKitShape* a = std::min(&shape1, &shape2);
    const PhysicsKitShape* b = std::max(&shape1, &shape2);
    return m_IgnoredPairs.count(std::make_pair(a, b)) != 0 ? kIgnorePair : 0;
}

// Turns down shapes of one actor, two triggers, groups switched off for each other, and pairs set
// to be ignored. The answer does not depend on the order of the two shapes.
bool PhysicsKitScene::ShapesMayCollide(const PhysicsKitShape& a, const PhysicsKitShape& b) const
{
    if (&a.getActor() == &b.getActor() || (a.isTrigger() && b.isTrigger()))
        return false;
    if (!getGroupCollisionFlag(a.getGroup(), b.getGroup()))
        return false;
    // Asked for many pairs each step, so the lookup is skipped while no pair is ignored.
    return m_IgnoredPairs.empty() || m_IgnoredPairs.count(std::make_pair(std::min(&a, &b), std::max(&a, &b))) == 0;
}

bool PhysicsKitScene::ObjectsMayPair(const btCollisionObject& a, const btCollisionObject& b) const
{
    // Cloths are sorted out first, because KitActor would cast a cloth's pointer to the wrong
    // class.
    const PhysicsKitCloth* clothA = KitCloth(&a);
    const PhysicsKitCloth* clothB = KitCloth(&b);
    if (clothA != nullptr || clothB != nullptr)
    {
        // Cloths meet solid rigid shapes only.
        const btCollisionObject& other = clothA != nullptr ? b : a;
        // The two-cloth test must stay first: it stops the expression before KitActor is called on
        // a cloth.
        if ((clothA != nullptr && clothB != nullptr) || IsTriggerObject(&other) || KitActor(&other) == nullptr)
            return false;
        return (clothA != nullptr ? clothA : clothB)->CollidesWith(*KitActor(&other));
    }
    const PhysicsKitActor* actorA = KitActor(&a);
    const PhysicsKitActor* actorB = KitActor(&b);
    // Objects with no actor behind them and two objects of one actor, such as its body and its
    // trigger, make no pair.
    if (actorA == nullptr || actorB == nullptr || actorA == actorB)
        return false;
    if (actorA->readActorFlag(kActorDisableCollision) || actorB->readActorFlag(kActorDisableCollision))
        return false;
    // Two actors that do not move need no contacts. This covers triggers as well: one on an actor
    // that is not moving does not notice another such actor.
    if (!actorA->IsMoving() && !actorB->IsMoving())
        return false;
    // The count of joints is checked first, so scenes without joints skip the lookup.
    if (!m_Joints.empty() && ActorsJointed(*actorA, *actorB))
        return false;
    // Shapes are filtered pair by pair in the compound callbacks and the
    // dispatcher.
    return !(IsTriggerObject(&a) && IsTriggerObject(&b));
}

// The wheel must be in the list: erasing the end iterator that a failed search returns is
// undefined.
void PhysicsKitScene::DetachWheel(PhysicsKitWheelShape& wheel)
{
    m_Wheels.erase(std::find(m_Wheels.begin(), m_Wheels.end(), &wheel));
}

// Clears the pointers to a shape that is going away. A released trigger or its partner gives no
// leave report. Dropping the ignored pairs also keeps a new shape at the same address from
// inheriting them.
void PhysicsKitScene::ForgetShape(const PhysicsKitShape& shape)
{
    for (PhysicsKitCloth* cloth : m_Cloths)
        cloth->ForgetShape(shape);
    for (PhysicsKitWheelShape* wheel : m_Wheels)
        wheel->ForgetShape(shape);
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
        it = (it->first == &shape || it->second == &shape) ? m_IgnoredPairs.erase(it) : std::next(it);
    for (auto it = m_TriggerOverlaps.begin(); it != m_TriggerOverlaps.end();)
        it = (it->first == &shape || it->second == &shape) ? m_TriggerOverlaps.erase(it) : std::next(it);
    m_PendingTriggers.erase(std::remove_if(m_PendingTriggers.begin(), m_PendingTriggers.end(),
                                           [&](const PendingTrigger& t) { return t.trigger == &shape || t.other == &shape; }),
                            m_PendingTriggers.end());
    // The contact report itself is kept, as it concerns the actors. Only the shape in its points
    // becomes null, so receivers must expect null shapes.
    for (auto& contact : m_PendingContacts)
        for (PhysicsKitContactPoint& point : contact.first.points)
            for (PhysicsKitShape*& s : point.shapes)
                if (s == &shape)
                    s = nullptr;
}

void PhysicsKitScene::ForgetActor(const PhysicsKitActor& actor)
{
    // remove_if keeps the order of the remaining touches, which the walks in GatherReports depend
    // on.
    m_Touches.erase(std::remove_if(m_Touches.begin(), m_Touches.end(),
                                   [&](const Touch& t) { return t.key.first == &actor || t.key.second == &actor; }),
                    m_Touches.end());
    // Unlike a released shape, a released actor takes its waiting contact reports with it, so
    // fetchResults will not deliver them.
    m_PendingContacts.erase(std::remove_if(m_PendingContacts.begin(), m_PendingContacts.end(),
                                           [&](const std::pair<PhysicsKitContactPair, uint32_t>& c) {
                                               return c.first.actors[0] == &actor || c.first.actors[1] == &actor;
                                           }),
                            m_PendingContacts.end());
}
