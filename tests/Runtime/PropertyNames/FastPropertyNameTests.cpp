/*
 * Checks the mapping between shader property names and integer IDs. Built-in names have fixed IDs
 * with one or both of the top two bits set, while other names get rising numbers at run time. The
 * name table is shared by the whole process, so the tests use names of their own and compare those
 * IDs with each other, not with fixed numbers. One test empties the table and checks that old IDs
 * are not handed out again. Serialization goes through two small stubs and must carry the text,
 * not the number.
 */
#include "Runtime/PropertyNames/FastPropertyName.h"

#include "Runtime/PropertyNames/BuiltinPropertyNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

// The top bits give the kind, 0x40000000 for vectors, 0x80000000 for matrices and 0xC0000000 for
// textures, and the rest is the index in that kind's table. An alias shares the ID of its
// canonical name, so GetName returns the canonical spelling and not the one passed in.
TEST(FastPropertyName, BuiltinNamesAndAliasesMapToTaggedIDs)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* canonical;
    } cases[] = {
        {"orrex_LightColor0", 0x40000000u, "orrex_LightColor0"},
        {"glstate_light0_diffuse", 0x40000000u, "orrex_LightColor0"},
        {"glstate_light3_position", 0x40000007u, "orrex_LightPosition3"},
        {"glstate_light2_attenuation", 0x4000000Eu, "orrex_LightAtten2"},
        {"_glesFogParams", 0x4000005Fu, "_glesFogParams"},
        {"white_TexelSize", 0x4000003Fu, "white_TexelSize"},
        {"_glesFFColor", 0x4000004Fu, "_glesFFColor"},
        {"orrex_World2Shadow", 0x80000002u, "_World2Shadow"},
        {"orrex_World2Shadow3", 0x80000005u, "_World2Shadow3"},
        {"_LightMatrix0", 0x8000000Bu, "_LightMatrix0"},
        {"white", 0xC0000000u, "white"},
        {"orrex_RandomRotation16", 0xC000000Du, "orrex_RandomRotation16"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FastPropertyName name(c.name);
        // The index is signed, so IDs with the top bit set are negative and need the cast to
        // compare with the table.
        EXPECT_EQ(c.id, (uint32_t)name.index);
        EXPECT_TRUE(name.IsBuiltin());
        EXPECT_STREQ(c.canonical, name.GetName());
    }
}

TEST(FastPropertyName, TablesMatchTheDeviceIndices)
{
    EXPECT_STREQ("orrex_Scale", kBuiltinVectorParamNames[kShaderVecScale]);
    EXPECT_STREQ("orrex_NPOTScale", kBuiltinVectorParamNames[kShaderVecNPOTScale]);
    EXPECT_STREQ("_glesTextureEnvColor7", kBuiltinVectorParamNames[kShaderVecFFTextureEnvColor0 + 7]);
    EXPECT_STREQ("_glesAlphaTestReference", kBuiltinVectorParamNames[kShaderVecFFAlphaTestRef]);
    // Checking the entry at count - 1 shows that names and enumerators end together; a name left
    // out in the middle would shift it.
    EXPECT_STREQ("_glesFogParams", kBuiltinVectorParamNames[kShaderVecCount - 1]);
    EXPECT_STREQ("_LightMatrix0", kBuiltinMatrixParamNames[kShaderMatCount - 1]);
    EXPECT_STREQ("orrex_RandomRotation16", kBuiltinTexEnvParamNames[kShaderTexEnvCount - 1]);
    EXPECT_EQ(kGLStateMatrixNormalMatrix, FindGLStateMatrixParam("_glesNormalMatrix"));
    EXPECT_EQ(kGLStateMatrixTexture0 + 7, FindGLStateMatrixParam("glstate_matrix_texture7"));
    // A built-in matrix name is not necessarily a GL state matrix: this one is in the matrix table
    // but is not found here.
    EXPECT_EQ(-1, FindGLStateMatrixParam("_LightMatrix0"));
    // Each name must lead back to its own index, so a name listed twice would fail for one of its
    // two places.
    for (int i = 0; i < kShaderVecCount; ++i)
        EXPECT_EQ(i, FindBuiltinVectorParam(kBuiltinVectorParamNames[i])) << kBuiltinVectorParamNames[i];
}

TEST(FastPropertyName, UserNamesCountUpAndAreStable)
{
    FastPropertyName first("_UserNameTestA");
    FastPropertyName second("_UserNameTestB");
    EXPECT_FALSE(first.IsBuiltin());
    // Holds only because both names are new to the table and nothing else asks for a name in
    // between.
    EXPECT_EQ(first.index + 1, second.index);
    EXPECT_EQ(first.index, FastPropertyName("_UserNameTestA").index);
    EXPECT_STREQ("_UserNameTestB", second.GetName());

    EXPECT_STREQ("<noninit>", FastPropertyName().GetName());
    // An ID that was never handed out reads the same as a default-constructed name.
    EXPECT_STREQ("<noninit>", FastPropertyName(0x3FFFFFF0).GetName());
    EXPECT_FALSE(FastPropertyName().IsValid());
    EXPECT_FALSE(FastPropertyName().IsBuiltin());
}

TEST(FastPropertyName, CleanupKeepsIDsFromBeingReused)
{
    FastPropertyName before("_CleanupTestName");
    const uint32_t generation = FastPropertyName::GetGeneration();
    FastPropertyName::Cleanup();
    // Caches of IDs see that the name may now get another one.
    EXPECT_NE(generation, FastPropertyName::GetGeneration());
    // The object keeps its old number, but the table no longer has a name for it.
    EXPECT_STREQ("<noninit>", before.GetName());
    FastPropertyName after("_CleanupTestOther");
    // Counting goes on from where it was, so an ID stored before the cleanup cannot come to mean
    // another property.
    EXPECT_GT(after.index, before.index);
    // The built-in tables come back after a cleanup.
    EXPECT_EQ((int32_t)0x40000000u, FastPropertyName("glstate_light0_diffuse").index);
}

TEST(FastPropertyName, ThreadsTurningNamesIntoIDsAgree)
{
    // The loading thread asks for names while the main thread does; every
    // name must end up with one ID and every ID with one name.
    const int kThreads = 4;
    const int kNames = 300;
    std::vector<std::vector<int32_t>> ids(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The thread number is captured by value because the loop changes it. Each thread writes
        // to its own inner vector, so the results need no lock.
        threads.emplace_back([t, &ids] {
            for (int i = 0; i < kNames; ++i)
            {
                // 7 and 300 share no factor, so each thread visits all 300 names once, in an order
                // shifted by its number: thread 1 starts 13, 20, 27. Threads thus meet on new
                // names at different moments.
                int n = (i * 7 + t * 13) % kNames;
                ids[t][n] = FastPropertyName(("_Threaded" + std::to_string(n)).c_str()).index;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<int32_t> distinct;
    for (int n = 0; n < kNames; ++n)
    {
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(ids[0][n], ids[t][n]) << n;
        distinct.insert(ids[0][n]);
        EXPECT_EQ("_Threaded" + std::to_string(n), FastPropertyName(ids[0][n]).GetName());
    }
    // 300 distinct IDs show that no two names were given the same one.
    EXPECT_EQ((size_t)kNames, distinct.size());
}

namespace
{
// Stands in for a serializer that writes; IsReading tells the transferred object which way the
// data goes.
struct TextWriter
{
    std::string written;
    void Transfer(std::string& value, const char*) { written = value; }
    void Align() {}
    bool IsReading() const { return false; }
};
struct TextReader
{
    std::string text;
    void Transfer(std::string& value, const char*) { value = text; }
    void Align() {}
    bool IsReading() const { return true; }
};
} // namespace

TEST(FastPropertyName, SerializedAsItsText)
{
    FastPropertyName name("_SerializedName");
    TextWriter writer;
    name.Transfer(writer);
    EXPECT_EQ("_SerializedName", writer.written);

    FastPropertyName read;
    TextReader reader{"_SerializedName"};
    read.Transfer(reader);
    EXPECT_EQ(name, read);

    FastPropertyName unnamed;
    // The writer still holds the earlier name, so this also shows that the placeholder text was
    // really written.
    unnamed.Transfer(writer);
    EXPECT_EQ("<noninit>", writer.written);
}
