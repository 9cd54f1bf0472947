#include "Runtime/Terrain/SplatMaterials.h"

#include "Runtime/Scripting/ScriptMapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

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
        if (m_BaseMapMaterial->GetTexture(MainTexName()) != nullptr)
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
            }
            if (material->HasProperty(MainTexName()))
                material->SetTexture(MainTexName(), splats.GetBasemap());
            // A fallback without four-splat support draws the base map in
            // this one pass.
            if (material->GetTag("SplatCount", false, "") != "4")
            {
                *count = pass + 1;
                return m_PassMaterials;
            }
        }
        material->SetTexture(ControlName(), pass < splatCount ? splats.GetAlphamapTexture(pass) : nullptr);
        const char name[] = {'_', 'S', 'p', 'l', 'a', 't', char('0' + i - 4 * pass), '\0'};
        SetupSplat(*material, name, i, *terrainData);
        previousPass = pass;
    }
    *count = previousPass + 1;
    return m_PassMaterials;
}

void SplatMaterials::SetupSplat(Material& material, const char* name, int i, TerrainData& terrainData)
{
    const FastPropertyName property(name);
    const std::vector<SplatPrototype>& prototypes = terrainData.GetSplatDatabase().GetSplatPrototypes();
    if (i >= (int)prototypes.size())
    {
        material.SetTexture(property, nullptr);
        return;
    }
    const SplatPrototype& splat = prototypes[i];
    material.SetTexture(property, splat.texture.Dereference());
    const Vector3f size = terrainData.GetHeightmap().GetSize();
    const Vector2f scale(size.x / splat.tileSize.x, size.z / splat.tileSize.y);
    // The offset counted in tiles.
    const Vector2f offset(scale.x * (splat.tileOffset.x / size.x), scale.y * (splat.tileOffset.y / size.z));
    material.SetTextureScale(property, scale);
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
