#pragma once
// GUI elements on game objects over the recording device (chunks kept),
// with a text font, a plain material and the GUI texture shader made from
// content/Internal-GUITexture.shader; the element registry starts empty.

#include "FontTestContext.h"
#include "ShaderAssetTestContext.h"

#include "Runtime/RenderLayers/GUILayer.h"
#include "Runtime/RenderLayers/GUIText.h"
#include "Runtime/RenderLayers/GUITexture.h"
#include "Runtime/Transform/Transform.h"
#include "Support/TestPaths.h"

#include <fstream>
#include <sstream>

class GUITest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        GUILayer::InitializeClass();
        GetGUIElementRegistry().ApplyPendingChanges();
        ASSERT_TRUE(GetGUIElementRegistry().GetElements().empty());
        Device().SetKeepChunks(true);
        std::ifstream file(TestPath(ORREX_GUI_TEXTURE_SHADER));
        std::stringstream text;
        text << file.rdbuf();
        m_GUIMaterial = &ShaderAssetTestContext::NewMaterial(text.str());
        SetGUITextureShader(*m_GUIMaterial->GetShader());
    }
    void TearDown() override
    {
        GameObjectTestContext::ResetWorld();
        GetGUIElementRegistry().ApplyPendingChanges();
        GUITexture::CleanupClass();
        ShaderAssetTestContext::DestroyShaderAssets();
        FontTest::TearDown();
    }
    // On its own game object at (x, y, z) with scale (sx, sy, 1).
    template<class T>
    T& NewElement(int classID, const Vector3f& position, const Vector2f& scale = Vector2f(1.0f, 1.0f))
    {
        Orrex::GameObject& gameObject = NewGameObject("element");
        TransformOf(gameObject).SetLocalPosition(position);
        TransformOf(gameObject).SetLocalScale(Vector3f(scale.x, scale.y, 1.0f));
        return static_cast<T&>(Add(gameObject, classID));
    }
    // Covers exactly rect in camera pixels.
    GUITexture& NewTextureRect(const Rectf& rect, float z)
    {
        GUITexture& element = NewElement<GUITexture>(ClassID::GUITexture, Vector3f(0, 0, z), Vector2f(0, 0));
        element.SetPixelInset(rect);
        return element;
    }
    Orrex::Material& GUIMaterial() { return *m_GUIMaterial; }

private:
    Orrex::Material* m_GUIMaterial = nullptr;
};
