// The splat pass materials and the base-map material of a terrain.
#include "TerrainRendererTestContext.h"

#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Support/LogCapture.h"

namespace
{
// Follows splat layers from the database into materials: layer n goes to pass n / 4, slot n % 4,
// together with the alphamap of that pass. SplatMaterials finds its shaders by name, so tests that
// need them add them before asking for materials. It keeps the materials between calls and owns
// them, so pointers from an earlier call end with Cleanup or with a replacement. This helper reads
// back the texture that a property holds.
Texture* TextureOf(Material& material, const char* name)
{
    return material.GetTexture(FastPropertyName(name));
}

class SplatMaterialsTest : public TerrainRendererTest
{
};
} // namespace

TEST_F(SplatMaterialsTest, WithoutSplatsOnePassDrawsNothingButTheBaseMap)
{
    AddSplatShaders();
    TerrainData& data = NewData();
    // Braces are needed: with parentheses this line would declare a function that takes a
    // reference named data.
    SplatMaterials splats{PPtr<TerrainData>(&data)};
    // Starts at -1 so that a count that was never written is noticed.
    int count = -1;
    Material** materials = splats.GetSplatMaterials(&count);
    ASSERT_EQ(1, count);
    ASSERT_NE(nullptr, materials[0]);
    // The entry after the last pass is null, so the array can also be walked without the count.
    EXPECT_EQ(nullptr, materials[1]);
    EXPECT_EQ(nullptr, TextureOf(*materials[0], "_Control"));
    EXPECT_EQ(nullptr, TextureOf(*materials[0], "_Splat0"));
    EXPECT_EQ(13, materials[0]->GetHideFlags());
}

TEST_F(SplatMaterialsTest, FiveSplatsMakeTwoPassesQueuedOneAfterTheOther)
{
    Shader& first = AddShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    Shader& add = AddShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    TerrainData& data = NewData();
    // One layer more than a pass holds, the smallest number that needs the add pass.
    SetSplats(data, 5);
    SplatMaterials splats{PPtr<TerrainData>(&data)};
    int count = -1;
    Material** materials = splats.GetSplatMaterials(&count);
    ASSERT_EQ(2, count);
    Material& pass0 = *materials[0];
    Material& pass1 = *materials[1];
    EXPECT_EQ(&first, pass0.GetShader());
    EXPECT_EQ(&add, pass1.GetShader());
    const std::vector<SplatPrototype>& prototypes = data.GetSplatDatabase().GetSplatPrototypes();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(prototypes[(size_t)k].texture.Dereference(),
                  TextureOf(pass0, ("_Splat" + std::to_string(k)).c_str())) << k;
    // Layer 4 is pass 4 / 4 = 1, slot 4 % 4 = 0.
    EXPECT_EQ(prototypes[4].texture.Dereference(), TextureOf(pass1, "_Splat0"));
    // Slots past the last layer stay empty and do not repeat an earlier splat.
    for (const char* none : {"_Splat1", "_Splat2", "_Splat3"})
        EXPECT_EQ(nullptr, TextureOf(pass1, none)) << none;
    EXPECT_EQ(data.GetSplatDatabase().GetAlphamapTexture(0), TextureOf(pass0, "_Control"));
    EXPECT_EQ(data.GetSplatDatabase().GetAlphamapTexture(1), TextureOf(pass1, "_Control"));
    // The shader's queue plus the pass, set as by a script (top bit).
    EXPECT_EQ(int(1900 | Material::kCustomQueueBit), pass0.GetRenderQueueWord());
    // One above the first pass, so that the add pass is drawn after it.
    EXPECT_EQ(int(1901 | Material::kCustomQueueBit), pass1.GetRenderQueueWord());

    // Asked again: the same materials, their queues kept.
    EXPECT_EQ(&pass0, splats.GetSplatMaterials(&count)[0]);
    // The pass number must not be added to a queue that already has it, or each call would move
    // this pass on by one, next to 1902.
    EXPECT_EQ(int(1901 | Material::kCustomQueueBit), pass1.GetRenderQueueWord());
}

TEST_F(SplatMaterialsTest, AFirstPassShaderWithoutSplatCountDrawsTheBaseMapInOnePass)
{
    // With false the shader lacks the splat properties. Six layers would otherwise take two
    // passes, but a shader that cannot blend splats gets the finished base map once.
    AddShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", false);
    AddShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    TerrainData& data = NewData();
    SetSplats(data, 6);
    SplatMaterials splats{PPtr<TerrainData>(&data)};
    int count = -1;
    Material** materials = splats.GetSplatMaterials(&count);
    EXPECT_EQ(1, count);
    EXPECT_EQ(nullptr, materials[1]);
    EXPECT_EQ(data.GetSplatDatabase().GetBasemap(), TextureOf(*materials[0], "_MainTex"));
    EXPECT_FALSE(materials[0]->HasProperty(FastPropertyName("_Splat0")));
}

TEST_F(SplatMaterialsTest, TilingIsCountedInTilesOverTheTerrain)
{
    AddSplatShaders();
    TerrainData& data = NewData();
    data.GetHeightmap().SetSize(Vector3f(150, 10, 60));
    std::vector<SplatPrototype> prototypes(1);
    prototypes[0].texture = &NewTexture(4, 4, ColorRGBA32(1, 2, 3, 255));
    prototypes[0].tileSize = Vector2f(15, 15);
    prototypes[0].tileOffset = Vector2f(30, 3);
    data.GetSplatDatabase().SetSplatPrototypes(prototypes);
    SplatMaterials splats{PPtr<TerrainData>(&data)};
    int count = 0;
    Material& pass0 = *splats.GetSplatMaterials(&count)[0];
    const Vector2f scale = pass0.GetTextureScale(FastPropertyName("_Splat0"));
    const Vector2f offset = pass0.GetTextureOffset(FastPropertyName("_Splat0"));
    // Terrain size over tile size: 150 / 15 = 10 across and 60 / 15 = 4 along z. The height of 10
    // plays no part.
    EXPECT_FLOAT_EQ(10.0f, scale.x);
    EXPECT_FLOAT_EQ(4.0f, scale.y);
    // The offset is counted in tiles as well: 30 / 15 = 2 and 3 / 15 = 0.2.
    EXPECT_FLOAT_EQ(2.0f, offset.x);
    EXPECT_FLOAT_EQ(0.2f, offset.y);
}

TEST_F(SplatMaterialsTest, ADestroyedBaseMapGetsANewBaseMapMaterial)
{
    AddShader("Diffuse", false);
    TerrainData& data = NewData();
    SetSplats(data, 1);
    data.GetSplatDatabase().UploadBasemap();
    SplatMaterials splats{PPtr<TerrainData>(&data)};
    Material* material = splats.GetBaseMapMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(data.GetSplatDatabase().GetBasemap(), TextureOf(*material, "_MainTex"));
    // While it holds the current base map, the material is kept.
    EXPECT_EQ(material, splats.GetBaseMapMaterial());

    material->SetTexture(FastPropertyName("_MainTex"), nullptr); // what a destroyed base map leaves
    // The id is compared and not the pointer, since a new material may be given the address of the
    // destroyed one.
    const int oldID = material->GetInstanceID();
    Material* replaced = splats.GetBaseMapMaterial();
    EXPECT_FALSE(Object::InstanceIDExists(oldID));
    EXPECT_EQ(data.GetSplatDatabase().GetBasemap(), TextureOf(*replaced, "_MainTex"));
}

TEST_F(SplatMaterialsTest, MoreThan128SplatsDrawTheFirst32PassesAndSaySoOnce)
{
    AddSplatShaders();
    TerrainData& data = NewData();
    // One more than 32 passes of 4 layers can draw.
    SetSplats(data, 129);
    SplatMaterials splats{PPtr<TerrainData>(&data)};
    LogCapture log;
    int count = 0;
    Material** materials = splats.GetSplatMaterials(&count);
    EXPECT_EQ(32, count);
    EXPECT_NE(nullptr, materials[31]);
    const std::vector<SplatPrototype>& prototypes = data.GetSplatDatabase().GetSplatPrototypes();
    // The last layer drawn: 127 = 31 * 4 + 3, so pass 31, slot 3.
    EXPECT_EQ(prototypes[127].texture.Dereference(), TextureOf(*materials[31], "_Splat3"));
    // Asked a second time to show that the warning is not repeated with every call.
    splats.GetSplatMaterials(&count);
    EXPECT_EQ(32, count);
    EXPECT_EQ(1u, log.CountContaining("Terrain has more than 128 splat layers; only the first 128 are drawn"));
}

TEST_F(SplatMaterialsTest, UnknownShadersMakeMaterialsWithoutAShaderAndCleanupDestroysThem)
{
    // No shader was added, so the lookups by name find nothing and the materials are made without
    // one.
    TerrainData& data = NewData();
    SplatMaterials splats{PPtr<TerrainData>(&data)};
    int count = 0;
    Material* pass0 = splats.GetSplatMaterials(&count)[0];
    Material* base = splats.GetBaseMapMaterial();
    ASSERT_NE(nullptr, pass0);
    EXPECT_FALSE(pass0->HasShader());
    // Without "_MainTex" it never holds the base map, and is kept.
    EXPECT_EQ(base, splats.GetBaseMapMaterial());
    // Ids are noted while the materials are alive; Cleanup destroys both, and the pointers must
    // not be used after it.
    const int passID = pass0->GetInstanceID(), baseID = base->GetInstanceID();
    splats.Cleanup();
    EXPECT_FALSE(Object::InstanceIDExists(passID));
    EXPECT_FALSE(Object::InstanceIDExists(baseID));
}
