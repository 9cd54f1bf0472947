// The device records on 64-bit hosts: the touch and acceleration records as
// the input tables hold them, and the keyboard arguments with their two
// strings first.
#include "MirrorLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(DeviceRecordLayout, TouchesAccelerationAndTheKeyboardArgumentsHaveTheirSizes)
{
    ExpectMirrorLayouts({
        {"OrrexEngine.iPhoneTouch", 32, {0, 4, 12, 20, 24, 28}},
        {"OrrexEngine.iPhoneAccelerationEvent", 16, {0, 12}},
        {"OrrexEngine.TouchScreenKeyboard_InternalConstructorHelperArguments", 40, {0, 8, 16, 20, 24, 28, 32}},
        {"OrrexEngine.iPhoneKeyboard_InternalConstructorHelperArguments", 40, {0, 8, 16, 20, 24, 28, 32}},
    });
}
} // namespace
