/*
 * Checks the stored form of the axis list against bytes written by hand, and the type tree that
 * describes it. Hex text is turned into bytes, read into the manager, compared field by field and
 * written out again, so reading and writing are tested against each other and against a fixed
 * layout. Keys are stored by name and held as codes, which makes unknown names a case of their
 * own. The type tree test then lists the name, type and flags of each field in stored order.
 */
#include "InputTestContext.h"

#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Support/HexBytes.h"
#include "Runtime/SerializeTransfer/TypeTree.h"
#include "Runtime/SerializeTransfer/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// One axis in its stored form, written by hand: strings as length, bytes and
// padding to 4; the four keys by name; the two bools, then an align.
const char* const kOneAxisHex = "01000000"                   // one axis
                                "04000000 5370696e"          // m_Name "Spin"
                                "00000000"                   // descriptiveName ""
                                "04000000 4c656674"          // descriptiveNegativeName "Left"
                                "04000000 6c656674"          // negativeButton "left"
                                "05000000 72696768 74000000" // positiveButton "right"
                                "00000000"                   // altNegativeButton ""
                                "07000000 6d6f7573 652030 00" // altPositiveButton "mouse 0"
                                "00000040"                   // gravity 2
                                "0000803e"                   // dead 0.25
                                "00008040"                   // sensitivity 4
                                "01 00 0000"                 // snap, invert, align
                                "02000000"                   // type joystick
                                "01000000"                   // axis 1
                                "03000000";                  // joyNum 3

// The same axis with key names the table does not have.
const char* const kUnknownKeysHex = "01000000"
                                    "04000000 5370696e"
                                    "00000000"
                                    "04000000 4c656674"
                                    "04000000 4c656674"          // negativeButton "Left"
                                    "05000000 52696768 74000000" // positiveButton "Right"
                                    "00000000"
                                    "07000000 6d6f7573 652039 00" // altPositiveButton "mouse 9"
                                    "00000040 0000803e 00008040 01000000 02000000 01000000 03000000";

// FromHex gives a std::vector, while the reader is passed a dynamic_array, so the bytes are copied
// over.
dynamic_array<uint8_t> Bytes(const std::string& hex)
{
    const std::vector<uint8_t> bytes = FromHex(hex);
    dynamic_array<uint8_t> result(kMemDefault);
    result.assign(bytes.data(), bytes.data() + bytes.size());
    return result;
}

// Writes the object with flags 0 and returns the bytes as hex text, so that two stored forms can
// be compared, searched or printed as strings.
std::string StoredHex(InputManager& input)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToBytes(input, 0, bytes);
    return ToHex(bytes);
}

TEST_F(InputManagerTest, AxisIsStoredWithItsKeysByName)
{
    dynamic_array<uint8_t> bytes = Bytes(kOneAxisHex);
    // Starts as true, so the check below only passes if the reader itself reports that it stayed
    // within the data.
    bool outOfBounds = true;
    // The result is the number of bytes read. It has to equal the whole length, as a skipped field
    // or wrong padding would shift the end.
    EXPECT_EQ(bytes.size(), ReadObjectFromBytes(*m_Input, 0, bytes, &outOfBounds));
    EXPECT_FALSE(outOfBounds);

    ASSERT_EQ(1u, m_Input->GetAxes().size());
    const InputAxis& axis = Axis(0);
    EXPECT_EQ("Spin", axis.m_Name);
    EXPECT_EQ("", axis.m_DescriptiveName);
    EXPECT_EQ("Left", axis.m_DescriptiveNegativeName);
    // The stored names become key codes: "left" is 276, "right" 275 and "mouse 0" 323. The empty
    // name becomes 0, no key.
    EXPECT_EQ(276, axis.m_NegativeButton);
    EXPECT_EQ(275, axis.m_PositiveButton);
    EXPECT_EQ(0, axis.m_AltNegativeButton);
    EXPECT_EQ(323, axis.m_AltPositiveButton);
    EXPECT_EQ(2.0f, axis.m_Gravity);
    EXPECT_EQ(0.25f, axis.m_Dead);
    EXPECT_EQ(4.0f, axis.m_Sensitivity);
    EXPECT_TRUE(axis.m_Snap);
    EXPECT_FALSE(axis.m_Invert);
    EXPECT_EQ(kAxisJoystick, axis.m_Type);
    EXPECT_EQ(1, axis.m_Axis);
    EXPECT_EQ(3, axis.m_JoyNum);

    // The hand-written text goes through FromHex and ToHex so that both sides have the same
    // spacing. Only the bytes are compared.
    EXPECT_EQ(ToHex(FromHex(kOneAxisHex)), StoredHex(*m_Input));
}

TEST_F(InputManagerTest, UnknownKeyNamesReadAsNoKeyAndAreStoredEmpty)
{
    dynamic_array<uint8_t> bytes = Bytes(kUnknownKeysHex);
    bool outOfBounds = true;
    ReadObjectFromBytes(*m_Input, 0, bytes, &outOfBounds);
    ASSERT_FALSE(outOfBounds);
    // Key names are case-sensitive, so "Left" and "Right" find nothing although "left" and "right"
    // exist. An unknown name is no read error: the data stays in bounds and the code becomes 0.
    EXPECT_EQ(0, Axis(0).m_NegativeButton);
    EXPECT_EQ(0, Axis(0).m_PositiveButton);
    EXPECT_EQ(0, Axis(0).m_AltPositiveButton);

    // The unknown names are gone after this, since only the code 0 was kept. The searched text
    // runs from the descriptive name "Left" to the gravity of 2, so it fixes all four key fields
    // as empty strings of length 0.
    const std::string stored = StoredHex(*m_Input);
    // Keys: four empty names after the descriptive ones.
    EXPECT_NE(std::string::npos, stored.find("04000000 4c656674 00000000 00000000 00000000 00000000 00000040"))
        << stored;
}

TEST_F(InputManagerTest, DefaultAxesSurviveTheirStoredForm)
{
    const std::string defaults = StoredHex(*m_Input);
    // Replaces the defaults first, so that the 17 axes found later must come from the stored
    // bytes.
    LoadAxes({KeyAxis("Other", "q", "", 1.0f, 1.0f, false)});
    ASSERT_EQ(1u, m_Input->GetAxes().size());

    dynamic_array<uint8_t> bytes = Bytes(defaults);
    bool outOfBounds = true;
    EXPECT_EQ(bytes.size(), ReadObjectFromBytes(*m_Input, 0, bytes, &outOfBounds));
    EXPECT_FALSE(outOfBounds);
    ASSERT_EQ(17u, m_Input->GetAxes().size());
    // The last default axis, "Jump" on the joystick. Its key has to come back as the same code
    // after being stored as a name.
    EXPECT_EQ(StringToKey("joystick button 3"), Axis(16).m_PositiveButton);
    // Writing again must give the same text, which covers every stored field of all axes without
    // naming them.
    EXPECT_EQ(defaults, StoredHex(*m_Input));
}

// Gives one line for each direct child, with name, type and flags in hex without a prefix, in the
// order of the tree. Deeper nodes, such as the characters of a string, are left out.
std::vector<std::string> FieldLines(const TypeTree& node)
{
    std::vector<std::string> lines;
    for (const TypeTree& field : node.children)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "%s %s %x", field.name.c_str(), field.type.c_str(), field.metaFlag);
        lines.push_back(line);
    }
    return lines;
}

TEST_F(InputManagerTest, TypeTreeOfTheAxisList)
{
    TypeTree root;
    GenerateTypeTree(*m_Input, root, 0);
    EXPECT_STREQ("InputManager", root.type.c_str());
    ASSERT_EQ(1u, root.children.size());
    const TypeTree& axes = root.children.front();
    EXPECT_STREQ("m_Axes", axes.name.c_str());
    EXPECT_STREQ("vector", axes.type.c_str());
    // Only this bit is tested, so other flags on the list do not matter here.
    EXPECT_EQ(0x800u, axes.metaFlag & 0x800u);
    // The element type sits below the list in a node of its own, so it is looked up by path. The
    // pointer is asserted before use, as a wrong path would otherwise be dereferenced.
    const TypeTree* element = FindChildByPath(root, "m_Axes.Array.data");
    ASSERT_NE(nullptr, element);
    EXPECT_STREQ("InputAxis", element->type.c_str());
    // The version belongs to the element type, not to the list.
    EXPECT_EQ(3, element->version);

    // The axis's own flags, outside the list whose flags reach every field.
    TypeTree axisRoot;
    InputAxis axis;
    TypeTreeTransfer describe(axisRoot, 0, nullptr, 0);
    describe.Transfer(axis, "data");
    // The order is the byte order of the stored axis above, from the name to the joystick number,
    // so moving a field changes the stored form as well. Note that "negativeButton" and
    // "positiveButton" carry 8800, while their alternatives carry 8000.
    const std::vector<std::string> expected = {
        "m_Name string 8000",            "descriptiveName string 8000", "descriptiveNegativeName string 8000",
        "negativeButton string 8800",    "positiveButton string 8800",  "altNegativeButton string 8000",
        "altPositiveButton string 8000", "gravity float 0",             "dead float 0",
        "sensitivity float 800",         "snap bool 0",                 "invert bool 4000",
        "type int 800",                  "axis int 0",                  "joyNum int 0",
    };
    EXPECT_EQ(expected, FieldLines(axisRoot));
}
} // namespace
