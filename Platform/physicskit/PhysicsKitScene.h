#pragma once
// A scene: Bullet's soft-rigid dynamics world on one thread, with the kit's
// collision groups, actor-group report flags, ignored shape pairs, material
// table, reports and cloths (PhysicsKitCloth.h). simulate(dt) runs min(maxIterations, ceil(dt / max
// timestep)) equal substeps; simulate(0) only refreshes the bounds. Reports
// of a simulate are delivered by fetchResults. Made and released by the SDK.
// One thread at a time uses a scene, and only the main thread makes and
// releases scenes; separate scenes may step at the same time (the cloth
// scenes' jobs), since their Bullet worlds share nothing that changes.

#include "Platform/physicskit/PhysicsKitCallbacks.h"
#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitQueries.h"

#include <set>
#include <utility>
#include <vector>

class PhysicsSDK;
class PhysicsKitActor;
class PhysicsKitMaterial;
class PhysicsKitShape;
class PhysicsKitJoint;
struct PhysicsKitJointDesc;
class PhysicsKitWheelShape;
class btCollisionObject;
class btDiscreteDynamicsWorld;
class btSoftRigidDynamicsWorld;
class btCollisionShape;
class PhysicsKitCloth;
struct PhysicsKitClothDesc;
struct PhysicsKitWorld;

class PhysicsKitScene
{
public:
    PhysicsKitScene(PhysicsSDK& sdk, const PhysicsKitSceneDesc& desc);
    ~PhysicsKitScene();
    PhysicsKitScene(const PhysicsKitScene&) = delete;
    PhysicsKitScene& operator=(const PhysicsKitScene&) = delete;

    PhysicsSDK& getSDK() const { return m_SDK; }
    void setGravity(const PhysicsKitVec3& gravity);
    PhysicsKitVec3 getGravity() const;
    // method: 0 fixed, 1 variable (both step by equal substeps).
    void setTiming(float maxTimestep, int maxIterations, int method);
    void getTiming(float& maxTimestep, int& maxIterations, int& method) const;

    void simulate(float elapsedTime);
    void flushStream() {}
    // Delivers the reports of the last simulate; true when one ran.
    bool fetchResults(bool block = true);

    // Null, logged, for a description that is not valid, and for a static
    // actor of capsules (a terrain's tree) while the refusal switch is on.
    PhysicsKitActor* createActor(const PhysicsKitActorDesc& desc);
    void releaseActor(PhysicsKitActor& actor);
    int getNbActors() const { return (int)m_Actors.size(); }
    PhysicsKitActor* const* getActors() const { return m_Actors.data(); }
    // Shapes of static actors.
    int getNbStaticShapes() const;
    // Joints (PhysicsKitJoint.h): null, logged, for a description that is
    // not valid. Their two actors no longer collide with each other.
    PhysicsKitJoint* createJoint(const PhysicsKitJointDesc& desc);
    void releaseJoint(PhysicsKitJoint& joint);
    int getNbJoints() const { return (int)m_Joints.size(); }

    // Cloths: null, logged, for a description that is not valid.
    PhysicsKitCloth* createCloth(const PhysicsKitClothDesc& desc);
    void releaseCloth(PhysicsKitCloth& cloth);
    int getNbCloths() const { return (int)m_Cloths.size(); }
    PhysicsKitCloth* const* getCloths() const { return m_Cloths.data(); }

    // Index 0 exists from the start; released indices are not reused.
    PhysicsKitMaterial* createMaterial(const PhysicsKitMaterialDesc& desc);
    void releaseMaterial(PhysicsKitMaterial& material);
    // Null for an index without a material.
    PhysicsKitMaterial* getMaterialFromIndex(int index) const
    {
        return index >= 0 && index < (int)m_Materials.size() ? m_Materials[index] : nullptr;
    }
    int getNbMaterials() const;

    // Collision groups 0..31; all pairs collide at first.
    void setGroupCollisionFlag(int group1, int group2, bool enable);
    // Inline, as the flags below: asked for every shape pair of every step.
    bool getGroupCollisionFlag(int group1, int group2) const
    {
        if (group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
            return false;
        return (m_GroupCollision[group1] >> group2) & 1u;
    }
    // Actor groups 0..31: the report events a pair of their actors gives.
    void setActorGroupPairFlags(int group1, int group2, uint32_t flags);
    uint32_t getActorGroupPairFlags(int group1, int group2) const
    {
        if (group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
            return 0;
        return m_ActorGroupPairFlags[group1][group2];
    }
    void setShapePairFlags(PhysicsKitShape& shape1, PhysicsKitShape& shape2, uint32_t flags);
    uint32_t getShapePairFlags(PhysicsKitShape& shape1, PhysicsKitShape& shape2) const;

    void setUserTriggerReport(PhysicsKitTriggerReport* report) { m_TriggerReport = report; }
    PhysicsKitTriggerReport* getUserTriggerReport() const { return m_TriggerReport; }
    void setUserContactReport(PhysicsKitContactReport* report) { m_ContactReport = report; }
    PhysicsKitContactReport* getUserContactReport() const { return m_ContactReport; }
    void setUserNotify(PhysicsKitUserNotify* notify) { m_UserNotify = notify; }
    PhysicsKitUserNotify* getUserNotify() const { return m_UserNotify; }

    // Queries (PhysicsKitQueries.cpp). Distances of 0 or less or not
    // finite are refused through the output stream and find nothing. Rays
    // pass shapes with kShapeDisableRaycasting; sweeps and overlaps do not.
    // hintFlags are stored only.
    PhysicsKitShape* raycastClosestShape(const PhysicsKitRay& ray, int shapesType, PhysicsKitRaycastHit& hit,
                                         uint32_t groups, float maxDist, uint32_t hintFlags) const;
    bool raycastAnyShape(const PhysicsKitRay& ray, int shapesType, uint32_t groups, float maxDist) const;
    // Each shape hit, once, in the order Bullet's broadphase finds them.
    uint32_t raycastAllShapes(const PhysicsKitRay& ray, PhysicsKitRaycastReport& report, int shapesType,
                              uint32_t groups, float maxDist, uint32_t hintFlags) const;
    // The capsule moved by motion; flags PhysicsKitSweepFlags. The closest
    // hit, or with kSweepAllHits up to maxHits hits by increasing t. Shapes
    // the capsule overlaps at the start are hits at t = 0.
    uint32_t linearCapsuleSweep(const PhysicsKitCapsule& capsule, const PhysicsKitVec3& motion, uint32_t flags,
                                PhysicsKitSweepHit* hits, uint32_t maxHits, uint32_t groups) const;
    // Touching: a distance of 0 or less.
    bool checkOverlapSphere(const PhysicsKitSphere& sphere, int shapesType, uint32_t groups) const;
    bool checkOverlapCapsule(const PhysicsKitCapsule& capsule, int shapesType, uint32_t groups) const;
    // Shapes whose bounds overlap the sphere's (accurate: that touch it),
    // into buffer up to count and, when given, to the report in batches.
    // Answers the number found.
    uint32_t overlapSphereShapes(const PhysicsKitSphere& sphere, int shapesType, uint32_t count,
                                 PhysicsKitShape** buffer, PhysicsKitShapeReport* report, uint32_t groups,
                                 bool accurate) const;

    // Kit internals.
    btDiscreteDynamicsWorld& GetWorld() const;
    btSoftRigidDynamicsWorld& GetSoftWorld() const;
    // A Bullet shape about to be deleted or replaced: cloth contacts forget
    // what they cached of it.
    void ForgetBulletShape(btCollisionShape* shape);
    // Between the rigid and the soft solve of each substep.
    void BeforeSoftSolve();
    // The sweep of the actor's convex shapes (PhysicsKitQueries.cpp).
    uint32_t SweepActor(const PhysicsKitActor& actor, const PhysicsKitVec3& motion, uint32_t flags,
                        PhysicsKitSweepHit* hits, uint32_t maxHits) const;
    // The closest solid shape of groups a character controller's capsule
    // meets along motion, passing its own actor (PhysicsKitQueries.cpp).
    bool SweepControllerCapsule(const PhysicsKitCapsule& capsule, const PhysicsKitVec3& motion, uint32_t groups,
                                const PhysicsKitActor& own, PhysicsKitSweepHit& hit) const;
    // Whether the two shapes of different actors may touch.
    bool ShapesMayCollide(const PhysicsKitShape& a, const PhysicsKitShape& b) const;
    bool ObjectsMayPair(const btCollisionObject& a, const btCollisionObject& b) const;
    void ForgetShape(const PhysicsKitShape& shape);
    void ForgetActor(const PhysicsKitActor& actor);
    // Drops the pairs of a new joint's actors, which now never collide.
    void SeparateJointedActors(const PhysicsKitJoint& joint);
    // A joint stopped: its actors may collide again.
    void RejoinJointedActors(const PhysicsKitJoint& joint);
    void Refuse(const char* message) const;
    // Wheel shapes act at the start of every substep.
    void AttachWheel(PhysicsKitWheelShape& wheel) { m_Wheels.push_back(&wheel); }
    void DetachWheel(PhysicsKitWheelShape& wheel);

private:
    typedef std::pair<const PhysicsKitActor*, const PhysicsKitActor*> ActorPair;
    typedef std::pair<PhysicsKitShape*, PhysicsKitShape*> ShapePair;
    struct Touch
    {
        ActorPair key;
        PhysicsKitActor* actors[2];
        bool asleep;
        bool wantsPoints;
        PhysicsKitContactPair pair;
    };
    void GatherReports(float substep);
    bool ActorsJointed(const PhysicsKitActor& a, const PhysicsKitActor& b) const;

    PhysicsSDK& m_SDK;
    PhysicsKitWorld* m_World;
    float m_MaxTimestep;
    int m_MaxIterations;
    int m_TimeStepMethod;
    bool m_Simulated;
    std::vector<PhysicsKitActor*> m_Actors;
    std::vector<PhysicsKitMaterial*> m_Materials;
    uint32_t m_GroupCollision[32];
    uint32_t m_ActorGroupPairFlags[32][32];
    std::set<std::pair<const PhysicsKitShape*, const PhysicsKitShape*>> m_IgnoredPairs;
    PhysicsKitTriggerReport* m_TriggerReport;
    PhysicsKitContactReport* m_ContactReport;
    PhysicsKitUserNotify* m_UserNotify;

    // The last simulate's touches (by key) and trigger overlaps, against
    // which the next is compared; and the reports waiting for fetchResults.
    std::vector<Touch> m_Touches;
    // GatherReports' lists, kept between steps for their room: the touching
    // manifolds (actor pair, index) as found this step and the last, and
    // the last sorted.
    std::vector<std::pair<ActorPair, int>> m_FoundManifolds;
    std::vector<std::pair<ActorPair, int>> m_LastFoundManifolds;
    std::vector<std::pair<ActorPair, int>> m_TouchingManifolds;
    std::vector<Touch> m_NewTouches;
    std::set<ShapePair> m_TriggerOverlaps;
    std::vector<std::pair<PhysicsKitContactPair, uint32_t>> m_PendingContacts;
    struct PendingTrigger
    {
        PhysicsKitShape* trigger;
        PhysicsKitShape* other;
        int status;
    };
    std::vector<PendingTrigger> m_PendingTriggers;

    std::vector<PhysicsKitJoint*> m_Joints;
    std::vector<PhysicsKitCloth*> m_Cloths;
    // Cloths the last simulate stepped, whose results fetchResults writes.
    std::vector<PhysicsKitCloth*> m_SteppedCloths;
    std::vector<PhysicsKitWheelShape*> m_Wheels;
    // The actor pairs of simulating joints (lower address first), made
    // again from m_Joints at the first query after a joint changed: the
    // broadphase asks for every overlapping pair every step.
    mutable std::set<ActorPair> m_JointedPairs;
    mutable bool m_JointedPairsStale = true;
    // Joints broken by the last simulate, with the force that broke them.
    std::vector<std::pair<PhysicsKitJoint*, float>> m_PendingBreaks;
};

// Tests: while on, createActor refuses static actors made only of capsules,
// the actors of terrain trees.
void SetStaticCapsuleActorRefusal(bool refuse);
