// The projector over the recording device: its queue, clip planes and
// matrices, and which renderer subsets it draws again for a camera at
// (0, 0, -10) looking along +z.
#include "RendererTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Projector/Projector.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <string>
#include <vector>

using namespace GameObjectTestContext;

namespace
{
// Records the subsets it is asked to draw.
class SubsetRenderer : public BoxRenderer
{
public:
    // The list keeps the order of the calls, so comparing it with an expected vector checks both
    // which subsets were drawn and that none was drawn twice.
    void Render(int subset, const ChannelAssigns&) override { drawn.push_back(subset); }
    std::vector<int> drawn;
};

// Sets up a recording device and a current camera for each test, and builds projectors, materials
// and target renderers on request. Materials are remembered here because TearDown destroys them
// itself, together with their shaders.
class ProjectorTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetGfxDevice(&m_Device);
        m_Camera = &NewCamera("camera");
        TransformOf(*m_Camera->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -10));
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        // The current camera is cleared before the world is reset, so the render manager is not
        // left pointing at a camera that the reset may destroy.
        GetRenderManager().SetCurrentCamera(nullptr);
        GameObjectTestContext::ResetWorld();
        for (Material* m : m_Materials)
        {
            // The shader is reached through its material, so the pointer has to be read before the
            // material is destroyed.
            Shader* shader = m->GetShader();
            Object::DestroyLocked(m);
            Object::DestroyLocked(shader);
        }
        RendererTest::TearDown();
        // The device is a member of this fixture and dies with it, so the global pointer is
        // cleared last, once nothing in the teardown needs a device any more.
        SetGfxDevice(nullptr);
    }
    // Builds a one-pass shader as text and makes a material from it. A null queue leaves the
    // "Queue" tag out altogether, so the shader's default applies; "Geometry" gives Tags { "Queue"
    // = "Geometry" }.
    Material* NewMaterial(const char* queue, bool ignoreProjector = false)
    {
        std::string text = std::string("Shader \"Test/Projected\" { SubShader { Tags { ") +
                           (queue != nullptr ? std::string("\"Queue\" = \"") + queue + "\" " : "") +
                           (ignoreProjector ? "\"IgnoreProjector\" = \"true\" " : "") +
                           "} Pass { Color (1,0,1,1) } } }";
        Material* m = Material::CreateFromShaderText(text, 0);
        EXPECT_NE(nullptr, m);
        m_Materials.push_back(m);
        return m;
    }
    // An orthographic projector at (0, 0, -5) looking along +z, size 1.
    Projector& NewProjector(Material* material)
    {
        Orrex::GameObject& gameObject = NewGameObject("projector");
        TransformOf(gameObject).SetPosition(Vector3f(0, 0, -5));
        Projector& projector = static_cast<Projector&>(Add(gameObject, ClassID::Projector));
        projector.SetOrthographic(true);
        projector.SetOrthographicSize(1.0f);
        // Measured from z = -5, the planes at 0.1 and 20 lie at z = -4.9 and z = 15, the depths
        // the matrix test samples.
        projector.SetNearClipPlane(0.1f);
        projector.SetFarClipPlane(20.0f);
        projector.SetMaterial(material);
        // Switching off and on runs the enabling step again, now with the material and the clip
        // planes in place.
        projector.SetEnabled(false);
        projector.SetEnabled(true);
        return projector;
    }
    // Builds a renderer by hand, since Add creates components by class ID and this type is
    // declared only here. The instance ID, the attachment, Reset and PostLoad are therefore done
    // explicitly.
    SubsetRenderer& NewTarget(const Vector3f& position, std::vector<Material*> materials, int layer = 0)
    {
        Orrex::GameObject& gameObject = NewGameObject("target");
        gameObject.SetLayer(layer);
        TransformOf(gameObject).SetPosition(position);
        SubsetRenderer* renderer = ORREX_NEW(SubsetRenderer, kMemBaseObject)();
        Object::AssignRuntimeInstanceID(renderer);
        gameObject.AddComponentInternal(renderer);
        renderer->Reset();
        renderer->PostLoad(0);
        // The slots are made before they are filled. A material's slot is also the subset index
        // that Render later receives.
        renderer->SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(int(i), materials[i]);
        // Comes after the position and the materials are set, so that the update sees their final
        // values before a projector looks for targets.
        Renderer::UpdateAllRenderers();
        return *renderer;
    }
    // Searches the render manager's pairs of queue and renderable. The result is -1 when the
    // projector is not registered, which lets a test check for absence too.
    int QueueOf(const Projector& projector) const
    {
        for (const auto& entry : GetRenderManager().GetRenderables())
            if (entry.second == &projector)
                return entry.first;
        return -1;
    }
    RecordingGfxDevice m_Device;
    Camera* m_Camera = nullptr;
    std::vector<Material*> m_Materials;
};

// Compares one component at a time, so a failure shows which axis is off.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST_F(ProjectorTest, TheQueueComesFromTheMaterialWithTheOpaqueQueueMovedOn)
{
    // An opaque material and no material at all both give 2501, while the transparent queue below
    // keeps its own 3000.
    EXPECT_EQ(2501, QueueOf(NewProjector(NewMaterial("Geometry"))));
    EXPECT_EQ(2501, QueueOf(NewProjector(nullptr)));
    EXPECT_EQ(3000, QueueOf(NewProjector(NewMaterial("Transparent"))));
    Projector& disabled = NewProjector(nullptr);
    // Disabling takes the projector out of the render manager's list, so the lookup falls through
    // to -1.
    disabled.SetEnabled(false);
    EXPECT_EQ(-1, QueueOf(disabled));
}

TEST_F(ProjectorTest, PerspectiveClipPlanesAreClamped)
{
    Projector& projector = NewProjector(nullptr);
    projector.SetOrthographic(false);
    float nearPlane, farPlane;
    // A perspective near plane of zero is raised to 0.01.
    projector.SetNearClipPlane(0.0f);
    projector.GetEffectiveClipPlanes(nearPlane, farPlane);
    EXPECT_EQ(0.01f, nearPlane);
    projector.SetNearClipPlane(0.1f);
    // The far plane is now in front of the near plane. In perspective it is pushed to 0.01 beyond
    // it: 0.1 + 0.01 = 0.11, a sum compared with a tolerance for rounding.
    projector.SetFarClipPlane(0.005f);
    projector.GetEffectiveClipPlanes(nearPlane, farPlane);
    EXPECT_FLOAT_EQ(0.11f, farPlane);
    // The clamping belongs to perspective alone: the same far plane of 0.005 comes back unchanged
    // here, although it is still smaller than the near plane.
    projector.SetOrthographic(true);
    projector.GetEffectiveClipPlanes(nearPlane, farPlane);
    EXPECT_EQ(0.005f, farPlane);
}

TEST_F(ProjectorTest, TheMatricesMapTheFrustumToTextureDistanceAndClipRanges)
{
    Projector& projector = NewProjector(nullptr);
    Matrix4x4f uv, distance, clip;
    projector.ComputeMatrices(uv, distance, clip);
    // On the axis at near and at far.
    EXPECT_NEAR(0.0f, clip.MultiplyPoint3(Vector3f(0, 0, -4.9f)).x, 1e-5f);
    // The far plane is at -5 + 20 = 15, where both the clip and the distance coordinate reach 1.
    EXPECT_NEAR(1.0f, clip.MultiplyPoint3(Vector3f(0, 0, 15.0f)).x, 1e-5f);
    EXPECT_NEAR(1.0f, distance.MultiplyPoint3(Vector3f(0, 0, 15.0f)).x, 1e-5f);
    // The frustum's corners map to the corners of the texture.
    ExpectNear(Vector3f(0.5f, 0.5f, 0), Vector3f(uv.MultiplyPoint3(Vector3f(0, 0, 0)).x,
                                                uv.MultiplyPoint3(Vector3f(0, 0, 0)).y, 0));
    // An orthographic size of 1 is half the extent, so x and y from -1 to 1 map to 0 to 1: u = 0.5
    // + x / 2 gives 1 at x = 1.
    EXPECT_NEAR(1.0f, uv.MultiplyPoint3(Vector3f(1, 1, 0)).x, 1e-5f);
    EXPECT_NEAR(0.0f, uv.MultiplyPoint3(Vector3f(-1, -1, 0)).y, 1e-5f);
}

TEST_F(ProjectorTest, TaggedSubsetsAndIgnoredLayersReceiveNothing)
{
    Material* projected = NewMaterial("Geometry");
    Material* plain = NewMaterial(nullptr);
    Material* tagged = NewMaterial(nullptr, true);
    Projector& projector = NewProjector(projected);
    // Subset 0 carries the IgnoreProjector tag and subset 1 does not, so just index 1 may be
    // recorded. The test is made per subset, not per renderer.
    SubsetRenderer& mixed = NewTarget(Vector3f(0, 0, 0), {tagged, plain});
    SubsetRenderer& ignored = NewTarget(Vector3f(0.5f, 0, 0), {plain}, 3);
    // At x = 8 this target is well outside the frustum, which reaches from -1 to 1.
    SubsetRenderer& outside = NewTarget(Vector3f(8, 0, 0), {plain});
    // The value is a bit mask by layer number, so bit 3 shuts out the target on layer 3 although
    // it lies inside the frustum.
    projector.SetIgnoreLayers(1u << 3);
    projector.RenderRenderable(*m_Camera);
    EXPECT_EQ((std::vector<int>{1}), mixed.drawn);
    EXPECT_TRUE(ignored.drawn.empty());
    EXPECT_TRUE(outside.drawn.empty());

    // A camera that culls the projector's layer skips it entirely.
    mixed.drawn.clear();
    // Only the projector moves to layer 4. The mixed target stays on layer 0, which the camera
    // still sees, so an empty list must come from the projector's own layer.
    projector.GetGameObjectPtr()->SetLayer(4);
    m_Camera->SetCullingMask(~(1u << 4));
    projector.RenderRenderable(*m_Camera);
    EXPECT_TRUE(mixed.drawn.empty());
}

TEST_F(ProjectorTest, OldFieldNamesAreRegistered)
{
    RegisterClassNameConversions(); // as start-up does
    const FieldNameConversions& renames = GetFieldNameConversions();
    // The table is keyed by class and current field name, and holds the set of old names still
    // accepted for that field.
    const auto orthographic = renames.find(ClassAndFieldName("Projector", "m_Orthographic"));
    // Stops the test here if the key is missing, since the next line dereferences the iterator.
    ASSERT_NE(renames.end(), orthographic);
    EXPECT_EQ(1u, orthographic->second.count("m_IsOrthoGraphic"));
    const auto size = renames.find(ClassAndFieldName("Projector", "m_OrthographicSize"));
    ASSERT_NE(renames.end(), size);
    EXPECT_EQ(1u, size->second.count("m_OrthoGraphicSize"));
}
