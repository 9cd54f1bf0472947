// Animations that play only while seen: by the renderers below them (the
// renderers' visibility calls back), and by bounds the scene tests against
// each camera's culling parameters.
#include "Support/LogCapture.h"
#include "tests/Runtime/Animation/AnimationTestContext.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A root object with an Animation and a child with a MeshRenderer are built afresh for a test, and
// a Scene is put in the manager table until the test ends. Renderer culling is driven by calling
// the renderer's visibility methods directly. Bounds culling goes through the scene, where
// PrepareCameraRender ages earlier sightings and CullScene records new ones. This callback accepts
// any node, so the outcome there rests on the layer mask and the planes. The result is read as the
// visible flag and as membership of the manager's update list.
bool AlwaysVisible(void*, const SceneNode&, const AABB&)
{
    return true;
}

class AnimationCullingTest : public AnimationPlayTest
{
protected:
    void SetUp() override
    {
        AnimationPlayTest::SetUp();
        // The scene enters the table before the game objects exist, so it can already be found
        // through the table when their components are created.
        m_Scene = static_cast<Orrex::Scene*>(
            Object::CreateByClassID(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kSceneIndex, m_Scene);
        const char* const rootComponents[] = {"Transform", "Animation", nullptr};
        const char* const childComponents[] = {"Transform", "MeshRenderer", nullptr};
        m_Root = &CreateGameObject("root", rootComponents);
        m_Child = &CreateGameObject("child", childComponents);
        // The renderer sits one level below the Animation, so finding it means searching the
        // hierarchy and not just the Animation's own object.
        m_Child->GetTransformComponent()->SetParent(m_Root->GetTransformComponent(), 0);
        m_Animation = static_cast<Animation*>(m_Root->QueryComponent(ClassID::Animation));
        // The component was added as MeshRenderer but is asked for as Renderer, which relies on
        // the lookup accepting a derived class.
        m_Renderer = static_cast<Renderer*>(m_Child->QueryComponent(ClassID::Renderer));
        m_Animation->AddClip(MakeClip(0.0f, 1.0f, {}), "bob");
        // States are built from the clips, so this has to follow AddClip.
        m_Animation->CreateStatesForClips();
    }
    void TearDown() override
    {
        // The table entry is cleared before the scene is destroyed, so no lookup can return a dead
        // object. The base class is torn down last, in the reverse order of SetUp.
        SetManagerInTable(kSceneIndex, nullptr);
        Object::DestroyLocked(m_Scene);
        AnimationPlayTest::TearDown();
    }

    static CullingParameters Parameters(uint32_t mask)
    {
        // Value-initialisation leaves the plane count at zero, so a caller that adds no planes
        // culls by the layer mask alone.
        CullingParameters parameters{};
        parameters.cullingMask = mask;
        return parameters;
    }

    Orrex::Scene* m_Scene = nullptr;
    Orrex::GameObject* m_Root = nullptr;
    Orrex::GameObject* m_Child = nullptr;
    Animation* m_Animation = nullptr;
    Renderer* m_Renderer = nullptr;
};

TEST_F(AnimationCullingTest, RendererCullingFollowsTheRenderersVisibility)
{
    m_Animation->SetCullingType(kCullByRenderers);
    ASSERT_EQ(1u, m_Animation->GetCullingRenderers().size());
    // The link runs both ways: the animation lists the renderer, and the renderer points back at
    // its animation.
    EXPECT_EQ(m_Animation, m_Renderer->GetCullingAnimation());
    EXPECT_FALSE(m_Animation->IsInManagerList()) << "nothing has been seen yet";

    m_Renderer->RendererBecameVisible();
    EXPECT_TRUE(m_Animation->GetVisible());
    EXPECT_TRUE(m_Animation->IsInManagerList());
    m_Renderer->RendererBecameInvisible();
    EXPECT_FALSE(m_Animation->GetVisible());
    EXPECT_FALSE(m_Animation->IsInManagerList());

    m_Animation->SetCullingType(kCullAlways);
    EXPECT_EQ(nullptr, m_Renderer->GetCullingAnimation()) << "leaving type 1 lets the renderers go";
    EXPECT_TRUE(m_Animation->GetCullingRenderers().empty());
}

TEST_F(AnimationCullingTest, ASecondAnimationOverWatchedRenderersTurnsItsCullingOff)
{
    m_Animation->SetCullingType(kCullByRenderers);
    std::string error;
    Animation* inner = static_cast<Animation*>(AddComponent(*m_Child, ClassID::Animation, nullptr, &error));
    ASSERT_NE(nullptr, inner) << error;
    inner->AddClip(MakeClip(0.0f, 1.0f, {}), "inner");
    inner->CreateStatesForClips();
    LogCapture log;
    inner->SetCullingType(kCullByRenderers);
    // The child's own renderer is already watched by the root's animation, so the second animation
    // finds it taken and falls back to kCullAlways instead of taking it over.
    EXPECT_EQ(kCullAlways, inner->GetCullingType());
    EXPECT_TRUE(log.Contains("Multiple visibility culling animations in the same hierarchy, animation culling for "
                             "animation component in child will be turned off."));
    EXPECT_EQ(m_Animation, m_Renderer->GetCullingAnimation());

    // A destroyed renderer leaves the watching animation's list.
    DestroyObjectImmediateChecked(m_Renderer, true);
    EXPECT_TRUE(m_Animation->GetCullingRenderers().empty());
}

TEST_F(AnimationCullingTest, BoundsCullingIsDecidedByEachCameraAndForgottenEachFrame)
{
    // Setting the bounds is enough to join the scene's cull list; no culling type is chosen first.
    m_Animation->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    ASSERT_TRUE(m_Animation->IsInSceneCullList());
    m_Root->GetTransformComponent()->SetLocalPosition(Vector3f(10, 0, 0));
    // The local centre (0, 0, 0) is carried along by the transform, so moving the root by 10 moves
    // the tested box by 10.
    EXPECT_EQ(Vector3f(10, 0, 0), m_Animation->GetWorldCullingBounds().m_Center);

    struct Case
    {
        const char* name;
        uint32_t mask;
        Plane plane;
        bool visible;
    };
    // The box reaches from x = 9 to x = 11. Against normal (1, 0, 0) with distance 0 it lies
    // wholly in front. With distance -20 even its nearest face gives 11 - 20 = -9, so it is
    // behind. The mask ~1u clears bit 0, the layer the root is on, and hides it although the plane
    // would let it pass.
    const Case cases[] = {
        {"in view", ~0u, Plane(Vector3f(1, 0, 0), 0.0f), true},
        {"behind the plane", ~0u, Plane(Vector3f(1, 0, 0), -20.0f), false},
        {"layer not drawn", ~1u, Plane(Vector3f(1, 0, 0), 0.0f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two preparations are needed to start from invisible: a sighting left by the case before
        // survives the first and is dropped by the second.
        m_Scene->PrepareCameraRender();
        m_Scene->PrepareCameraRender();
        ASSERT_FALSE(m_Animation->GetVisible());
        CullingParameters parameters = Parameters(c.mask);
        parameters.cullingPlanes[0] = c.plane;
        // The count says how many entries of the plane array are in use, so it has to be set along
        // with the plane.
        parameters.cullingPlaneCount = 1;
        m_Scene->CullScene(parameters, &AlwaysVisible, nullptr);
        EXPECT_EQ(c.visible, m_Animation->GetVisible());
        EXPECT_EQ(c.visible, m_Animation->IsInManagerList());
    }

    // Seen in one frame, it stays visible through the next camera set-up;
    // a frame nobody sees it makes it invisible.
    CullingParameters parameters = Parameters(~0u);
    m_Scene->CullScene(parameters, &AlwaysVisible, nullptr);
    m_Scene->PrepareCameraRender();
    EXPECT_TRUE(m_Animation->GetVisible());
    m_Scene->PrepareCameraRender();
    EXPECT_FALSE(m_Animation->GetVisible());

    m_Animation->SetCullingType(kCullAlways);
    EXPECT_FALSE(m_Animation->IsInSceneCullList());
}
} // namespace
