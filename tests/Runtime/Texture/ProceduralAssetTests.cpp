// Procedural textures and materials loaded from files the data builder
// writes: their serialization rules, the baked upload and its reload, and
// material instancing.

#include "TextureTestContext.h"

#include "Runtime/ShaderAssets/ProceduralTexture.h"
#include "Runtime/Texture/SubstanceArchive.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/ShaderAssets/ProceduralMaterial.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"

#include <memory>
#include <set>
#include <string>

namespace
{
// 251 is a prime below 256, so the pattern does not line up with rows or levels: byte 256 holds 5,
// not 0. Shifted or swapped data therefore shows.
std::string ByteList(size_t count)
{
    std::string list;
    for (size_t i = 0; i < count; ++i)
        list += (i == 0 ? "" : ",") + std::to_string(i % 251);
    return list;
}

std::string TextureParameters(int width, int height, int mipLevels, int format)
{
    return "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
           ", \"mipLevels\": " + std::to_string(mipLevels) + ", \"textureFormat\": " + std::to_string(format) + "}";
}

// A procedural texture with the given baked parameters and byte count,
// Format 3, m_TextureParameters 64 x 48.
std::string TextureObject(int localID, const char* name, int bakedWidth, int bakedHeight, int levels, size_t bytes)
{
    return "{\"class\": \"ProceduralTexture\", \"localID\": " + std::to_string(localID) + ", \"fields\": {" +
           "\"m_Name\": \"" + name + "\", \"m_SubstanceMaterial\": {\"localID\": 1}, \"Format\": 3, " +
           "\"m_TextureParameters\": " + TextureParameters(64, 48, 1, 10) + ", \"m_BakedData\": [" + ByteList(bytes) +
           "], \"m_BakedParameters\": " + TextureParameters(bakedWidth, bakedHeight, levels, 4) + "}}";
}

// Local IDs point within the one file SetUp writes: 2 and 3 are textures, 4 is the archive. Some
// values are there to be changed: the input's flags, the unsorted alteredTexturesUID, m_Flags and
// the update rate read differently after loading or instancing.
const char* const kMaterialObject = R"({"class": "ProceduralMaterial", "localID": 1, "fields": {
  "m_Name": "Rock", "m_SubstancePackage": {"localID": 4}, "m_Width": 10, "m_Height": 11,
  "m_Textures": [{"localID": 2}, {"localID": 3}], "m_Flags": 119, "m_AnimationUpdateRate": 7,
  "m_Inputs": [{"name": "$randomseed", "group": "", "type": 4,
    "value": {"scalar[0]": 0.5, "scalar[1]": 0, "scalar[2]": 0, "scalar[3]": 0, "texture": null},
    "internalType": 2, "internalIndex": 3, "internalIdentifier": 99, "minimum": 0, "maximum": 1, "step": 0.25,
    "flags": 5, "alteredTexturesUID": [7, 3], "enumValues": [{"value": 1, "text": "one"}]}]}})";

const char* const kArchiveObject =
    R"({"class": "SubstanceArchive", "localID": 4, "fields": {"m_Name": "Rock.sbsar", "m_PackageData": [1, 2, 3]}})";

// Builds a data file in a temporary folder and loads objects from it through a manager of its own,
// with the base directory pointed at that folder for the length of the test.
class ProceduralAssetTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        m_PreviousBase = GetBaseDirectory();
        SetBaseDirectory(m_Folder.Path());
        m_Manager.reset(new PathNamePersistentManager(2));
        // The offset of level 9, one past the last, is the size of the whole chain. Sides 256 down
        // to 1 make nine levels, or 87381 texels of four bytes: 349524 bytes.
        const size_t fullChain = MipLevelOffset(256, 256, kTexFormatRGBA32, 9);
        const std::string description =
            std::string("{\"files\": [{\"name\": \"sharedassets0.assets\", \"objects\": [") + kMaterialObject + "," +
            TextureObject(2, "Baked", 256, 256, 9, fullChain) + "," + TextureObject(3, "Unbaked", 0, 0, 0, 0) + "," +
            TextureObject(5, "Short", 4, 4, 3, 20) + "," + kArchiveObject + "]}]}";
        std::string error;
        ASSERT_TRUE(BuildDataFilesFromText(description, "procedural description", m_Folder.Path(), &error)) << error;
    }
    void TearDown() override
    {
        // Instance IDs start over with the next test's manager.
        for (int classID : {ClassID::ProceduralMaterial, ClassID::ProceduralTexture, ClassID::SubstanceArchive})
        {
            vector_labeled<Object*> objects;
            // The pointers are gathered before the first object is destroyed, so the search does
            // not run over a changing set.
            Object::FindAllDerivedObjectPointers(classID, &objects, false);
            for (Object* object : objects)
                Object::DestroyLocked(object);
        }
        // The manager goes only after the objects loaded through it, and the base directory is put
        // back once nothing here reads files any more.
        m_Manager.reset();
        SetBaseDirectory(m_PreviousBase);
        TextureTest::TearDown();
    }
    // Turns the file's local ID into an instance ID, looks in memory and reads the file only when
    // nothing is found. The tests check the result for null before using it.
    template<class T>
    T* Load(int localID)
    {
        // An object loaded with another is in memory already.
        const int instanceID = m_Manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", localID);
        Object* object = Object::FindByInstanceIDLocked(instanceID);
        return DynamicObjectCast<T>(object != nullptr ? object : m_Manager->LoadObject(instanceID));
    }

    // Declared first and so destroyed last, after the manager that reads files from it.
    TemporaryFolder m_Folder;
    std::string m_PreviousBase;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
};

// Searches depth first and wants type and name on the same node. The std::string on the right
// makes each comparison one of text, not of addresses.
bool HasNodeOfType(const TypeTree& node, const std::string& type, const std::string& name)
{
    if (node.type.c_str() == type && node.name.c_str() == name)
        return true;
    for (const TypeTree& child : node.children)
        if (HasNodeOfType(child, type, name))
            return true;
    return false;
}
} // namespace

TEST_F(ProceduralAssetTest, ABakedTextureUploadsOnceAtLoadAndReloadsFromItsFileAfterAReset)
{
    ProceduralTexture* texture = Load<ProceduralTexture>(2);
    ASSERT_NE(nullptr, texture);
    ASSERT_EQ(1u, Device().uploads.size());
    EXPECT_EQ(MipLevelOffset(256, 256, kTexFormatRGBA32, 9), Device().uploads[0].bytes.size());
    // Byte 4 of the ByteList pattern is 4, the first byte of the second texel, so the data goes up
    // in the order it has in the file.
    EXPECT_EQ(4u % 251, Device().uploads[0].bytes[4]);
    EXPECT_TRUE(texture->IsUploaded());
    // The bytes are dropped once uploaded, which is why a device reset has to go back to the file.
    EXPECT_TRUE(texture->GetBakedData().empty());
    EXPECT_EQ(0, texture->GetFormat()); // saved as 3
    EXPECT_EQ(0, texture->PixelWidth()); // reset without a generator
    // 48 is the height from m_TextureParameters, not the 256 of the baked data.
    EXPECT_EQ(48, texture->PixelHeight());
    EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureParameters().textureFormat);
    EXPECT_FALSE(texture->HasMipChain()); // m_TextureParameters: one level
    EXPECT_FALSE(texture->SkipsReferenceMarking());
    // The material it names was loaded with it.
    EXPECT_NE(nullptr, Object::FindByInstanceIDLocked(texture->GetSubstanceMaterial().GetInstanceID()));

    // A device reset: the bytes are read from the file again and uploaded.
    Texture::ReuploadAll();
    ASSERT_EQ(2u, Device().uploads.size());
    // With no copy left in memory, equal bytes show that the second upload was read from the file
    // in full.
    EXPECT_EQ(Device().uploads[0].bytes, Device().uploads[1].bytes);
    EXPECT_TRUE(texture->GetBakedData().empty());
}

TEST_F(ProceduralAssetTest, WithoutBakedDataNothingReachesTheDeviceAndTheWidthIsZero)
{
    ProceduralTexture* texture = Load<ProceduralTexture>(3);
    ASSERT_NE(nullptr, texture);
    EXPECT_FALSE(texture->IsUploaded());
    EXPECT_EQ(0, texture->PixelWidth());
    EXPECT_EQ(48, texture->PixelHeight());
    // A reset goes over this texture too, and with no baked bytes there is still nothing to send.
    Texture::ReuploadAll();
    EXPECT_EQ(0u, Device().uploads.size());
}

TEST_F(ProceduralAssetTest, BakedDataShorterThanItsChainIsRefused)
{
    LogCapture log;
    ProceduralTexture* texture = Load<ProceduralTexture>(5);
    // The object itself loads; only its pixels are turned down. A 4 x 4 chain of three RGBA32
    // levels needs 64 + 16 + 4 = 84 bytes, and the file holds 20.
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(0u, Device().uploads.size());
    EXPECT_FALSE(texture->IsUploaded());
    EXPECT_EQ(1u, log.CountContaining("Baked data of procedural texture 'Short' holds 20 bytes"));
}

TEST_F(ProceduralAssetTest, InputsReadWithTheirFlagRuleAndSortedSets)
{
    ProceduralMaterial* material = Load<ProceduralMaterial>(1);
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(1u, material->GetInputs().size());
    const SubstanceInput& input = material->GetInputs()[0];
    // The file says 5. Reading clears the bit of value 4 and sets that of value 8, which gives 9.
    EXPECT_EQ(0x9u, input.flags);
    // Saved as 7, 3; the set puts them in order.
    EXPECT_EQ((std::set<unsigned>{3, 7}), input.alteredTexturesUID);
    EXPECT_EQ(0.25f, input.step);
    ASSERT_EQ(1u, input.enumValues.size());
    EXPECT_EQ("one", input.enumValues[0].text);
    EXPECT_EQ(10, material->GetWidth());
    EXPECT_EQ(2u, material->GetTextures().size());
    SubstanceArchive* archive = Load<SubstanceArchive>(4);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(3u, archive->GetPackageData().size());
    EXPECT_EQ(archive, material->GetSubstancePackage().Dereference());

    // A new input's defaults, as a list of inputs makes them.
    const SubstanceInput made;
    EXPECT_EQ(1, made.type);
    EXPECT_EQ(8u, made.flags);
    // These are the lowest and highest finite floats, so a new input has in effect no bounds.
    EXPECT_EQ(-3.4028235e38f, made.minimum);
    EXPECT_EQ(3.4028235e38f, made.maximum);
}

TEST_F(ProceduralAssetTest, InstancingCopiesTheGeneratorFieldsAndSetsTheInstanceFlags)
{
    ProceduralMaterial* material = Load<ProceduralMaterial>(1);
    ASSERT_NE(nullptr, material);
    Orrex::Material* instance = Orrex::Material::GetInstantiatedMaterial(material, 77, true);
    ProceduralMaterial* clone = DynamicObjectCast<ProceduralMaterial>(instance);
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(material, clone);
    EXPECT_EQ("Rock (Instance)", std::string(clone->GetName()));
    // 119 is 0x77. Clearing the bits of 0xAA leaves 0x55, and setting 0x88 gives 0xDD.
    EXPECT_EQ((119u & ~0xAAu) | 0x88u, clone->GetFlags());
    // The file holds 7, yet the instance reads 42, so the saved rate does not carry over to it.
    EXPECT_EQ(42, clone->GetAnimationUpdateRate());
    EXPECT_EQ(10, clone->GetWidth());
    EXPECT_EQ(11, clone->GetHeight());
    EXPECT_EQ(material->GetTextures().size(), clone->GetTextures().size());
    // Equal instance IDs mean that the clone refers to the same textures as its source and has no
    // copies of its own.
    EXPECT_EQ(material->GetTextures()[1].GetInstanceID(), clone->GetTextures()[1].GetInstanceID());
    ASSERT_EQ(1u, clone->GetInputs().size());
    EXPECT_EQ("$randomseed", clone->GetInputs()[0].name);
    EXPECT_EQ(material->GetSubstancePackage().GetInstanceID(), clone->GetSubstancePackage().GetInstanceID());
    // The instance belongs to the renderer now.
    EXPECT_EQ(instance, Orrex::Material::GetInstantiatedMaterial(instance, 77, true));
}

TEST_F(ProceduralAssetTest, ReferencesAreNamedAfterTheirClassesInTheTypeTree)
{
    ProceduralMaterial* material = Load<ProceduralMaterial>(1);
    // The texture without baked data is enough here, as the checks look at the types and names of
    // fields and not at their contents.
    ProceduralTexture* texture = Load<ProceduralTexture>(3);
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, texture);
    TypeTree materialTree, textureTree;
    GenerateTypeTree(*material, materialTree, 0);
    GenerateTypeTree(*texture, textureTree, 0);
    EXPECT_TRUE(HasNodeOfType(materialTree, "PPtr<SubstanceArchive>", "m_SubstancePackage"));
    // Elements of a list appear as nodes named "data", so this one is an entry of m_Textures.
    EXPECT_TRUE(HasNodeOfType(materialTree, "PPtr<ProceduralTexture>", "data"));
    EXPECT_TRUE(HasNodeOfType(materialTree, "PPtr<Texture2D>", "texture"));
    EXPECT_TRUE(HasNodeOfType(materialTree, "set", "alteredTexturesUID"));
    EXPECT_TRUE(HasNodeOfType(textureTree, "PPtr<ProceduralMaterial>", "m_SubstanceMaterial"));
    EXPECT_TRUE(HasNodeOfType(textureTree, "UInt64", "m_SubstanceTextureUID"));
    EXPECT_TRUE(HasNodeOfType(textureTree, "TextureParameters", "m_BakedParameters"));
}
