/*
 * Builds serialized files as raw bytes or with SerializedFileWriter, loads them through
 * SerializedFile, and checks whether they open, what their object table holds, which objects come
 * out and what is logged. The handmade files start as a metadata block, which Version9File or
 * OldLayoutFile joins with a header and object data; some tests then patch single header fields. A
 * LogCapture has to exist before the call whose messages are wanted, because the tests compare the
 * captured text itself. Objects that the tests create or read are released with
 * Object::DestroyLocked. ArithmeticConverter installs itself globally, so the round-trip test
 * keeps one alive while it writes and reads object references.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "tests/Runtime/Serialize/Fixtures/SerializeFixtureClasses.h"
#include "Support/HexBytes.h"
#include "Runtime/SerializeTransfer/PersistentIDConversion.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "SerializedFileBytes.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// First line of a corruption message; the tests append a line break and the reason. A file opened
// from memory is reported under the name 'none'.
const char* const kCorrupted = "Failed to read file 'none' because it is corrupted.";

// Result of one attempt to open a file, copied out so that a test can check it after the file and
// the log capture are gone.
struct OpenOutcome
{
    bool opened;
    std::vector<std::string> messages;
};

// Opens the bytes in a temporary file object. The capture is created first, so it covers the whole
// opening, and its messages are copied before the file is destroyed, so anything logged while
// closing is not included. With options left at 0 the engine version rule applies to files that
// have objects.
OpenOutcome Open(const std::vector<uint8_t>& bytes, uint32_t options = 0)
{
    LogCapture log;
    SerializedFile file;
    OpenOutcome outcome;
    outcome.opened = OpenFromMemory(file, bytes, options);
    outcome.messages = log.Messages();
    return outcome;
}

// "abc" as a NamedObject's stored name: the AllTypesFixture data starts so.
std::vector<uint8_t> NameOnlyData()
{
    // The length 3 as a little-endian 32-bit number, the three letters, and one zero byte that
    // brings the total to 8. Table entries that point at this data therefore claim 8 bytes.
    return FromHex("03000000 61626300");
}

// Instance ID = fileID * 1000 + pathID, and back.
class ArithmeticConverter : public PersistentIDConverter
{
public:
    // Registers the converter for exactly its own lifetime. The destructor sets null and not the
    // converter that was set before, so the lifetimes of two of them must not overlap.
    ArithmeticConverter() { SetPersistentIDConverter(this); }
    ~ArithmeticConverter() override { SetPersistentIDConverter(nullptr); }
    // The mapping is reversible only for path IDs from 0 to 999. File 1, path 2 gives 1002, and
    // 1002 splits back into 1 and 2; path 1000 in file 0 would come back as file 1, path 0.
    int FileAndPathIDToInstanceID(int fileID, int pathID) override { return fileID * 1000 + pathID; }
    void InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID) override
    {
        *fileID = instanceID / 1000;
        *pathID = instanceID % 1000;
    }
};

// Creates an unfilled fixture that the caller must release with Object::DestroyLocked. The cast is
// unchecked and relies on the class ID being registered for this very type.
AllTypesFixture* NewFixture()
{
    return static_cast<AllTypesFixture*>(
        Object::CreateByClassID(AllTypesFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Gives the fields values that show up typical transfer errors. -300 does not fit in one byte,
// 65000 would turn into -536 as a signed 16-bit number, and 0x0123456789abcdef has a different
// value in each byte, so a swapped order is visible. The floating-point values are exact in
// binary, which lets the comparison ask for equality. A field added to the fixture has to be set
// here and compared in ExpectSameFields to be covered.
void FillFixture(AllTypesFixture& o)
{
    o.SetName("every type");
    o.m_Float = 1.5f;
    o.m_Double = -2.25;
    o.m_Int = -7;
    o.m_UInt32 = 0xdeadbeef;
    o.m_SInt16 = -300;
    o.m_UInt16 = 65000;
    o.m_UInt64 = 0x0123456789abcdefull;
    o.m_Bool = true;
    o.m_UInt8 = 200;
    o.m_Char = 'q';
    o.m_Vector2 = Vector2f(1, 2);
    o.m_Vector3 = Vector3f(3, 4, 5);
    o.m_Vector4 = Vector4f(6, 7, 8, 9);
    o.m_Rotation = Quaternionf(0, 0, 1, 0);
    o.m_Rect = Rectf(1, 2, 3, 4);
    o.m_Color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    o.m_Color32 = ColorRGBA32(1, 2, 3, 4);
    o.m_Bounds = AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
    o.m_Matrix.Get(0, 3) = 10.0f;
    o.m_Text = "hello";
    o.m_Ints = {1, -2, 3};
    // Lengths 1, 0 and 5 cover an empty string and strings that do not end on a 4-byte boundary,
    // so wrong padding would shift what is read after them.
    o.m_Words = {"a", "", "abcde"};
    const unsigned char bytes[] = {9, 8, 7};
    o.m_Bytes.assign(bytes, bytes + 3);
    o.m_Counts = {{"x", 1}, {"yy", 2}};
    // Both entries use the key 1 with different texts; if the container keeps equal keys, both
    // must return in the same order.
    o.m_Tags = {{1, "one"}, {1, "uno"}};
    o.m_Numbers = {5, 3};
    o.m_Pair = {4, 0.5f};
    // Under ArithmeticConverter, 7 is path 7 in file 0 and 1002 is path 2 in file 1. The 0 maps to
    // file 0, path 0, and has to survive as an element of the list.
    o.m_Target = PPtr<Object>(7);
    o.m_Targets = {PPtr<Object>(1002), PPtr<Object>(0)};
}

// Compares two fixtures field by field with exact equality. EXPECT rather than ASSERT is used, so
// one run reports each field that differs. For the rotation, the bounds and the matrix it looks at
// one part: z, the extent, and element (0, 3), which is the element FillFixture sets.
void ExpectSameFields(const AllTypesFixture& a, const AllTypesFixture& b)
{
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.m_Float, b.m_Float);
    EXPECT_EQ(a.m_Double, b.m_Double);
    EXPECT_EQ(a.m_Int, b.m_Int);
    EXPECT_EQ(a.m_UInt32, b.m_UInt32);
    EXPECT_EQ(a.m_SInt16, b.m_SInt16);
    EXPECT_EQ(a.m_UInt16, b.m_UInt16);
    EXPECT_EQ(a.m_UInt64, b.m_UInt64);
    EXPECT_EQ(a.m_Bool, b.m_Bool);
    EXPECT_EQ(a.m_UInt8, b.m_UInt8);
    EXPECT_EQ(a.m_Char, b.m_Char);
    EXPECT_EQ(a.m_Vector2, b.m_Vector2);
    EXPECT_EQ(a.m_Vector3, b.m_Vector3);
    EXPECT_EQ(a.m_Vector4, b.m_Vector4);
    EXPECT_EQ(a.m_Rotation.z, b.m_Rotation.z);
    EXPECT_EQ(a.m_Rect, b.m_Rect);
    EXPECT_EQ(a.m_Color, b.m_Color);
    EXPECT_EQ(a.m_Color32, b.m_Color32);
    EXPECT_EQ(a.m_Bounds.m_Extent, b.m_Bounds.m_Extent);
    EXPECT_EQ(a.m_Matrix.Get(0, 3), b.m_Matrix.Get(0, 3));
    EXPECT_EQ(a.m_Text, b.m_Text);
    EXPECT_EQ(a.m_Ints, b.m_Ints);
    EXPECT_EQ(a.m_Words, b.m_Words);
    // Copied into std::vector so that gtest can compare the bytes with == and print them when they
    // differ.
    EXPECT_EQ(std::vector<unsigned char>(a.m_Bytes.begin(), a.m_Bytes.end()),
              std::vector<unsigned char>(b.m_Bytes.begin(), b.m_Bytes.end()));
    EXPECT_EQ(a.m_Counts, b.m_Counts);
    EXPECT_EQ(a.m_Tags, b.m_Tags);
    EXPECT_EQ(a.m_Numbers, b.m_Numbers);
    EXPECT_EQ(a.m_Pair, b.m_Pair);
    EXPECT_EQ(a.m_Target, b.m_Target);
    EXPECT_EQ(a.m_Targets, b.m_Targets);
}
} // namespace

// Checks the header rules one at a time: a valid file is copied, one field is patched, and the
// exact reason for the refusal is expected. The header's numbers are big-endian, with the metadata
// size at byte 0, the file size at 4, the version at 8 and the data offset at 12; the byte-order
// byte is at 16.
TEST(SerializedFileTest, HeaderLengthVersionAndPlacementRules)
{
    const MetadataBytes empty = StandardMetadata(false, {});
    std::vector<uint8_t> valid = Version9File(empty);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason; // empty: the file opens
    };
    std::vector<Case> cases;
    cases.push_back({"19 bytes", std::vector<uint8_t>(19, 0), "It holds 19 bytes from byte 0 on; its header alone takes 20."});
    {
        // Passes the length check; its empty metadata then cannot be parsed.
        std::vector<uint8_t> bytes(20, 0);
        // The metadata size at byte 0 stays 0, while the file size and the data offset are both
        // 20. The header is therefore consistent, and the refusal comes from the metadata parser.
        PutBigEndian32(bytes, 4, 20);
        PutBigEndian32(bytes, 8, 9);
        PutBigEndian32(bytes, 12, 20);
        cases.push_back({"20 bytes", bytes, "Its metadata ends inside the build target."});
    }
    cases.push_back({"valid", valid, ""});
    cases.push_back({"version 1", Version9File(empty, {}, -1, 1),
                     "Its format version is 1; this engine reads versions 0 and 2 to 9."});
    cases.push_back({"version 10", Version9File(empty, {}, -1, 10),
                     "Its format version is 10; this engine reads versions 0 and 2 to 9."});
    {
        // Copying the valid file keeps its other fields correct, so the patched one is the only
        // possible cause of the refusal.
        std::vector<uint8_t> bytes = valid;
        PutBigEndian32(bytes, 0, 0xFFFFFFFF);
        cases.push_back({"metadata size -1", bytes, "Its header gives no metadata size."});
    }
    {
        // Four bytes of object data but no table entries. The data may then start exactly at the
        // end of the file, as nothing has to be read from it; one byte further is refused.
        std::vector<uint8_t> bytes = Version9File(empty, FromHex("00000000"));
        const std::string size = std::to_string(bytes.size());
        PutBigEndian32(bytes, 12, uint32_t(bytes.size()));
        cases.push_back({"data offset at the file end", bytes, ""});
        // push_back has copied the bytes, so this second patch does not change the case added just
        // before.
        PutBigEndian32(bytes, 12, uint32_t(bytes.size() + 1));
        cases.push_back({"data offset one past the end", bytes,
                         "Its object data would start at byte " + std::to_string(bytes.size() + 1) +
                             ", after its end at byte " + size + "."});
    }
    {
        std::vector<uint8_t> bytes = valid;
        // The stated length may not exceed the bytes that are there, which is how a truncated file
        // is noticed.
        PutBigEndian32(bytes, 4, uint32_t(bytes.size() + 1));
        cases.push_back({"file size beyond the source (truncated)", bytes,
                         "Its header gives a length of " + std::to_string(bytes.size() + 1) + " bytes, but only " +
                             std::to_string(bytes.size()) + " are there."});
    }
    {
        std::vector<uint8_t> bytes = valid;
        bytes[16] = 2;
        cases.push_back({"endianness 2", bytes, "Its byte-order byte is 2, neither 0 nor 1."});
    }
    {
        std::vector<uint8_t> bytes = valid;
        // Metadata begins after the 20-byte header, so a metadata size equal to the file size runs
        // 20 bytes past the end.
        PutBigEndian32(bytes, 0, uint32_t(bytes.size()));
        const std::string size = std::to_string(bytes.size());
        cases.push_back({"metadata larger than the file", bytes,
                         "Its " + size + " bytes of metadata from byte 20 on run past its end at byte " + size + "."});
    }
    // Version 0: no engine version, platform, big IDs or user information;
    // externals are a path only.
    MetadataBytes old;
    // No types, no objects, and one external with its path. Having no objects matters: this layout
    // stores no engine version, and a file with objects would fail the version check.
    old.U32(0).U32(0).U32(1).String("library/orrex default resources");
    std::vector<uint8_t> oldFile = OldLayoutFile(0, old);
    cases.push_back({"version 0", oldFile, ""});
    {
        std::vector<uint8_t> bytes = oldFile;
        const std::string size = std::to_string(bytes.size());
        PutBigEndian32(bytes, 0, 0);
        cases.push_back({"older layout with metadata size 0", bytes,
                         "Its header gives 0 bytes of metadata in a file of " + size + " bytes."});
        // Only the size field changes, so the file length in the expected reason is still the one
        // computed above.
        PutBigEndian32(bytes, 0, uint32_t(bytes.size() + 1));
        cases.push_back({"older layout with metadata beyond the file", bytes,
                         "Its header gives " + std::to_string(bytes.size() + 1) + " bytes of metadata in a file of " +
                             size + " bytes."});
    }

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Open uses options 0 here. A refused file must log exactly one message, the corruption
        // line plus its reason, and an accepted one must log nothing.
        OpenOutcome outcome = Open(c.bytes);
        EXPECT_EQ(outcome.opened, c.reason.empty());
        if (c.reason.empty())
            EXPECT_TRUE(outcome.messages.empty());
        else
            EXPECT_EQ(outcome.messages, std::vector<std::string>{std::string(kCorrupted) + "\n" + c.reason});
    }

    // Open destroys its file before returning, so the old layout is opened again here to look at
    // what was parsed.
    SerializedFile file;
    ASSERT_TRUE(OpenFromMemory(file, oldFile));
    EXPECT_EQ(file.GetHeader().version, 0u);
    ASSERT_EQ(file.GetExternalCount(), 1u);
    EXPECT_EQ(file.GetExternal(0).pathName, "library/orrex default resources");
    EXPECT_EQ(file.GetTargetPlatform(), -2); // not stored before version 8
}

// A version 0 file with one object is refused by the engine version rule. Its layout stores no
// engine version, so nothing stands between "Actual version: " and the full stop in the message.
TEST(SerializedFileTest, OlderLayoutFilesWithObjectsFailTheVersionCheck)
{
    MetadataBytes old;
    old.U32(0).U32(1).Entry(1, 20, 8, AllTypesFixture::kClassID).U32(0);
    OpenOutcome outcome = Open(OldLayoutFile(0, old, NameOnlyData()));
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.messages,
              std::vector<std::string>{
                  "Invalid serialized file version. File: \"none\". Expected version: 3.5.7f6. Actual version: ."});
}

// Loads the same table in both byte orders and expects equal entries. Reading an object differs:
// the little-endian file yields the stored name, while the big-endian one still creates a
// persistent object but leaves its fields unread.
TEST(SerializedFileTest, BigEndianMetadataGivesTheSameTableAndLeavesObjectsUnread)
{
    // The fields are local ID, start within the object data, size and class ID. The two objects
    // take bytes 0 to 7 and 8 to 15 and hold the same name data.
    const std::vector<TableEntry> entries = {{1, 0, 8, AllTypesFixture::kClassID}, {3, 8, 8, AllTypesFixture::kClassID}};
    std::vector<uint8_t> data = NameOnlyData();
    data.insert(data.end(), data.begin(), data.end());

    SerializedFile little;
    SerializedFile big;
    const std::vector<uint8_t> littleBytes = Version9File(StandardMetadata(false, entries, {"sharedassets0.assets"}), data);
    const std::vector<uint8_t> bigBytes = Version9File(StandardMetadata(true, entries, {"sharedassets0.assets"}), data);
    ASSERT_TRUE(OpenFromMemory(little, littleBytes));
    ASSERT_TRUE(OpenFromMemory(big, bigBytes));
    ASSERT_EQ(little.GetObjects().size(), big.GetObjects().size());
    for (size_t i = 0; i < little.GetObjects().size(); ++i)
    {
        const ObjectInfo& a = little.GetObjects()[i];
        const ObjectInfo& b = big.GetObjects()[i];
        EXPECT_EQ(a.localID, b.localID);
        // Loaded starts count from the beginning of the file and not of the object data. They can
        // be equal here because both files have metadata of the same length.
        EXPECT_EQ(a.byteStart, b.byteStart);
        EXPECT_EQ(a.byteSize, b.byteSize);
        EXPECT_EQ(a.classID, b.classID);
        EXPECT_EQ(a.typeID, b.typeID);
    }
    EXPECT_EQ(big.GetExternal(0).pathName, "sharedassets0.assets");
    EXPECT_EQ(big.GetExternal(0).guid[3], 4u);
    EXPECT_TRUE(big.IsBigEndian());
    // No option was passed in, so the flag must have been set while opening, from the file's own
    // byte order.
    EXPECT_NE(big.GetOptions() & kBigEndianFile, 0u);

    Object* fromLittle = nullptr;
    Object* fromBig = nullptr;
    little.ReadObject(3, 0, kCreateObjectDefault, true, nullptr, &fromLittle);
    big.ReadObject(3, 0, kCreateObjectDefault, true, nullptr, &fromBig);
    ASSERT_TRUE(fromLittle && fromBig);
    EXPECT_STREQ(fromLittle->GetName(), "abc");
    // The name stays empty although "abc" is stored, which shows that the object's data was not
    // transferred.
    EXPECT_STREQ(fromBig->GetName(), "");
    EXPECT_TRUE(fromBig->IsPersistent());
    Object::DestroyLocked(fromLittle);
    Object::DestroyLocked(fromBig);
}

// An entry's whole range, from its start to its start plus size, must lie in the object data. Each
// refusal names the entry by its index in the table and by its local ID.
TEST(SerializedFileTest, ObjectEntriesMustLieInsideTheObjectData)
{
    struct Case
    {
        const char* name;
        int32_t byteStart;
        int32_t byteSize;
        bool opens;
    };
    // 16 bytes of object data.
    const Case cases[] = {
        {"ends at the data end", 8, 8, true},
        {"one byte past the end", 8, 9, false},
        {"negative size", 0, -1, false},
        {"negative start", -1000, 4, false},
        {"sum overflows", 0x7FFFFFF0, 0x20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = Version9File(
            StandardMetadata(false, {{1, c.byteStart, c.byteSize, AllTypesFixture::kClassID}}), std::vector<uint8_t>(16, 0));
        OpenOutcome outcome = Open(bytes);
        EXPECT_EQ(outcome.opened, c.opens);
        ASSERT_EQ(outcome.messages.size(), c.opens ? 0u : 1u);
        if (!c.opens)
        {
            // rfind with position 0 gives 0 only if the message starts with this text. The byte
            // numbers that follow are left unchecked.
            EXPECT_EQ(outcome.messages[0].rfind(std::string(kCorrupted) + "\nObject 0 of the table (local ID 1) claims bytes ", 0),
                      0u)
                << outcome.messages[0];
        }
    }
}

// Objects may touch but not overlap, whatever their order in the table. An object of size 0 claims
// no bytes, so several of them may start at the same place, even where a larger object starts.
TEST(SerializedFileTest, TwoObjectsMayNotShareBytes)
{
    struct Case
    {
        const char* name;
        std::vector<TableEntry> entries;
        // The text with which the corruption reason starts, or null when the file should open.
        const char* refusal;
    };
    // 32 bytes of object data.
    const Case cases[] = {
        {"apart", {{1, 0, 8, AllTypesFixture::kClassID}, {2, 8, 8, AllTypesFixture::kClassID}}, nullptr},
        {"objects of no bytes at one place",
         {{1, 8, 0, AllTypesFixture::kClassID}, {2, 8, 0, AllTypesFixture::kClassID}, {3, 8, 4, AllTypesFixture::kClassID}},
         nullptr},
        {"a start inside the one before",
         {{1, 0, 16, AllTypesFixture::kClassID}, {2, 12, 8, AllTypesFixture::kClassID}},
         "Objects of local IDs 1 and 2 share bytes from byte "},
        {"the same bytes, out of order in the table",
         {{1, 24, 8, AllTypesFixture::kClassID}, {2, 0, 8, AllTypesFixture::kClassID}, {3, 24, 8, AllTypesFixture::kClassID}},
         "Objects of local IDs "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenOutcome outcome = Open(Version9File(StandardMetadata(false, c.entries), std::vector<uint8_t>(32, 0)));
        EXPECT_EQ(outcome.opened, c.refusal == nullptr);
        ASSERT_EQ(outcome.messages.size(), c.refusal == nullptr ? 0u : 1u);
        if (c.refusal != nullptr)
        {
            EXPECT_EQ(outcome.messages[0].rfind(std::string(kCorrupted) + "\n" + c.refusal, 0), 0u) << outcome.messages[0];
        }
    }
}

// Shows which engine versions are accepted for a file with objects. The plain version must match
// exactly, so a trailing space is refused. If a line break and a number follow, that number
// decides: "anything" with 1 opens, while the matching version with 2 does not.
TEST(SerializedFileTest, EngineVersionRule)
{
    struct Case
    {
        const char* version;
        bool opens;
    };
    const Case cases[] = {
        {"3.5.7f6", true}, {"anything\n1", true}, {"3.5.7f7", false}, {"3.5.7f6\n2", false}, {"", false}, {"3.5.7f6 ", false},
    };
    // One object is needed, because the rule is skipped for an empty table.
    const std::vector<TableEntry> one = {{1, 0, 8, AllTypesFixture::kClassID}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        OpenOutcome outcome = Open(Version9File(StandardMetadata(false, one, {}, c.version), NameOnlyData()));
        EXPECT_EQ(outcome.opened, c.opens);
        if (c.opens)
        {
            EXPECT_TRUE(outcome.messages.empty());
        }
        else
        {
            EXPECT_EQ(outcome.messages,
                      std::vector<std::string>{std::string("Invalid serialized file version. File: \"none\". Expected "
                                                           "version: 3.5.7f6. Actual version: ") +
                                               c.version + "."});
        }
    }

    // Not checked for an empty table, for files with type trees, or for the
    // built-in resources.
    EXPECT_TRUE(Open(Version9File(StandardMetadata(false, {}, {}, "1.0"))).opened);
    EXPECT_TRUE(Open(Version9File(StandardMetadata(false, one, {}, "1.0"), NameOnlyData()), kBuiltinResourcesFile).opened);
    MetadataBytes withTypeTrees;
    // In order: engine version, platform 9, a type count of 1, the big ID flag, an object count of
    // 1, the entry, no externals, and empty user information. No tree bytes follow the type count,
    // so the reader, which does not skip trees, still finds the table where it looks for it.
    withTypeTrees.String("1.0").U32(9).U32(1).U32(0).U32(1).Entry(1, 0, 8, AllTypesFixture::kClassID).U32(0).String("");
    OpenOutcome typeTrees = Open(Version9File(withTypeTrees, NameOnlyData()));
    EXPECT_TRUE(typeTrees.opened);
    EXPECT_EQ(typeTrees.messages, std::vector<std::string>{"Serialized file contains typetree's but the target can't "
                                                           "use them. Will ignore typetrees."});
}

// Platform 5 is refused where the other tests use 9. This refusal logs its own message and must
// not add the corruption line, so the list holds exactly one entry.
TEST(SerializedFileTest, APlatformMismatchLogsOnlyItsOwnMessage)
{
    MetadataBytes meta;
    meta.String("3.5.7f6").U32(5).U32(0).U32(0).U32(0).U32(0).String("");
    OpenOutcome outcome = Open(Version9File(meta));
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.messages,
              std::vector<std::string>{"The file can not be loaded because it was created for another build target "
                                       "that is not compatible with this platform.\nPlease make sure to build asset "
                                       "bundles using the build target platform that it is used by.\nFile's Build "
                                       "target is: 5\n"});
}

// With the big ID flag set, the table stores 64-bit local IDs. The value here has 1 in its high
// half and 5 in its low half, and 5 is what the table keeps, in either byte order.
TEST(SerializedFileTest, BigIDsKeepTheLowHalf)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        MetadataBytes meta(bigEndian);
        meta.String("3.5.7f6").U32(9).U32(0).U32(1).U32(1);
        meta.U64(1, 5).Entry64Rest(0, 8, AllTypesFixture::kClassID);
        meta.U32(0).String("");
        SerializedFile file;
        const std::vector<uint8_t> bytes = Version9File(meta, NameOnlyData());
        ASSERT_TRUE(OpenFromMemory(file, bytes));
        ASSERT_EQ(file.GetObjects().size(), 1u);
        EXPECT_EQ(file.GetObjects()[0].localID, 5);
        EXPECT_EQ(file.GetHighestLocalID(), 5);
    }
}

// A table whose metadata is longer than the reader's first read of it
// (4096 bytes) goes straight into the object table; what it reads, and
// every refusal, are those of a short table.
TEST(SerializedFileTest, ALongObjectTableReadsAndIsRefusedAsAShortOne)
{
    // Objects 1 to 400 of 8 bytes each, in the order of their bytes.
    const int kCount = 400;
    // Even at 12 bytes an entry, 400 entries come to 4800 bytes, so the metadata is longer than
    // the first read.
    std::vector<TableEntry> entries;
    for (int i = 0; i < kCount; ++i)
        entries.push_back({i + 1, 8 * i, 8, AllTypesFixture::kClassID});
    const std::vector<uint8_t> data(8 * kCount, 0);
    struct Case
    {
        const char* name;
        std::vector<TableEntry> entries;
        std::vector<std::string> externals;
        std::string engineVersion;
        const char* refusal; // the start of the corruption reason; null when it opens
    };
    std::vector<TableEntry> pastTheEnd = entries;
    // Entry 7 has local ID 8 and starts at byte 56. Its size becomes 28800, while the object data
    // holds only 3200 bytes.
    pastTheEnd[7].byteSize = 9 * 8 * kCount;
    std::vector<TableEntry> shared = entries;
    // Object 300 covers bytes 2392 to 2399, and object 301 now starts at 2396, so they share four
    // bytes. Object 301 then ends before 2404 and does not reach object 302 at 2408, which leaves
    // a single overlap to report.
    shared[300].byteStart = 8 * 299 + 4;
    std::vector<TableEntry> sharedOutOfOrder = entries;
    // The swap makes the starts go out of ascending order, so the check cannot just compare
    // neighbours. Object 31 then moves onto the bytes of object 32, 248 to 255.
    std::swap(sharedOutOfOrder[10], sharedOutOfOrder[20]);
    sharedOutOfOrder[30].byteStart = 8 * 31;
    const Case cases[] = {
        {"well formed, with a file it names", entries, {"library/other.assets"}, "3.5.7f6", nullptr},
        {"an object past the data", pastTheEnd, {}, "3.5.7f6", "Object 7 of the table (local ID 8) claims bytes "},
        {"two neighbours sharing bytes", shared, {}, "3.5.7f6", "Objects of local IDs 300 and 301 share bytes from byte "},
        {"out of order, two sharing bytes", sharedOutOfOrder, {}, "3.5.7f6", "Objects of local IDs "},
        // A head longer than the first read: the whole metadata in one read.
        {"an engine version of 5000 characters", entries, {}, std::string(5000, 'x'), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Version9File(StandardMetadata(false, c.entries, c.externals, c.engineVersion), data);
        LogCapture log;
        SerializedFile file;
        // This option turns off the engine version rule, without which the version of 5000
        // characters would be refused. The corruption checks still apply.
        const bool opened = OpenFromMemory(file, bytes, kBuiltinResourcesFile);
        EXPECT_EQ(opened, c.refusal == nullptr);
        if (c.refusal != nullptr)
        {
            ASSERT_EQ(log.Messages().size(), 1u);
            EXPECT_EQ(log.Messages()[0].rfind(std::string(kCorrupted) + "\n" + c.refusal, 0), 0u) << log.Messages()[0];
            continue;
        }
        EXPECT_TRUE(log.Messages().empty());
        ASSERT_EQ(file.GetObjects().size(), size_t(kCount));
        // The object data is the last part of the file, so subtracting its length from the file's
        // gives the position where it starts. Loaded entries have this added to their stored
        // start: object 3, stored at 16, is expected at dataBase + 16.
        const uint32_t dataBase = uint32_t(bytes.size() - data.size());
        for (int i = 0; i < kCount; ++i)
        {
            EXPECT_EQ(file.GetObjects()[size_t(i)].localID, i + 1);
            EXPECT_EQ(file.GetObjects()[size_t(i)].byteStart, dataBase + uint32_t(8 * i));
        }
        ASSERT_EQ(file.GetExternalCount(), c.externals.size());
        if (!c.externals.empty())
        {
            EXPECT_EQ(file.GetExternal(0).pathName, c.externals[0]);
        }
    }

    // Cut inside the list of other files after the table.
    MetadataBytes cut;
    cut.String("3.5.7f6").U32(9).U32(0).U32(0).U32(uint32_t(kCount));
    for (const TableEntry& e : entries)
        cut.Entry(e.localID, e.byteStart, e.byteSize, e.classID);
    // Claims three other files but supplies one, and the metadata ends right after it.
    cut.U32(3).External("a.assets");
    OpenOutcome outcome = Open(Version9File(cut, data));
    EXPECT_FALSE(outcome.opened);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].rfind(std::string(kCorrupted) + "\nIt claims 3 references to other files", 0), 0u)
        << outcome.messages[0];

    // The wrong build target before a long table: only its own message.
    MetadataBytes otherTarget;
    otherTarget.String("3.5.7f6").U32(5).U32(0).U32(0).U32(uint32_t(kCount));
    for (const TableEntry& e : entries)
        otherTarget.Entry(e.localID, e.byteStart, e.byteSize, e.classID);
    otherTarget.U32(0).String("");
    outcome = Open(Version9File(otherTarget, data));
    EXPECT_FALSE(outcome.opened);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].rfind("The file can not be loaded because it was created for another build target", 0), 0u);
}

// Counts that the metadata has no room for must be refused as corruption. The bytes that remain
// limit a count, however large or negative it is.
TEST(SerializedFileTest, CountsTooLargeForTheMetadataFailAsCorrupted)
{
    std::vector<std::vector<uint8_t>> bytes;
    {
        MetadataBytes meta;
        // The object count is the largest positive 32-bit number, with no entries behind it.
        meta.String("3.5.7f6").U32(9).U32(0).U32(0).U32(0x7FFFFFFF).U32(0).String("");
        bytes.push_back(Version9File(meta));
    }
    {
        MetadataBytes meta;
        // Here the table is empty and the count of other files is too large. 0x10000000 times 16
        // is 2 to the power of 32, so a 32-bit product with an item size divisible by 16 would
        // wrap round to 0.
        meta.String("3.5.7f6").U32(9).U32(0).U32(0).U32(0).U32(0x10000000).String("");
        bytes.push_back(Version9File(meta));
    }
    {
        MetadataBytes meta;
        // The object count has all its bits set and reads as -1 when taken as signed.
        meta.String("3.5.7f6").U32(9).U32(0).U32(0).U32(uint32_t(-1)).String("");
        bytes.push_back(Version9File(meta));
    }
    {
        // Ends in the middle of an entry.
        MetadataBytes meta;
        // The table claims one object, but only a local ID of 1 and a start of 0 follow.
        meta.String("3.5.7f6").U32(9).U32(0).U32(0).U32(1).U32(1).U32(0);
        bytes.push_back(Version9File(meta));
    }
    {
        // Type trees make the reader take their bytes for the table; the
        // count it finds there cannot be backed.
        MetadataBytes meta;
        // The first four raw bytes are taken as the big ID flag, 0, and the next four as the
        // object count. Read as little-endian, ffffff00 is 0x00FFFFFF, or 16777215 objects.
        meta.String("3.5.7f6").U32(9).U32(1).Raw(FromHex("00000000 ffffff00")).U32(0).U32(0).String("");
        bytes.push_back(Version9File(meta));
    }
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        SCOPED_TRACE(i);
        OpenOutcome outcome = Open(bytes[i]);
        EXPECT_FALSE(outcome.opened);
        ASSERT_FALSE(outcome.messages.empty());
        // The corruption line, then why.
        EXPECT_EQ(outcome.messages.back().rfind(std::string(kCorrupted) + "\nIt", 0), 0u) << outcome.messages.back();
    }
}

// Writes two objects once to disk and once to memory, then reads them from both files and expects
// the same values. The converter has to outlive the writing and the reading, since both translate
// the fixture's object references.
TEST(SerializedFileTest, WrittenObjectsReadBackThroughFileAndMemory)
{
    ArithmeticConverter converter;
    AllTypesFixture* source = NewFixture();
    FillFixture(*source);
    ScriptLayoutFixture* script = static_cast<ScriptLayoutFixture*>(
        Object::CreateByClassID(ScriptLayoutFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    script->m_Value = 99;

    SerializedFileWriter writer;
    // The IDs are added in descending order, so the later checks by ID and of the highest ID do
    // not depend on the order of adding.
    writer.AddObject(4, *source);
    writer.AddObject(2, *script);
    FileIdentifier external;
    external.pathName = "sharedassets0.assets";
    writer.AddExternal(external);
    TemporaryFolder folder;
    const std::string path = folder / "level0";
    ASSERT_TRUE(writer.WriteToFile(path));

    SerializedFile fromFile;
    ASSERT_TRUE(fromFile.InitializeReadFromFile(path, nullptr, 7168, 2, 0));
    EXPECT_EQ(fromFile.GetEngineVersion(), "3.5.7f6");
    EXPECT_EQ(fromFile.GetTargetPlatform(), 9);
    EXPECT_EQ(fromFile.GetHighestLocalID(), 4);
    EXPECT_EQ(fromFile.GetClassID(4), AllTypesFixture::kClassID);
    ASSERT_EQ(fromFile.GetExternalCount(), 1u);
    EXPECT_EQ(fromFile.GetExternal(0).pathName, "sharedassets0.assets");

    dynamic_array<uint8_t> memory(kMemDefault);
    ASSERT_TRUE(writer.WriteToMemory(memory));
    SerializedFile fromMemory;
    const std::vector<uint8_t> memoryBytes(memory.begin(), memory.end());
    ASSERT_TRUE(OpenFromMemory(fromMemory, memoryBytes));

    for (SerializedFile* file : {&fromFile, &fromMemory})
    {
        LogCapture log;
        Object* read = nullptr;
        // Starts as true, so the check for false below proves that ReadObject sets the flag
        // itself.
        bool typeTreeChanged = true;
        file->ReadObject(4, 0, kCreateObjectDefault, true, &typeTreeChanged, &read);
        ASSERT_NE(read, nullptr);
        EXPECT_FALSE(typeTreeChanged);
        ExpectSameFields(*static_cast<AllTypesFixture*>(read), *source);
        Object* readScript = nullptr;
        file->ReadObject(2, 0, kCreateObjectDefault, false, nullptr, &readScript);
        ASSERT_NE(readScript, nullptr);
        EXPECT_EQ(static_cast<ScriptLayoutFixture*>(readScript)->m_Value, 99);
        // Loading objects that match their stored layout must log nothing, in particular no size
        // mismatch.
        EXPECT_EQ(log.Count(), 0u);
        Object::DestroyLocked(read);
        Object::DestroyLocked(readScript);
    }
    Object::DestroyLocked(source);
    Object::DestroyLocked(script);
}

// Covers which table entries count as available. An unregistered class or a destroyed mark takes
// an object off the list, while its entry stays in the table.
TEST(SerializedFileTest, TableQueriesAndDestroyedEntries)
{
    const std::vector<TableEntry> entries = {
        {1, 0, 8, AllTypesFixture::kClassID}, {2, 8, 8, 201 /* not registered */}, {6, 16, 8, AllTypesFixture::kClassID}};
    SerializedFile file;
    std::vector<uint8_t> data;
    for (int i = 0; i < 3; ++i)
    {
        const std::vector<uint8_t> name = NameOnlyData();
        data.insert(data.end(), name.begin(), name.end());
    }
    const std::vector<uint8_t> bytes = Version9File(StandardMetadata(false, entries), data);
    ASSERT_TRUE(OpenFromMemory(file, bytes));

    vector_labeled<int> available;
    file.GetAvailableObjects(available);
    EXPECT_EQ(std::vector<int>(available.begin(), available.end()), (std::vector<int>{1, 6}));

    file.MarkDestroyed(6);
    // ID 4 is new to the table, so marking it adds an entry that is already destroyed.
    file.MarkDestroyed(4); // no entry yet: one is added
    EXPECT_FALSE(file.IsAvailable(6));
    EXPECT_FALSE(file.IsAvailable(4));
    EXPECT_TRUE(file.IsAvailable(1));
    // Destroyed entries still count here: 6 remains the highest ID after being marked.
    EXPECT_EQ(file.GetHighestLocalID(), 6);
    available.clear();
    file.GetAvailableObjects(available);
    EXPECT_EQ(std::vector<int>(available.begin(), available.end()), (std::vector<int>{1}));

    // Destroyed by mark, added as destroyed, and never in the table: none of the three reads may
    // produce an object.
    for (int localID : {6, 4, 9})
    {
        SCOPED_TRACE(localID);
        Object* object = nullptr;
        file.ReadObject(localID, 0, kCreateObjectDefault, true, nullptr, &object);
        EXPECT_EQ(object, nullptr);
    }

    // Captured only from here on, so the expected list covers the read of object 2 alone.
    LogCapture log;
    Object* unregistered = nullptr;
    file.ReadObject(2, 0, kCreateObjectDefault, true, nullptr, &unregistered);
    EXPECT_EQ(unregistered, nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Could not produce class with ID 201"});
}

// An object whose stored size differs from what its transfer reads is still created, and a message
// gives both sizes. The wording depends on the class: a script behaviour gets a hint about its
// layout, a builtin class is named.
TEST(SerializedFileTest, SizeMismatchesNameTheClassOrTheScriptLayout)
{
    ScriptLayoutFixture* script = static_cast<ScriptLayoutFixture*>(
        Object::CreateByClassID(ScriptLayoutFixture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    AllTypesFixture* fixture = NewFixture();
    // The stored bytes plus 4 the transfer will not read.
    std::vector<uint8_t> scriptBytes = FromHex("00000000 2a000000 00000000");
    SerializedFileWriter objectWriter;
    objectWriter.AddObject(1, *fixture);
    dynamic_array<uint8_t> fixtureFile(kMemDefault);
    ASSERT_TRUE(objectWriter.WriteToMemory(fixtureFile));
    SerializedFile fixtureSource;
    const std::vector<uint8_t> fixtureFileBytes(fixtureFile.begin(), fixtureFile.end());
    ASSERT_TRUE(OpenFromMemory(fixtureSource, fixtureFileBytes));
    const ObjectInfo& stored = fixtureSource.GetObjects()[0];
    // The fixture's exact stored bytes are cut out of a file that was written and opened just for
    // this. byteStart counts from the start of the file, so it can index the buffer directly.
    std::vector<uint8_t> fixtureBytes(fixtureFile.begin() + stored.byteStart,
                                      fixtureFile.begin() + stored.byteStart + stored.byteSize);
    fixtureBytes.resize(fixtureBytes.size() + 4, 0);

    SerializedFileWriter writer;
    writer.AddObjectData(1, ScriptLayoutFixture::kClassID, scriptBytes.data(), scriptBytes.size());
    writer.AddObjectData(2, AllTypesFixture::kClassID, fixtureBytes.data(), fixtureBytes.size());
    dynamic_array<uint8_t> bytes(kMemDefault);
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    SerializedFile file;
    const std::vector<uint8_t> fileBytes(bytes.begin(), bytes.end());
    ASSERT_TRUE(OpenFromMemory(file, fileBytes));

    LogCapture log;
    Object* readScript = nullptr;
    file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, &readScript);
    ASSERT_NE(readScript, nullptr);
    EXPECT_EQ(static_cast<ScriptLayoutFixture*>(readScript)->m_Value, 42); // the object remains
    Object* readFixture = nullptr;
    file.ReadObject(2, 0, kCreateObjectDefault, true, nullptr, &readFixture);
    const std::string fixtureSize = std::to_string(fixtureBytes.size());
    // The messages are expected in the order of the two reads, script first. The fixture's
    // transfer reads the bytes it was written with, which is the full size less the 4 added.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "A script behaviour has a different serialization layout when loading. (Read 8 bytes but expected "
                  "12 bytes)\nDid you #ifdef ORREX_EDITOR a section of your serialized properties in any of your "
                  "scripts?",
                  "Mismatched serialization in the builtin class 'AllTypesFixture'. (Read " +
                      std::to_string(fixtureBytes.size() - 4) + " bytes but expected " + fixtureSize + " bytes)"}));
    Object::DestroyLocked(readScript);
    Object::DestroyLocked(readFixture);
    Object::DestroyLocked(script);
    Object::DestroyLocked(fixture);
}

// Objects loaded with the built-in resources option get all four low bits, 0xF, set in their hide
// flags.
TEST(SerializedFileTest, BuiltinResourcesObjectsGetEveryHideFlag)
{
    const std::vector<uint8_t> bytes =
        Version9File(StandardMetadata(false, {{1, 0, 8, AllTypesFixture::kClassID}}), NameOnlyData());
    SerializedFile file;
    ASSERT_TRUE(OpenFromMemory(file, bytes, kBuiltinResourcesFile));
    Object* object = nullptr;
    file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, &object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 0xF);
    Object::DestroyLocked(object);
}

TEST(SerializedFileTest, LookupsFindWhatABinarySearchOfTheTableFindsInAnyOrder)
{
    // The reference: the first entry whose ID is not below the one asked for.
    auto reference = [](const std::vector<TableEntry>& table, int localID) {
        // For the table with ID 5 twice, the first of the two is found, so the expected class is
        // 105 and not 106. An absent ID gives -1, as GetClassID must too.
        auto found = std::lower_bound(table.begin(), table.end(), localID,
                                      [](const TableEntry& e, int id) { return e.localID < id; });
        return found != table.end() && found->localID == localID ? int(found->classID) : -1;
    };
    struct Case
    {
        const char* name;
        std::vector<TableEntry> table;
    };
    // Each entry has its own class ID, so the returned class shows which entry was found, even
    // between two with the same local ID. The sizes are 0, so the entries can share one start
    // without being refused.
    const Case cases[] = {
        {"ascending", {{1, 0, 0, 101}, {2, 0, 0, 102}, {3, 0, 0, 103}, {5, 0, 0, 105}, {8, 0, 0, 108}}},
        {"a repeated ID", {{1, 0, 0, 101}, {5, 0, 0, 105}, {5, 0, 0, 106}, {8, 0, 0, 108}}},
        {"out of order", {{8, 0, 0, 108}, {3, 0, 0, 103}, {5, 0, 0, 105}, {1, 0, 0, 101}}},
    };
    // In table order (a whole-file load), repeated, backwards and absent.
    const int queries[] = {1, 2, 3, 5, 8, 1, 1, 5, 5, 5, 8, 3, 2, 1, 4, 9, 0, 3, 5, 8};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFile file;
        const std::vector<uint8_t> bytes = Version9File(StandardMetadata(false, c.table));
        ASSERT_TRUE(OpenFromMemory(file, bytes));
        // The same file object serves the whole list of queries, so a lookup that depends on the
        // one before it would show up as a wrong class.
        for (int id : queries)
            EXPECT_EQ(reference(c.table, id), file.GetClassID(id)) << "local ID " << id;
    }

    // An entry added in the middle keeps sequential lookups right.
    SerializedFile file;
    const std::vector<uint8_t> bytes = Version9File(StandardMetadata(false, cases[0].table));
    ASSERT_TRUE(OpenFromMemory(file, bytes));
    EXPECT_EQ(102, file.GetClassID(2));
    // The new entry goes between 3 and 5 and moves the entries for 5 and 8 along by one. The
    // lookups of 3 and 5 must stay right even though the lookup of 2 came before the change.
    file.MarkDestroyed(4);
    EXPECT_EQ(103, file.GetClassID(3));
    // The added entry has class ID 0, which tells it apart from an absent ID with its -1.
    EXPECT_EQ(0, file.GetClassID(4));
    EXPECT_FALSE(file.IsAvailable(4));
    EXPECT_EQ(105, file.GetClassID(5));
    EXPECT_TRUE(file.IsAvailable(5));
}
