/*
 * Makes and releases the physics kit's SDK and scenes, and keeps the project's settings in step
 * with them. The kit objects live in module globals that outlast a single manager:
 * InitializePhysics makes them before a manager can install its reports, and CleanupPhysics
 * releases them with the SDK last. Some settings are held in the manager and pushed to the main
 * scene by PostLoad, while others are stored directly in SDK parameters. RecreateSceneIfEmpty
 * replaces the main scene between levels, carrying the materials across and then running PostLoad
 * to fill the new scene with the held settings.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitMaterial.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Platform/posix/SystemInfo.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitAdapters.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

IMPLEMENT_CLASS_WITH_CALLBACKS(PhysicsManager, &PhysicsManager::InitializePhysics, &PhysicsManager::CleanupPhysics)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

namespace
{
const char* const kPhysicsManagerFile = "Runtime/Dynamics/PhysicsManager";
const uint32_t kAllLayers = 0xFFFFFFFFu;
const int kLayerCount = 32;
const uint32_t kSceneFlagToClear = 0x4;

// The module's kit objects: made by InitializePhysics, released by
// CleanupPhysics.
PhysicsKitScene* g_Scene = nullptr;
// Survives a rebuild of the main scene; only CleanupPhysics releases it.
PhysicsKitScene* g_InactiveScene = nullptr;
// CreateDynamicsScenes sets the number of slots; GetClothScene fills them on demand, and
// BeginClothSimulation empties those left without cloths.
std::vector<PhysicsKitScene*> g_ClothScenes;
PhysicsSDKFactory g_SDKFactory = nullptr;

// The main, inactive and cloth scenes are all made from this description, so a change here reaches
// every one of them.
PhysicsKitSceneDesc MakeSceneDescription()
{
    PhysicsKitSceneDesc desc;
    desc.flags &= ~kSceneFlagToClear;
    return desc;
}

void CreateDynamicsScenes()
{
    PhysicsSDK& sdk = *GetPhysicsSDK();
    const PhysicsKitSceneDesc desc = MakeSceneDescription();
    // RecreateSceneIfEmpty also comes through here with the inactive scene still alive, so it is
    // made only the first time.
    if (g_InactiveScene == nullptr)
        g_InactiveScene = sdk.createScene(desc);
    g_Scene = sdk.createScene(desc);
    // A starting value only: PostLoad and SetGravity replace it with the manager's own gravity.
    PhysicsKitVec3 gravity;
    gravity.y = -9.81f;
    g_Scene->setGravity(gravity);
    g_Scene->setTiming(1.0f, 8, 1);

    const int processors = GetProcessorCount();
    // Two processors give 8 slots, four give 16, and eight or more reach the cap of 32.
    g_ClothScenes.assign(processors <= 1 ? 1 : std::min(4 * processors, 32), nullptr);

    // Actor groups 0, 1, 2: no reports; start and end; start, end and
    // touching.
    const uint32_t reports[3] = {0, 6, 14};
    // A pair gets the reports of both its groups: groups 0 and 1 give 0 | 6 = 6, and groups 1 and
    // 2 give 6 | 14 = 14. One reporting side is therefore enough, and the order of the two groups
    // does not matter.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            g_Scene->setActorGroupPairFlags(i, j, reports[i] | reports[j]);
    // Holds until ApplyLayerCollisionMatrix writes this pair from the matrix.
    g_Scene->setGroupCollisionFlag(3, 3, false);

    // These two come before RecreateSceneIfEmpty puts the saved materials back, so they are the
    // first ones created in each new main scene.
    g_Scene->createMaterial(PhysicsKitMaterialDesc());
    PhysicsKitMaterialDesc frictionless;
    frictionless.flags |= kMaterialDisableFriction;
    g_Scene->createMaterial(frictionless);
}

// keepUsed: scenes that still hold cloths stay, so that their components
// keep live kit cloths.
void ReleaseClothScenes(bool keepUsed = false)
{
    for (PhysicsKitScene*& scene : g_ClothScenes)
        if (scene != nullptr && !(keepUsed && scene->getNbCloths() > 0))
        {
            GetPhysicsSDK()->releaseScene(*scene);
            scene = nullptr;
        }
}

// Carries one material's settings from the old main scene to the new one. A material that had no
// kit material keeps the description's default values.
struct SavedMaterial
{
    PhysicMaterial* material;
    PhysicsKitMaterialDesc desc;
};

// Every live material's kit description, its kit material released.
std::vector<SavedMaterial> SavePhysicMaterials()
{
    std::vector<SavedMaterial> saved;
    vector_labeled<Object*> objects;
    Object::FindAllDerivedObjectPointers(ClassID::PhysicMaterial, &objects, true);
    for (Object* object : objects)
    {
        SavedMaterial entry;
        entry.material = static_cast<PhysicMaterial*>(object);
        if (PhysicsKitMaterial* kit = entry.material->GetKitMaterial())
        {
            // The description must be copied out first, as the kit material is gone after the
            // release.
            kit->saveToDesc(entry.desc);
            if (g_Scene != nullptr)
                g_Scene->releaseMaterial(*kit);
        }
        // Clears the pointer so that the material cannot reach a kit material that went with the
        // old scene.
        entry.material->SetKitMaterial(nullptr);
        saved.push_back(entry);
    }
    return saved;
}

bool IsLayer(int layer)
{
    return layer >= 0 && layer < kLayerCount;
}

void LogLayerRange()
{
    char message[64];
    std::snprintf(message, sizeof(message), "layer numbers must be between 0 and %d", kLayerCount);
    LogMessageString(message, 0, kPhysicsManagerFile, 0, kErrorMode);
}
} // namespace

// InitializePhysics reads this only while making the SDK, so a factory set after that has no
// effect on the running one.
void SetPhysicsSDKFactory(PhysicsSDKFactory factory)
{
    g_SDKFactory = factory;
}

PhysicsManager& GetPhysicsManager()
{
    return *static_cast<PhysicsManager*>(GetManagerFromTable(kPhysicsManagerIndex));
}

// The form for callers that must cope with an empty slot, as PostLoad does while the manager is
// not registered yet.
PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromTable(kPhysicsManagerIndex));
}

PhysicsKitScene* GetDynamicsScene()
{
    return g_Scene;
}

PhysicsKitScene* GetInactiveDynamicsScene()
{
    return g_InactiveScene;
}

int GetClothSceneSlotCount()
{
    return (int)g_ClothScenes.size();
}

std::vector<PhysicsKitScene*>& GetClothSceneSlots()
{
    return g_ClothScenes;
}

// Spreads cloths over the scenes by particle count. With slots at 300, 120 and null, the third
// gets a new scene and wins with 0; once all are filled, say 300, 120 and 500, the second is
// returned. With no slots at all the result is null.
PhysicsKitScene* GetClothScene()
{
    PhysicsKitScene* best = nullptr;
    uint32_t bestParticles = 0;
    for (PhysicsKitScene*& slot : g_ClothScenes)
    {
        if (slot == nullptr)
        {
            PhysicsKitSceneDesc desc = MakeSceneDescription();
            // Used until the first cloth step, where StepClothScene sets the manager's gravity
            // scaled for the frame.
            desc.gravity.y = -9.81f;
            slot = GetPhysicsSDK()->createScene(desc);
            slot->setTiming(1.0f, 8, 1);
        }
        uint32_t particles = 0;
        for (int c = 0; c < slot->getNbCloths(); ++c)
            particles += slot->getCloths()[c]->getNumberOfParticles();
        if (best == nullptr || particles < bestParticles)
        {
            best = slot;
            bestParticles = particles;
        }
        // Nothing can beat zero, and going on would create scenes in the later slots that no cloth
        // needs yet.
        if (particles == 0)
            break;
    }
    return best;
}

void PhysicsManager::InitializePhysics()
{
    // Registered before the early returns, so data with the old field spelling still loads when
    // the SDK exists already or cannot be made.
    RegisterFieldNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    if (GetPhysicsSDK() != nullptr)
        return;
    PhysicsSDKFactory factory = g_SDKFactory != nullptr ? g_SDKFactory : &CreatePhysicsSDK;
    PhysicsSDK* sdk = factory(kPhysicsKitVersion, &GetPhysicsAllocator(), &GetPhysicsErrorStream());
    if (sdk == nullptr)
    {
        LogMessageString("Couldn't load physics", 0, kPhysicsManagerFile, 0, kFatalMode);
        return;
    }
    // Cooking lives in the SDK's library and cannot fail on its own here.
    sdk->setParameter(kParamImprovedSpringSolver, 0.0f);
    CreateDynamicsScenes();
    CharacterController::CreateControllerManager();
}

// The order matters: materials and reports are released through the main scene, so they go before
// it, and the scenes go before the SDK that made them.
void PhysicsManager::CleanupPhysics()
{
    PhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return;
    CharacterController::ReleaseControllerManager();
    // Called for its side effect: the kit materials are released and the pointers to them cleared.
    // The saved descriptions are discarded.
    SavePhysicMaterials();
    ReleaseClothScenes();
    g_ClothScenes.clear();
    if (g_Scene != nullptr)
    {
        // The adapters are found through the scene, so they must be deleted while it still exists.
        DeleteSceneReports(*g_Scene);
        sdk->releaseScene(*g_Scene);
    }
    if (g_InactiveScene != nullptr)
        sdk->releaseScene(*g_InactiveScene);
    g_Scene = nullptr;
    g_InactiveScene = nullptr;
    ReleasePhysicsSDK(*sdk);
}

// The member values hold even without an SDK. Gravity and the layer matrix are not sent to the
// scene here but wait for PostLoad. A smoothed cloth time of 0 marks that no frame has been seen,
// so BeginClothSimulation takes the first frame time unsmoothed.
PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Gravity(0.0f, -9.81f, 0.0f), m_RaycastsHitTriggers(true),
      m_ColliderTransformMessages(true), m_CachedDefaultMaterial(nullptr), m_SolverIterationCount(6),
      m_SmoothedClothDeltaTime(0.0f), m_LayerCollisionMatrix(kLayerCount, kAllLayers), m_UnheldBounceThreshold(0.0f),
      m_UnheldSleepVelocity(0.0f), m_UnheldSleepAngularVelocity(0.0f), m_UnheldMaxAngularVelocity(0.0f)
{
    PhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return;
    sdk->setParameter(kParamMinPenetration, 0.01f);
    sdk->setParameter(kParamContinuousCD, 1.0f);
    sdk->setParameter(kParamCCDEpsilon, 0.01f);
    ApplyDefaultMaterial();
    vector_labeled<int> colliders;
    Object::FindAllDerivedClasses(ClassID::Collider, colliders, true);
    m_ColliderClasses.assign(colliders.begin(), colliders.end());
    InstallReports();
}

// Only its own reports: a newer manager may have installed its reports
// since.
PhysicsManager::~PhysicsManager()
{
    if (g_Scene == nullptr)
        return;
    // The trigger report stands for all three adapters, as InstallReports puts them in together.
    // The cast gives null when none is installed, and Fills tells whether the adapter feeds this
    // manager's queue.
    const TriggerMessage* reports = dynamic_cast<const TriggerMessage*>(g_Scene->getUserTriggerReport());
    if (reports != nullptr && reports->Fills(m_TriggerQueue))
        RemoveReports();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    PhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return;
    // Gravity and the matrix change only in the members here and reach the scene at the next
    // PostLoad, whereas the minimum penetration goes straight to the SDK.
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_LayerCollisionMatrix.assign(kLayerCount, kAllLayers);
    m_SolverIterationCount = 6;
    sdk->setParameter(kParamMinPenetration, 0.01f);
}

// Sends the held settings to whichever main scene is current, so it serves both after loading and
// after RecreateSceneIfEmpty has made a new scene.
void PhysicsManager::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if (GetPhysicsSDK() == nullptr || g_Scene == nullptr)
        return;
    g_Scene->setGravity(PhysicsKitVec3{m_Gravity.x, m_Gravity.y, m_Gravity.z});
    ApplyLayerCollisionMatrix();
    if (GetPhysicsManagerPtr() != nullptr)
        ApplyDefaultMaterial();
}

void PhysicsManager::LevelWorldDestroyed()
{
    RecreateSceneIfEmpty();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (g_Scene != nullptr)
        g_Scene->setGravity(PhysicsKitVec3{gravity.x, gravity.y, gravity.z});
}

// The kit holds the threshold negated: 2 is stored as -2 and turned back here. The value kept
// without an SDK is not negated.
float PhysicsManager::GetBounceThreshold() const
{
    const PhysicsSDK* sdk = GetPhysicsSDK();
    return sdk != nullptr ? -sdk->getParameter(kParamBounceThreshold) : m_UnheldBounceThreshold;
}

void PhysicsManager::SetBounceThreshold(float threshold)
{
    if (PhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(kParamBounceThreshold, -threshold);
    else
        m_UnheldBounceThreshold = threshold;
}

// The kit holds the square: 0.5 is stored as 0.25 and the root gives 0.5 again. A negative
// velocity therefore reads back positive, unless there is no SDK and it is kept as given.
float PhysicsManager::GetSleepVelocity() const
{
    const PhysicsSDK* sdk = GetPhysicsSDK();
    return sdk != nullptr ? std::sqrt(sdk->getParameter(kParamSleepLinearVelocitySq)) : m_UnheldSleepVelocity;
}

void PhysicsManager::SetSleepVelocity(float velocity)
{
    if (PhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(kParamSleepLinearVelocitySq, velocity * velocity);
    else
        m_UnheldSleepVelocity = velocity;
}

// Squared in the kit, like the linear sleep velocity.
float PhysicsManager::GetSleepAngularVelocity() const
{
    const PhysicsSDK* sdk = GetPhysicsSDK();
    return sdk != nullptr ? std::sqrt(sdk->getParameter(kParamSleepAngularVelocitySq)) : m_UnheldSleepAngularVelocity;
}

void PhysicsManager::SetSleepAngularVelocity(float velocity)
{
    if (PhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(kParamSleepAngularVelocitySq, velocity * velocity);
    else
        m_UnheldSleepAngularVelocity = velocity;
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    const PhysicsSDK* sdk = GetPhysicsSDK();
    return sdk != nullptr ? sdk->getParameter(kParamMaxAngularVelocity) : m_UnheldMaxAngularVelocity;
}

void PhysicsManager::SetMaxAngularVelocity(float velocity)
{
    if (PhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(kParamMaxAngularVelocity, velocity);
    else
        m_UnheldMaxAngularVelocity = velocity;
}

float PhysicsManager::GetMinPenetrationForPenalty() const
{
    const PhysicsSDK* sdk = GetPhysicsSDK();
    return sdk != nullptr ? sdk->getParameter(kParamMinPenetration) : 1.0f;
}

void PhysicsManager::SetMinPenetrationForPenalty(float penetration)
{
    if (PhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(kParamMinPenetration, penetration);
}

// Only stores the count, without a call to the kit: 0 becomes 1 and 250 becomes 100.
void PhysicsManager::SetSolverIterationCount(int count)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    m_SolverIterationCount = std::max(1, std::min(100, count));
}

void PhysicsManager::ApplyDefaultMaterial()
{
    if (g_Scene == nullptr)
        return;
    // Resolves the reference once and keeps the plain pointer, which stays as it is until this
    // runs again, even if SetDefaultMaterial is called in between.
    m_CachedDefaultMaterial = m_DefaultMaterial;
    PhysicsKitMaterial* index0 = g_Scene->getMaterialFromIndex(0);
    if (m_CachedDefaultMaterial != nullptr)
    {
        if (m_CachedDefaultMaterial->GetKitMaterial() != nullptr)
            m_CachedDefaultMaterial->RefreshDefaultMaterial();
        else
        {
            // The default has no kit material of its own yet, so its settings are loaded directly
            // into index 0.
            PhysicsKitMaterialDesc desc;
            m_CachedDefaultMaterial->BuildDescription(desc);
            index0->loadFromDesc(desc);
        }
        return;
    }
    PhysicsKitMaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    index0->loadFromDesc(desc);
}

void PhysicsManager::IgnoreCollision(PhysicsKitShape* a, PhysicsKitShape* b, bool ignore)
{
    if (g_Scene == nullptr)
        return;
    if (a == nullptr || b == nullptr)
    {
        LogMessageString("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision",
                         0, kPhysicsManagerFile, 0, kErrorMode);
        return;
    }
    // Writing 0 clears all flags of the pair, not just the ignore bit.
    g_Scene->setShapePairFlags(*a, *b, ignore ? kIgnorePair : 0);
}

void PhysicsManager::IgnoreCollision(const Collider& a, const Collider& b, bool ignore)
{
    IgnoreCollision(a.GetShape(), b.GetShape(), ignore);
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (g_Scene == nullptr)
        return;
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        LogLayerRange();
        return;
    }
    // The scene takes effect at once, and the matrix keeps the choice for saving and for the next
    // scene. Both words are changed to keep the matrix symmetric: ignoring layers 8 and 10 clears
    // bit 10 of word 8 and bit 8 of word 10.
    g_Scene->setGroupCollisionFlag(layer1, layer2, !ignore);
    if (ignore)
    {
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (g_Scene == nullptr)
        return false;
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        LogLayerRange();
        return false;
    }
    // Answers from the scene, so a matrix changed by Reset does not show until it has been
    // applied.
    return !g_Scene->getGroupCollisionFlag(layer1, layer2);
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    if (g_Scene == nullptr)
        return;
    // Each unordered pair is set once, from the word of the lower layer: layers 3 and 7 follow bit
    // 7 of word 3, and bit 3 of word 7 is not read. The matrix must hold 32 words by now, as the
    // index is not checked.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            g_Scene->setGroupCollisionFlag(i, j, (m_LayerCollisionMatrix[i] >> j) & 1u);
}

void PhysicsManager::NormalizeLayerCollisionMatrix()
{
    if (m_LayerCollisionMatrix.size() == (size_t)kLayerCount)
        return;
    char message[160];
    std::snprintf(message, sizeof(message),
                  "The layer collision matrix holds %u words instead of 32; the missing layers collide with all",
                  (unsigned)m_LayerCollisionMatrix.size());
    LogMessageString(message, 0, kPhysicsManagerFile, 0, kWarningMode);
    // Words already present keep their values: 8 stored words gain 24 with every bit set, and of
    // 40 words the last 8 are cut off.
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    PhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr || g_Scene == nullptr)
        return;
    // Cloths count too: their components hold their kit cloths.
    if (g_Scene->getNbActors() != 0 || g_Scene->getNbStaticShapes() != 0 || g_Scene->getNbJoints() != 0 ||
        g_Scene->getNbCloths() != 0)
        return;
    // Must come before the release of the scene, because the kit materials are read and released
    // through it.
    const std::vector<SavedMaterial> saved = SavePhysicMaterials();
    ReleaseClothScenes(true);
    RemoveReports();
    sdk->releaseScene(*g_Scene);
    g_Scene = nullptr;
    CreateDynamicsScenes();
    InstallReports();
    for (const SavedMaterial& entry : saved)
    {
        // The material gets a new kit material in the new scene, built from its saved description,
        // before its own PostLoad runs.
        entry.material->SetKitMaterial(g_Scene->createMaterial(entry.desc));
        entry.material->PostLoad(0);
    }
    // Comes last so that a default material among those restored has its kit material again, and
    // ApplyDefaultMaterial can refresh it instead of loading a bare description.
    PostLoad(0);
}
