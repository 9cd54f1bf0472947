/*
 * Pins the table that links key codes and key names, in both directions, through KeyToString and
 * StringToKey. One test walks the whole code range and counts the named entries, one checks chosen
 * pairs in the name groups, and one checks what comes back when there is no match.
 */
#include "Runtime/Input/KeyCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(KeyCodesTest, EveryNamedCodeRoundTripsThroughItsName)
{
    int named = 0;
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string name = KeyToString(code);
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(code, StringToKey(name)) << name;
    }
    // The exact count makes a lost or added name fail here even if the remaining names still
    // round-trip.
    EXPECT_EQ(478, named);
}

TEST(KeyCodesTest, NamesOfTheTable)
{
    struct Case
    {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {8, "backspace"}, {19, "pause"}, {32, "space"}, {34, "\""}, {35, "#"}, {39, "'"}, {48, "0"},
        {57, "9"}, {64, "@"}, {92, "\\"}, {96, "`"}, {97, "a"}, {122, "z"}, {127, "delete"},
        {160, "world 0"}, {255, "world 95"}, {256, "[0]"}, {265, "[9]"}, {266, "[.]"}, {270, "[+]"},
        {271, "enter"}, {272, "equals"}, {273, "up"}, {281, "page down"}, {282, "f1"}, {296, "f15"},
        {300, "numlock"}, {313, "alt gr"}, {322, "undo"}, {323, "mouse 0"}, {329, "mouse 6"},
        {330, "joystick button 0"}, {349, "joystick button 19"}, {350, "joystick 1 button 0"},
        {351, "joystick 1 button 1"}, {569, "joystick 11 button 19"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.name, KeyToString(c.code));
        EXPECT_EQ(c.code, StringToKey(c.name));
    }
    // Joystick codes run in blocks of 20 from 350: joystick 1 button 1 is 350 + 1, joystick 11
    // button 19 is 350 + 10 * 20 + 19 = 569.
    EXPECT_EQ(323 + 2, MouseButtonKey(2));
    EXPECT_EQ(351, JoystickButtonKey(1, 1));
}

TEST(KeyCodesTest, UnnamedCodesAndUnknownNames)
{
    for (int code : {0, 1, 37, 65, 90, 128, 159, 297, 299, -1, 570, 100000})
        EXPECT_EQ("", KeyToString(code)) << code;
    // The lookup is exact: other case, a trailing space or a number out of range gives 0, itself a
    // code without a name.
    for (const char* name : {"", "Space", "SPACE", "space ", "A", "f16", "mouse 7", "joystick 0 button 0",
                             "joystick 12 button 0", "joystick button 20", "world 96"})
        EXPECT_EQ(0, StringToKey(name)) << name;
}
} // namespace
