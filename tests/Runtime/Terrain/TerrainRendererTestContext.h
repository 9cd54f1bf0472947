#pragma once
// Terrain drawing on the recording device: a render manager with a 480 x 320
// window, a script mapper holding the splat pass shaders (written here, with
// or without their "SplatCount" tag), terrain data made in code and cameras.

#include "CameraTestContext.h"
#include "TerrainDataTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <string>

class TerrainRendererTest : public TerrainDataTest
{
protected:
    void SetUp() override
    {
        TerrainDataTest::SetUp();
        m_RenderManager = Object::CreateByClassID(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInTable(kRenderManagerIndex, m_RenderManager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        m_Mapper = Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInTable(kScriptMapperIndex, m_Mapper);
    }
    void TearDown() override
    {
        TerrainDataTest::TearDown();
        SetManagerInTable(kScriptMapperIndex, nullptr);
        Object::DestroyLocked(m_Mapper);
        SetManagerInTable(kRenderManagerIndex, nullptr);
        Object::DestroyLocked(m_RenderManager);
    }
    // A pass shader of that name taking four splats (or, without the tag, a
    // fallback with only the base map), found by the script mapper.
    Shader& AddShader(const std::string& name, bool splatCountTag = true, const std::string& queue = "Geometry-100")
    {
        const std::string tags = "Tags { \"Queue\" = \"" + queue + "\"" + (splatCountTag ? " \"SplatCount\" = \"4\"" : "") + " }";
        const std::string properties =
            splatCountTag ? "_Control (\"C\", 2D) = \"red\" {} _Splat0 (\"0\", 2D) = \"white\" {} _Splat1 (\"1\", 2D) = "
                            "\"white\" {} _Splat2 (\"2\", 2D) = \"white\" {} _Splat3 (\"3\", 2D) = \"white\" {} "
                          : "";
        Shader* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetScript("Shader \"" + name + "\" { Properties { " + properties +
                          "_MainTex (\"B\", 2D) = \"white\" {} } SubShader { " + tags +
                          " Pass { SetTexture [_MainTex] { combine texture } } } }");
        shader->PostLoad(4);
        GetScriptMapper().AddShader(shader->GetInstanceID(), shader->GetName());
        m_Objects.push_back(shader);
        return *shader;
    }
    void AddSplatShaders()
    {
        AddShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
        AddShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    }
    // n splats of small solid textures, tile size (15, 15).
    void SetSplats(TerrainData& data, int n)
    {
        std::vector<SplatPrototype> splats((size_t)n);
        for (int i = 0; i < n; ++i)
            splats[(size_t)i].texture = &NewTexture(4, 4, ColorRGBA32(uint8_t(i * 7), 100, 50, 255));
        data.GetSplatDatabase().SetSplatPrototypes(splats);
    }
    Camera& NewCameraAt(const Vector3f& position)
    {
        Orrex::GameObject& gameObject = GameObjectTestContext::NewGameObject("Camera");
        Camera& camera = static_cast<Camera&>(GameObjectTestContext::Add(gameObject, ClassID::Camera));
        GameObjectTestContext::TransformOf(gameObject).SetPosition(position);
        return camera;
    }

    Object* m_RenderManager = nullptr;
    Object* m_Mapper = nullptr;
};
