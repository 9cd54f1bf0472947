/*
 * Turns each frame's touch count into button changes and its touch positions into mouse motion.
 */
#include "Runtime/Input/TouchMouseEmulation.h"

#include "Runtime/Input/InputManager.h"

TouchMouseEmulation::TouchMouseEmulation() : m_ButtonHeld(), m_LastAverage(0.0f, 0.0f), m_HadTouches(false)
{
}

void TouchMouseEmulation::Update(InputManager& input, const Vector2f* positions, size_t count)
{
    // Runs before the early return below, so the frame in which the last touch lifts still
    // releases its button.
    for (int button = 0; button < kEmulatedButtonCount; ++button)
    {
        // Two touches hold buttons 0 and 1 but not 2.
        const bool held = count > size_t(button);
        if (held != m_ButtonHeld[button])
        {
            input.SetKeyState(MouseButtonKey(button), held);
            m_ButtonHeld[button] = held;
        }
    }
    // Keeps the division by count away from zero.
    if (count == 0)
        return;

    Vector2f average(0.0f, 0.0f);
    for (size_t i = 0; i < count; ++i)
        average += positions[i];
    average /= float(count);
    // The first touch ever has nothing to move from.
    const Vector2f delta = m_HadTouches ? average - m_LastAverage : Vector2f(0.0f, 0.0f);
    input.SetMousePosition(average);
    input.SetMouseDelta(Vector3f(delta.x, delta.y, 0.0f));
    m_LastAverage = average;
    m_HadTouches = true;
}
