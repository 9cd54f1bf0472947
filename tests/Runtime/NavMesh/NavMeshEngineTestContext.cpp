/*
 * Builds the navigation world the tests run in and takes it down again. Every object made here
 * goes into m_Objects, and managers are also put in their table slot, where engine code looks them
 * up. LoadSettings takes a mesh that already exists, PlaceRawAgent needs a crowd to be there, and
 * StepFrame needs StartFrameClock first because it uses m_Time unchecked. TearDown empties the
 * slots before it destroys the objects, so no slot points at a dead manager.
 */
#include "NavMeshEngineTestContext.h"

#include "External/DetourCrowd/Include/NavCrowd.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/NavMeshLayers.h"

void NavMeshEngineTest::TearDown()
{
    // The crowd forgets every mesh before the meshes go.
    Manager().SetNavMesh(nullptr, nullptr);
    SetManagerInTable(kNavMeshSettingsIndex, nullptr);
    // A slot is cleared only if this fixture filled it.
    if (m_Time != nullptr)
        SetManagerInTable(kTimeManagerIndex, nullptr);
    m_Time = nullptr;
    if (m_Layers != nullptr)
        SetManagerInTable(kNavMeshLayersIndex, nullptr);
    m_Layers = nullptr;
    // Newest first, so settings are destroyed before the older mesh they name.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        Object::DestroyLocked(*it);
    m_Objects.clear();
    SetIsPlaying(false);
    WorldTest::TearDown();
}

NavMesh& NavMeshEngineTest::NewNavMeshFromBytes(const std::vector<uint8_t>& bytes)
{
    NavMesh* mesh = static_cast<NavMesh*>(Object::CreateByClassID(ClassID::NavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(mesh);
    // The bytes go in before PostLoad, which builds the mesh from them.
    mesh->SetMeshData(bytes.data(), bytes.size());
    mesh->PostLoad(1);
    return *mesh;
}

NavMesh& NavMeshEngineTest::NewNavMesh(const Json& soup)
{
    return NewNavMeshFromBytes(BuildBlob(soup));
}

NavMeshSettings& NavMeshEngineTest::LoadSettings(NavMesh* mesh, int mode)
{
    NavMeshSettings* settings = static_cast<NavMeshSettings*>(
        Object::CreateByClassID(ClassID::NavMeshSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(settings);
    settings->SetNavMesh(mesh);
    SetManagerInTable(kNavMeshSettingsIndex, settings);
    settings->PostLoad(mode);
    return *settings;
}

int NavMeshEngineTest::ActiveAgentCount()
{
    const NavCrowd* crowd = Manager().GetCrowd();
    if (crowd == nullptr)
        return 0;
    int count = 0;
    // Free slots can lie between active ones, so the whole capacity is scanned.
    for (int i = 0; i < crowd->GetAgentCapacity(); ++i)
        count += crowd->AgentAt(i)->active ? 1 : 0;
    return count;
}

int NavMeshEngineTest::PlaceRawAgent(float x, float z)
{
    NavCrowdAgentSettings settings{};
    settings.radius = 0.5f;
    settings.height = 2.0f;
    settings.maxAcceleration = 8.0f;
    settings.maxSpeed = 3.5f;
    // With all bits set, no layer is closed to the agent.
    settings.walkableMask = 0xFFFFFFFFu;
    const float point[3] = {x, 0.0f, z};
    return Manager().GetCrowd()->PlaceAgent(point, settings);
}

void NavMeshEngineTest::StartFrameClock()
{
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(m_Time);
    m_Time->Reset();
    m_Time->SetCaptureFramerate(30);
    SetManagerInTable(kTimeManagerIndex, m_Time);
}

void NavMeshEngineTest::StepFrame(float timeScale)
{
    // The scale is set before Update so that it already applies to this frame.
    m_Time->SetTimeScale(timeScale);
    m_Time->Update();
    UpdateNavMeshAgents();
}

NavMeshLayers& NavMeshEngineTest::InstallLayers()
{
    m_Layers = static_cast<NavMeshLayers*>(Object::CreateByClassID(ClassID::NavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(m_Layers);
    m_Layers->Reset();
    SetManagerInTable(kNavMeshLayersIndex, m_Layers);
    return *m_Layers;
}
