#pragma once
// The mouse as the host makes it out of touches, once per frame before the
// input step: mouse buttons 0, 1 and 2 are held while at least 1, 2 and 3
// touches are down; while touches are down the mouse position is their
// average and the mouse delta is the change of that average since the last
// frame that had touches (wheel 0). Buttons reach the input manager through
// SetKeyState, only when they change. Main thread only.

#include "Runtime/Math/Vector2.h"

#include <cstddef>

class InputManager;

class TouchMouseEmulation
{
public:
    TouchMouseEmulation();

    // positions: the touches down this frame, in screen coordinates.
    void Update(InputManager& input, const Vector2f* positions, size_t count);

private:
    static const int kEmulatedButtonCount = 3;

    bool m_ButtonHeld[kEmulatedButtonCount];
    // The average of the last frame that had touches.
    Vector2f m_LastAverage;
    bool m_HadTouches;
};
