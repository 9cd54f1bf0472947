#include "Runtime/Terrain/SplatMaterials.h"

#include "Runtime/ShaderAssets/MaterialSavedProperties.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
const int kHiddenMaterialFlags = 13;
// Turned into IDs at first use.
FastPropertyName MainTexName()
{
    static const FastPropertyName name("_MainTex");
    return name;
}

FastPropertyName ControlName()
{
    static const FastPropertyName name("_Control");
    return name;
}

// "_Splat0" to "_Splat3"; names keep their IDs for the run.
FastPropertyName SplatName(int k)
{
    static const FastPropertyName names[4] = {FastPropertyName("_Splat0"), FastPropertyName("_Splat1"),
                                              FastPropertyName("_Splat2"), FastPropertyName("_Splat3")};
    return names[k];
}

// Setting a texture rebuilds its sheet entry; every frame asks for the same
// ones, so only a change is set.
void SetTextureIfChanged(Material& material, FastPropertyName name, Texture* texture)
{
    if (material.GetTexture(name) != texture)
        material.SetTexture(name, texture);
}

Shader* FindShaderNamed(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? DynamicObjectCast<Shader>(mapper->FindShader(name)) : nullptr;
}
} // namespace

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData)
    : m_TerrainData(terrainData), m_BaseShader(nullptr), m_FirstPassShader(nullptr), m_AddPassShader(nullptr),
      m_BaseMapMaterial(nullptr), m_ShadersLoaded(false), m_ReportedTooManySplats(false)
{
    std::fill(m_PassMaterials, m_PassMaterials + kMaxPasses, nullptr);
    std::fill(m_PassTakesFourSplats, m_PassTakesFourSplats + kMaxPasses, false);
}

SplatMaterials::~SplatMaterials()
{
    Cleanup();
}

void SplatMaterials::LoadShaders()
{
    // Looked up once per object; a name that does not resolve stays null.
    if (m_ShadersLoaded)
        return;
    m_ShadersLoaded = true;
    m_BaseShader = FindShaderNamed("Diffuse");
    m_FirstPassShader = FindShaderNamed("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    m_AddPassShader = FindShaderNamed("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
}

Material* SplatMaterials::CreateHiddenMaterial(Shader* shader)
{
    if (shader != nullptr)
        return Material::CreateMaterial(*shader, kHiddenMaterialFlags);
    // No shader: a copy of the shader-less plain material.
    return Material::CreateMaterialCopy(*Material::GetSharedPlainMaterial(), kHiddenMaterialFlags);
}

Material* SplatMaterials::GetBaseMapMaterial()
{
    LoadShaders();
    if (m_BaseMapMaterial != nullptr)
    {
        // A material without a "_MainTex" slot (its shader has none, or it
        // has no shader) never holds the base map: it is kept rather than
        // made anew on every call.
        const bool hasSlot = m_BaseMapMaterial->GetSavedProperties().m_TexEnvs.count(MainTexName()) != 0;
        if (m_BaseMapMaterial->GetTexture(MainTexName()) != nullptr || !hasSlot)
            return m_BaseMapMaterial;
        // Its base map was destroyed: made again for the current one.
        Object::Destroy(m_BaseMapMaterial);
        m_BaseMapMaterial = nullptr;
    }
    m_BaseMapMaterial = CreateHiddenMaterial(m_BaseShader);
    TerrainData* terrainData = m_TerrainData;
    if (terrainData != nullptr)
        m_BaseMapMaterial->SetTexture(MainTexName(), terrainData->GetSplatDatabase().GetBasemap());
    return m_BaseMapMaterial;
}

Material** SplatMaterials::GetSplatMaterials(int* count)
{
    TerrainData* terrainData = m_TerrainData;
    LoadShaders();
    SplatDatabase& splats = terrainData->GetSplatDatabase();
    const int splatCount = splats.SplatCount();
    int loopCount = std::max(splatCount, 1);
    if (loopCount > kMaxPasses * 4)
    {
        // The table has 32 passes; the layers past them are not drawn.
        if (!m_ReportedTooManySplats)
            ErrorString("Terrain has more than 128 splat layers; only the first 128 are drawn");
        m_ReportedTooManySplats = true;
        loopCount = kMaxPasses * 4;
    }

    int previousPass = -1;
    for (int i = 0; i < loopCount; ++i)
    {
        const int pass = i / 4;
        Material* material = m_PassMaterials[pass];
        if (pass != previousPass)
        {
            if (material == nullptr)
            {
                material = CreateHiddenMaterial(pass == 0 ? m_FirstPassShader : m_AddPassShader);
                // Later passes draw after earlier ones.
                material->SetCustomRenderQueue((material->GetRenderQueue() & Material::kQueueMask) + pass);
                m_PassMaterials[pass] = material;
                m_PassTakesFourSplats[pass] = material->GetTag("SplatCount", false, "") == "4";
            }
            if (material->HasProperty(MainTexName()))
                SetTextureIfChanged(*material, MainTexName(), splats.GetBasemap());
            // A fallback without four-splat support draws the base map in
            // this one pass.
            if (!m_PassTakesFourSplats[pass])
            {
                *count = pass + 1;
                return m_PassMaterials;
            }
        }
        SetTextureIfChanged(*material, ControlName(), pass < splatCount ? splats.GetAlphamapTexture(pass) : nullptr);
        SetupSplat(*material, SplatName(i - 4 * pass), i, *terrainData);
        previousPass = pass;
    }
    *count = previousPass + 1;
    return m_PassMaterials;
}

void SplatMaterials::SetupSplat(Material& material, FastPropertyName property, int i, TerrainData& terrainData)
{
    const std::vector<SplatPrototype>& prototypes = terrainData.GetSplatDatabase().GetSplatPrototypes();
    if (i >= (int)prototypes.size())
    {
        SetTextureIfChanged(material, property, nullptr);
        return;
    }
    const SplatPrototype& splat = prototypes[i];
    SetTextureIfChanged(material, property, splat.texture.Dereference());
    const Vector3f size = terrainData.GetHeightmap().GetSize();
    const Vector2f scale(size.x / splat.tileSize.x, size.z / splat.tileSize.y);
    // The offset counted in tiles.
    const Vector2f offset(scale.x * (splat.tileOffset.x / size.x), scale.y * (splat.tileOffset.y / size.z));
    if (material.GetTextureScale(property) != scale)
        material.SetTextureScale(property, scale);
    if (material.GetTextureOffset(property) != offset)
        material.SetTextureOffset(property, offset);
}

void SplatMaterials::Cleanup()
{
    for (Material*& material : m_PassMaterials)
    {
        Object::Destroy(material);
        material = nullptr;
    }
    Object::Destroy(m_BaseMapMaterial);
    m_BaseMapMaterial = nullptr;
}
