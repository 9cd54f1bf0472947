/*
 * Checks how a ScriptMapper registers shaders by instance ID and name and finds them again: which
 * of several shaders sharing a name is returned, how old names lead to current ones, and what
 * removal and reading stored data leave behind. SetUp gives each test a new mapper, and MakeShader
 * supplies real shader objects, because hide flags and instance-ID order decide the lookup. The
 * last test also writes a mapper to bytes, builds an altered copy and reads that into a second
 * mapper.
 */
#include "tests/Runtime/Player/EngineTestContext.h"

#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/Serialize/SerializationCopy.h"

#include <vector>

namespace
{
class ScriptMapperTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    }
    static Object* MakeShader(int hideFlags = 0)
    {
        Object* shader = Object::CreateByClassID(ClassID::Shader, 0, kMemResource, kCreateObjectDefault);
        shader->SetHideFlags(hideFlags);
        return shader;
    }
    ScriptMapper* m_Mapper = nullptr;
};

TEST_F(ScriptMapperTest, TheLastOrdinaryShaderOfANameWins)
{
    Object* first = MakeShader();
    Object* second = MakeShader();
    // Shader order is instance-ID order; run-time IDs count down.
    Object* earlier = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    Object* later = earlier == first ? second : first;
    // Added in the opposite order to their IDs, so the result shows that ID order decides and not
    // the order of the AddShader calls.
    m_Mapper->AddShader(later->GetInstanceID(), "Diffuse");
    m_Mapper->AddShader(earlier->GetInstanceID(), "Diffuse");
    EXPECT_EQ(m_Mapper->FindShader("Diffuse"), later);
    EXPECT_EQ(m_Mapper->FindShader("diffuse"), nullptr);
}

TEST_F(ScriptMapperTest, AHiddenRunTimeShaderIsFoundOnlyWhenNoOrdinaryOneFollows)
{
    // Made first, so with IDs counting down it has the higher ID and would win under the rule of
    // the test above; with these three flag bits set it gives way to the ordinary shader.
    Object* hidden = MakeShader(1 | 4 | 8);
    Object* ordinary = MakeShader();
    Object* partlyHidden = MakeShader(1 | 4);
    m_Mapper->AddShader(hidden->GetInstanceID(), "Mixed");
    m_Mapper->AddShader(ordinary->GetInstanceID(), "Mixed");
    m_Mapper->AddShader(partlyHidden->GetInstanceID(), "Partly");
    m_Mapper->AddShader(MakeShader(1 | 4 | 8)->GetInstanceID(), "OnlyHidden");
    EXPECT_EQ(m_Mapper->FindShader("Mixed"), ordinary);
    EXPECT_EQ(m_Mapper->FindShader("Partly"), partlyHidden);
    EXPECT_NE(m_Mapper->FindShader("OnlyHidden"), nullptr);
}

TEST_F(ScriptMapperTest, OldNamesFallBackToTheirCurrentNameExactly)
{
    Object* specular = MakeShader();
    m_Mapper->AddShader(specular->GetInstanceID(), "Specular");
    EXPECT_EQ(m_Mapper->FindShader(" Glossy"), specular);
    EXPECT_EQ(m_Mapper->FindShader("Glossy"), nullptr);
    // The old name is known, but no shader is registered under the name it leads to, so the lookup
    // still ends in null.
    EXPECT_EQ(m_Mapper->FindShader(" Diffuse (fast)"), nullptr);
    EXPECT_STREQ(FindLegacyShaderName(" Diffuse (fast)"), "Legacy Shaders/Diffuse Fast");
    EXPECT_STREQ(FindLegacyShaderName(" Decal"), "Decal");
    EXPECT_EQ(FindLegacyShaderName("Decal"), nullptr);
}

TEST_F(ScriptMapperTest, RemovingAShaderDropsEveryNameOfIt)
{
    Object* shader = MakeShader();
    m_Mapper->AddShader(shader->GetInstanceID(), "A");
    EXPECT_TRUE(m_Mapper->RemoveShader(shader->GetInstanceID()));
    EXPECT_EQ(m_Mapper->FindShader("A"), nullptr);
    // The first call left no entry for this ID, so the second reports that nothing was removed.
    EXPECT_FALSE(m_Mapper->RemoveShader(shader->GetInstanceID()));
}

TEST_F(ScriptMapperTest, ReadingTheSameShaderTwiceKeepsTheFirstName)
{
    Object* shader = MakeShader();
    m_Mapper->AddShader(shader->GetInstanceID(), "First");
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteObjectToVector(*m_Mapper, &bytes, 0);
    // count, (fileID, pathID = instance ID), name "First" aligned.
    ASSERT_EQ(bytes.size(), 4u + 8u + 4u + 8u);
    // The same shader listed twice: count 2, the first entry, then the
    // shader again under another name.
    std::vector<uint8_t> stored = {2, 0, 0, 0};
    // Bytes 4 to 24 are the entry after the count, and 4 to 12 the shader pointer alone. Reusing
    // that pointer keeps the second entry on the same shader; its name is a length of 6, six
    // letters and 2 bytes of padding.
    stored.insert(stored.end(), bytes.begin() + 4, bytes.end());
    stored.insert(stored.end(), bytes.begin() + 4, bytes.begin() + 12);
    const uint8_t secondName[] = {6, 0, 0, 0, 'S', 'e', 'c', 'o', 'n', 'd', 0, 0};
    stored.insert(stored.end(), secondName, secondName + sizeof(secondName));
    dynamic_array<uint8_t> twice(kMemSerialization);
    for (uint8_t byte : stored)
        twice.push_back(byte);

    ScriptMapper* read = static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectFromVector(*read, twice, 0);
    ASSERT_EQ(read->GetShaders().GetObjectToName().size(), 1u);
    EXPECT_EQ(read->GetShaders().GetObjectToName().begin()->second, "First");
    EXPECT_EQ(read->FindShader("First"), shader);
    EXPECT_EQ(read->FindShader("Second"), nullptr);
}
} // namespace
