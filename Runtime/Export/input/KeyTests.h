// Key and mouse-button tests the generated Input bindings call. Before the
// input manager is loaded nothing is held; bad key codes and names still
// raise.
#pragma once

#include <string>

enum KeySetKind
{
    kHeldOrDown,
    kWentDown,
    kWentUp,
};

// Key code 0 (none) is never held; one outside the key codes raises
// OrrexException "Invalid KeyCode enum.".
bool TestKeyCode(int key, KeySetKind set);
// An unknown name raises OrrexException "Input Key named: <name> is unknown".
bool TestKeyName(const std::string& name, KeySetKind set);
// Buttons past the mouse's keys are never held.
bool TestMouseButton(int button, KeySetKind set);
