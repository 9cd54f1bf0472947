// The managed classes over animation records, as the bindings and the event
// firing read them on 64-bit hosts: the event's record pointer then its
// source flag, the state's and the curve's pointer first, the 16-byte key;
// and a native state that lets go of its wrapper when it is deleted.
#include "MirrorLayouts.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
size_t FieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    return field != nullptr ? size_t(mono_field_get_offset(field)) : 0;
}

TEST(AnimationRecordLayout, TheWrappersKeepTheirRecordRightAfterTheHeader)
{
    LogCapture log;
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    for (const char* name : {"AnimationEvent", "AnimationState", "AnimationCurve", "Keyframe"})
        EXPECT_FALSE(log.Contains(std::string("Mono Class ") + name + " couldn't be found!")) << name;
    const CommonScriptingClasses& common = MonoTestContext::Manager().GetCommonClasses();
    ASSERT_NE(common.animationEvent, nullptr);
    ASSERT_NE(common.animationState, nullptr);
    ASSERT_NE(common.animationCurve, nullptr);

    const size_t header = sizeof(MonoObject);
    EXPECT_EQ(16u, header);
    EXPECT_EQ(header, FieldOffset(common.animationEvent, "m_Ptr"));
    EXPECT_EQ(header + 8, FieldOffset(common.animationEvent, "m_Source"));
    EXPECT_EQ(header, FieldOffset(common.animationState, "m_Ptr"));
    EXPECT_EQ(header, FieldOffset(common.animationCurve, "m_Ptr"));

    const NativeMirrorLayout* key = FindMirrorLayout("OrrexEngine.Keyframe");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(16u, key->size);
    EXPECT_EQ(12u, key->fieldOffsets[3]);
}

TEST(AnimationRecordLayout, ADeletedStateEmptiesItsOneWrapper)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    MonoClass* stateClass = MonoTestContext::Manager().GetCommonClasses().animationState;
    ASSERT_NE(stateClass, nullptr);
    AnimationState* state = new AnimationState();
    MonoObject* wrapper = GetOrCreateRecordWrapper(state, stateClass);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetRecordPtrOfWrapper(wrapper), state);
    EXPECT_EQ(GetOrCreateRecordWrapper(state, stateClass), wrapper) << "the state's handle holds it";
    ScriptingGCHandle pin = mono_gchandle_new(wrapper, false);
    delete state;
    EXPECT_EQ(GetRecordPtrOfWrapper(mono_gchandle_get_target(pin)), nullptr);
    mono_gchandle_free(pin);
}
} // namespace
