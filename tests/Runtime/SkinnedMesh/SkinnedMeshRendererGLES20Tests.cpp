// Skinned mesh renderers on game objects, skinned by the device's jobs into
// their own vertex buffers on the real OpenGL ES 2.0 device on Mesa, and
// drawn with a one-colour GLSL program: where the skinned quads land is read
// back with glReadPixels.

#include "GameObjectTestContext.h"

#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/MeshSkinning/SkinnedMeshCloth.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/DrawBatchQueue.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Support/LogCapture.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"
#include "opengles20/Support/GreenProgram.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using GameObjectTestContext::Add;
using GameObjectTestContext::NewGameObject;
using GameObjectTestContext::TransformOf;
using Orrex::GameObject;

namespace
{
const Pixel kGreenPixel = {0, 255, 0, 255};
const Pixel kBlackPixel = {0, 0, 0, 255};
const char kBindPoseMismatch[] = "Number of bind poses doesn't match number of bones in skinned mesh.";

// A square of half-size 0.05 around (x, y).
std::vector<Vector3f> SquareAround(float x, float y)
{
    const float h = 0.05f;
    return {{x - h, y - h, 0.0f}, {x + h, y - h, 0.0f}, {x - h, y + h, 0.0f}, {x + h, y + h, 0.0f}};
}
const uint32_t kSquareTriangles[6] = {0, 1, 2, 2, 1, 3};

// Each vertex with the same influences.
std::vector<BoneInfluence> SameInfluences(const std::vector<float>& weights, const std::vector<int>& bones)
{
    BoneInfluence influence;
    for (size_t i = 0; i < weights.size(); ++i)
    {
        influence.weight[i] = weights[i];
        influence.boneIndex[i] = bones[i];
    }
    return std::vector<BoneInfluence>(4, influence);
}

// The cloth side of the renderer, recorded.
class RecordingCloth : public SkinnedMeshCloth
{
public:
    int GetRendererPauseCount() const override { return pauseCount; }
    void SetRendererVisible(bool hidden) override
    {
        calls.push_back(hidden ? "hidden" : "shown");
        pauseCount += hidden ? 1 : -1;
    }
    void SetSkinnedVertices(const void* positions, const void*, const void*, int stride) override
    {
        calls.push_back("vertices");
        Vector3f first;
        std::memcpy(&first, positions, sizeof(first));
        firstPosition = first;
        lastStride = stride;
    }
    int pauseCount = 0;
    std::vector<std::string> calls;
    Vector3f firstPosition;
    int lastStride = 0;
};

class SkinnedMeshRendererTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        GameObjectTestContext::ResetWorld();
        SetIsPlaying(true);
        // The skin jobs run on workers, as in the player.
        CreateJobScheduler(3);
        m_Sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
        m_Program = ORREX_NEW(ShaderLang::SubProgram, kMemRenderer)(kGreenProgram, m_Errors);
        ASSERT_NE(nullptr, m_Program->GetGpuProgram());
        Device().SetViewMatrix(Matrix4x4f::identity);
        Device().SetProjectionMatrix(Matrix4x4f::identity);
    }
    void TearDown() override
    {
        // Renderers delete their buffers, so they go while the device is there.
        GameObjectTestContext::ResetWorld();
        for (Mesh* mesh : m_Meshes)
            Object::DestroyLocked(mesh);
        if (m_Quality != nullptr)
        {
            SetManagerInTable(kQualitySettingsIndex, nullptr);
            Object::DestroyLocked(m_Quality);
        }
        ORREX_DELETE(m_Program, kMemRenderer);
        m_Sheet->Release();
        DestroyJobScheduler();
        GLES20DeviceTest::TearDown();
    }

    // A square around (x, y) skinned by boneCount bones (identity bind
    // poses), every vertex with the given influences.
    Mesh& NewSkinnedSquare(float x, float y, int boneCount, const std::vector<BoneInfluence>& skin)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->PostLoad(4);
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions = SquareAround(x, y);
        mesh->SetVertices(positions.data(), 4);
        EXPECT_TRUE(mesh->ReplaceSubMeshIndices(kSquareTriangles, 6, 0, 0));
        std::vector<Matrix4x4f> poses((size_t)boneCount, Matrix4x4f::identity);
        mesh->SetBindposes(poses.data(), (uint32_t)boneCount);
        EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), (uint32_t)skin.size()));
        return *mesh;
    }

    // A renderer on its own game object with one bone game object per
    // position given (named "bone0", ...).
    SkinnedMeshRenderer& NewRenderer(Mesh& mesh, const std::vector<Vector3f>& bonePositions)
    {
        GameObject& owner = NewGameObject("skinned");
        auto& renderer = static_cast<SkinnedMeshRenderer&>(Add(owner, ClassID::SkinnedMeshRenderer));
        std::vector<PPtr<Transform>> bones;
        for (size_t i = 0; i < bonePositions.size(); ++i)
        {
            const std::string name = "bone" + std::to_string(i);
            Transform& bone = TransformOf(NewGameObject(name.c_str()));
            bone.SetPosition(bonePositions[i]);
            bones.push_back(&bone);
        }
        renderer.SetBones(bones);
        renderer.SetQuality(4);
        renderer.SetMesh(&mesh);
        return renderer;
    }

    static Transform& Bone(const SkinnedMeshRenderer& renderer, int index) { return *renderer.GetBones()[index]; }

    // As culling tells a renderer that it is on screen: through the
    // "OnBecameVisible" message to its game object.
    static void BecomeVisible(SkinnedMeshRenderer& renderer) { renderer.RendererBecameVisible(); }

    static void RunSkinningStep() { RunFrameStep(GetFrameSubsystems().refreshSkinnedMeshes); }

    void UseGreenProgram(const Matrix4x4f& view)
    {
        ShaderLang::SetPassShaders(Device(), m_Program, nullptr, m_Sheet);
        Device().SetViewMatrix(view);
        Device().SetWorldMatrix(Matrix4x4f::identity);
    }

    // Clears to black and draws the renderer's own buffer as it stands.
    void DrawBuffer(SkinnedMeshRenderer& renderer, const Matrix4x4f& view = Matrix4x4f::identity)
    {
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        UseGreenProgram(view);
        VBO* vbo = renderer.GetSkinnedVBO();
        ASSERT_NE(nullptr, vbo);
        const SubMesh& subMesh = renderer.GetMesh()->GetSubMesh(0);
        vbo->DrawIndexed(m_Program->GetChannels(), subMesh.firstByte, subMesh.indexCount, 0, subMesh.triangleCount,
                         subMesh.firstVertex, subMesh.vertexCount, 0);
    }

    // Clears to black and draws through the renderer's Render.
    void Render(SkinnedMeshRenderer& renderer)
    {
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        UseGreenProgram(Matrix4x4f::identity);
        renderer.Render(0, m_Program->GetChannels());
    }

    Pixel PixelAtClip(float x, float y)
    {
        return PixelAt(Capture(), (int)((x + 1.0f) * 0.5f * kWidth), (int)((y + 1.0f) * 0.5f * kHeight));
    }
    // Green at (x, y) and nowhere at the other places given.
    void ExpectSquareAt(float x, float y, const std::vector<Vector2f>& emptyPlaces)
    {
        const std::vector<uint8_t> pixels = Capture();
        auto at = [&](float px, float py)
        { return PixelAt(pixels, (int)((px + 1.0f) * 0.5f * kWidth), (int)((py + 1.0f) * 0.5f * kHeight)); };
        EXPECT_EQ(kGreenPixel, at(x, y)) << "no square at (" << x << ", " << y << ")";
        for (const Vector2f& place : emptyPlaces)
            EXPECT_EQ(kBlackPixel, at(place.x, place.y)) << "something at (" << place.x << ", " << place.y << ")";
    }

    QualitySettings& UseQualitySettings()
    {
        m_Quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        m_Quality->InitializeDefaultLevels();
        SetManagerInTable(kQualitySettingsIndex, m_Quality);
        return *m_Quality;
    }

    ShaderErrors m_Errors;
    ShaderLang::PropertySheet* m_Sheet = nullptr;
    ShaderLang::SubProgram* m_Program = nullptr;
    std::vector<Mesh*> m_Meshes;
    QualitySettings* m_Quality = nullptr;
};
} // namespace

TEST_F(SkinnedMeshRendererTest, PlayerLoopStepSkinsHalfwayBetweenTwoMovedBones)
{
    // Bones moved by (+2, 0, 0) and (0, +2, 0), half of each: the vertices
    // around the origin land around (+1, +1, 0), seen through a view of [-2, 2].
    Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 2, SameInfluences({0.5f, 0.5f}, {0, 1}));
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{2, 0, 0}, {0, 2, 0}});
    BecomeVisible(renderer);
    EXPECT_TRUE(renderer.IsInSkinnedList());

    RunSkinningStep();
    ASSERT_EQ(1u, SkinnedMeshRenderer::GetFrameSkinnedRenderers().size());
    Matrix4x4f halfView;
    halfView.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    DrawBuffer(renderer, halfView);
    ExpectSquareAt(0.5f, 0.5f, {{0.0f, 0.0f}, {0.99f, 0.0f}, {0.0f, 0.99f}});

    // The next frame follows the bones.
    Bone(renderer, 1).SetPosition(Vector3f(0, -2, 0));
    RunSkinningStep();
    DrawBuffer(renderer, halfView);
    ExpectSquareAt(0.5f, -0.5f, {{0.5f, 0.5f}});
}

TEST_F(SkinnedMeshRendererTest, BoneCountsThatDoNotFitTheSkinAreRefused)
{
    struct Case
    {
        const char* name;
        int bindPoses;
        int bones;       // resolving bones first, then null entries
        int nullBones;
        int skinIndex;   // the second influence of every vertex
        bool mismatch;   // the error is logged
        bool skinned;
    };
    const Case cases[] = {
        {"a skin using bone 3 with three bones", 3, 3, 0, 3, true, false},
        {"a skin using bone 3 with four bones", 4, 4, 0, 3, false, true},
        {"a negative bone index", 3, 3, 0, -1, true, false},
        {"fewer bones than bind poses", 4, 3, 0, 1, true, false},
        {"a null bone beside a resolving one", 2, 1, 1, 1, false, true},
        {"no bone resolves", 2, 0, 2, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, c.bindPoses, SameInfluences({0.5f, 0.5f}, {0, c.skinIndex}));
        SkinnedMeshRenderer& renderer = NewRenderer(mesh, std::vector<Vector3f>((size_t)c.bones, Vector3f(0.5f, 0, 0)));
        std::vector<PPtr<Transform>> bones = renderer.GetBones();
        bones.resize(bones.size() + (size_t)c.nullBones);
        renderer.SetBones(bones);
        BecomeVisible(renderer);

        LogCapture log;
        RunSkinningStep();
        EXPECT_EQ(c.mismatch ? 1u : 0u, log.CountContaining(kBindPoseMismatch));
        EXPECT_EQ(c.skinned ? 1u : 0u, SkinnedMeshRenderer::GetFrameSkinnedRenderers().size());
        // Refused skins leave the renderer without a buffer to draw.
        Render(renderer);
        EXPECT_EQ(c.skinned ? kGreenPixel : kBlackPixel, PixelAtClip(c.nullBones > 0 ? 0.25f : 0.5f, 0.0f));
        GameObjectTestContext::ResetWorld();
    }
}

TEST_F(SkinnedMeshRendererTest, BonesPerVertexComeFromTheRendererOrTheQualityLevel)
{
    // Half of bone 0 at (+0.5, 0), a quarter each of bones 1 at (0, +0.5)
    // and 2 at (-0.5, 0). One bone: bone 0 alone; two: bones 0 and 1
    // renormalised (2/3, 1/3); four: all three.
    const Vector2f oneBone(0.5f, 0.0f), twoBones(1.0f / 3.0f, 1.0f / 6.0f), fourBones(0.125f, 0.125f);
    struct Case
    {
        const char* name;
        int quality;
        int blendWeights; // of the current quality level; 0: no quality settings
        int bonesPerVertex;
        Vector2f expected;
    };
    const Case cases[] = {
        {"one bone", 1, 4, 1, oneBone},
        {"two bones", 2, 1, 2, twoBones},
        {"four bones", 4, 1, 4, fourBones},
        {"the quality level's one bone", 0, 1, 1, oneBone},
        {"the quality level's two bones", 0, 2, 2, twoBones},
        {"without quality settings every bone", 0, 0, 4, fourBones},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.blendWeights != 0)
            UseQualitySettings().SetBlendWeights(c.blendWeights);
        Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 3, SameInfluences({0.5f, 0.25f, 0.25f}, {0, 1, 2}));
        SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{0.5f, 0, 0}, {0, 0.5f, 0}, {-0.5f, 0, 0}});
        renderer.SetQuality(c.quality);
        EXPECT_EQ(c.bonesPerVertex, renderer.GetBonesPerVertex());
        // Blended normals get renormalised: the transform type says scale.
        EXPECT_EQ(renderer.GetBonesPerVertex() != 1,
                  (renderer.GetTransformInfo().transformType & kNonUniformScaleTransform) != 0);
        BecomeVisible(renderer);
        RunSkinningStep();
        DrawBuffer(renderer);
        std::vector<Vector2f> others;
        for (const Vector2f& place : {oneBone, twoBones, fourBones})
            if (place.x != c.expected.x)
                others.push_back(place);
        ExpectSquareAt(c.expected.x, c.expected.y, others);
        GameObjectTestContext::ResetWorld();
        if (m_Quality != nullptr)
        {
            SetManagerInTable(kQualitySettingsIndex, nullptr);
            Object::DestroyLocked(m_Quality);
            m_Quality = nullptr;
        }
    }
}

TEST_F(SkinnedMeshRendererTest, LocalBoundsFollowTheBonesOnlyWhenAsked)
{
    // Both bones influence every vertex, so each bone's box is the square.
    Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 2, SameInfluences({0.5f, 0.5f}, {0, 1}));
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{2, 0, 0}, {0, 2, 0}});
    Transform& root = TransformOf(*renderer.GetGameObjectPtr());
    root.SetPosition(Vector3f(1, 0, 0));

    // The stored box starts dirty: made once from the bones, in the root's frame.
    const AABB first = renderer.GetLocalAABB();
    EXPECT_FALSE(renderer.IsLocalAABBDirty());
    EXPECT_NEAR(0.0f, first.m_Center.x, 1e-5f);
    EXPECT_NEAR(1.0f, first.m_Center.y, 1e-5f);
    EXPECT_NEAR(1.05f, first.m_Extent.x, 1e-5f);
    EXPECT_NEAR(1.05f, first.m_Extent.y, 1e-5f);
    AABB world = renderer.GetTransformInfo().worldAABB;
    EXPECT_NEAR(1.0f, world.m_Center.x, 1e-5f);

    // Bones that move later leave the stored box alone...
    Bone(renderer, 0).SetPosition(Vector3f(4, 0, 0));
    renderer.MarkTransformChanged();
    EXPECT_NEAR(0.0f, renderer.GetLocalAABB().m_Center.x, 1e-5f);

    // ...unless the bounds follow the bones off screen too.
    renderer.SetUpdateWhenOffscreen(true);
    const AABB followed = renderer.GetLocalAABB();
    EXPECT_NEAR(1.0f, followed.m_Center.x, 1e-5f);
    EXPECT_NEAR(1.0f, followed.m_Center.y, 1e-5f);
    EXPECT_NEAR(2.05f, followed.m_Extent.x, 1e-5f);
    world = renderer.GetTransformInfo().worldAABB;
    EXPECT_NEAR(2.0f, world.m_Center.x, 1e-5f);

    // A box given from outside is kept while the bounds do not follow.
    renderer.SetUpdateWhenOffscreen(false);
    const AABB given(Vector3f(0, 0, 3), Vector3f(1, 1, 1));
    renderer.SetLocalAABB(given);
    renderer.MarkTransformChanged();
    EXPECT_EQ(given.m_Center, renderer.GetLocalAABB().m_Center);
    EXPECT_EQ(given.m_Extent, renderer.GetLocalAABB().m_Extent);

    // Bones that influence no vertex have no box: the stored one becomes the
    // zero box, not one of infinities, and waits for bones that do.
    Mesh& unweighted = NewSkinnedSquare(0.0f, 0.0f, 2, SameInfluences({0.0f, 0.0f}, {0, 1}));
    SkinnedMeshRenderer& idle = NewRenderer(unweighted, {{2, 0, 0}, {0, 2, 0}});
    const AABB none = idle.GetLocalAABB();
    EXPECT_EQ(Vector3f::zero, none.m_Center);
    EXPECT_EQ(Vector3f::zero, none.m_Extent);
    EXPECT_TRUE(idle.IsLocalAABBDirty());
    EXPECT_TRUE(std::isfinite(idle.GetTransformInfo().worldAABB.m_Extent.x));
}

TEST_F(SkinnedMeshRendererTest, ModifiedMeshIsUploadedAgainAndADeletedOneDrawsNothing)
{
    Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 1, SameInfluences({1.0f}, {0}));
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{0.5f, 0, 0}});
    BecomeVisible(renderer);
    RunSkinningStep();
    DrawBuffer(renderer);
    ExpectSquareAt(0.5f, 0.0f, {});

    // The upper-right triangle alone: drawn from the buffer's old indices,
    // the first three would still be the lower-left one.
    const uint32_t upperRight[3] = {2, 1, 3};
    ASSERT_TRUE(mesh.ReplaceSubMeshIndices(upperRight, 3, 0, 0));
    const int uploads = Device().GetFrameStats().vertexBufferUploads;
    RunSkinningStep();
    EXPECT_LT(uploads, Device().GetFrameStats().vertexBufferUploads);
    DrawBuffer(renderer);
    ExpectSquareAt(0.54f, 0.04f, {{0.46f, -0.04f}});

    // Nothing changed: the skin job rewrites the vertices, no new upload.
    const int unchanged = Device().GetFrameStats().vertexBufferUploads;
    RunSkinningStep();
    EXPECT_EQ(unchanged, Device().GetFrameStats().vertexBufferUploads);

    LogCapture log;
    m_Meshes.clear();
    Object::DestroyLocked(&mesh);
    RunSkinningStep();
    EXPECT_TRUE(SkinnedMeshRenderer::GetFrameSkinnedRenderers().empty());
    Render(renderer);
    EXPECT_EQ(kBlackPixel, PixelAtClip(0.54f, 0.04f));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(SkinnedMeshRendererTest, RendererThatBecomesVisibleIsSkinnedAtItsFirstRender)
{
    Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 1, SameInfluences({1.0f}, {0}));
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{0.5f, 0, 0}});
    // Not visible yet: the frame's pass leaves it alone.
    RunSkinningStep();
    EXPECT_FALSE(renderer.IsInSkinnedList());
    EXPECT_EQ(nullptr, renderer.GetSkinnedVBO());

    BecomeVisible(renderer);
    Render(renderer);
    ExpectSquareAt(0.5f, 0.0f, {{0.0f, 0.0f}});

    // Seen again after the frame's pass ran: skinned with where the bone is now.
    RunSkinningStep();
    Bone(renderer, 0).SetPosition(Vector3f(-0.5f, 0, 0));
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(renderer.IsInSkinnedList());
    BecomeVisible(renderer);
    Render(renderer);
    ExpectSquareAt(-0.5f, 0.0f, {{0.5f, 0.0f}});
}

TEST_F(SkinnedMeshRendererTest, MeshWithoutSkinIsNotDrawnAndSaysWhy)
{
    Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 1, SameInfluences({1.0f}, {0}));
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{0.5f, 0, 0}});
    ASSERT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    BecomeVisible(renderer);
    LogCapture log;
    RunSkinningStep();
    EXPECT_EQ(0u, log.Count());
    Render(renderer);
    EXPECT_EQ(1u, log.CountContaining("SkinnedMeshRenderer requires a mesh with skinning information."));
    EXPECT_EQ(kBlackPixel, PixelAtClip(0.5f, 0.0f));
    EXPECT_EQ(kBlackPixel, PixelAtClip(0.0f, 0.0f));
}

TEST_F(SkinnedMeshRendererTest, SubsetIndicesWithoutARootSkinInTheGameObjectsFrame)
{
    Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 1, SameInfluences({1.0f}, {0}));
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{0.5f, 0.25f, 0}});
    Transform& own = TransformOf(*renderer.GetGameObjectPtr());
    own.SetPosition(Vector3f(-0.25f, 0, 0));
    renderer.SetSubsetIndex(0, 0);
    EXPECT_EQ(&own, renderer.GetSkinRoot());

    // Skinned relative to the game object, drawn at its matrix: the square
    // is where the bone is.
    BecomeVisible(renderer);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    UseGreenProgram(Matrix4x4f::identity);
    Device().SetWorldMatrix(renderer.GetTransformInfo().worldMatrix);
    renderer.Render(0, m_Program->GetChannels());
    ExpectSquareAt(0.5f, 0.25f, {{0.25f, 0.25f}, {0.0f, 0.0f}});
}

TEST_F(SkinnedMeshRendererTest, DrawBatchQueueDrawsASkinnedRendererAtOnceThroughItsOwnDraw)
{
    Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 1, SameInfluences({1.0f}, {0}));
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{0.5f, 0, 0}});
    BecomeVisible(renderer);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    UseGreenProgram(Matrix4x4f::identity);
    DrawBatchQueue queue;
    queue.Add(renderer, 0, m_Program->GetChannels(), Matrix4x4f::identity, kNoScaleTransform);
    EXPECT_EQ(0, queue.GetEntryCount());
    ExpectSquareAt(0.5f, 0.0f, {{0.0f, 0.0f}});
}

TEST_F(SkinnedMeshRendererTest, ClothPassSkinsIntoTheCopyAndHandsItToTheCloth)
{
    Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 1, SameInfluences({1.0f}, {0}));
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{0.5f, 0, 0}});
    TransformOf(*renderer.GetGameObjectPtr()).SetPosition(Vector3f(0.25f, 0, 0));
    RecordingCloth cloth;
    renderer.SetCloth(&cloth);
    BecomeVisible(renderer);
    EXPECT_TRUE(cloth.calls.empty());

    // While playing the regular pass leaves a clothed renderer to the cloth pass.
    RunSkinningStep();
    EXPECT_TRUE(SkinnedMeshRenderer::GetFrameSkinnedRenderers().empty());
    SkinnedMeshRenderer::RefreshSkinnedRenderers(false);
    ASSERT_EQ(1u, SkinnedMeshRenderer::GetFrameSkinnedRenderers().size());
    ASSERT_EQ(std::vector<std::string>{"vertices"}, cloth.calls);
    // World orientation: relative to the root's position only.
    EXPECT_NEAR(0.5f - 0.05f - 0.25f, cloth.firstPosition.x, 1e-6f);
    EXPECT_NEAR(-0.05f, cloth.firstPosition.y, 1e-6f);
    EXPECT_EQ(12, cloth.lastStride);
    EXPECT_EQ(4u * 12u, renderer.GetSkinnedVertexCopy().size());

    // The copy reaches the buffer once the cloth is done.
    SkinnedMeshRenderer::UploadClothVertexCopies();
    DrawBuffer(renderer);
    ExpectSquareAt(0.25f, 0.0f, {{0.5f, 0.0f}});

    // Out of sight the cloth may sleep; back in sight it wakes.
    renderer.RendererBecameInvisible();
    BecomeVisible(renderer);
    EXPECT_EQ((std::vector<std::string>{"vertices", "hidden", "shown"}), cloth.calls);

    // Outside play mode the regular pass skins it like any other.
    SetIsPlaying(false);
    RunSkinningStep();
    EXPECT_EQ(1u, SkinnedMeshRenderer::GetFrameSkinnedRenderers().size());
    SetIsPlaying(true);

    // A renderer destroyed between the cloth pass and the upload is not reached.
    SkinnedMeshRenderer::RefreshSkinnedRenderers(false);
    ASSERT_EQ(1u, SkinnedMeshRenderer::GetFrameSkinnedRenderers().size());
    renderer.SetCloth(nullptr);
    DestroyObjectImmediateChecked(&renderer, true);
    EXPECT_TRUE(SkinnedMeshRenderer::GetFrameSkinnedRenderers().empty());
    SkinnedMeshRenderer::UploadClothVertexCopies();
}

TEST_F(SkinnedMeshRendererTest, MeshWithVerticesInTwoStreamsIsNotSkinned)
{
    // The skin reads one interleaved stream: positions in stream 0 and uv0
    // in stream 1 would be read as one another.
    StreamInfo layout[kMaxVertexStreams];
    layout[0].Reset(kShaderChannelMaskVertex, kVertexStreamAlign);
    layout[1].Reset(kShaderChannelMaskTexCoord0, kVertexStreamAlign);
    layout[2].Reset(0, kVertexStreamAlign);
    layout[3].Reset(0, kVertexStreamAlign);
    Mesh& mesh = NewSkinnedSquare(0.0f, 0.0f, 1, SameInfluences({1.0f}, {0}));
    mesh.ResizeVertices(4, kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0, layout);
    std::vector<Vector3f> positions = SquareAround(0.0f, 0.0f);
    mesh.SetVertices(positions.data(), 4);
    ASSERT_EQ(12u, mesh.GetVertexData().GetStream(0).stride);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, {{0.5f, 0, 0}});
    BecomeVisible(renderer);

    LogCapture log;
    RunSkinningStep();
    EXPECT_TRUE(SkinnedMeshRenderer::GetFrameSkinnedRenderers().empty());
    EXPECT_EQ(1u, log.CountContaining("the mesh's vertices are not one interleaved stream"));
    Render(renderer);
    EXPECT_EQ(kBlackPixel, PixelAtClip(0.5f, 0.0f));
}
