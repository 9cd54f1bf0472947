// The managed GUI classes as the GUI bindings read them on 64-bit hosts: an
// Event's body is the native input event, GUIStyle and IDList keep their
// native address right after the header, and the two drawing records match
// their mirrors.
#include "MirrorLayouts.h"
#include "Runtime/GUI/InputEvent.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace
{
// Mono counts a field's offset from the start of the object, header included, so callers add
// sizeof(MonoObject) to a record offset. A missing field gives -1, which matches no real offset
// and fails the comparison instead of crashing.
long FieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    return field != nullptr ? long(mono_field_get_offset(field)) : -1;
}

TEST(GUIRecordLayout, AnEventIsTheInputEventRecord)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    MonoClass* event = MonoTestContext::Manager().GetCommonClasses().event;
    ASSERT_NE(event, nullptr);
    const long header = long(sizeof(MonoObject));
    const struct
    {
        const char* field;
        long offset;
        // The same field's offset in the native struct, measured by the compiler.
        size_t native;
    } fields[] = {
        {"m_Type", 0, offsetof(InputEvent, type)},
        {"m_MousePosition", 4, offsetof(InputEvent, mousePosition)},
        {"m_Delta", 12, offsetof(InputEvent, delta)},
        {"m_Button", 20, offsetof(InputEvent, button)},
        {"m_Modifiers", 24, offsetof(InputEvent, modifiers)},
        {"m_Pressure", 28, offsetof(InputEvent, pressure)},
        {"m_ClickCount", 32, offsetof(InputEvent, clickCount)},
        {"m_Character", 36, offsetof(InputEvent, character)},
        {"m_KeyCode", 38, offsetof(InputEvent, keyCode)},
        {"m_CommandName", 40, offsetof(InputEvent, commandName)},
    };
    for (const auto& f : fields)
    {
        SCOPED_TRACE(f.field);
        // The literal offset ties the two sides together: the managed field is checked against it
        // with the header added, the native one without. With a 16-byte header, m_Delta lies at 28
        // in the object and at 12 in InputEvent.
        EXPECT_EQ(header + f.offset, FieldOffset(event, f.field));
        EXPECT_EQ(size_t(f.offset), f.native);
    }
    EXPECT_EQ(48u, sizeof(InputEvent));
    // The instance size counts the header too. The last field starts at 40 and is one 8-byte
    // pointer, so the body ends at 48.
    EXPECT_EQ(header + 48, long(mono_class_instance_size(event))) << "nothing after the record";
}

TEST(GUIRecordLayout, StylesAndIDListsKeepTheirAddressFirst)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    const CommonScriptingClasses& common = MonoTestContext::Manager().GetCommonClasses();
    ASSERT_NE(common.guiStyle, nullptr);
    ASSERT_NE(common.idList, nullptr);
    // An offset equal to the header's size means that no field comes before m_Ptr, so native code
    // can read the address right behind the header.
    EXPECT_EQ(long(sizeof(MonoObject)), FieldOffset(common.guiStyle, "m_Ptr"));
    EXPECT_EQ(long(sizeof(MonoObject)), FieldOffset(common.idList, "m_Ptr"));
}

TEST(GUIRecordLayout, TheDrawingRecordsMatchTheirMirrors)
{
    // A row gives the record's size and then its field offsets, counted without the object header.
    ExpectMirrorLayouts({
        {"OrrexEngine.GUIStyleDrawArguments", 32, {0, 8, 16}},
        {"OrrexEngine.GUIStyleSelectionDrawArguments", 72, {0, 8, 16, 32, 36, 40, 56}},
    });
}
} // namespace
