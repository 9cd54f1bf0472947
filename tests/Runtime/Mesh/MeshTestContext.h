#pragma once
// Meshes as the engine brings them up: every class registered, messages
// numbered and the handler built with a recorder standing in for the users of
// a mesh (MeshCollider, class 64, records the three mesh messages), and for
// each test a recording graphics device that also records the skinning
// tokens handed back to it.

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace MeshTestContext
{
struct Delivery
{
    std::string message;
    Object* receiver;
};
// Every mesh message a user received, in order.
std::vector<Delivery>& Deliveries();
std::vector<std::string> DeliveredMessages();
// Runs after each delivery is recorded, when set; cleared after each test.
std::function<void(const Delivery&)>& OnDelivery();
} // namespace MeshTestContext

class TokenRecordingGfxDevice : public RecordingGfxDevice
{
public:
    void ReleaseToken(uint32_t token) override { releasedTokens.push_back(token); }
    std::vector<uint32_t> releasedTokens;
};

// The quad of the mesh tests: corners (-1, -1), (1, -1), (-1, 1), (1, 1) at
// z 0 with uv0 equal to (x + 1) / 2, (y + 1) / 2, two list triangles
// (0, 1, 2) and (2, 1, 3).
extern const Vector3f kQuadPositions[4];
extern const Vector2f kQuadUVs[4];
extern const uint32_t kQuadIndices[6];

class MeshTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A mesh made from code: a run-time ID, then PostLoad(4), which gives it
    // its vertex buffer. Destroyed after the test unless the test did.
    Mesh& NewMesh(const char* name = "");
    // NewMesh with kQuadPositions, kQuadUVs and kQuadIndices.
    Mesh& NewQuad(const char* name = "Quad");
    // A mesh user (a MeshCollider stand-in) in the mesh's user list.
    Object& NewUser(Mesh& mesh, ListNode<Object>& node);
    // Destroys an object made here now.
    void Destroy(Object& object);
    // An object made elsewhere, destroyed after the test.
    template<class T>
    T* Track(T* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object);
        return object;
    }

    TokenRecordingGfxDevice& Device() { return m_Device; }

private:
    TokenRecordingGfxDevice m_Device;
    std::vector<Object*> m_Objects;
};
