/*
 * Starts the engine before the tests run and gives each one a recording graphics device, a scene
 * and build settings, taken down again afterwards. The builders make meshes and game objects that
 * the fixture does not track one by one, so teardown finds them by class and destroys whatever is
 * left. A test creates a mesh, hands it to a renderer through a filter, renders, and then reads
 * the device's recorded calls as text.
 */
#include "MeshRendererTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/Transform/Transform.h"
#include "Support/EngineStartup.h"
#include "Support/ObjectTeardown.h"

#include <set>

namespace
{
class MeshRendererEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartEngineForTests();
        SetManagerInTable(kNotificationManagerIndex,
                          Object::CreateByClassID(ClassID::NotificationManager, 0, kMemBaseObject, kCreateObjectDefault));
    }
};

// Initialising this at namespace scope registers the environment before main runs the tests.
// Googletest takes ownership of the pointer, so nothing here deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new MeshRendererEnvironment);
} // namespace

void MeshRendererTest::SetUp()
{
    SetGfxDevice(&m_Device);
    SetIsPlaying(true);
    m_Scene = Object::CreateByClassID(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerInTable(kSceneIndex, m_Scene);
    m_BuildSettings = static_cast<BuildSettings*>(
        Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_BuildSettings->enableDynamicBatching = true;
    SetManagerInTable(kBuildSettingsIndex, m_BuildSettings);
}

void MeshRendererTest::TearDown()
{
    // Pointers are collected into a list first, so the loop does not walk the engine's objects
    // while it destroys them. Game objects go before meshes, so a mesh outlives the objects that
    // refer to it.
    vector_labeled<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(ClassID::GameObject, &gameObjects, true);
    for (Object* object : gameObjects)
        Object::DestroyLocked(object);
    vector_labeled<Object*> meshes;
    Object::FindAllDerivedObjectPointers(ClassID::Mesh, &meshes, true);
    for (Object* object : meshes)
        Object::DestroyLocked(object);
    // The slots are emptied before the scene and settings are destroyed, so the manager table is
    // not left pointing at dead objects.
    SetManagerInTable(kSceneIndex, nullptr);
    SetManagerInTable(kBuildSettingsIndex, nullptr);
    Object::DestroyLocked(m_Scene);
    Object::DestroyLocked(m_BuildSettings);
    // The device is a member of the fixture and dies with it, so the global pointer has to be
    // dropped here.
    SetGfxDevice(nullptr);
}

Mesh& MeshRendererTest::NewMesh(const MeshSpec& spec)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->PostLoad(4);
    // The vertices must exist before they can be filled, and the defaults come before SetVertices
    // so that they do not overwrite the positions.
    mesh->ResizeVertices(spec.vertexCount, spec.channels);
    mesh->FillDefaultChannels(0, spec.vertexCount, spec.channels);
    std::vector<Vector3f> positions;
    // Four vertices give (0,0,0), (1,1,0), (2,0,0), (3,1,0); expected bounds and coordinates in
    // the tests rest on this pattern.
    for (uint32_t i = 0; i < spec.vertexCount; ++i)
        positions.push_back(Vector3f(float(i), float(i % 2), 0.0f));
    mesh->SetVertices(positions.data(), spec.vertexCount);
    mesh->SetSubMeshCount((int)spec.subMeshes.size());
    for (size_t s = 0; s < spec.subMeshes.size(); ++s)
    {
        const std::vector<uint32_t>& indices = spec.subMeshes[s];
        EXPECT_TRUE(mesh->ReplaceSubMeshIndices(indices.data(), (uint32_t)indices.size(), (int)s,
                                                spec.strips ? kIndicesAreStrip : 0));
    }
    return *mesh;
}

MeshRenderer& MeshRendererTest::NewMeshRenderer(Mesh* mesh, const char* name)
{
    static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject(name, kComponents);
    // The mesh is set once both components exist, because the filter passes it on to the renderer
    // beside it.
    static_cast<MeshFilter*>(gameObject.QueryComponent(ClassID::MeshFilter))->SetSharedMesh(mesh);
    return *static_cast<MeshRenderer*>(gameObject.QueryComponent(ClassID::MeshRenderer));
}

Transform& MeshRendererTest::TransformOf(MeshRenderer& renderer)
{
    return *renderer.GetGameObjectPtr()->GetTransformComponent();
}

ChannelAssigns MeshRendererTest::PassFor(uint32_t channels)
{
    ChannelAssigns pass;
    // Bit c of the mask selects channel c, so a mask of 9 binds channels 0 and 3.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channels & (1u << c)) != 0)
            pass.Bind((ShaderChannel)c, ChannelAssigns::DefaultTargetOf((ShaderChannel)c));
    return pass;
}

std::string MeshRendererTest::DrawCalls() const
{
    // Calls outside this set, such as vertex uploads, are left out, so expected strings hold only
    // draws and batch brackets in recorded order.
    static const std::set<std::string> kDraws = {"VBO::DrawIndexed",     "VBO::DrawWithIndices", "BeginStaticBatching",
                                                 "StaticBatchMesh",      "EndStaticBatching",    "BeginDynamicBatching",
                                                 "DynamicBatchMesh",     "EndDynamicBatching"};
    std::string out;
    for (const RecordedGfxCall& call : m_Device.GetCalls())
        if (kDraws.count(call.name) != 0)
            out += call.name + (call.arguments.empty() ? "" : " " + call.arguments) + "\n";
    return out;
}
