/*
 * Sets up a scene and draws flat coloured quads into it, so that a test can compare the pixels it
 * reads back with expected colours. The fixture puts its own scene and script mapper in the
 * manager table before a test body runs. A test then makes a material, hands it to a quad, adds a
 * camera and checks pixels against a tolerance. Materials are collected as they are made, and
 * teardown destroys them once the world has been reset.
 */
#pragma once
// Quads in a scene on the real OpenGL ES 2.0 device: each quad a renderer
// drawing one colour, cameras clearing to black, a script mapper for the
// built-in shaders a test registers; read back with glReadPixels.

#include "CameraGLES20TestContext.h"
#include "RendererTestContext.h"

#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/TextAssets/ScriptMapper.h"

#include <cstdio>
#include <string>
#include <vector>

// A 2 x 2 quad in its local xy plane.
class ColorQuadRenderer : public BoxRenderer
{
public:
    // The box spans the corners at -1 and 1 in x and y; the 0.05 gives the flat quad some depth.
    ColorQuadRenderer() { box = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.05f)); }
    void Render(int, const ChannelAssigns&) override
    {
        GfxDevice& device = GetGfxDevice();
        device.ImmediateBegin(kPrimitiveQuads);
        // Clockwise as seen from negative z, the side the normal points to, so an unrotated quad
        // faces a camera looking along positive z.
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
        {
            device.ImmediateNormal(0, 0, -1);
            device.ImmediateVertex(c[0], c[1], 0);
        }
        device.ImmediateEnd();
    }
};


class SceneQuadsGLES20Test : public CameraGLES20Test
{
protected:
    void SetUp() override
    {
        CameraGLES20Test::SetUp();
        CreateRenderBufferManager();
        scene = static_cast<Orrex::Scene*>(Object::CreateByClassID(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kSceneIndex, scene);
        mapper = Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInTable(kScriptMapperIndex, mapper);
    }
    void TearDown() override
    {
        GameObjectTestContext::ResetWorld();
        for (Material* m : materials)
        {
            // Read the shader before its material goes. Each material must have a shader of its
            // own, because this loop destroys one shader per material.
            Shader* shader = m->GetShader();
            Object::DestroyLocked(m);
            Object::DestroyLocked(shader);
        }
        DestroyRenderBufferManager();
        // The table slot is cleared first so that it never points at a destroyed object.
        SetManagerInTable(kScriptMapperIndex, nullptr);
        Object::DestroyLocked(mapper);
        SetManagerInTable(kSceneIndex, nullptr);
        Object::DestroyLocked(scene);
        CameraGLES20Test::TearDown();
    }
    Material* NewMaterial(const std::string& text)
    {
        Material* m = Material::CreateFromShaderText(text, 0);
        EXPECT_NE(nullptr, m);
        materials.push_back(m);
        return m;
    }
    Material* ColorMaterial(float r, float g, float b)
    {
        char text[256];
        // Lighting Off leaves the colour unshaded, and Cull Off keeps a quad visible when rotated
        // to show its back. For 1, 0.5, 0 the text reads "Color (1, 0.5, 0, 1)".
        std::snprintf(text, sizeof(text),
                      "Shader \"Test/Color\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Cull Off "
                      "Lighting Off Color (%g, %g, %g, 1) } } }",
                      r, g, b);
        return NewMaterial(text);
    }
    ColorQuadRenderer& NewQuad(const Vector3f& position, const Quaternionf& rotation, Material* material)
    {
        Orrex::GameObject& gameObject = NewGameObject("Quad");
        // Built directly, not through a ClassID, so the instance ID, attachment, Reset and
        // PostLoad are done by hand here.
        ColorQuadRenderer* renderer = ORREX_NEW(ColorQuadRenderer, kMemBaseObject)();
        Object::AssignRuntimeInstanceID(renderer);
        gameObject.AddComponentInternal(renderer);
        renderer->Reset();
        renderer->PostLoad(0);
        TransformOf(gameObject).SetPosition(position);
        TransformOf(gameObject).SetRotation(rotation);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material);
        return *renderer;
    }
    Camera& NewCameraAt(const Vector3f& position)
    {
        Orrex::GameObject& gameObject = NewGameObject("Camera");
        TransformOf(gameObject).SetPosition(position);
        Camera& camera = static_cast<Camera&>(Add(gameObject, ClassID::Camera));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        return camera;
    }

    Orrex::Scene* scene = nullptr;
    Object* mapper = nullptr;
    // Filled by NewMaterial and destroyed in TearDown; tests must not destroy these themselves.
    std::vector<Material*> materials;
};

// Each channel may differ by up to the tolerance, inclusive: 128 with tolerance 2 accepts 126 to
// 130. Alpha is not compared.
inline void ExpectNear(int r, int g, int b, const Pixel& p, int tolerance)
{
    SCOPED_TRACE(testing::Message() << "pixel " << p);
    EXPECT_NEAR(r, p.r, tolerance);
    EXPECT_NEAR(g, p.g, tolerance);
    EXPECT_NEAR(b, p.b, tolerance);
}
