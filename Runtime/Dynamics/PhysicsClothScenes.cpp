// The physics manager's cloth scenes: skinned cloth steps in scenes of its
// own, one job per scene on the job scheduler's workers, between the cloth
// pass of the skinned renderers and the upload of their skinned copies.
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Core/Threads/JobScheduler.h"

#include <vector>

namespace
{
bool g_ClothJobsInline = false;

struct ClothSceneJob
{
    PhysicsKitScene* scene;
    // Fixed step over the smoothed frame time: the cloth moves in frame
    // steps as if its forces were per fixed step.
    float scale;
    float elapsed;
    Vector3f gravity;
};


// Touches only its own scene, its cloths and their skin outputs.
void* StepClothScene(void* userData)
{
    const ClothSceneJob& job = *static_cast<const ClothSceneJob*>(userData);
    PhysicsKitScene& scene = *job.scene;
    scene.setGravity(ToKit(job.gravity * job.scale));
    for (int c = 0; c < scene.getNbCloths(); ++c)
    {
        PhysicsKitCloth& cloth = *scene.getCloths()[c];
        PhysicsKitVec3 a = cloth.getExternalAcceleration();
        a.x *= job.scale;
        a.y *= job.scale;
        a.z *= job.scale;
        cloth.setExternalAcceleration(a);
    }
    scene.simulate(job.elapsed);
    scene.flushStream();
    scene.fetchResults(true);
    for (int c = 0; c < scene.getNbCloths(); ++c)
        if (Orrex::Cloth* owner = static_cast<Orrex::Cloth*>(scene.getCloths()[c]->userData))
            static_cast<SkinnedCloth*>(owner)->WriteSimulatedVertices();
    return nullptr;
}

std::vector<ClothSceneJob>& Jobs()
{
    static std::vector<ClothSceneJob> jobs;
    return jobs;
}

int g_ClothGroup = -1;
} // namespace

void SetClothJobsInline(bool inlineJobs)
{
    g_ClothJobsInline = inlineJobs;
}

void PhysicsManager::BeginClothSimulation()
{
    const float d = GetTimeManager().GetDeltaTime();
    m_SmoothedClothDeltaTime = m_SmoothedClothDeltaTime == 0.0f ? d : 0.01f * d + 0.99f * m_SmoothedClothDeltaTime;
    std::vector<PhysicsKitScene*>& slots = GetClothSceneSlots();
    PhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr || slots.empty())
        return;
    SkinnedMeshRenderer::RefreshSkinnedRenderers(false);

    std::vector<ClothSceneJob>& jobs = Jobs();
    jobs.clear();
    // Filled before any job starts: the jobs read their entries in place.
    jobs.reserve(slots.size());
    const float s = m_SmoothedClothDeltaTime;
    const float scale = s > 0.0f ? GetTimeManager().GetFixedDeltaTime() / s : 1.0f;
    for (PhysicsKitScene*& slot : slots)
    {
        if (slot == nullptr)
            continue;
        if (slot->getNbCloths() == 0)
        {
            sdk->releaseScene(*slot);
            slot = nullptr;
            continue;
        }
        jobs.push_back({slot, scale, s, m_Gravity});
    }
    if (jobs.empty())
        return;
    // Without a scheduler, or with one without workers, the jobs run here.
    JobScheduler* scheduler = GetJobScheduler();
    const bool inlineJobs = g_ClothJobsInline || scheduler == nullptr || scheduler->GetWorkerCount() == 0;
    g_ClothGroup = inlineJobs ? -1 : scheduler->BeginGroup((int)slots.size());
    for (ClothSceneJob& job : jobs)
        if (g_ClothGroup < 0 || !scheduler->SubmitJob(g_ClothGroup, &StepClothScene, &job, nullptr))
            StepClothScene(&job);
}

void PhysicsManager::EndClothSimulation()
{
    if (g_ClothGroup >= 0)
    {
        GetJobScheduler()->WaitForGroup(g_ClothGroup);
        g_ClothGroup = -1;
    }
    Jobs().clear();
    SkinnedMeshRenderer::UploadClothVertexCopies();
}

void PhysicsManager::UpdateCloth()
{
    BeginClothSimulation();
    EndClothSimulation();
}
