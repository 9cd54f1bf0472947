// Materials on the recording device: the default shader, the render queue
// word, the saved properties against the sheet, colour spaces, instances,
// derived caches, the stored form, and the immediate mesh drawing around a
// material's pass.

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "ShaderAssetTestContext.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

#include <climits>
#include <cmath>
#include <cstring>

using Orrex::Material;

namespace
{
// Has one property of each saved kind, a colour, a float and a texture, plus a queue tag, so most
// tests can share it.
const char kColorShader[] = "Shader \"Tinted\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) _Shine "
                            "(\"Shine\", Range(0, 1)) = 0.5 _MainTex (\"Tex\", 2D) = \"white\" {} } SubShader { "
                            "Tags { \"Queue\" = \"Transparent\" } Pass { SetTexture [_MainTex] { constantColor "
                            "[_Color] combine texture * constant } } } }";

// Adds one to a counter when it is destroyed, which shows when a material drops its caches. The
// counter belongs to the test and has to outlive the object.
class CountedCache : public ThreadSharedObject
{
public:
    explicit CountedCache(int* destroyed) : m_Destroyed(destroyed) {}
    ~CountedCache() override { ++*m_Destroyed; }

private:
    int* m_Destroyed;
};

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares bits, so even 0 and -0 differ. That suits matrices that are expected to be put
    // back, not computed again.
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

// Switches the global colour space for a scope and puts the old one back at its end, also when a
// failed assertion leaves the test early.
class ScopedColorSpace
{
public:
    // The member initializer reads the active space before the body changes it; the other way
    // round the destructor would restore the wrong one.
    explicit ScopedColorSpace(int space) : m_Previous(GetActiveColorSpace()) { SetActiveColorSpace(space); }
    ~ScopedColorSpace() { SetActiveColorSpace(m_Previous); }

private:
    int m_Previous;
};
} // namespace

class MaterialTest : public ShaderAssetTest
{
protected:
    // Goes through CreateMaterial, so the saved properties start out filled from the shader's
    // defaults.
    Material& NewMaterialFor(Shader& shader) { return *Material::CreateMaterial(shader, 0); }
    // Makes a bare material by class ID. It has no shader of its own, so GetShader answers with
    // the default one.
    Material& NewPlainMaterial()
    {
        Material* material =
            static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        material->Reset();
        return *material;
    }
};

TEST_F(MaterialTest, MaterialsWithoutAShaderShareTheOneDefaultShader)
{
    Material& first = NewPlainMaterial();
    Material& second = NewPlainMaterial();
    EXPECT_FALSE(first.HasShader());
    EXPECT_EQ(first.GetShader(), second.GetShader());
    EXPECT_EQ(Shader::GetDefault(), first.GetShader());
    EXPECT_EQ(13, first.GetShader()->GetHideFlags());
    EXPECT_FALSE(first.GetShader()->IsSupported());
    EXPECT_EQ(1, first.GetPassCount());
    // The default shader is not supported, yet its pass must still give channels so that such a
    // material can be drawn.
    EXPECT_NE(nullptr, first.SetPass(0));
}

TEST_F(MaterialTest, CreatingFromAShaderFillsTheSavedPropertiesWithItsDefaults)
{
    Shader& shader = NewShader(kColorShader);
    Material& material = NewMaterialFor(shader);
    EXPECT_STREQ("Tinted", material.GetName());
    const OrrexPropertySheet& saved = material.GetSavedProperties();
    // A Range property is stored as a plain float, so _Shine is the single entry here.
    ASSERT_EQ(1u, saved.m_Floats.size());
    EXPECT_EQ(0.5f, saved.m_Floats.at(FastPropertyName("_Shine")));
    // The texture's companion vectors are not colours to save.
    ASSERT_EQ(1u, saved.m_Colors.size());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), saved.m_Colors.at(FastPropertyName("_Color")));
    ASSERT_EQ(1u, saved.m_TexEnvs.size());
    const OrrexTexEnv& slot = saved.m_TexEnvs.at(FastPropertyName("_MainTex"));
    EXPECT_EQ(1.0f, slot.m_Scale.x);
    EXPECT_EQ(0.0f, slot.m_Offset.x);
    // The slot exists but holds no texture: the "white" default is not saved as an assigned one.
    EXPECT_EQ(nullptr, material.GetTexture(FastPropertyName("_MainTex")));
    // The shader's "Transparent" queue tag gives 3000.
    EXPECT_EQ(3000, material.GetRenderQueue());
    EXPECT_EQ(1u, shader.GetMaterials().size());
}

TEST_F(MaterialTest, AScriptQueueSurvivesShaderAndLODChangesWhileAFollowingQueueMoves)
{
    Shader& transparent = NewShader(kColorShader);
    // The first subshader asks for the Overlay queue, 4000, and needs LOD 300; the second works at
    // LOD 100 and names no queue.
    Shader& overlay = NewShader("Shader \"O\" { SubShader { LOD 300 Tags { \"Queue\" = \"Overlay\" } Pass { } } "
                                "SubShader { LOD 100 Pass { } } }");
    Material& fixed = NewMaterialFor(transparent);
    Material& following = NewMaterialFor(transparent);
    // 3000 is also what the shader gives, so the value alone can't tell the two materials apart.
    // The material has to remember that its queue was set by hand.
    fixed.SetCustomRenderQueue(3000);
    EXPECT_EQ(3000, fixed.GetRenderQueue());

    fixed.SetShader(&overlay);
    following.SetShader(&overlay);
    EXPECT_EQ(3000, fixed.GetRenderQueue());
    EXPECT_EQ(4000, following.GetRenderQueue());

    // Below LOD 300 the queue comes from the first subshader still.
    Shader::SetGlobalMaximumLOD(200);
    EXPECT_EQ(3000, fixed.GetRenderQueue());
    EXPECT_EQ(4000, following.GetRenderQueue());
    // The LOD limit is shared by all shaders, so it is lifted again before the test goes on.
    Shader::SetGlobalMaximumLOD(INT_MAX);

    following.SetShader(nullptr);
    // Without a shader the default one takes over, and the following queue moves with it from 4000
    // to 2000.
    EXPECT_EQ(2000, following.GetRenderQueue());
    EXPECT_EQ(Shader::GetDefault(), following.GetShader());
}

TEST_F(MaterialTest, SettersKeepSavedEntriesTheyHaveAndNeverAddOnes)
{
    Shader& shader = NewShader(kColorShader);
    Material& material = NewMaterialFor(shader);
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    texture->Reset();
    const FastPropertyName shine("_Shine"), extra("_Extra"), mainTex("_MainTex"), other("_OtherTex");

    material.SetFloat(shine, 0.75f);
    // The shader has no _Extra, so the value lands in the sheet only: GetFloat reads 2, but the
    // saved floats gain no entry.
    material.SetFloat(extra, 2.0f);
    EXPECT_EQ(0.75f, material.GetSavedProperties().m_Floats.at(shine));
    EXPECT_EQ(0u, material.GetSavedProperties().m_Floats.count(extra));
    EXPECT_EQ(2.0f, material.GetFloat(extra));
    EXPECT_TRUE(material.IsChanged());

    material.SetTexture(mainTex, texture);
    material.SetTexture(other, texture);
    EXPECT_EQ(texture, material.GetTexture(mainTex));
    // GetTexture answers from the saved entries, so it gives null here although the sheet already
    // binds the texture under this name.
    EXPECT_EQ(nullptr, material.GetTexture(other));
    EXPECT_EQ(texture->GetTextureID(), material.GetProperties().GetTexEnv(other)->GetTextureToBind());

    material.SetTextureScale(mainTex, Vector2f(2, 3));
    // Component 2 is the x of the offset, as the scale check next to it shows the first two belong
    // to the scale.
    material.SetTextureMatrixComponent(mainTex, 2, 0.25f);
    EXPECT_EQ(3.0f, material.GetSavedProperties().m_TexEnvs.at(mainTex).m_Scale.y);
    EXPECT_EQ(0.25f, material.GetSavedProperties().m_TexEnvs.at(mainTex).m_Offset.x);
    EXPECT_EQ(2.0f, material.GetTextureScale(mainTex).x);
    EXPECT_EQ(0.25f, material.GetTextureOffset(mainTex).x);

    // A rebuild keeps what was saved and loses the rest.
    material.BuildProperties();
    EXPECT_EQ(0.75f, material.GetFloat(shine));
    // _Extra lived only in the old sheet, so after the rebuild it reads as the default 0.
    EXPECT_EQ(0.0f, material.GetFloat(extra));
    EXPECT_FALSE(material.HasProperty(extra));
    EXPECT_EQ(texture->GetTextureID(), material.GetProperties().GetTexEnv(mainTex)->GetAssignedTexture());
    EXPECT_EQ(3.0f, material.GetTextureScale(mainTex).y);

    // Absent names read as their defaults.
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), material.GetColor(FastPropertyName("_Nothing")));
    // A missing matrix reads as identity, so its diagonal is 1; a missing scale is 1 as well,
    // while colours and pivots are 0.
    EXPECT_EQ(1.0f, material.GetMatrix(FastPropertyName("_Nothing")).Get(2, 2));
    EXPECT_EQ(1.0f, material.GetTextureScale(FastPropertyName("_Nothing")).x);
    EXPECT_EQ(0.0f, material.GetTexturePivot(FastPropertyName("_Nothing")).y);
}

TEST_F(MaterialTest, ColoursAreSavedAsAuthoredAndLinearInTheSheet)
{
    Shader& shader = NewShader(kColorShader);
    const FastPropertyName color("_Color");
    const float kLinearHalf = std::pow((0.5f + 0.055f) / 1.055f, 2.4f);
    {
        // The scope ends before the gamma material below is made, because that one needs the
        // earlier colour space back when its sheet is filled.
        ScopedColorSpace linear(kLinearColorSpace);
        Material& material = NewMaterialFor(shader);
        material.SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), material.GetSavedProperties().m_Colors.at(color));
        // The sheet holds what the shader receives: 0.5 becomes about 0.214 in the three colour
        // channels, and the alpha in w stays 0.5.
        Vector4f inSheet = material.GetProperties().GetVector(color);
        EXPECT_NEAR(0.214f, inSheet.x, 0.001f);
        EXPECT_FLOAT_EQ(kLinearHalf, inSheet.z);
        EXPECT_EQ(0.5f, inSheet.w);
        ColorRGBAf back = material.GetColor(color);
        EXPECT_NEAR(0.5f, back.r, 1e-5f);
        EXPECT_EQ(0.5f, back.a);

        // Components: alpha unconverted, the others converted.
        material.SetColorComponent(color, 3, 0.5f);
        // Component 1 is green, so it is converted on its own, while component 3 above went in
        // unchanged as alpha.
        material.SetColorComponent(color, 1, 0.5f);
        EXPECT_EQ(0.5f, material.GetProperties().GetVector(color).w);
        EXPECT_FLOAT_EQ(kLinearHalf, material.GetProperties().GetVector(color).y);

        // A saved colour is converted when the sheet is built; a vector that
        // is not a colour property is not.
        material.BuildProperties();
        EXPECT_FLOAT_EQ(kLinearHalf, material.GetProperties().GetVector(color).x);
        material.SetColor(FastPropertyName("_NotAColor"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        EXPECT_EQ(0.5f, material.GetProperties().GetVector(FastPropertyName("_NotAColor")).x);
    }
    // Outside linear space the sheet holds the same 0.5 that was set.
    Material& gamma = NewMaterialFor(shader);
    gamma.SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(0.5f, gamma.GetProperties().GetVector(color).x);
}

TEST_F(MaterialTest, TheColourCurvesRoundTripWithTheExactExponent)
{
    // The values reach both parts of the sRGB curve, since 0.04 lies just below the 0.04045 where
    // its straight start ends, and 1.5 goes beyond the normal range.
    for (float v : {0.0f, 0.002f, 0.04f, 0.2f, 0.5f, 0.99f, 1.0f, 1.5f})
    {
        SCOPED_TRACE(v);
        EXPECT_NEAR(v, MaterialLinearToGamma(MaterialGammaToLinear(v)), 1e-5f);
    }
    // Negative input is cut to 0 instead of being mirrored or giving a NaN from the power.
    EXPECT_EQ(0.0f, MaterialLinearToGamma(-1.0f));
    // Above 1 a plain power is used: 2 gives about 1.335, where the usual 1.055 * x - 0.055 form
    // would give about 1.353.
    EXPECT_FLOAT_EQ(std::pow(2.0f, 1.0f / 2.4f), MaterialLinearToGamma(2.0f));
}

TEST_F(MaterialTest, ARendererGetsItsOwnInstanceOnceAndAnEditModeErrorOutsidePlay)
{
    Shader& shader = NewShader(kColorShader);
    Material& shared = NewMaterialFor(shader);
    // Neither 0.25 nor the queue 2100 is what the shader gives by default (0.5 and 3000), so the
    // instance can only have them by copying the shared material.
    shared.SetFloat(FastPropertyName("_Shine"), 0.25f);
    shared.SetCustomRenderQueue(2100);
    // The owner is just an instance ID, so no renderer has to exist.
    const int renderer = 4242;

    LogCapture log;
    SetIsPlaying(false);
    Material* instance = Material::GetInstantiatedMaterial(&shared, renderer, false);
    ASSERT_NE(nullptr, instance);
    ASSERT_NE(&shared, instance);
    EXPECT_TRUE(log.Contains("Instantiating material due to calling renderer.material during edit mode."));
    EXPECT_STREQ("Tinted (Instance)", instance->GetName());
    EXPECT_EQ(renderer, instance->GetOwnerRenderer());
    EXPECT_EQ(0.25f, instance->GetFloat(FastPropertyName("_Shine")));
    // The raw word is compared, not only the queue number, so how the queue was set is carried
    // over along with its value.
    EXPECT_EQ(shared.GetRenderQueueWord(), instance->GetRenderQueueWord());
    EXPECT_EQ(&shader, instance->GetShader());
    // The instance is listed with the shader beside the shared material.
    EXPECT_EQ(2u, shader.GetMaterials().size());
    // Its own sheet: changes stay with it.
    instance->SetFloat(FastPropertyName("_Shine"), 1.0f);
    EXPECT_EQ(0.25f, shared.GetFloat(FastPropertyName("_Shine")));

    log.Clear();
    // This renderer already owns the instance, so it gets the same object back instead of a copy
    // of a copy. The log was cleared just before, so the later count of zero covers this call too.
    EXPECT_EQ(instance, Material::GetInstantiatedMaterial(instance, renderer, false));
    SetIsPlaying(true);
    // A different owner ID forces a real copy, which in play mode must not log anything.
    Material* quiet = Material::GetInstantiatedMaterial(&shared, renderer + 1, false);
    EXPECT_NE(nullptr, quiet);
    EXPECT_EQ(0u, log.Count());
    // The play state is global and goes back to edit mode for whatever runs next.
    SetIsPlaying(false);

    // Null stands for the built-in "Default-Diffuse.mat", absent here.
    EXPECT_EQ(nullptr, Material::GetInstantiatedMaterial(nullptr, renderer, true));
}

TEST_F(MaterialTest, CopyingPropertiesTakesTheSavedValuesAndTheSheet)
{
    Shader& shader = NewShader(kColorShader);
    Material& source = NewMaterialFor(shader);
    source.SetFloat(FastPropertyName("_Shine"), 0.125f);
    // The shader has no _Unsaved, so this value is in the source's sheet only and shows below
    // which of the two copying ways takes the sheet along.
    source.SetFloat(FastPropertyName("_Unsaved"), 7.0f);
    Material& copy = NewPlainMaterial();
    copy.CopyPropertiesFromMaterial(source);
    EXPECT_EQ(0.125f, copy.GetSavedProperties().m_Floats.at(FastPropertyName("_Shine")));
    EXPECT_EQ(7.0f, copy.GetFloat(FastPropertyName("_Unsaved")));
    // The copied sheet must name the copy as its owner and not keep pointing at the source.
    EXPECT_EQ(&copy, copy.GetProperties().GetOwner());
    EXPECT_TRUE(copy.IsChanged());

    // CreateMaterialCopy behaves differently from the call above: the new material has the shader
    // and the saved values, but a sheet-only value is lost and reads 0.
    Material& made = *Material::CreateMaterialCopy(source, 0);
    EXPECT_EQ(&shader, made.GetShader());
    EXPECT_EQ(0.125f, made.GetFloat(FastPropertyName("_Shine")));
    EXPECT_EQ(0.0f, made.GetFloat(FastPropertyName("_Unsaved")));
}

TEST_F(MaterialTest, DerivedCachesGoBeforeTheNextPassAfterAChangeAndOnReparse)
{
    Shader& shader = NewShader(kColorShader);
    Material& material = NewMaterialFor(shader);
    int destroyed = 0;
    // Uses up the changed mark of the new material first. Otherwise the next SetPass could drop
    // the caches added here before the test has changed anything.
    material.SetPass(0);
    // The test keeps no pointer and never releases the caches; the material takes them over, and
    // the counter shows when it lets go.
    material.AddDerivedCache(2, ORREX_NEW(CountedCache, kMemRenderer)(&destroyed));
    material.SetDerivedCache(ORREX_NEW(CountedCache, kMemRenderer)(&destroyed));
    material.SetPass(0);
    EXPECT_EQ(0, destroyed);

    material.SetFloat(FastPropertyName("_Shine"), 0.1f);
    // One change drops both kinds, the added cache and the set one, so the counter goes from 0 to
    // 2.
    material.SetPass(0);
    EXPECT_EQ(2, destroyed);
    EXPECT_FALSE(material.HasDerivedCaches());

    material.AddDerivedCache(0, ORREX_NEW(CountedCache, kMemRenderer)(&destroyed));
    // Only the address is kept, to compare after the reparse.
    ShaderLang::PropertySheet* sheet = &material.GetProperties();
    Shader::ReparseAll();
    // Here no SetPass is needed: the reparse itself drops the cache, 2 + 1 = 3.
    EXPECT_EQ(3, destroyed);
    // The sheet stays; the shader parsed again.
    EXPECT_EQ(sheet, material.GetPropertiesIfBuilt());
    EXPECT_TRUE(shader.IsSupported());
    EXPECT_FALSE(shader.NeedsParse());
}

TEST_F(MaterialTest, ATexturesUVScaleOrMipBiasChangeMarksTheMaterialChanged)
{
    Shader& shader = NewShader(kColorShader);
    Material& material = NewMaterialFor(shader);
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    texture->Reset();
    material.SetTexture(FastPropertyName("_MainTex"), texture);
    // SetTexture marked the material as changed; SetPass clears the mark, and without that the
    // checks below would pass for the wrong reason.
    material.SetPass(0);
    ASSERT_FALSE(material.IsChanged());
    ShaderLang::TexEnv* env = material.GetProperties().GetTexEnv(FastPropertyName("_MainTex"));
    // The slot is told directly, and it has to pass the news on to the material whose sheet it
    // belongs to.
    env->TextureMipBiasChanged(0.5f);
    EXPECT_TRUE(material.IsChanged());
    // Clears the mark again so that the UV scale change is tested on its own.
    material.SetPass(0);
    env->TextureUVScaleChanged(0.5f, 0.5f);
    EXPECT_TRUE(material.IsChanged());
}

TEST_F(MaterialTest, TheStoredFormListsEachMapInAscendingPropertyIDOrder)
{
    // "_Zeta" gets its ID before "_Alpha", so it comes first.
    const FastPropertyName zeta("_Zeta"), alpha("_Alpha");
    const char kStored[] = "01000000 4d000000"                                   // m_Name "M"
                           "00000000 00000000"                                   // m_Shader
                           "01000000 08000000 5f4d6169 6e546578"                 // m_TexEnvs: "_MainTex"
                           "00000000 00000000 00000040 0000803f 0000003f 00000000" // no texture, (2,1), (0.5,0)
                           "02000000 05000000 5f5a6574 61000000 0000803e"        // m_Floats: "_Zeta" 0.25
                           "06000000 5f416c70 68610000 0000803f"                 // "_Alpha" 1
                           "01000000 06000000 5f436f6c 6f720000"                 // m_Colors: "_Color"
                           "0000803f 0000003f 00000000 0000803f";                // (1, 0.5, 0, 1)
    Material& material = NewPlainMaterial();
    material.SetName("M");
    OrrexPropertySheet& saved = material.GetSavedProperties();
    // Removes whatever entries the material already has, so the written form contains exactly
    // those added below.
    saved.Clear();
    OrrexTexEnv slot;
    slot.m_Scale = Vector2f(2, 1);
    slot.m_Offset = Vector2f(0.5f, 0);
    saved.m_TexEnvs[FastPropertyName("_MainTex")] = slot;
    // Alpha is added before zeta, the reverse of the expected output, so the order can come
    // neither from insertion nor from the alphabet, only from the IDs.
    saved.m_Floats[alpha] = 1.0f;
    saved.m_Floats[zeta] = 0.25f;
    saved.m_Colors[FastPropertyName("_Color")] = ColorRGBAf(1, 0.5f, 0, 1);
    // The expected text goes through FromHex and ToHex to lose its spacing before the two are
    // compared.
    EXPECT_EQ(ToHex(FromHex(kStored)), WriteObjectHex(material));

    Material& read = NewPlainMaterial();
    ASSERT_TRUE(ReadObjectHex(read, kStored));
    EXPECT_STREQ("M", read.GetName());
    EXPECT_EQ(2.0f, read.GetSavedProperties().m_TexEnvs.at(FastPropertyName("_MainTex")).m_Scale.x);
    EXPECT_EQ(0.25f, read.GetSavedProperties().m_Floats.at(zeta));
    EXPECT_EQ(0.5f, read.GetSavedProperties().m_Colors.at(FastPropertyName("_Color")).g);
    // Two floats and one colour: reading must add nothing beyond the stored entries.
    EXPECT_EQ(3u, read.GetSavedProperties().m_Floats.size() + read.GetSavedProperties().m_Colors.size());
    // Writing the read material again shows that no stored value was lost on the way in.
    EXPECT_EQ(ToHex(FromHex(kStored)), WriteObjectHex(read));
}

TEST_F(MaterialTest, DrawNowClampsTheSubMeshAndPutsTheMatricesBack)
{
    Material& material = NewPlainMaterial();
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->PostLoad(4);
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh->SetVertices(positions, 4);
    mesh->SetSubMeshCount(2);
    // Two triangles of three indices each. The second starts after three 16-bit indices, at byte
    // 6, which is why its draw is expected as "6 3" and the first as "0 3".
    const uint32_t first[3] = {0, 1, 2}, second[3] = {2, 1, 3};
    ASSERT_TRUE(mesh->ReplaceSubMeshIndices(first, 3, 0, 0));
    ASSERT_TRUE(mesh->ReplaceSubMeshIndices(second, 3, 1, 0));

    // Three different translations, so a matrix left behind by the draw can't be mistaken for the
    // one that was there before.
    Matrix4x4f view, world, at;
    view.SetTranslate(Vector3f(0, 0, -5));
    world.SetTranslate(Vector3f(1, 2, 3));
    at.SetTranslate(Vector3f(7, 0, 0));
    Device().SetViewMatrix(view);
    Device().SetWorldMatrix(world);
    const ChannelAssigns* channels = material.SetPass(0);
    ASSERT_NE(nullptr, channels);

    struct Case
    {
        // An index past the end is cut to the last sub-mesh, so 5 draws the same as 1; -1 draws
        // all sub-meshes in order.
        int subMesh;
        std::vector<std::string> draws;
    } cases[] = {
        {5, {"6 3"}}, {1, {"6 3"}}, {0, {"0 3"}}, {-1, {"0 3", "6 3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subMesh);
        // Drops the calls recorded by earlier cases, so the list built below belongs to this draw
        // alone.
        Device().ClearCalls();
        MeshDrawing::DrawNow(*channels, *mesh, at, c.subMesh, 2);
        std::vector<std::string> draws;
        // Only the first two words of the arguments are kept, by cutting at the second space. If
        // there is no second space, find gives npos and the whole text stays.
        for (const RecordedGfxCall& call : Device().GetCalls())
            if (call.name == "VBO::DrawIndexed")
                draws.push_back(call.arguments.substr(0, call.arguments.find(' ', call.arguments.find(' ') + 1)));
        EXPECT_EQ(c.draws, draws);
        // Checked after every case, including the one that draws twice: the draw may use its own
        // matrix, but the device must end with the earlier view and world.
        EXPECT_TRUE(SameMatrix(view, Device().GetViewMatrix()));
        EXPECT_TRUE(SameMatrix(world, Device().GetWorldMatrix()));
    }
}

TEST_F(MaterialTest, AnUnassignedTexturePropertyBindsItsDefaultOrTheDimensionsBuiltIn)
{
    // The built-in textures have to exist before the cases below ask for their IDs.
    BuildBuiltinTextures();
    ASSERT_NE(nullptr, GetWhiteTexture());
    Shader& shader = NewShader("Shader \"W\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} _Plain (\"P\", 2D) = "
                               "\"\" {} _Cube (\"C\", Cube) = \"\" {} } SubShader { Pass { } } }");
    Material& material = NewMaterialFor(shader);
    struct Case
    {
        const char* property;
        // For the cube slot the expected ID depends on whether a cube built-in exists; if not,
        // kNoTexture is expected.
        TextureID texture;
        int dimension;
    } cases[] = {
        {"_MainTex", GetWhiteTexture()->GetTextureID(), kTexDim2D},
        {"_Plain", GetDefaultTextureForDimension(kTexDim2D)->GetTextureID(), kTexDim2D},
        {"_Cube", GetDefaultTextureForDimension(kTexDimCUBE) != nullptr
                      ? GetDefaultTextureForDimension(kTexDimCUBE)->GetTextureID()
                      : ShaderLang::TexEnv::kNoTexture,
         kTexDimCUBE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.property);
        const FastPropertyName name(c.property);
        TextureUnitSetup setup;
        // Fills a plain setup structure, so the chosen texture and dimension can be read without
        // drawing.
        material.GetProperties().GetTexEnv(name)->PrepareUnit(&material.GetProperties(), setup);
        EXPECT_EQ(c.texture, setup.texture);
        EXPECT_EQ(c.dimension, setup.GetDimension());
    }
    // If both built-ins were one texture, the first two cases could not tell a named default from
    // the fallback for the dimension.
    EXPECT_NE(GetWhiteTexture()->GetTextureID(), GetDefaultTextureForDimension(kTexDim2D)->GetTextureID());
}

TEST_F(MaterialTest, APlacedTextureWithAUVScaleGivesTheCombinedScaleOffset)
{
    Shader& shader = NewShader(kColorShader);
    Material& material = NewMaterialFor(shader);
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    texture->Reset();
    const FastPropertyName mainTex("_MainTex");
    material.SetTexture(mainTex, texture);
    material.SetTextureScale(mainTex, Vector2f(2, 2));
    material.SetTextureOffset(mainTex, Vector2f(0.25f, 0));
    // Reports a UV scale of one half to the slot directly, after the material's own scale and
    // offset are set, so the combined vector has to be worked out again.
    material.GetProperties().GetTexEnv(mainTex)->TextureUVScaleChanged(0.5f, 0.5f);
    const Vector4f st = material.GetProperties().GetVector(FastPropertyName("_MainTex_ST"));
    // The material's scale is multiplied by the texture's, 2 * 0.5 = 1. The offset is not: it
    // stays 0.25 in z, where scaling it as well would give 0.125.
    EXPECT_EQ(1.0f, st.x);
    EXPECT_EQ(1.0f, st.y);
    EXPECT_EQ(0.25f, st.z);
}
