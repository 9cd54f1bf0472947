#pragma once
// Key codes and their names. A key code is a signed 32-bit number: 0 is no
// key, 1 to 569 are valid, and not every valid code has a name. Names are
// compared case-sensitively ("space" is 32, "Space" is no key).

#include <string>

enum KeyCodeLimits
{
    // The key-state sets hold one bit per code 0..569.
    kKeyCodeCount = 570,
    kFirstKeyCode = 1,
    kLastKeyCode = 569,
    // Mouse button n is key 323 + n.
    kMouseButtonKeyBase = 323,
    kMouseButtonKeyCount = 7,
    // Joystick j (0..11), button b (0..19) is key 330 + 20 j + b.
    kJoystickButtonKeyBase = 330,
    kJoystickCount = 12,
    kJoystickButtonCount = 20,
};

inline int MouseButtonKey(int button)
{
    return kMouseButtonKeyBase + button;
}

inline int JoystickButtonKey(int joystick, int button)
{
    return kJoystickButtonKeyBase + kJoystickButtonCount * joystick + button;
}

// The name of a code; empty for 0, for codes the table does not name and for
// codes outside 0..569.
std::string KeyToString(int key);
// The code of a name; 0 for a name the table lacks (the empty name among them).
int StringToKey(const std::string& name);
// Builds the two process-wide name tables (code -> name, and name -> code
// made from it) unless they exist. The first InputManager calls it; the two
// lookups above call it too, so they also answer before there is one.
void InitializeKeyNameTables();
