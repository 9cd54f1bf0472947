#pragma once
// PhysicsManager (class 55, manager slot 10): owns the physics kit (its SDK,
// the main scene, the scene of inactive bodies and the cloth-scene slots),
// holds the project's physics settings and the layer collision matrix, and
// rebuilds an empty main scene at a level change. The settings fields 3 to 7
// live in the SDK's parameters. Every operation does nothing when the SDK
// could not be made. Main thread.
//
// The physics step (PhysicsStep.cpp): each fixed step simulates the main
// scene, writes the awake bodies' poses back to their transforms parents
// first, then sends the queued trigger, collision and joint-break messages;
// between fixed steps bodies that ask for it are interpolated or
// extrapolated.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

#include <cstdint>
#include <vector>

class Collider;
class Rigidbody;
struct Ray;
class PhysicsKitAllocator;
class PhysicsKitOutputStream;
class PhysicsKitScene;
class PhysicsKitShape;
class PhysicsSDK;

class PhysicsManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);

    // The class's start-up: the field rename, the SDK, cooking and the
    // scenes. Logs "Couldn't load physics" (mode 0x8011) when the SDK cannot
    // be made.
    static void InitializePhysics();
    // The class's clean-up: materials saved, scenes and SDK released.
    static void CleanupPhysics();

    // Gravity, layer matrix and (when the manager is in its slot) the
    // default material.
    void PostLoad(int mode) override;
    void Reset() override;
    void LevelWorldDestroyed() override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    // SDK parameters. Without an SDK the bounce threshold, the sleep
    // velocities and the maximum angular velocity answer what was last set
    // (0 before any), and the minimum penetration answers 1 and ignores
    // writes.
    float GetBounceThreshold() const;
    void SetBounceThreshold(float threshold);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    float GetMinPenetrationForPenalty() const;
    void SetMinPenetrationForPenalty(float penetration);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    // Clamped to 1..100; nothing without an SDK.
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }

    PPtr<PhysicMaterial> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PhysicMaterial* material) { m_DefaultMaterial = material; }
    // What m_DefaultMaterial resolved to at the last ApplyDefaultMaterial.
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }
    // Loads the default material (or the kit's default with friction 0.6)
    // into kit material index 0.
    void ApplyDefaultMaterial();

    // Both shapes must exist; logs otherwise. Lost when a shape is remade.
    void IgnoreCollision(PhysicsKitShape* a, PhysicsKitShape* b, bool ignore);
    // The same for the colliders' shapes (an inactive collider has none).
    void IgnoreCollision(const Collider& a, const Collider& b, bool ignore);
    // Layers 0..31; others log "layer numbers must be between 0 and 32".
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // The upper triangle of the matrix to the main scene's groups.
    void ApplyLayerCollisionMatrix();
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // After a level's objects are gone: an empty main scene is made anew,
    // the materials moved over.
    void RecreateSceneIfEmpty();

    // Queries on the main scene (PhysicsQueries.cpp), over static and
    // dynamic shapes whose layer has its bit in layerMask. Directions are
    // unit length; an infinite distance is replaced by 3.4028235e38 for
    // rays and by 1000000 for sweeps. The lists are reused: each call of a
    // query clears the one it returns. Nothing is found without an SDK.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask);
    // Also the game-manager ray test.
    bool RaycastTest(const Ray& ray, float distance, uint32_t layerMask) override;
    // In the kit's order, not by distance.
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float distance, uint32_t layerMask);
    bool CapsuleCast(const Vector3f& p0, const Vector3f& p1, float radius, const Vector3f& direction, float distance,
                     RaycastHit& hit, uint32_t layerMask);
    // At most 128 hits.
    const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& p0, const Vector3f& p1, float radius,
                                                  const Vector3f& direction, float distance, uint32_t layerMask);
    bool CheckSphere(const Vector3f& center, float radius, uint32_t layerMask);
    bool CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, uint32_t layerMask);
    const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask);

    // Class IDs of every concrete collider class.
    const std::vector<int>& GetColliderClasses() const { return m_ColliderClasses; }

    // The player loop's hooks.
    void ZeroTimeScaleStep() override { SimulatePaused(); }
    void BeforeFixedSteps() override { RestoreInterpolatedTransforms(); }
    void FixedStep() override { FixedUpdate(); }
    void AfterFixedSteps() override { Interpolate(); }
    // After the frame's animation update.
    void UpdateAfterScripts() override { UpdateCharacterControllers(); }
    // When the frame is rendered, after the legacy particles.
    void UpdateBeforeRendering() override { UpdateCloth(); }

    // Skinned cloth (PhysicsClothScenes.cpp): the renderers' cloth pass, then
    // one job per cloth scene holding cloths (a scene without any is
    // released); the end waits for the jobs and uploads the skinned copies.
    void BeginClothSimulation();
    void EndClothSimulation();
    void UpdateCloth();
    float GetSmoothedClothDeltaTime() const { return m_SmoothedClothDeltaTime; }

    void FixedUpdate();
    // Time scale 0: the scene refreshes its bounds; no write-back, no
    // messages.
    void SimulatePaused();
    // The true poses back on the interpolated transforms, silently, before
    // scripts' FixedUpdate.
    void RestoreInterpolatedTransforms();
    void Interpolate();
    // The character controllers' transforms to their kit positions.
    void UpdateCharacterControllers();

    // The three report adapters on the main scene, replacing any there.
    void InstallReports();
    void RemoveReports();

    // "OnTransformChanged" on or off for every collider class.
    void SetColliderTransformMessages(bool enabled);
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }

    static const int kDepthBucketCount = 64;
    // Depth 63 and deeper share the last bucket, with an error.
    void AddRigidbodyToDepthBucket(int depth, ListNode<Rigidbody>& node);
    List<Rigidbody>& GetDepthBucket(int index) { return m_DepthBuckets[index]; }
    List<InterpolationNode>& GetInterpolationList() { return m_InterpolationList; }
    TriggerQueue& GetTriggerQueue() { return m_TriggerQueue; }
    CollisionQueue& GetCollisionQueue() { return m_CollisionQueue; }
    JointBreakQueue& GetJointBreakQueue() { return m_JointBreakQueue; }

protected:
    ~PhysicsManager() override;

private:
    // A stored matrix of another length becomes 32 words.
    void NormalizeLayerCollisionMatrix();
    void WritePosesBack();
    void DispatchTriggers();
    void DispatchCollisions();
    void DispatchJointBreaks();

    Vector3f m_Gravity;
    bool m_RaycastsHitTriggers;
    bool m_ColliderTransformMessages;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial;
    int32_t m_SolverIterationCount;
    std::vector<int> m_ColliderClasses;
    float m_SmoothedClothDeltaTime;
    std::vector<uint32_t> m_LayerCollisionMatrix;
    std::vector<Collider*> m_OverlapList;
    // What the SDK parameters would hold, for a run without an SDK.
    float m_UnheldBounceThreshold;
    float m_UnheldSleepVelocity;
    float m_UnheldSleepAngularVelocity;
    float m_UnheldMaxAngularVelocity;

    TriggerQueue m_TriggerQueue;
    CollisionQueue m_CollisionQueue;
    JointBreakQueue m_JointBreakQueue;
    List<InterpolationNode> m_InterpolationList;
    List<Rigidbody> m_DepthBuckets[kDepthBucketCount];
};

PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();
// Null without an SDK.
PhysicsKitScene* GetDynamicsScene();

// Sweeps fill at most this many hits.
const unsigned kMaxSweepHits = 128;
// What an infinite sweep distance becomes.
const float kInfiniteSweepDistance = 1000000.0f;
// The largest finite float, for an infinite ray distance.
float FiniteRayDistance(float distance);
float FiniteSweepDistance(float distance);
PhysicsKitScene* GetInactiveDynamicsScene();
// Deletes the report adapters a scene holds.
void DeleteSceneReports(PhysicsKitScene& scene);
// Slots for skinned cloth's scenes: 1 on one processor, else min(4 x
// processors, 32).
int GetClothSceneSlotCount();
// The slots, null until used.
std::vector<PhysicsKitScene*>& GetClothSceneSlots();
// The cloth scene with the fewest cloth particles (the first on ties),
// made in the first empty slot it reaches; it looks no further than a scene
// without particles.
PhysicsKitScene* GetClothScene();
// Tests: cloth-scene jobs run on the calling thread.
void SetClothJobsInline(bool inlineJobs);

// Test seam: how InitializePhysics makes the SDK (null: the kit's).
typedef PhysicsSDK* (*PhysicsSDKFactory)(uint32_t version, PhysicsKitAllocator* allocator,
                                         PhysicsKitOutputStream* output);
void SetPhysicsSDKFactory(PhysicsSDKFactory factory);

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x800);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);
    // Fields 3 to 7 are the SDK's: written from it, handed to it as read.
    float bounceThreshold = GetBounceThreshold();
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    float sleepVelocity = GetSleepVelocity();
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    float sleepAngularVelocity = GetSleepAngularVelocity();
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    float maxAngularVelocity = GetMaxAngularVelocity();
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    float minPenetration = GetMinPenetrationForPenalty();
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    if (transfer.IsReading())
    {
        SetBounceThreshold(bounceThreshold);
        SetSleepVelocity(sleepVelocity);
        SetSleepAngularVelocity(sleepAngularVelocity);
        SetMaxAngularVelocity(maxAngularVelocity);
        SetMinPenetrationForPenalty(minPenetration);
        m_SolverIterationCount = m_SolverIterationCount < 1 ? 1 : (m_SolverIterationCount > 100 ? 100 : m_SolverIterationCount);
        NormalizeLayerCollisionMatrix();
    }
}
