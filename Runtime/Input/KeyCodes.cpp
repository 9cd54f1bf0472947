/*
 * Translates between key codes and the text names of keys, in both directions. A single pair of
 * maps is filled on the first request: irregular names come from a literal list, regular runs such
 * as digits, letters and buttons are generated by loops, and the name-to-code map is then derived
 * from the finished code-to-name map. After that the lookups only read, and a miss gives an empty
 * string or 0 rather than an error.
 */
#include "Runtime/Input/KeyCodes.h"

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstdio>

namespace
{
// Both maps hold the same pairs, so every name must be unique or the reverse lookup loses a code.
struct KeyNameTables
{
    map_labeled<int, std::string> names;
    map_labeled<std::string, int> codes;
};

struct NamedKey
{
    int code;
    const char* name;
};

// Every single name; the numbered runs are added in AddNumberedNames.
const NamedKey kNamedKeys[] = {
    {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"}, {32, "space"},
    {33, "!"}, {34, "\""}, {35, "#"}, {36, "$"}, {38, "&"}, {39, "'"}, {40, "("}, {41, ")"}, {42, "*"},
    {43, "+"}, {44, ","}, {45, "-"}, {46, "."}, {47, "/"}, {58, ":"}, {59, ";"}, {60, "<"}, {61, "="},
    {62, ">"}, {63, "?"}, {64, "@"}, {91, "["}, {92, "\\"}, {93, "]"}, {94, "^"}, {95, "_"}, {96, "`"},
    {127, "delete"}, {266, "[.]"}, {267, "[/]"}, {268, "[*]"}, {269, "[-]"}, {270, "[+]"}, {271, "enter"},
    {272, "equals"}, {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"}, {277, "insert"}, {278, "home"},
    {279, "end"}, {280, "page up"}, {281, "page down"}, {300, "numlock"}, {301, "caps lock"},
    {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"}, {305, "right ctrl"}, {306, "left ctrl"},
    {307, "right alt"}, {308, "left alt"}, {309, "right cmd"}, {310, "left cmd"}, {311, "left super"},
    {312, "right super"}, {313, "alt gr"}, {314, "compose"}, {315, "help"}, {316, "print screen"},
    {317, "sys req"}, {318, "break"}, {319, "menu"}, {320, "power"}, {321, "euro"}, {322, "undo"},
};

// The longest text built here, "joystick 11 button 19", has 21 characters and fits the buffer.
// snprintf ignores b when the format has a single %d.
std::string Format(const char* format, int a, int b = 0)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

// None of these runs overlaps kNamedKeys; a code present in both would end up with the generated
// name, because these assignments come second.
void AddNumberedNames(map_labeled<int, std::string>& names)
{
    for (int digit = 0; digit <= 9; ++digit)
    {
        names['0' + digit] = std::string(1, char('0' + digit));
        names[256 + digit] = Format("[%d]", digit);
    }
    for (char letter = 'a'; letter <= 'z'; ++letter)
        names[letter] = std::string(1, letter);
    for (int world = 0; world <= 95; ++world)
        names[160 + world] = Format("world %d", world);
    // f1 is 282, directly after "page down" at 281, and f15 is 296.
    for (int f = 1; f <= 15; ++f)
        names[281 + f] = Format("f%d", f);
    for (int button = 0; button < kMouseButtonKeyCount; ++button)
        names[MouseButtonKey(button)] = Format("mouse %d", button);
    for (int joystick = 0; joystick < kJoystickCount; ++joystick)
    {
        // Button 3 of joystick 0 is code 333, "joystick button 3"; button 3 of joystick 1 is 353,
        // "joystick 1 button 3".
        for (int button = 0; button < kJoystickButtonCount; ++button)
        {
            // The first joystick's buttons are the ones every joystick answers to.
            names[JoystickButtonKey(joystick, button)] = joystick == 0
                                                              ? Format("joystick button %d", button)
                                                              : Format("joystick %d button %d", joystick, button);
        }
    }
}

KeyNameTables BuildKeyNameTables()
{
    KeyNameTables tables;
    for (const NamedKey& key : kNamedKeys)
        tables.names[key.code] = key.name;
    AddNumberedNames(tables.names);
    // Must follow both fills, or the names added later could not be looked up. Codes arrive in
    // ascending order, so the higher code would win a shared name.
    for (const auto& entry : tables.names)
        tables.codes[entry.second] = entry.first;
    return tables;
}

// Built on first use; the static's guard makes the build happen once even
// when a loading thread reads key names first.
const KeyNameTables& GetKeyNameTables()
{
    static const KeyNameTables tables = BuildKeyNameTables();
    return tables;
}
} // namespace

void InitializeKeyNameTables()
{
    GetKeyNameTables();
}

std::string KeyToString(int key)
{
    const KeyNameTables& tables = GetKeyNameTables();
    auto found = tables.names.find(key);
    return found != tables.names.end() ? found->second : std::string();
}

int StringToKey(const std::string& name)
{
    const KeyNameTables& tables = GetKeyNameTables();
    auto found = tables.codes.find(name);
    return found != tables.codes.end() ? found->second : 0;
}
