/*
 * Follows a mesh from creation to destruction and checks whom it tells on the way. Object users
 * get messages, which the fixture records as deliveries, while intermediate users get events
 * through a virtual call; both sit in lists linked by nodes that the tests own. The remaining
 * tests cover the skinning token, copies made for an owner, the cached bone boxes and added vertex
 * channels. Calls on the recording device show when buffers are created, filled and deleted.
 */
#include "MeshTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Support/LogCapture.h"

using MeshTestContext::DeliveredMessages;
using MeshTestContext::Deliveries;

namespace
{
class MeshLifecycleTest : public MeshTest
{
};

// An intermediate renderer stand-in: records what the mesh tells it.
struct RecordingIntermediateUser : MeshIntermediateUser
{
    // Kept as int so that a whole sequence can be compared with a braced list.
    std::vector<int> events;
    void OnMeshEvent(Event event) override { events.push_back(event); }
};
} // namespace

TEST_F(MeshLifecycleTest, NewMeshHasOneEmptySubMeshNoChannelsAndItsBuffer)
{
    Mesh& mesh = NewMesh();
    EXPECT_EQ(ClassID::Mesh, mesh.GetClassID());
    EXPECT_STREQ("Mesh", mesh.GetClassName());
    EXPECT_EQ(1, mesh.GetSubMeshCount());
    EXPECT_EQ(0u, mesh.GetSubMesh(0).indexCount);
    EXPECT_EQ(0u, mesh.GetAvailableChannels());
    EXPECT_EQ(0u, mesh.GetVertexCount());
    EXPECT_EQ(0, mesh.GetMeshCompression());
    EXPECT_EQ(AABB::zero, mesh.GetBounds());
    EXPECT_TRUE(mesh.SkipsReferenceMarking());
    EXPECT_EQ(1, Device().CountCalls("CreateVBO"));
    // Without indices there is nothing to draw.
    uint32_t missing = 0;
    EXPECT_EQ(nullptr, mesh.GetSharedVBO(kShaderChannelMaskVertex, missing));
    EXPECT_EQ(0, Device().CountCalls("VBO::SetVertexData"));
}

TEST_F(MeshLifecycleTest, UsersHearOfChangesBoundsAndDestructionWhileUnlinkingThemselves)
{
    // An empty mesh rather than the quad, so that the vertex count changes from 0 to 4 while the
    // users listen.
    Mesh& mesh = NewMesh();
    ListNode<Object> first, second;
    Object& user = NewUser(mesh, first);
    NewUser(mesh, second);
    RecordingIntermediateUser intermediate;
    ListNode<MeshIntermediateUser> intermediateNode(&intermediate);
    mesh.AddIntermediateUser(intermediateNode);

    mesh.SetVertices(kQuadPositions, 4);
    // Positions: "OnDidModifyMesh"; a new count recalculates the bounds.
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMesh", "OnDidModifyMeshBounds",
                                         "OnDidModifyMeshBounds"}),
              DeliveredMessages());
    EXPECT_EQ(&user, Deliveries()[0].receiver);
    // The intermediate user hears of the new bounds but gets no event for the changed vertices.
    EXPECT_EQ(std::vector<int>{MeshIntermediateUser::kMeshBoundsChanged}, intermediate.events);

    // A user that leaves while told does not stop the next one hearing.
    Deliveries().clear();
    // The hook runs inside the delivery, so the first user is unlinked while the mesh is still
    // walking its user list.
    MeshTestContext::OnDelivery() = [&](const MeshTestContext::Delivery& delivery) {
        if (delivery.receiver == &user)
            first.RemoveFromList();
    };
    mesh.SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    mesh.SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)));
    // The first call reaches both users, the second only the one still linked: 2 + 1 = 3
    // deliveries.
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMeshBounds", "OnDidModifyMeshBounds", "OnDidModifyMeshBounds"}),
              DeliveredMessages());
    EXPECT_EQ(&user, Deliveries()[0].receiver);
    EXPECT_NE(&user, Deliveries()[2].receiver);

    Deliveries().clear();
    Destroy(mesh);
    // One message, since the first user has left the list.
    EXPECT_EQ(std::vector<std::string>{"OnDidModifyMeshDelete"}, DeliveredMessages());
    // Three bounds changes, from SetVertices and the two SetBounds calls, and then the
    // destruction.
    EXPECT_EQ((std::vector<int>{MeshIntermediateUser::kMeshBoundsChanged, MeshIntermediateUser::kMeshBoundsChanged,
                                MeshIntermediateUser::kMeshBoundsChanged, MeshIntermediateUser::kMeshDestroyed}),
              intermediate.events);
    // The nodes belong to the users and are left unlinked.
    EXPECT_FALSE(second.IsInList());
    EXPECT_FALSE(intermediateNode.IsInList());
    EXPECT_EQ(1, Device().CountCalls("DeleteVBO"));
}

TEST_F(MeshLifecycleTest, ChangesReleaseTheSkinningTokenOnce)
{
    Mesh& mesh = NewQuad();
    mesh.SetSkinningToken(7);
    mesh.SetNormals(nullptr, 0);
    mesh.SetColors(nullptr, 0);
    // The first change hands token 7 back to the device; the second finds no token left, so 7
    // appears once.
    EXPECT_EQ(std::vector<uint32_t>{7}, Device().releasedTokens);
    mesh.SetSkinningToken(9);
    Destroy(mesh);
    // Destroying the mesh counts as the last change and releases the token it still holds.
    EXPECT_EQ((std::vector<uint32_t>{7, 9}), Device().releasedTokens);
}

TEST_F(MeshLifecycleTest, InstantiatedMeshIsCopiedOncePerOwner)
{
    Mesh& rock = NewQuad("Rock");
    // Any named object can own a copy.
    Mesh& owner = NewMesh("Owner");

    // The copy is made outside the fixture, so Track hands it over for destruction after the test.
    Mesh* copy = Track(Mesh::GetInstantiatedMesh(&rock, &owner));
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(&rock, copy);
    EXPECT_LT(copy->GetInstanceID(), 0);
    EXPECT_STREQ("Rock Instance", copy->GetName());
    EXPECT_EQ(owner.GetInstanceID(), copy->GetOwner());
    EXPECT_EQ(4u, copy->GetVertexCount());
    EXPECT_EQ(6u, copy->GetIndexCount());
    EXPECT_EQ(kQuadPositions[3], copy->GetVertexData().GetPositions()[3]);
    // Copied by serialization, which ran its PostLoad: it has a buffer.
    uint32_t missing = 0;
    EXPECT_NE(nullptr, copy->GetSharedVBO(kShaderChannelMaskVertex, missing));

    // The copy already belongs to this owner and is returned as it is. It is not tracked again,
    // since a second entry in the list would destroy it twice.
    EXPECT_EQ(copy, Mesh::GetInstantiatedMesh(copy, &owner));
    ListNode<Object> otherNode;
    Object& other = NewUser(rock, otherNode);
    // Another owner asks for a mesh that is not its own, so the copy is copied in turn and the
    // suffix is added once more.
    Mesh* second = Track(Mesh::GetInstantiatedMesh(copy, &other));
    EXPECT_STREQ("Rock Instance Instance", second->GetName());

    // No mesh: an empty one named after its owner.
    Mesh* empty = Track(Mesh::GetInstantiatedMesh(nullptr, &owner));
    EXPECT_STREQ("Owner", empty->GetName());
    EXPECT_EQ(0u, empty->GetVertexCount());
    EXPECT_EQ(owner.GetInstanceID(), empty->GetOwner());
    // An asset without an owner is its own copy.
    EXPECT_EQ(&rock, Mesh::GetInstantiatedMesh(&rock, nullptr));
}

TEST_F(MeshLifecycleTest, InstantiatingOutsidePlayModeLogsWithTheOwnerAndStillCopies)
{
    Mesh& rock = NewQuad("Rock");
    ListNode<Object> node;
    Object& owner = NewUser(rock, node);
    // Play mode is off just for the one call and back on before the first ASSERT, which could
    // leave the test early.
    SetIsPlaying(false);
    LogCapture log;
    Mesh* copy = Track(Mesh::GetInstantiatedMesh(&rock, &owner));
    SetIsPlaying(true);
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use "
              "MeshFilter.sharedMesh instead.",
              log.Entries()[0].message);
    // The log entry points at the owner that asked, not at the mesh or its copy.
    EXPECT_EQ(owner.GetInstanceID(), log.Entries()[0].instanceID);
}

TEST_F(MeshLifecycleTest, PositionsClearTheBoneBoundsColoursDoNot)
{
    Mesh& mesh = NewQuad();
    const BoneInfluence one = [] {
        BoneInfluence b;
        b.weight[0] = 1.0f;
        return b;
    }();
    const BoneInfluence skin[4] = {one, one, one, one};
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 4));
    const Matrix4x4f pose = Matrix4x4f::identity;
    mesh.SetBindposes(&pose, 1);
    // The address of the cached boxes; finding the same one after a change shows that they were
    // not replaced.
    const BoundsMinMax* before = mesh.GetBoneBounds().data();
    ASSERT_EQ(1u, mesh.GetBoneBounds().size());
    // All four vertices hang on bone 0 with an identity pose, so its box reaches the quad's corner
    // (1, 1, 0).
    EXPECT_EQ(Vector3f(1, 1, 0), mesh.GetBoneBounds()[0].m_Max);

    const ColorRGBA32 red[4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    mesh.SetColors(red, 4);
    EXPECT_EQ(before, mesh.GetBoneBounds().data());

    const Vector3f moved[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    mesh.SetVertices(moved, 4);
    // The vertex count is the same, yet the boxes are built anew from the moved positions. The
    // mesh bounds differ: with an unchanged count they wait for RecalculateBounds.
    EXPECT_EQ(Vector3f(2, 2, 0), mesh.GetBoneBounds()[0].m_Max);
}

TEST_F(MeshLifecycleTest, AddChannelsOnlyAddsAndTellsTheUsers)
{
    Mesh& mesh = NewQuad();
    ListNode<Object> node;
    NewUser(mesh, node);
    Deliveries().clear();
    // The result is the mask of channels really added. The quad has positions already, so it is 0
    // and no user is told.
    EXPECT_EQ(0u, mesh.AddChannels(kShaderChannelMaskVertex));
    EXPECT_TRUE(Deliveries().empty());
    EXPECT_EQ((uint32_t)kShaderChannelMaskNormal, mesh.AddChannels(kShaderChannelMaskNormal));
    EXPECT_EQ(std::vector<std::string>{"OnDidModifyMesh"}, DeliveredMessages());
    // Asking for fewer channels removes nothing.
    EXPECT_EQ((uint32_t)(kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0 | kShaderChannelMaskNormal),
              mesh.GetAvailableChannels());
    EXPECT_EQ(4u, mesh.GetVertexCount());
    // Making room for normals keeps the data of the existing channels: vertex 2 still has its uv.
    EXPECT_EQ(kQuadUVs[2], mesh.GetVertexData().GetUVs(0)[2]);
}
