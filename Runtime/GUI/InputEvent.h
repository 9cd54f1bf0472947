#pragma once
// One input event for the immediate-mode GUI: the native twin of a managed
// GUI event.

#include "Runtime/Math/Vector2.h"

#include <cstdint>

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
    // The scroll amount for a scroll-wheel event.
    Vector2f delta;
    int button = 0;
    int modifiers = 0;
    float pressure = 0.0f;
    int clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    // Owned; null for none.
    char* commandName = nullptr;

    InputEvent() = default;
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Copies name (null: none).
    void SetCommandName(const char* name);
};

// Command-name storage as events own it: a copy of name (null for null), and
// its release (null: nothing).
char* CopyCommandName(const char* name);
void FreeCommandName(char* name);
