// The stored fields of script components: hand-written byte fixtures, the
// field walk through all four transfer kinds, reading into live instances,
// references and corrupt counts.
#include "ScriptTestContext.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

#include "Runtime/Transform/Transform.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/SerializeTransfer/PPtrRemapTransfer.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/BitField.h"
#include "tools/data-builder/TypeTreeJSON.h"

#include <cstddef>
#include <functional>
#include <map>

using namespace ScriptTestContext;
using Orrex::GameObject;

namespace
{
// The Behaviour part (12), m_Script (8) and an empty m_Name (4).
const size_t kHeadSize = 24;

// Every call makes its own game object, named after the class, so two scripts of one class in a
// test never share an instance.
MonoBehaviour& NewScript(const char* className)
{
    return AddScript(NewGameObject(className), className);
}

// The record's bytes after the head.
std::vector<uint8_t> FieldBytes(MonoBehaviour& behaviour)
{
    const std::vector<uint8_t> record = WriteObjectBytes(behaviour);
    EXPECT_GE(record.size(), kHeadSize);
    // The fixed head size holds only while m_Name is empty: its four length bytes, 20 to 23, are
    // then the whole string. A name would push the script's fields further back and every fixture
    // would be compared at the wrong place.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(record.begin() + 20, record.begin() + 24)), "00000000") << "m_Name is empty";
    return std::vector<uint8_t>(record.begin() + kHeadSize, record.end());
}

// Builds a record for reading into behaviour: its own first 24 bytes, so that m_Script still names
// the script it already has, followed by the given field bytes in place of its own. It writes the
// object to get the head, so anything that writing logs is logged here too.
std::vector<uint8_t> WithHead(MonoBehaviour& behaviour, const std::vector<uint8_t>& fields)
{
    std::vector<uint8_t> record = WriteObjectBytes(behaviour);
    record.resize(kHeadSize);
    Append(record, fields);
    return record;
}

// Searches from the object's own class up through its parents, so a field declared in a base
// script is found as well, and the declaration nearest the object's class wins.
MonoClassField* FieldOf(MonoObject* object, const char* name)
{
    MonoClass* klass = mono_object_get_class(object);
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
        if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
            return field;
    ADD_FAILURE() << "no field " << name;
    return nullptr;
}

// mono copies the field's raw bytes into value, so T must have exactly the field's size and kind:
// int for a managed int, MonoObject* for a reference.
template<class T>
T GetValue(MonoObject* object, const char* name)
{
    T value{};
    mono_field_get_value(object, FieldOf(object, name), &value);
    return value;
}

// For value-type fields only: mono_field_set_value expects the address of the value here, but the
// object pointer itself for a reference field, which is why SetObject exists beside it.
template<class T>
void SetValue(MonoObject* object, const char* name, T value)
{
    mono_field_set_value(object, FieldOf(object, name), &value);
}

MonoObject* GetObject(MonoObject* object, const char* name)
{
    return GetValue<MonoObject*>(object, name);
}

void SetObject(MonoObject* object, const char* name, void* value)
{
    mono_field_set_value(object, FieldOf(object, name), value);
}

// The names of the record's fields after m_Name.
std::vector<std::string> ScriptFieldNames(MonoBehaviour& behaviour)
{
    TypeTree root;
    GenerateTypeTree(behaviour, root, 0);
    std::vector<std::string> names;
    bool afterName = false;
    for (const TypeTree& field : root.children)
    {
        if (afterName)
            names.push_back(field.name.c_str());
        // Updated after the push above, so m_Name itself is left out and every later field is
        // kept.
        afterName = afterName || field.name == "m_Name";
    }
    return names;
}

// The written record read through its own type tree (references zeroed, as
// the tree walk knows no instance IDs).
void ExpectRecordMatchesTypeTree(MonoBehaviour& behaviour, DataJSON* fields = nullptr)
{
    std::vector<uint8_t> record = WriteObjectBytes(behaviour);
    // Bytes 0 to 7 are the game object reference and 12 to 19 the m_Script reference. Bytes 8 to
    // 11 between them hold the enabled flag and stay as written.
    std::fill(record.begin(), record.begin() + 8, 0);
    std::fill(record.begin() + 12, record.begin() + 20, 0);
    TypeTree root;
    GenerateTypeTree(behaviour, root, 0);
    DataJSON json;
    std::string error;
    EXPECT_TRUE(TypeTreeBytesToJSON(root, record.data(), record.size(), {}, &json, &error)) << error;
    if (fields != nullptr)
        *fields = json;
}

// Stands in for an ID remapper: it notes each ID with its flags before mapping it, so calls holds
// the original IDs. The default map returns every ID unchanged, which makes a remap that should
// alter nothing.
class RecordingRemap : public GenerateIDFunctor
{
public:
    std::function<int(int)> map = [](int id) { return id; };
    std::vector<std::pair<int, int>> calls; // ID, meta flags

    int RemapID(int instanceID, int metaFlags) override
    {
        calls.push_back({instanceID, metaFlags});
        return map(instanceID);
    }
};

// With storeResults the mapped IDs end up in the script's fields: the reference test maps an ID to
// 0 and finds the field null afterwards.
void Remap(MonoBehaviour& behaviour, RecordingRemap& functor, bool storeResults)
{
    PPtrRemapTransfer transfer(&functor, 0, storeResults);
    behaviour.TransferRemap(transfer);
}

class ScriptFieldTransferTest : public ScriptTest
{
};

// Stored bytes written by hand from the stored-form tables.
TEST_F(ScriptFieldTransferTest, ScriptFieldsAreStoredAsTheHandWrittenBytes)
{
    const struct
    {
        const char* className;
        // Spaces only group the digits, and numbers are little-endian. SampleKinds reads as a bool
        // padded to four bytes (1), the int 7, the string "abc" as its length 3, three characters
        // and one zero of padding, then a list as its count 3 and the ints 1, 2 and 3.
        const char* hex;
    } kCases[] = {
        {"BoolThenInt", "01000000 07000000"},
        {"SampleKinds", "01000000 07000000 03000000 61626300 03000000 01000000 02000000 03000000"},
        {"ValueKinds",
         "9a999999 9999b93f "                                                  // double 0.1
         "0000803f 00000040 00004040 00008040 0000a040 0000c040 0000e040 00000041 " // matrix row by row
         "00001041 00002041 00003041 00004041 00005041 00006041 00007041 00008041 "
         "01020304 "          // Color32
         "05010000 "          // LayerMask
         "02000000 "          // byte enum, padded
         "70110100 "          // int enum 70000
         "0000803f 00000040 00004040 " // Vector3
         "0000803f 00000040 00004040 00008040 0000a040 0000c040 " // Bounds: centre, extents
         "09000000"},
        {"Lists", "02000000 0000803f 00000040 00004040 00008040 0000a040 0000c040 " // List<Vector3> of capacity 4
                  "05000000 01020304 05000000 "                               // byte[] padded
                  "03000000 01000100 "                                        // bool[] padded
                  "03000000 01000000 61000000 00000000 03000000 62636400 "    // string[] with a null
                  "00000000"},                                                // empty List<Item>
        {"CurveField", "02000000 00000000 0000803f 00000000 00000000 0000803f 00000040 00000000 00000000 " // sorted keys
                       "02000000 02000000 "                                                              // both clamp
                       "03000000"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.className);
        MonoBehaviour& behaviour = NewScript(c.className);
        // The expected text goes through FromHex and ToHex as well, so that its own spacing does
        // not matter and a mismatch prints both sides in the same grouping.
        EXPECT_EQ(ToHex(FieldBytes(behaviour)), ToHex(FromHex(c.hex)));
        ExpectRecordMatchesTypeTree(behaviour);

        // Read into a second instance and written again: the same bytes.
        MonoBehaviour& other = NewScript(c.className);
        const ObjectReadResult read = ReadObjectBytes(other, WithHead(other, FromHex(c.hex)));
        EXPECT_TRUE(read.complete);
        EXPECT_EQ(ToHex(FieldBytes(other)), ToHex(FromHex(c.hex)));
    }
}

TEST_F(ScriptFieldTransferTest, StoredFieldNodesCarryTheirTypesAndMetaFlags)
{
    MonoBehaviour& behaviour = NewScript("ValueKinds");
    std::vector<std::string> layout = FieldLayout(behaviour);
    // Guards the erase below, which would run past the end of a shorter layout.
    ASSERT_GE(layout.size(), 4u);
    layout.erase(layout.begin(), layout.begin() + 4); // m_GameObject, m_Enabled, m_Script, m_Name
    // Each entry is the field's name, its type and its meta flags in hex. The byte enum small has
    // 4800 where its neighbours have 800, and it is the one field here that the byte fixture pads
    // to four bytes.
    EXPECT_EQ(layout, (std::vector<std::string>{"precise double 800", "matrix Matrix4x4f 800", "tint ColorRGBA 800",
                                                "mask BitField 800", "small UInt8 4800", "large int 800",
                                                "position Vector3f 200800", "box AABB 800", "tail int 800"}));

    MonoBehaviour& sample = NewScript("SampleKinds");
    layout = FieldLayout(sample);
    layout.erase(layout.begin(), layout.begin() + 4);
    EXPECT_EQ(layout, (std::vector<std::string>{"flag UInt8 4900", "number int 800", "text string 8800",
                                                "list vector 800"}));
    TypeTree root;
    GenerateTypeTree(sample, root, 0);
    // An array field has a child Array, whose data child describes one element, so a path into the
    // elements goes through both names.
    const TypeTree* data = FindChildByPath(root, "list.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->type, "int");

    MonoBehaviour& references = NewScript("References");
    // root is filled again for another script, so data, which points into the earlier tree, must
    // not be used from here on.
    GenerateTypeTree(references, root, 0);
    const TypeTree* target = FindChildByPath(root, "target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->type, "PPtr<$Transform>");
    // The type carries the name of the field's declared class, here the script class References
    // itself, and not MonoBehaviour.
    EXPECT_EQ(FindChildByPath(root, "other")->type, "PPtr<$References>");
    EXPECT_EQ(FindChildByPath(root, "objects.Array.data")->type, "PPtr<$GameObject>");
    // This four-byte m_PathID is the second half of a reference, which is why each reference in
    // the byte fixtures below takes two ints.
    EXPECT_EQ(FindChildByPath(root, "transforms.Array.data.m_PathID")->type, "SInt32");
}

// Each case through all four kinds: the stored fields, bytes that walk
// through the type tree, a read back giving the same bytes, and a remap.
TEST_F(ScriptFieldTransferTest, TheFieldWalkTakesTheSameDecisionsInEveryTransferKind)
{
    const struct
    {
        const char* name;
        const char* className;
        std::vector<std::string> fields;
        // SelfArray alternates an array count of 1 with the element's own number, 1 to 8; the
        // eighth element ends the record, with no count for its children. NineLevels shows the
        // nesting order: the a fields 1 to 8 on the way in, the b fields 107 (6b) down to 101 (65)
        // of levels seven to one on the way out, and then tail, 10.
        const char* hex;
        // The exact messages, in order, that writing, describing, reading and remapping must each
        // log. One list serves all four, so a kind that decides differently about a field, or
        // reports it twice, fails.
        std::vector<std::string> errors;
    } kCases[] = {
        {"private fields need SerializeField", "Privacy", {"shown", "derivedAttribute", "visible"},
         "02000000 06000000 0b000000", {}},
        {"SerializePrivateVariables covers its own class only", "DerivedFromPrivateAll", {"first", "second", "open"},
         "01000000 00000040 04000000", {}},
        {"base fields first", "DerivedFieldScript", {"baseValue", "derivedValue"}, "01000000 02000000", {}},
        {"a short enum is refused, later fields kept", "ShortEnumField", {"before", "after"}, "01000000 02000000",
         {"Unsupported enum type: unsupported", "Unsupported enum type: unsupportedArray"}},
        {"unstored kinds, arrays of double and Bounds", "SkippedKinds", {"kept"}, "06000000", {}},
        {"null string, array, nested object and lists", "NullKinds",
         {"text", "numbers", "item", "list", "items", "itemList", "curve"},
         "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
         "00000000 02000000 02000000",
         {}},
        {"a field of its own class is skipped", "SelfField", {"holder"}, "01000000 02000000", {}},
        {"an array of its own class down to depth 8", "SelfArray", {"roots"},
         "01000000 01000000 01000000 02000000 01000000 03000000 01000000 04000000 01000000 05000000 01000000 "
         "06000000 01000000 07000000 01000000 08000000",
         {}},
        {"a nine-level chain stops at depth 8", "NineLevels", {"first", "tail"},
         "01000000 02000000 03000000 04000000 05000000 06000000 07000000 08000000 "
         "6b000000 6a000000 69000000 68000000 67000000 66000000 65000000 0a000000",
         {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MonoBehaviour& behaviour = NewScript(c.className);
        {
            // Opened after the script exists, so messages from creating it are not counted, and
            // closed with its block, so each transfer kind is judged on its own messages.
            LogCapture log;
            EXPECT_EQ(ToHex(FieldBytes(behaviour)), ToHex(FromHex(c.hex)));
            EXPECT_EQ(log.Messages(), c.errors) << "writing";
        }
        {
            LogCapture log;
            EXPECT_EQ(ScriptFieldNames(behaviour), c.fields);
            EXPECT_EQ(log.Messages(), c.errors) << "describing";
        }
        ExpectRecordMatchesTypeTree(behaviour);
        {
            MonoBehaviour& other = NewScript(c.className);
            // Built before the capture starts: WithHead writes the object, and for ShortEnumField
            // that write logs the same two errors the read is about to be checked for.
            const std::vector<uint8_t> record = WithHead(other, FromHex(c.hex));
            LogCapture log;
            const ObjectReadResult read = ReadObjectBytes(other, record);
            EXPECT_TRUE(read.complete) << "consumed " << read.consumed;
            EXPECT_EQ(log.Messages(), c.errors) << "reading";
            log.Clear();
            EXPECT_EQ(ToHex(FieldBytes(other)), ToHex(FromHex(c.hex)));
        }
        {
            LogCapture log;
            RecordingRemap functor;
            Remap(behaviour, functor, true);
            // Compared before FieldBytes below, whose write would add its own messages to the
            // capture.
            EXPECT_EQ(log.Messages(), c.errors) << "remapping";
            EXPECT_EQ(ToHex(FieldBytes(behaviour)), ToHex(FromHex(c.hex))) << "remapped without change";
        }
    }
}

// Many objects of one script share one decision per class level: writing,
// describing and remapping more of them decides nothing new.
TEST_F(ScriptFieldTransferTest, EachClassLevelIsDecidedOnceForAllItsObjects)
{
    ScriptFieldLayoutCache& layouts = GetMonoManager().GetScriptFieldLayouts();
    MonoBehaviour& first = NewScript("DerivedFieldScript");
    // Writing once makes the cache decide every level of the class; the result is not needed. The
    // count taken next is the one that must still hold at the end.
    FieldBytes(first);
    const size_t decided = layouts.GetClassCount();
    MonoClass* derived = mono_object_get_class(first.GetInstance());
    // Get returns the layout of a single class level, with base naming the class to ask for next.
    // A level that had not been decided by the write above would be added here and show up in the
    // final count.
    const ScriptClassLayout& layout = layouts.Get(derived, GetMonoManager().GetCommonClasses());
    ASSERT_EQ(1u, layout.fields.size());
    EXPECT_STREQ("derivedValue", layout.fields[0].name);
    ASSERT_NE(nullptr, layout.base);
    const ScriptClassLayout& base = layouts.Get(layout.base, GetMonoManager().GetCommonClasses());
    ASSERT_EQ(1u, base.fields.size());
    EXPECT_STREQ("baseValue", base.fields[0].name);
    EXPECT_EQ(nullptr, base.base) << "the walk stops at MonoBehaviour";
    for (int i = 0; i < 3; ++i)
    {
        MonoBehaviour& more = NewScript("DerivedFieldScript");
        SetValue<int>(more.GetInstance(), "derivedValue", 10 + i);
        const char* kBytes[] = {"01000000 0a000000", "01000000 0b000000", "01000000 0c000000"};
        // baseValue keeps its default 1 while derivedValue is 10, 11 and 12, stored as 0a, 0b and
        // 0c: the objects share the layout but not the values.
        EXPECT_EQ(ToHex(FieldBytes(more)), ToHex(FromHex(kBytes[i])));
        EXPECT_EQ(ScriptFieldNames(more), (std::vector<std::string>{"baseValue", "derivedValue"}));
        RecordingRemap functor;
        Remap(more, functor, true);
    }
    EXPECT_EQ(decided, layouts.GetClassCount());
}

TEST_F(ScriptFieldTransferTest, TheTypeTreeOfNestedLevelsStopsWhereTheBytesStop)
{
    MonoBehaviour& selfArray = NewScript("SelfArray");
    TypeTree root;
    GenerateTypeTree(selfArray, root, 0);
    std::string path = "roots";
    int levels = 0;
    // Each round looks one array deeper: roots.Array.data, then
    // roots.Array.data.children.Array.data, and so on. The loop ends by itself when the path no
    // longer exists, so levels counts the element depths that the tree describes.
    while (const TypeTree* data = FindChildByPath(root, (path + ".Array.data").c_str()))
    {
        EXPECT_EQ(data->type, "Generic Mono");
        ++levels;
        path += ".Array.data.children";
    }
    EXPECT_EQ(levels, 8); // element depths 1 to 8; the depth-8 element has no "children"
    // The array field is typed after its element class, while the elements checked in the loop
    // above carry the common name "Generic Mono".
    EXPECT_EQ(FindChildByPath(root, "roots")->type, "TreeNode");

    MonoBehaviour& chain = NewScript("NineLevels");
    GenerateTypeTree(chain, root, 0);
    // first is level one and each next goes one level down, so seven of them reach level eight.
    const TypeTree* eighth = FindChildByPath(root, "first.next.next.next.next.next.next.next");
    ASSERT_NE(eighth, nullptr);
    EXPECT_EQ(eighth->type, "Level8");
    // Level eight keeps its plain field, but a next field would open a ninth level and is left out
    // of the tree, just as the bytes in the table above stop there.
    ASSERT_EQ(eighth->children.size(), 1u);
    EXPECT_EQ(eighth->children.front().name, "a");
    EXPECT_EQ(FindChildByPath(root, "first.next.next.next.next.next.next")->children.back().name, "b");
}

TEST_F(ScriptFieldTransferTest, NullNestedObjectsAndListsAreFilledInEveryKind)
{
    // The three kinds that only look at the object: writing, describing and remapping without
    // storing. Reading is checked separately further down, because it puts new values into the
    // fields.
    const std::function<void(MonoBehaviour&)> kinds[] = {
        [](MonoBehaviour& b) { WriteObjectBytes(b); },
        [](MonoBehaviour& b) {
            TypeTree root;
            GenerateTypeTree(b, root, 0);
        },
        [](MonoBehaviour& b) {
            RecordingRemap functor;
            Remap(b, functor, false);
        },
    };
    for (const auto& kind : kinds)
    {
        // A fresh script for each kind; on a shared one the objects filled in by the first kind
        // would hide a later kind that fills in nothing.
        MonoBehaviour& behaviour = NewScript("NullKinds");
        MonoObject* instance = behaviour.GetInstance();
        kind(behaviour);
        // Looked up in the live instance: the walk does not merely store defaults for a null
        // object, it puts a new object into the field.
        MonoObject* item = GetObject(instance, "item");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(GetValue<int>(item, "a"), 0);
        EXPECT_NE(GetObject(instance, "list"), nullptr);
        EXPECT_NE(GetObject(instance, "itemList"), nullptr);
        EXPECT_NE(GetObject(instance, "curve"), nullptr);
        EXPECT_EQ(GetObject(instance, "text"), nullptr) << "strings stay null";
        EXPECT_EQ(GetObject(instance, "numbers"), nullptr) << "arrays stay null";
    }

    // Reading installs an empty string and an empty array, not null.
    MonoBehaviour& behaviour = NewScript("NullKinds");
    // A null string and an empty one are both stored as a length of 0, and arrays likewise. The
    // record therefore cannot say which it was, and a null comes back from a round trip as empty.
    const std::vector<uint8_t> fields = FieldBytes(behaviour);
    MonoBehaviour& read = NewScript("NullKinds");
    ASSERT_TRUE(ReadObjectBytes(read, WithHead(read, fields)).complete);
    MonoObject* instance = read.GetInstance();
    MonoObject* text = GetObject(instance, "text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ManagedStringToUtf8(reinterpret_cast<MonoString*>(text)), "");
    MonoObject* numbers = GetObject(instance, "numbers");
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(mono_array_length(reinterpret_cast<MonoArray*>(numbers)), 0u);
}

TEST_F(ScriptFieldTransferTest, ReadingTheSameScriptKeepsTheInstanceAndItsUnstoredFields)
{
    MonoBehaviour& behaviour = NewScript("OneInt");
    MonoObject* instance = behaviour.GetInstance();
    // A marker in a field the record does not hold. It survives only if the read fills the
    // existing instance; creating a new one would lose it.
    SetValue<int>(instance, "m_Unstored", 77);
    // 2a is 42, the value expected below.
    ASSERT_TRUE(ReadObjectBytes(behaviour, WithHead(behaviour, FromHex("2a000000"))).complete);
    EXPECT_EQ(behaviour.GetInstance(), instance);
    EXPECT_EQ(GetValue<int>(instance, "value"), 42);
    EXPECT_EQ(GetValue<int>(instance, "m_Unstored"), 77);
}

TEST_F(ScriptFieldTransferTest, AListReadBackHasExactlyItsStoredCount)
{
    MonoBehaviour& source = NewScript("Lists");
    const std::vector<uint8_t> fields = FieldBytes(source);
    MonoBehaviour& read = NewScript("Lists");
    // With the field null, the read has to make the list itself, so its array cannot be one left
    // over from the script's defaults.
    SetObject(read.GetInstance(), "points", nullptr);
    ASSERT_TRUE(ReadObjectBytes(read, WithHead(read, fields)).complete);
    MonoObject* points = GetObject(read.GetInstance(), "points");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(GetValue<int>(points, "_size"), 2);
    MonoArray* items = reinterpret_cast<MonoArray*>(GetObject(points, "_items"));
    ASSERT_NE(items, nullptr);
    // The source list has a capacity of 4 and two elements. Only the elements are stored, so the
    // new list's array has length 2, with no spare room.
    EXPECT_EQ(mono_array_length(items), 2u);
    MonoArray* flags = reinterpret_cast<MonoArray*>(GetObject(read.GetInstance(), "flags"));
    // The stored flags are 01 00 01 and one byte of padding, so index 2 is the last real element
    // and not the padding.
    EXPECT_EQ(mono_array_get(flags, uint8_t, 2), 1);
}

TEST_F(ScriptFieldTransferTest, StoredArraysReplaceTheHeldArraysWithTheirExactElements)
{
    MonoBehaviour& behaviour = NewScript("Lists");
    MonoObject* instance = behaviour.GetInstance();
    // Kept to compare addresses after the read, which shows whether the array was replaced or
    // written into.
    MonoObject* heldBytes = GetObject(instance, "bytes");
    // points: one Vector3; bytes: five, padded; flags: stored bytes 2, 0, 255,
    // padded; names and items empty.
    const std::vector<uint8_t> fields = FromHex("01000000 0000803f 00000040 00004040 "
                                                "05000000 0a0b0c0d 0e000000 "
                                                "03000000 0200ff00 "
                                                "00000000 00000000");
    ASSERT_TRUE(ReadObjectBytes(behaviour, WithHead(behaviour, fields)).complete);
    MonoObject* points = GetObject(instance, "points");
    ASSERT_EQ(GetValue<int>(points, "_size"), 1);
    MonoArray* pointItems = reinterpret_cast<MonoArray*>(GetObject(points, "_items"));
    EXPECT_EQ(mono_array_get(pointItems, Vector3f, 0), Vector3f(1, 2, 3));
    MonoArray* bytes = reinterpret_cast<MonoArray*>(GetObject(instance, "bytes"));
    EXPECT_NE(reinterpret_cast<MonoObject*>(bytes), heldBytes) << "the held array is replaced, not reused";
    ASSERT_EQ(mono_array_length(bytes), 5u);
    // The stored bytes 0a to 0e are 10 to 14. The fifth sits alone in the second group, followed
    // by three bytes of padding that must not become elements.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mono_array_get(bytes, uint8_t, i), 10 + i);
    MonoArray* flags = reinterpret_cast<MonoArray*>(GetObject(instance, "flags"));
    ASSERT_EQ(mono_array_length(flags), 3u);
    // Stored bool bytes are normalised to 0 or 1, so managed code never holds a bool with some
    // other bit pattern.
    EXPECT_EQ(mono_array_get(flags, uint8_t, 0), 1) << "a stored 2 reads as true";
    EXPECT_EQ(mono_array_get(flags, uint8_t, 1), 0);
    EXPECT_EQ(mono_array_get(flags, uint8_t, 2), 1) << "a stored 255 reads as true";

    // A count the record cannot hold: an empty array and a corrupt read.
    LogCapture log;
    // ffffff7f is a count of 2147483647 for points, with only four bytes left in the record. The
    // list held one point from the read before, so the size of 0 checked below shows that the old
    // contents do not remain after a failed read.
    const ObjectReadResult bad = ReadObjectBytes(behaviour, WithHead(behaviour, FromHex("ffffff7f 00000000")));
    EXPECT_FALSE(bad.complete);
    EXPECT_EQ(GetValue<int>(GetObject(instance, "points"), "_size"), 0);
}

TEST_F(ScriptFieldTransferTest, ARecordWithOneMoreTrailingIntIsReadFourBytesShort)
{
    MonoBehaviour& wider = NewScript("TwoInts");
    const std::vector<uint8_t> record = WriteObjectBytes(wider);
    MonoBehaviour& narrower = NewScript("OneInt");
    // The fields of TwoInts behind the head of OneInt: the head has to name the reading object's
    // own script, so that only the field bytes disagree.
    std::vector<uint8_t> stored = WithHead(narrower, std::vector<uint8_t>(record.begin() + kHeadSize, record.end()));
    const ObjectReadResult read = ReadObjectBytes(narrower, stored);
    EXPECT_FALSE(read.outOfBounds);
    // The record is 24 bytes of head and two ints, 32 in all. OneInt takes the head and one int
    // and stops at 28. Bytes left over are not an overrun, so outOfBounds stays false.
    EXPECT_EQ(read.consumed, stored.size() - 4);
}

TEST_F(ScriptFieldTransferTest, AComponentWithoutScriptIsItsHeadAlone)
{
    MonoBehaviour& behaviour =
        *static_cast<MonoBehaviour*>(Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // In order: no game object (two ints), enabled 1, no script (two ints) and the length 0 of an
    // empty name. This is the 24-byte head that the other tests cut off or prepend.
    EXPECT_EQ(ToHex(WriteObjectBytes(behaviour)), "00000000 00000000 01000000 00000000 00000000 00000000");
    const std::vector<std::string> layout = FieldLayout(behaviour);
    ASSERT_FALSE(layout.empty());
    // m_Name being the last entry means that no script fields follow it.
    EXPECT_EQ(layout.back(), "m_Name string 8001");
    // The component was created without a game object, so the test destroys it itself.
    Object::DestroyLocked(&behaviour);
}

// Managed value types are transferred in place: their layout must be the
// native type's, byte for byte.
TEST_F(ScriptFieldTransferTest, ManagedValueTypesHaveTheLayoutOfTheirNativeTypes)
{
    const struct
    {
        const char* className;
        size_t nativeSize;
        // Offsets in bytes from the start of the unboxed value. For Matrix4x4, m10 at 4 and m01 at
        // 16 say that memory runs down the columns: the next row is one float on, the next column
        // four. m33, the sixteenth float, is at 15 * 4 = 60.
        std::vector<std::pair<const char*, size_t>> offsets;
    } kCases[] = {
        {"Vector2", sizeof(Vector2f), {{"x", offsetof(Vector2f, x)}, {"y", offsetof(Vector2f, y)}}},
        {"Vector3", sizeof(Vector3f), {{"x", offsetof(Vector3f, x)}, {"z", offsetof(Vector3f, z)}}},
        {"Vector4", sizeof(Vector4f), {{"x", offsetof(Vector4f, x)}, {"w", offsetof(Vector4f, w)}}},
        {"Quaternion", sizeof(Quaternionf), {{"x", offsetof(Quaternionf, x)}, {"w", offsetof(Quaternionf, w)}}},
        {"Rect", sizeof(Rectf), {{"m_XMin", 0}, {"m_Height", 12}}},
        {"Matrix4x4", sizeof(Matrix4x4f), {{"m00", 0}, {"m10", 4}, {"m01", 16}, {"m33", 60}}},
        {"Bounds", sizeof(AABB), {{"m_Center", 0}, {"m_Extents", 12}}},
        {"Color", sizeof(ColorRGBAf), {{"r", offsetof(ColorRGBAf, r)}, {"a", offsetof(ColorRGBAf, a)}}},
        {"Color32", sizeof(ColorRGBA32), {{"r", offsetof(ColorRGBA32, r)}, {"a", offsetof(ColorRGBA32, a)}}},
        {"LayerMask", sizeof(BitField), {{"m_Mask", 0}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.className);
        MonoClass* klass = GetMonoManager().FindEngineClassByName(c.className);
        ASSERT_NE(klass, nullptr);
        uint32_t alignment = 0;
        // The size is that of the unboxed value and can be compared directly, unlike the field
        // offsets below, from which the object header is subtracted.
        EXPECT_EQ(size_t(mono_class_value_size(klass, &alignment)), c.nativeSize);
        for (const auto& field : c.offsets)
        {
            MonoClassField* managed = mono_class_get_field_from_name(klass, field.first);
            ASSERT_NE(managed, nullptr) << field.first;
            // Offsets of value-type fields count the boxed object's header.
            EXPECT_EQ(size_t(mono_field_get_offset(managed)) - sizeof(MonoObject), field.second) << field.first;
        }
    }
}

class ReferenceFieldTest : public ScriptFieldTransferTest
{
protected:
    MonoBehaviour& Holder() { return NewScript("References"); }
};

TEST_F(ReferenceFieldTest, ReferencesAreStoredAsInstanceIDsAndReadBackAsWrappers)
{
    GameObject& target = NewGameObject("target");
    Transform& transform = *target.GetTransformComponent();
    MonoBehaviour& holder = Holder();
    MonoObject* instance = holder.GetInstance();
    SetObject(instance, "target", GetOrCreateManagedWrapper(&transform));
    // The script refers to itself, so a read into another script can show that the stored ID leads
    // back to this one.
    SetObject(instance, "other", instance);
    // The element class is taken from the array the field already holds, so the new array has
    // exactly the type the field expects.
    MonoArray* objects = mono_array_new(mono_domain_get(), mono_class_get_element_class(mono_object_get_class(
                                                                GetObject(instance, "objects"))),
                                        2);
    // mono_array_setref stores the reference through the collector's write barrier, which a plain
    // assignment would bypass. Slot 0 is left as mono_array_new made it, null.
    mono_array_setref(objects, 1, GetOrCreateManagedWrapper(&target));
    SetObject(instance, "objects", objects);

    // A reference is its instance ID followed by a zero int. The fields come as target, objects (a
    // count of 2 and two references), an empty list and other: ten ints, 40 bytes.
    std::vector<uint8_t> expected;
    Append(expected, Int32Bytes(transform.GetInstanceID()));
    Append(expected, Int32Bytes(0));
    Append(expected, Int32Bytes(2));
    Append(expected, Int32Bytes(0)); // a null element
    Append(expected, Int32Bytes(0));
    Append(expected, Int32Bytes(target.GetInstanceID()));
    Append(expected, Int32Bytes(0));
    Append(expected, Int32Bytes(0)); // empty list
    Append(expected, Int32Bytes(holder.GetInstanceID()));
    Append(expected, Int32Bytes(0));
    const std::vector<uint8_t> fields = FieldBytes(holder);
    EXPECT_EQ(ToHex(fields), ToHex(expected));

    MonoBehaviour& read = Holder();
    ASSERT_TRUE(ReadObjectBytes(read, WithHead(read, fields)).complete);
    MonoObject* readInstance = read.GetInstance();
    // Pointer equality is meant: an object keeps a single wrapper, so the read has to find the
    // existing one and not make a second.
    EXPECT_EQ(GetObject(readInstance, "target"), GetOrCreateManagedWrapper(&transform));
    // instance belongs to the script that was written, not to the one being read: the stored ID is
    // followed as it stands, even for a reference to the writer itself.
    EXPECT_EQ(GetObject(readInstance, "other"), instance);
    MonoArray* readObjects = reinterpret_cast<MonoArray*>(GetObject(readInstance, "objects"));
    ASSERT_EQ(mono_array_length(readObjects), 2u);
    EXPECT_EQ(mono_array_get(readObjects, MonoObject*, 0), nullptr) << "ID 0 reads as null";
    EXPECT_EQ(mono_array_get(readObjects, MonoObject*, 1), GetOrCreateManagedWrapper(&target));

    // Every reference reaches the remap functor; mapping to 0 clears it.
    RecordingRemap functor;
    const int targetID = target.GetInstanceID();
    const int transformID = transform.GetInstanceID();
    // Clears the two references to target and its transform and leaves other alone, so the checks
    // below can tell a selective change from a wipe of every field.
    functor.map = [targetID, transformID](int id) { return id == targetID || id == transformID ? 0 : id; };
    Remap(read, functor, true);
    // Keeps the last flags seen for each ID. An ID that never reached the functor reads as 0
    // through operator[], so the comparisons with 0x800 also fail for a reference that was
    // skipped.
    std::map<int, int> flagsByID;
    for (const auto& call : functor.calls)
        flagsByID[call.first] = call.second;
    EXPECT_EQ(flagsByID[transform.GetInstanceID()], 0x800);
    EXPECT_EQ(flagsByID[target.GetInstanceID()], 0x800);
    EXPECT_EQ(GetObject(readInstance, "target"), nullptr);
    // readObjects was fetched before the remap, so this also shows that elements are changed
    // inside the existing array and the array is not replaced.
    EXPECT_EQ(mono_array_get(readObjects, MonoObject*, 1), nullptr);
    EXPECT_EQ(GetObject(readInstance, "other"), instance);
}

TEST_F(ReferenceFieldTest, AStoredReferenceOfTheWrongClassReadsAsNullWithAnError)
{
    GameObject& notATransform = NewGameObject("wrong");
    MonoBehaviour& holder = Holder();
    std::vector<uint8_t> fields;
    // The ID of a game object in a field declared as Transform: the object exists, but its class
    // does not fit.
    Append(fields, Int32Bytes(notATransform.GetInstanceID()));
    // Five zero ints complete the record: the second half of target, two empty array counts and
    // the two halves of other.
    Append(fields, FromHex("00000000 00000000 00000000 00000000 00000000"));
    LogCapture log;
    // A reference of the wrong class is not corruption: its bytes have the right size, so the read
    // goes on to the end and only that field becomes null.
    ASSERT_TRUE(ReadObjectBytes(holder, WithHead(holder, fields)).complete);
    EXPECT_EQ(GetObject(holder.GetInstance(), "target"), nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"The stored reference of field 'target' is a GameObject, not "
                                                        "a Transform; the field is set to null"}));
}

TEST_F(ScriptFieldTransferTest, ANestedArrayCountTheRecordCannotHoldStopsTheRead)
{
    const struct
    {
        const char* name;
        // As little-endian ints these are -1 and 256. Each is followed by a single int, so neither
        // count can be met by what is left of the record.
        const char* count;
    } kCases[] = {{"negative", "ffffffff"}, {"beyond the record", "00010000"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MonoBehaviour& behaviour = NewScript("Lists");
        // points (empty), bytes (empty), flags (empty), names (empty), items.
        std::vector<uint8_t> fields = FromHex("00000000 00000000 00000000 00000000");
        Append(fields, FromHex(c.count));
        Append(fields, FromHex("01000000"));
        LogCapture log;
        const ObjectReadResult read = ReadObjectBytes(behaviour, WithHead(behaviour, fields));
        EXPECT_FALSE(read.complete);
        // Exactly one message, naming the field, since the read stops at the bad count and does
        // not go on to report further fields from misplaced bytes.
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Contains("'items'")) << (log.Count() ? log.Messages()[0] : "");
        MonoObject* items = GetObject(behaviour.GetInstance(), "items");
        // The field ends up as an empty list and not null, so script code can still walk it after
        // the failed read.
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(GetValue<int>(items, "_size"), 0);
    }
}
// The loading thread reads a record naming a script: it attaches to the
// runtime, creates the instance there and fills its fields, with references
// looked up in their thread-safe form.
TEST_F(ScriptFieldTransferTest, ALoadingThreadCreatesTheInstanceAndReadsItsFields)
{
    GameObject& target = NewGameObject("target");
    // Needed only for its head, whose m_Script reference is what makes the new component below a
    // References script; the field bytes are put together by hand.
    MonoBehaviour& source = NewScript("References");
    std::vector<uint8_t> record = WriteObjectBytes(source);
    std::fill(record.begin(), record.begin() + 8, 0); // no game object
    Transform& transform = *target.GetTransformComponent();
    const std::vector<uint8_t> head(record.begin(), record.begin() + kHeadSize);
    std::vector<uint8_t> stored = head;
    Append(stored, Int32Bytes(transform.GetInstanceID()));
    Append(stored, FromHex("00000000 00000000 00000000 00000000 00000000"));

    // Everything the thread uses goes through this one struct, because the thread function takes a
    // single pointer and its lambda can capture nothing.
    struct Work
    {
        MonoBehaviour* behaviour;
        const std::vector<uint8_t>* stored;
        ObjectReadResult result;
        // Starts as true, so the check after the join also fails if the thread function never ran.
        bool onMainThread;
    } work{static_cast<MonoBehaviour*>(
               Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectFromNonMainThread)),
           &stored, ObjectReadResult(), true};
    Thread thread;
    thread.SetName("OrrexPreload");
    thread.Run(
        [](void* data) -> void* {
            Work& w = *static_cast<Work*>(data);
            w.onMainThread = CurrentThreadIsMainThread();
            w.result = ReadObjectBytes(*w.behaviour, *w.stored, kLoadingThreadRead);
            return nullptr;
        },
        &work);
    // work lives on this stack frame and has no lock: the thread must have ended before its
    // results are read and before the frame is left.
    thread.WaitForExit();
    EXPECT_FALSE(work.onMainThread);
    EXPECT_TRUE(work.result.complete);
    // The component was created with no script, so this instance can only have come from the read
    // on the other thread.
    MonoObject* instance = work.behaviour->GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(GetObject(instance, "target"), GetOrCreateManagedWrapper(&transform));
    // No game object owns this component, so it is destroyed here by hand.
    Object::DestroyLocked(work.behaviour);
}
} // namespace
