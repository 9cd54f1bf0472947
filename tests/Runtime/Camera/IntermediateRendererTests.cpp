// Intermediate renderers: what construction makes of the request, the
// camera and scene lists that own them for one frame, and a mesh deleted
// while one waits to be drawn.
#include "RendererTestContext.h"

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

namespace
{
// A request is a mesh, a matrix, a layer and a submesh that is drawn for one frame and belongs to
// no game object. NewRequest builds one on the heap; AddIntermediateRenderer then passes its
// ownership to a camera, or to the scene when the camera is null. The tests check the values fixed
// by the constructor, who sees and who frees a request, what happens when its mesh goes first, and
// the reuse of its memory. A request that was never added has to be deleted by the test.
class IntermediateRendererTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The scene outlives the test, so requests left in it are freed here, before the meshes
        // they point to.
        GetScene().ClearIntermediateRenderers();
        for (Mesh* mesh : m_Meshes)
            Object::DestroyLocked(mesh);
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    // A unit quad in x, y of two submeshes (one triangle each).
    Mesh& NewMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->PostLoad(4);
        const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        // The two triangles share the edge between corners 1 and 2 and use different indices, so
        // the submeshes can be told apart when drawn.
        const uint32_t first[3] = {0, 1, 2}, second[3] = {2, 1, 3};
        mesh->SetVertices(corners, 4);
        mesh->SetSubMeshCount(2);
        EXPECT_TRUE(mesh->ReplaceSubMeshIndices(first, 3, 0, 0));
        EXPECT_TRUE(mesh->ReplaceSubMeshIndices(second, 3, 1, 0));
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    static Matrix4x4f At(const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Matrix4x4f matrix;
        matrix.SetTRS(position, Quaternionf::identity, scale);
        return matrix;
    }
    static IntermediateRenderer* NewRequest(Mesh* mesh, const Matrix4x4f& matrix, uint32_t layer = 0,
                                            int subMesh = 0)
    {
        return new IntermediateRenderer(matrix, mesh, PPtr<Material>(), layer, true, true, subMesh);
    }
    // Counts the nodes instead of stopping at the first, so a request listed twice would show up
    // as 2.
    static int CountVisible(const Camera& camera, const BaseRenderer* renderer)
    {
        int count = 0;
        for (const VisibleNode& node : camera.GetVisibleNodes())
            count += node.renderer == renderer ? 1 : 0;
        return count;
    }

    RecordingGfxDevice m_Device;
    std::vector<Mesh*> m_Meshes;
};
} // namespace

// Layers above 31 have no bit in a 32-bit mask, so 40 becomes 0 while 31 stays. A submesh outside
// the mesh's range becomes 0, but without a mesh there is no count to check against and 5 is kept.
// A uniform scale of 2 gives an inverse scale of 0.5; unequal axes, a flat one included, leave it
// at 1.
TEST_F(IntermediateRendererTest, ConstructionFixesLayerSubmeshBoundsAndTransformType)
{
    Mesh& mesh = NewMesh();
    struct Case
    {
        const char* name;
        Mesh* mesh;
        Vector3f scale;
        uint32_t layer;
        int subMesh;
        uint32_t drawnLayer;
        int drawnSubMesh;
        int transformType;
        float invScale;
    } const kCases[] = {
        {"layer 40 draws on layer 0", &mesh, {1, 1, 1}, 40, 1, 0, 1, 1, 1.0f},
        {"layer 31 stays", &mesh, {1, 1, 1}, 31, 1, 31, 1, 1, 1.0f},
        {"submesh 5 of 2 draws submesh 0", &mesh, {1, 1, 1}, 3, 5, 3, 0, 1, 1.0f},
        {"a negative submesh draws submesh 0", &mesh, {1, 1, 1}, 3, -1, 3, 0, 1, 1.0f},
        {"without a mesh the submesh stays", nullptr, {1, 1, 1}, 3, 5, 3, 5, 1, 1.0f},
        {"uniform scale 2", &mesh, {2, 2, 2}, 0, 0, 0, 0, 3, 0.5f},
        {"scale (1, 2, 1)", &mesh, {1, 2, 1}, 0, 0, 0, 0, 5, 1.0f},
        {"a flat axis", &mesh, {1, 1, 0}, 0, 0, 0, 0, 5, 1.0f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        IntermediateRenderer* renderer = NewRequest(c.mesh, At(Vector3f(5, 0, 0), c.scale), c.layer, c.subMesh);
        EXPECT_EQ(c.drawnLayer, renderer->GetLayer());
        EXPECT_EQ(c.drawnLayer, renderer->GetNode().layer);
        EXPECT_EQ(1u << c.drawnLayer, renderer->GetLayerMask());
        EXPECT_EQ(c.drawnSubMesh, renderer->GetSubMeshIndex());
        EXPECT_TRUE(renderer->GetNode().isIntermediate);
        EXPECT_EQ(renderer, renderer->GetNode().renderer);
        // Bounds and transform are already worked out by the constructor, so nothing has to update
        // them before culling.
        EXPECT_FALSE(renderer->IsTransformOrBoundsDirty());
        const TransformInfo& info = renderer->GetTransformInfo();
        EXPECT_EQ(c.transformType, info.transformType);
        EXPECT_FLOAT_EQ(c.invScale, info.invScale);
        const Vector3f extent = c.mesh != nullptr ? mesh.GetBounds().m_Extent : Vector3f::zero;
        EXPECT_EQ(extent, info.localAABB.m_Extent);
        // The mesh spans 0 to 1 in x, so its centre is at 0.5. Moved by 5 and scaled by 2 it lands
        // at 5 + 0.5 * 2 = 6; without a mesh the centre is the position itself, 5.
        EXPECT_FLOAT_EQ(5.0f + (c.mesh != nullptr ? 0.5f * c.scale.x : 0.0f), info.worldAABB.m_Center.x);
        delete renderer;
    }
}

TEST_F(IntermediateRendererTest, ACameraRequestIsDrawnByThatCameraAndASceneRequestByEveryOneForOneFrame)
{
    Mesh& mesh = NewMesh();
    Camera& first = NewCamera("first");
    Camera& second = NewCamera("second");
    // The greater depth makes this camera render after the first.
    second.SetDepth(1);
    IntermediateRenderer* own = NewRequest(&mesh, At(Vector3f(0, 0, 10)));
    IntermediateRenderer* shared = NewRequest(&mesh, At(Vector3f(0, 0, 10)));
    IntermediateRenderer* behind = NewRequest(&mesh, At(Vector3f(0, 0, -10)));
    AddIntermediateRenderer(own, &first);
    AddIntermediateRenderer(shared, nullptr);
    AddIntermediateRenderer(behind, nullptr);

    first.Cull();
    second.Cull();
    // The first camera sees its own request and the scene's, the second just the scene's. The
    // request at z -10 lies behind both and is culled like any other renderer.
    EXPECT_EQ(1, CountVisible(first, own));
    EXPECT_EQ(1, CountVisible(first, shared));
    EXPECT_EQ(0, CountVisible(first, behind));
    EXPECT_EQ(0, CountVisible(second, own));
    EXPECT_EQ(1, CountVisible(second, shared));
    // No visibility bits or notices for them: the scene holds no node.
    EXPECT_EQ(0, GetScene().GetNodeCount());

    // Rendering empties the camera's own list; the scene's waits for the
    // end of the frame.
    RenderAllCameras();
    // From here on own points to a freed request and may not be used.
    EXPECT_TRUE(first.GetIntermediateRenderers().empty());
    // The request behind the cameras is still in the list: being culled does not remove it.
    EXPECT_EQ(2u, GetScene().GetIntermediateRenderers().size());
    GetScene().ClearIntermediateRenderers();
    EXPECT_TRUE(GetScene().GetIntermediateRenderers().empty());
    // Culling again rebuilds the visible lists, which still named the requests that have just been
    // freed.
    first.Cull();
    second.Cull();
    EXPECT_TRUE(first.GetVisibleNodes().empty());
    EXPECT_TRUE(second.GetVisibleNodes().empty());

    // A camera that goes takes its requests with it.
    Camera& third = NewCamera("third");
    // The test keeps no pointer and deletes nothing, since the request now belongs to the camera.
    AddIntermediateRenderer(NewRequest(&mesh, At(Vector3f(0, 0, 10))), &third);
    DestroyGameObjectHierarchy(*third.GetGameObjectPtr());
}

TEST_F(IntermediateRendererTest, AMeshDeletedBeforeRenderingDrawsNothing)
{
    Mesh& mesh = NewMesh();
    Mesh& kept = NewMesh();
    ChannelAssigns pass;
    pass.Bind(kShaderChannelVertex, kVertexCompVertex);
    IntermediateRenderer* gone = NewRequest(&mesh, At(Vector3f::zero), 0, 1);
    IntermediateRenderer* drawn = NewRequest(&kept, At(Vector3f::zero), 0, 1);
    AddIntermediateRenderer(gone, nullptr);
    AddIntermediateRenderer(drawn, nullptr);
    // The mesh made first is destroyed by the test itself, so it leaves the list; otherwise
    // TearDown would destroy it a second time.
    m_Meshes.erase(m_Meshes.begin());
    Object::DestroyLocked(&mesh);
    // Destroying the mesh clears the request's pointer to it, which is what lets Render below do
    // nothing instead of reading freed memory.
    EXPECT_EQ(nullptr, gone->GetMesh());

    m_Device.ClearCalls();
    gone->Render(0, pass);
    EXPECT_EQ(0, m_Device.CountCalls("VBO::DrawIndexed"));
    // The subset asked for is not used: the request's submesh is drawn.
    drawn->Render(0, pass);
    ASSERT_EQ(1, m_Device.CountCalls("VBO::DrawIndexed"));
    EXPECT_EQ("6 3 0 1 1 3 0", m_Device.GetCalls().back().arguments);
    GetScene().ClearIntermediateRenderers();
}

// Only the two addresses are compared; the first request is not read after its deletion. The
// result depends on nothing else being taken from the pool between the delete and the next
// request.
TEST_F(IntermediateRendererTest, RequestsComeFromTheirPoolAndGoBackToIt)
{
    Mesh& mesh = NewMesh();
    IntermediateRenderer* first = NewRequest(&mesh, At(Vector3f::zero));
    delete first;
    IntermediateRenderer* second = NewRequest(&mesh, At(Vector3f::zero));
    // The pool hands the freed block out next.
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    delete second;
}
