#pragma once
// One input event for the immediate-mode GUI.

#include "Runtime/Math/Vector2.h"

#include <string>

struct InputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
    };

    int type = kIgnore;
    // [Units: pixels] origin at the top left of the screen.
    Vector2f mousePosition;
    Vector2f delta;
    int button = 0;
    int modifiers = 0;
    float pressure = 0.0f;
    int clickCount = 0;
    int character = 0;
    int keyCode = 0;
    std::string commandName;
};
