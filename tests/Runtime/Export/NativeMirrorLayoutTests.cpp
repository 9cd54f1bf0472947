// The managed value types and their native mirrors (the generator's table)
// have one layout, so bindings read and write them in place; and the reload
// finds the math types the engine looks up by name.
#include "MirrorLayouts.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(NativeMirrorLayout, EveryMirrorHasTheManagedSizeAndFieldOffsets)
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    MonoImage* engine = MonoTestContext::Manager().GetEngineImage();
    ASSERT_GT(sizeof(kNativeMirrorLayouts) / sizeof(kNativeMirrorLayouts[0]), 10u);
    for (const NativeMirrorLayout& mirror : kNativeMirrorLayouts)
    {
        SCOPED_TRACE(std::string(mirror.managedClass) + " / " + mirror.nativeType);
        // Anything else is returned through memory by the C++ ABI, not in the
        // registers the runtime reads.
        EXPECT_TRUE(mirror.triviallyCopyable);

        const std::string name = mirror.managedClass;
        const size_t dot = name.rfind('.');
        MonoClass* klass = mono_class_from_name(engine, name.substr(0, dot).c_str(), name.substr(dot + 1).c_str());
        ASSERT_NE(klass, nullptr);
        ASSERT_TRUE(mono_class_is_valuetype(klass));
        uint32_t alignment = 0;
        EXPECT_EQ(size_t(mono_class_value_size(klass, &alignment)), mirror.size);

        std::vector<size_t> offsets;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                continue;
            // Field offsets of a value type count its boxed header.
            offsets.push_back(size_t(mono_field_get_offset(field)) - sizeof(MonoObject));
        }
        ASSERT_EQ(int(offsets.size()), mirror.fieldCount);
        for (int i = 0; i < mirror.fieldCount; ++i)
            EXPECT_EQ(offsets[i], mirror.fieldOffsets[i]) << "field " << i;
    }
}

// The physics records whose object references widen them on 64-bit hosts,
// and the joint and cloth records beside them: the sizes the kit's layouts
// need (the kit reads skinning coefficients 16 bytes apart).
TEST(NativeMirrorLayout, ThePhysicsRecordsHaveTheKitsSizes)
{
    struct Expected
    {
        const char* managedClass;
        size_t size;
        size_t lastFieldOffset;
    };
    const Expected expected[] = {
        {"OrrexEngine.RaycastHit", 48, 40},     {"OrrexEngine.ContactPoint", 40, 32},
        {"OrrexEngine.WheelGroundHit", 72, 64}, {"OrrexEngine.JointMotor", 12, 8},
        {"OrrexEngine.JointSpring", 12, 8},     {"OrrexEngine.JointLimits", 24, 20},
        {"OrrexEngine.SoftJointLimit", 16, 12}, {"OrrexEngine.JointDrive", 16, 12},
        {"OrrexEngine.WheelFrictionCurve", 20, 16}, {"OrrexEngine.ClothSkinningCoefficient", 16, 12},
    };
    for (const Expected& record : expected)
    {
        SCOPED_TRACE(record.managedClass);
        const NativeMirrorLayout* found = FindMirrorLayout(record.managedClass);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->size, record.size);
        EXPECT_EQ(found->fieldOffsets[found->fieldCount - 1], record.lastFieldOffset);
    }
}

// The mesh records whose references widen them on 64-bit hosts, and the
// bone weight the skin is copied to and from as raw memory.
TEST(NativeMirrorLayout, TheMeshRecordsHaveTheirSixtyFourBitLayouts)
{
    ExpectMirrorLayouts({
        {"OrrexEngine.CombineInstance", 80, {0, 8, 12}},
        {"OrrexEngine.MeshInstance", 96, {0, 8, 16, 80}},
        {"OrrexEngine.SubMeshInstance", 32, {0, 8, 16, 24, 28}},
        {"OrrexEngine.BoneWeight", 32, {0, 4, 8, 12, 16, 20, 24, 28}},
    });
}

// The navigation records scripts share with the engine, byte for byte.
TEST(NativeMirrorLayout, TheNavigationRecordsHaveTheirLayouts)
{
    ExpectMirrorLayouts({
        {"OrrexEngine.NavMeshHit", 36, {0, 12, 24, 28, 32}},
        {"OrrexEngine.OffMeshLinkData", 40, {0, 4, 8, 12, 16, 28}},
    });
}

TEST(NativeMirrorLayout, TheReloadFindsTheMathTypes)
{
    LogCapture log;
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    for (const char* name : {"Vector2", "Vector3", "Vector4", "Rect", "Quaternion", "Matrix4x4", "Bounds", "Color", "Color32"})
        EXPECT_FALSE(log.Contains(std::string("Mono Class ") + name + " couldn't be found!")) << name;

    const CommonScriptingClasses& common = MonoTestContext::Manager().GetCommonClasses();
    MonoImage* engine = MonoTestContext::Manager().GetEngineImage();
    EXPECT_EQ(common.vector2, mono_class_from_name(engine, "OrrexEngine", "Vector2"));
    EXPECT_EQ(common.vector3, mono_class_from_name(engine, "OrrexEngine", "Vector3"));
    EXPECT_EQ(common.quaternion, mono_class_from_name(engine, "OrrexEngine", "Quaternion"));
    EXPECT_EQ(common.matrix4x4, mono_class_from_name(engine, "OrrexEngine", "Matrix4x4"));
    EXPECT_EQ(common.color32, mono_class_from_name(engine, "OrrexEngine", "Color32"));
    EXPECT_NE(common.vector4, nullptr);
    EXPECT_NE(common.rect, nullptr);
    EXPECT_NE(common.bounds, nullptr);
    EXPECT_NE(common.color, nullptr);
}

TEST(NativeMirrorLayout, TheReloadFindsThePlayerClassesTheEngineCalls)
{
    LogCapture log;
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    for (const char* name : {"Resolution", "AsyncOperation"})
        EXPECT_FALSE(log.Contains(std::string("Mono Class ") + name + " couldn't be found!")) << name;
    EXPECT_FALSE(log.Contains("Mono Class Application and method CallLogCallback couldn't be found!"));
    const CommonScriptingClasses& common = MonoTestContext::Manager().GetCommonClasses();
    MonoImage* engine = MonoTestContext::Manager().GetEngineImage();
    EXPECT_EQ(common.resolution, mono_class_from_name(engine, "OrrexEngine", "Resolution"));
    EXPECT_EQ(common.asyncOperation, mono_class_from_name(engine, "OrrexEngine", "AsyncOperation"));
    EXPECT_NE(common.callLogCallback, nullptr);
}
} // namespace
