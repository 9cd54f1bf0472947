/*
 * Computes the value of one axis for one frame from the input manager's state. Update picks the
 * source by m_Type: keys move the stored value gradually, while mouse, joystick and window shake
 * set it afresh. Inversion comes last and applies to both the smoothed and the raw value. A key
 * axis starts from its previous value, so Update first takes the inversion back out.
 */
#include "Runtime/Input/InputAxis.h"

#include "Runtime/Input/InputManager.h"

#include <algorithm>

InputAxis::InputAxis(const std::string& name)
    : m_Name(name)
    , m_PositiveButton(0)
    , m_NegativeButton(0)
    , m_AltPositiveButton(0)
    , m_AltNegativeButton(0)
    , m_JoyNum(0)
    , m_Type(kAxisKeyOrButton)
    , m_Axis(0)
    , m_Gravity(0.0f)
    , m_Dead(0.001f)
    , m_Sensitivity(0.1f)
    , m_Snap(false)
    , m_Invert(false)
    , m_Value(0.0f)
    , m_RawValue(0.0f)
{
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value is last frame's inverted one.
    if (m_Invert)
        m_Value = -m_Value;

    switch (m_Type)
    {
    case kAxisKeyOrButton:
        UpdateKeyAxis(input, deltaTime);
        break;
    case kAxisMouseMovement:
    {
        const Vector3f& delta = input.GetMouseDelta();
        m_RawValue = m_Axis == 0 ? delta.x : m_Axis == 1 ? delta.y : delta.z;
        // The movement is already an amount per frame, so deltaTime plays no part, and the result
        // is not limited to 1.
        m_Value = m_RawValue * m_Sensitivity;
        break;
    }
    case kAxisJoystick:
        UpdateJoystickAxis(input);
        break;
    case kAxisWindowShake:
    {
        const Vector2f& shake = input.GetWindowShakeDelta();
        m_RawValue = m_Axis == 0 ? shake.x : shake.y;
        m_Value = m_RawValue * m_Sensitivity;
        break;
    }
    default:
        break;
    }

    if (m_Invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

void InputAxis::UpdateKeyAxis(const InputManager& input, float deltaTime)
{
    const bool positive = input.GetKey(m_PositiveButton) || input.GetKey(m_AltPositiveButton);
    const bool negative = input.GetKey(m_NegativeButton) || input.GetKey(m_AltNegativeButton);
    if (positive && !negative)
    {
        m_RawValue = 1.0f;
        // With snap, the frame that reverses direction ends at exactly 0; movement the other way
        // starts on the next one.
        if (m_Snap && m_Value < 0.0f)
        {
            m_Value = 0.0f;
            return;
        }
        m_Value += deltaTime * m_Sensitivity;
        // Still on the negative side, so gravity adds to the push: with both rates at 3 and a 0.1
        // s frame, -0.9 goes to -0.6 and then to -0.3.
        if (m_Value < 0.0f)
            m_Value += deltaTime * m_Gravity;
        m_Value = std::min(m_Value, 1.0f);
    }
    else if (negative && !positive)
    {
        m_RawValue = -1.0f;
        if (m_Snap && m_Value > 0.0f)
        {
            m_Value = 0.0f;
            return;
        }
        m_Value -= deltaTime * m_Sensitivity;
        if (m_Value > 0.0f)
            m_Value -= deltaTime * m_Gravity;
        m_Value = std::max(m_Value, -1.0f);
    }
    else if (positive && negative)
    {
        // Opposite keys held together zero the raw value but leave m_Value where it was, without
        // gravity.
        m_RawValue = 0.0f;
    }
    else
    {
        m_RawValue = 0.0f;
        if (m_Gravity == 0.0f)
            return;
        // The bound at 0 stops a long frame from overshooting: 0.2 less 0.1 * 3 ends at 0, not at
        // -0.1.
        if (m_Value > 0.0f)
            m_Value = std::max(m_Value - deltaTime * m_Gravity, 0.0f);
        else if (m_Value < 0.0f)
            m_Value = std::min(m_Value + deltaTime * m_Gravity, 0.0f);
    }
}

void InputAxis::UpdateJoystickAxis(const InputManager& input)
{
    m_RawValue = input.GetJoystickPosition(m_JoyNum, m_Axis);
    const float v = m_RawValue * m_Sensitivity;
    const float dead = m_Dead;
    // What lies beyond the dead zone is stretched over 0 to 1, so the value leaves 0 without a
    // jump: with a dead zone of 0.2, v = 0.6 gives 0.4 / 0.8 = 0.5.
    if (v > 1.0f)
        m_Value = 1.0f;
    else if (v < -1.0f)
        m_Value = -1.0f;
    else if ((v > -dead && v < dead) || dead >= 1.0f)
        m_Value = 0.0f; // a dead zone of the whole range would divide by zero below
    else if (v > 0.0f)
        m_Value = (v - dead) / (1.0f - dead);
    else
        m_Value = -((-v - dead) / (1.0f - dead));
}
