/*
 * Starts the engine once for the test program and gives each mesh test its device, its objects and
 * a clean message record. Mesh messages sent to a MeshCollider go through the registered callback
 * into one shared list, which the tests read and the fixture clears before and after each test.
 * Objects made through the fixture are listed in order of creation and destroyed from the newest
 * back while the graphics device is still set.
 */
#include "MeshTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Support/EngineStartup.h"

#include <algorithm>

// The extern declarations in the header make these visible to the other test files; a const at
// namespace scope would otherwise be local to this one.
const Vector3f kQuadPositions[4] = {{-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
const Vector2f kQuadUVs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
const uint32_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

namespace MeshTestContext
{
// A function-local static is built at the first call, so it does not depend on the order in which
// the files' globals are initialized.
std::vector<Delivery>& Deliveries()
{
    static std::vector<Delivery> deliveries;
    return deliveries;
}

std::function<void(const Delivery&)>& OnDelivery()
{
    static std::function<void(const Delivery&)> hook;
    return hook;
}

std::vector<std::string> DeliveredMessages()
{
    std::vector<std::string> names;
    for (const Delivery& delivery : Deliveries())
        names.push_back(delivery.message);
    return names;
}
} // namespace MeshTestContext

namespace
{
void RecordMeshMessage(Object* receiver, int messageID, const MessagePayload&)
{
    // Recorded before the hook runs, so the hook finds its own delivery last in the list. It gets
    // a reference into that list and must not use it after clearing or adding to the list.
    MeshTestContext::Deliveries().push_back(
        {GetMessageHandler().GetMessageIdentifier(messageID).messageName, receiver});
    if (MeshTestContext::OnDelivery())
        MeshTestContext::OnDelivery()(MeshTestContext::Deliveries().back());
}

void RegisterMeshMessageCallbacks()
{
    for (const MessageIdentifier* message : {&kOnDidModifyMesh, &kOnDidModifyMeshBounds, &kOnDidModifyMeshDelete})
        RegisterMessageCallback(ClassID::MeshCollider, *message, &RecordMeshMessage);
}

class MeshEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        EngineStartupOptions options;
        options.registerMessageCallbacks = &RegisterMeshMessageCallbacks;
        StartEngineForTests(options);
        // Created by class ID, so it has to come after the start-up that registers the classes.
        SetManagerInTable(kNotificationManagerIndex,
                          Object::CreateByClassID(ClassID::NotificationManager, 0, kMemBaseObject, kCreateObjectDefault));
    }
};

// GoogleTest takes ownership of the environment and runs its SetUp before the first test.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new MeshEnvironment);
} // namespace

void MeshTest::SetUp()
{
    // Set before any mesh is made, because a mesh creates its vertex buffer on the current device.
    SetGfxDevice(&m_Device);
    SetIsPlaying(true);
    MeshTestContext::Deliveries().clear();
}

void MeshTest::TearDown()
{
    // Newest first: copies go before what they were made from.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        Object::DestroyLocked(*it);
    m_Objects.clear();
    // Comes after the objects are gone: a dying mesh still deletes its buffer and releases its
    // skinning token on the device.
    SetGfxDevice(nullptr);
    MeshTestContext::Deliveries().clear();
    MeshTestContext::OnDelivery() = nullptr;
}

Mesh& MeshTest::NewMesh(const char* name)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetName(name);
    mesh->PostLoad(4);
    m_Objects.push_back(mesh);
    return *mesh;
}

Mesh& MeshTest::NewQuad(const char* name)
{
    Mesh& mesh = NewMesh(name);
    // Vertices go first, since indices are refused when they point past the vertex count.
    mesh.SetVertices(kQuadPositions, 4);
    mesh.SetUV(0, kQuadUVs, 4);
    EXPECT_TRUE(mesh.ReplaceSubMeshIndices(kQuadIndices, 6, 0, 0));
    return mesh;
}

Object& MeshTest::NewUser(Mesh& mesh, ListNode<Object>& node)
{
    Object* user = Object::CreateByClassID(ClassID::MeshCollider, 0, kMemBaseObject, kCreateObjectDefault);
    // Listed after its mesh, so TearDown destroys the user before the mesh it refers to.
    m_Objects.push_back(user);
    node.SetData(user);
    mesh.AddObjectUser(node);
    return *user;
}

void MeshTest::Destroy(Object& object)
{
    // Taken off the list first, so that TearDown does not destroy it a second time.
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), &object), m_Objects.end());
    Object::DestroyLocked(&object);
}
