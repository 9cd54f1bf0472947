// The device records on 64-bit hosts: the touch and acceleration records as
// the input tables hold them, and the keyboard arguments with their two
// strings first.
#include "NativeMirrors.gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(DeviceRecordLayout, TouchesAccelerationAndTheKeyboardArgumentsHaveTheirSizes)
{
    const struct
    {
        const char* managedClass;
        size_t size;
        std::vector<size_t> offsets;
    } expected[] = {
        {"OrrexEngine.iPhoneTouch", 32, {0, 4, 12, 20, 24, 28}},
        {"OrrexEngine.iPhoneAccelerationEvent", 16, {0, 12}},
        {"OrrexEngine.TouchScreenKeyboard_InternalConstructorHelperArguments", 40, {0, 8, 16, 20, 24, 28, 32}},
        {"OrrexEngine.iPhoneKeyboard_InternalConstructorHelperArguments", 40, {0, 8, 16, 20, 24, 28, 32}},
    };
    for (const auto& record : expected)
    {
        SCOPED_TRACE(record.managedClass);
        const NativeMirrorLayout* found = nullptr;
        for (const NativeMirrorLayout& mirror : kNativeMirrorLayouts)
            if (std::string(mirror.managedClass) == record.managedClass)
                found = &mirror;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->size, record.size);
        ASSERT_EQ(size_t(found->fieldCount), record.offsets.size());
        for (size_t i = 0; i < record.offsets.size(); ++i)
            EXPECT_EQ(found->fieldOffsets[i], record.offsets[i]) << "field " << i;
    }
}
} // namespace
