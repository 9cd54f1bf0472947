/*
 * Pins down what a text asset keeps of the text it is given and how it is laid out when
 * serialized. The first test sets text on an object made in memory and reads back what was stored,
 * with and without the raw flag. The second loads an object from a JSON description, then writes
 * it out and compares every byte.
 */
#include "tests/Runtime/Player/EngineTestContext.h"

#include "Runtime/TextAssets/TextAsset.h"
#include "Runtime/Serialize/SerializationCopy.h"

#include <cstring>

namespace
{
class TextAssetTest : public EngineTest
{
protected:
    TextAsset* Make()
    {
        return static_cast<TextAsset*>(
            Object::CreateByClassID(ClassID::TextAsset, 0, kMemTextAsset, kCreateObjectDefault));
    }
};

TEST_F(TextAssetTest, TextThatIsNotUTF8LosesItsHighBytesUnlessRaw)
{
    // The last two characters sit on the boundary of what cleaning keeps: '~' (0x7E) survives,
    // while 0x7F goes along with 0xC3 and 0xFF.
    const std::string broken = std::string("ab\xC3(c\xFF") + "~\x7F";
    struct Case
    {
        const char* name;
        std::string text;
        bool raw;
        std::string stored;
    };
    // C0 AF spells '/' in two bytes where one is enough, and E2 82 is the euro sign without its
    // third byte. Both count as invalid UTF-8, so both are cleaned.
    const Case cases[] = {
        {"valid UTF-8 kept", "caf\xC3\xA9 \xE2\x82\xAC", false, "caf\xC3\xA9 \xE2\x82\xAC"},
        {"invalid, cleaned", broken, false, "ab(c~"},
        {"invalid, raw", broken, true, broken},
        {"overlong form is invalid", "x\xC0\xAF", false, "x"},
        {"cut-short sequence is invalid", "x\xE2\x82", false, "x"},
    };
    TextAsset* text = Make();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        text->SetScriptText(c.text, c.raw);
        EXPECT_EQ(text->GetScript(), c.stored);
    }
    EXPECT_TRUE(text->SetScript("plain"));
    EXPECT_EQ(text->GetScript(), "plain");
    EXPECT_EQ(text->GetDeclaredName(), "");
}

TEST_F(TextAssetTest, StoredFormIsNameScriptThenPathNameEachAligned)
{
    Build({FileJSON("assets", {ObjectJSON("TextAsset", 1, "{\"m_Name\": \"notes\", \"m_Script\": \"hello\", \"m_PathName\": \"a/b.txt\"}")})});
    TextAsset* text = DynamicObjectCast<TextAsset>(Load("assets", 1));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetName(), "notes");
    EXPECT_EQ(text->GetScript(), "hello");
    EXPECT_EQ(text->GetPathName(), "a/b.txt");

    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteObjectToVector(*text, &bytes, 0);
    // Each string is a four-byte little-endian length, the characters without a terminator, then
    // zeros up to the next multiple of four: 4 + 5 + 3, 4 + 5 + 3 and 4 + 7 + 1, so 36 bytes in
    // all.
    const uint8_t expected[] = {5, 0, 0, 0, 'n', 'o', 't', 'e', 's', 0, 0, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l',
                                'o', 0, 0, 0, 7, 0, 0, 0, 'a', '/', 'b', '.', 't', 'x', 't', 0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);
}
} // namespace
