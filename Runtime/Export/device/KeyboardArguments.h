#pragma once
// The record a script's keyboard constructor hands over: the two texts, then
// the type and the four flags as the managed side converted them (unsigned,
// flags 0 or 1). The same shape serves TouchScreenKeyboard and the older
// iPhoneKeyboard.

#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>

struct ScriptingKeyboardArguments
{
    MonoString* text;
    MonoString* placeholder;
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};
