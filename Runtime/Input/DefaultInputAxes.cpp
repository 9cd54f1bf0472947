/*
 * Fills an axis list from a fixed table, turning key names into key codes on the way. Each row
 * becomes one InputAxis, built by its constructor and then overwritten field by field; what has no
 * column, such as m_JoyNum, keeps the constructor's value. Horizontal, Vertical, Fire1 to Fire3
 * and Jump each have two rows, and a lookup by name considers both.
 */
#include "Runtime/Input/DefaultInputAxes.h"

namespace
{
struct DefaultAxis
{
    const char* name;
    // An InputAxisType value; it decides which of the other columns have an effect.
    int type;
    // Key names; null for no key.
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    // For key axes, units per second back to 0; the device axes do not use it.
    float gravity;
    float sensitivity;
    // Used by joystick rows alone; key, mouse and shake updates do not read it.
    float dead;
    int axis;
    bool snap;
    bool invert;
};

// The row order becomes the list order. A rate of 1000 makes a button act as a switch: a 0.01 s
// frame would move the value by 10, so it is held at 1 at once. At a rate of 3, Horizontal needs a
// third of a second to get from 0 to 1.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", kAxisKeyOrButton, "right", "left", "d", "a", 3.0f, 3.0f, 0.001f, 0, true, false},
    {"Vertical", kAxisKeyOrButton, "up", "down", "w", "s", 3.0f, 3.0f, 0.001f, 0, true, false},
    {"Fire1", kAxisKeyOrButton, "left ctrl", nullptr, "mouse 0", nullptr, 1000.0f, 1000.0f, 0.001f, 0, false, false},
    {"Fire2", kAxisKeyOrButton, "left alt", nullptr, "mouse 1", nullptr, 1000.0f, 1000.0f, 0.001f, 0, false, false},
    {"Fire3", kAxisKeyOrButton, "left cmd", nullptr, "mouse 2", nullptr, 1000.0f, 1000.0f, 0.001f, 0, false, false},
    {"Jump", kAxisKeyOrButton, "space", nullptr, nullptr, nullptr, 1000.0f, 1000.0f, 0.001f, 0, false, false},
    {"Mouse X", kAxisMouseMovement, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.1f, 0.0f, 0, false, false},
    {"Mouse Y", kAxisMouseMovement, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.1f, 0.0f, 1, false, false},
    {"Mouse ScrollWheel", kAxisMouseMovement, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.1f, 0.0f, 2, false, false},
    {"Window Shake X", kAxisWindowShake, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.1f, 0.0f, 0, false, false},
    {"Window Shake Y", kAxisWindowShake, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.1f, 0.0f, 1, false, false},
    {"Horizontal", kAxisJoystick, nullptr, nullptr, nullptr, nullptr, 0.0f, 1.0f, 0.19f, 0, false, false},
    {"Vertical", kAxisJoystick, nullptr, nullptr, nullptr, nullptr, 0.0f, 1.0f, 0.19f, 1, false, true},
    {"Fire1", kAxisKeyOrButton, "joystick button 0", nullptr, nullptr, nullptr, 1000.0f, 1000.0f, 0.001f, 0, false, false},
    {"Fire2", kAxisKeyOrButton, "joystick button 1", nullptr, nullptr, nullptr, 1000.0f, 1000.0f, 0.001f, 0, false, false},
    {"Fire3", kAxisKeyOrButton, "joystick button 2", nullptr, nullptr, nullptr, 1000.0f, 1000.0f, 0.001f, 0, false, false},
    {"Jump", kAxisKeyOrButton, "joystick button 3", nullptr, nullptr, nullptr, 1000.0f, 1000.0f, 0.001f, 0, false, false},
};

// A null name gives 0, the code for no key, without asking StringToKey.
int KeyOrNone(const char* name)
{
    return name != nullptr ? StringToKey(name) : 0;
}
} // namespace

void MakeDefaultInputAxes(InputManager::Axes& axes)
{
    // Clearing first makes the defaults replace the axes already in the list instead of joining
    // them.
    axes.clear();
    for (const DefaultAxis& row : kDefaultAxes)
    {
        InputAxis axis(row.name);
        axis.m_Type = row.type;
        axis.m_PositiveButton = KeyOrNone(row.positive);
        axis.m_NegativeButton = KeyOrNone(row.negative);
        axis.m_AltPositiveButton = KeyOrNone(row.altPositive);
        axis.m_AltNegativeButton = KeyOrNone(row.altNegative);
        axis.m_Gravity = row.gravity;
        axis.m_Sensitivity = row.sensitivity;
        axis.m_Dead = row.dead;
        axis.m_Axis = row.axis;
        axis.m_Snap = row.snap;
        axis.m_Invert = row.invert;
        axes.push_back(axis);
    }
}
