/*
 * Keeps the input state of the frame and answers queries about keys, joysticks and named axes.
 * Setters such as SetKeyState record the state, ProcessInput merges the joysticks and updates the
 * axes, queries read the result, and InputEndFrame drops what belongs to one frame only. Held keys
 * and joystick positions outlive the frame. Lookups by name go through m_AxisNames, which holds
 * positions in m_Axes and so must be rebuilt whenever that list is replaced.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/AxisNameIndex.h"
#include "Runtime/Input/DefaultInputAxes.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(InputManager)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

namespace
{
const int kJoystickAxisCount = 20;
} // namespace

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_AxisNames(std::make_unique<AxisNameIndex>())
    , m_KeysHeld()
    , m_KeysDown()
    , m_KeysUp()
    , m_MouseDelta(0.0f, 0.0f, 0.0f)
    , m_MousePosition(0.0f, 0.0f)
    , m_WindowShakeDelta(0.0f, 0.0f)
    , m_JoystickPositions(kJoystickCount, JoystickRow(kJoystickAxisCount, 0.0f))
    , m_CompositionCursorPos(0.0f, 0.0f)
    , m_TextFieldInput(false)
    , m_EatKeyPressOnTextFieldFocus(true)
    , m_IMECompositionMode(0)
    , m_IMEIsSelected(false)
    , m_QuitRequested(false)
{
    // The key names come first because the default axes turn names into codes, and the index comes
    // last because it reads the finished list.
    InitializeKeyNameTables();
    MakeDefaultInputAxes(m_Axes);
    RebuildAxisNames();
}

// Defined here, where AxisNameIndex is a complete type, as destroying it through m_AxisNames
// requires.
InputManager::~InputManager()
{
}

void InputManager::RebuildAxisNames()
{
    m_AxisNames->Rebuild(m_Axes);
}

// Key and joystick states are left as they are; CheckConsistency is the one that clears them.
void InputManager::Reset()
{
    Super::Reset();
    MakeDefaultInputAxes(m_Axes);
    RebuildAxisNames();
    m_CompositionString.clear();
}

// Puts the runtime state back to rest. A key held at this point simply stops being held: m_KeysUp
// is cleared too, so no release is reported.
void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    for (InputAxis& axis : m_Axes)
    {
        axis.m_Value = 0.0f;
        axis.m_RawValue = 0.0f;
    }
    m_KeysHeld.reset();
    m_KeysDown.reset();
    m_KeysUp.reset();
    // Assigning each row its own size zeroes the positions and keeps the shape of the table.
    for (JoystickRow& row : m_JoystickPositions)
        row.assign(row.size(), 0.0f);
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    m_WindowShakeDelta = Vector2f(0.0f, 0.0f);
}

void InputManager::ProcessInput()
{
    // Row 0 is rebuilt from the other rows before the axes update, because an axis with m_JoyNum 0
    // reads it.
    if (!m_JoystickPositions.empty())
    {
        JoystickRow& combined = m_JoystickPositions[0];
        combined.assign(combined.size(), 0.0f);
        for (size_t rowIndex = 1; rowIndex < m_JoystickPositions.size(); ++rowIndex)
        {
            const JoystickRow& row = m_JoystickPositions[rowIndex];
            const size_t count = std::min(row.size(), combined.size());
            for (size_t axis = 0; axis < count; ++axis)
            {
                // The larger deflection wins and keeps its sign, so -0.8 beats 0.5; on a tie the
                // earlier row stays.
                if (std::fabs(row[axis]) > std::fabs(combined[axis]))
                    combined[axis] = row[axis];
            }
        }
    }

    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is 0: key axes do not glide, while device axes still follow
    // their input.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::InputEndFrame()
{
    m_KeysDown.reset();
    m_KeysUp.reset();
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    m_WindowShakeDelta = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

void InputManager::SetKeyState(int key, bool down)
{
    if (!IsKeyInRange(key))
    {
        ErrorString(FormatString("Key code %d is out of range; ignored", key));
        return;
    }
    // Comparing with the previous state means that a repeated press of a held key reports no
    // second down, and a release of a key that is not held reports no up.
    const bool held = m_KeysHeld.test(key);
    if (down && !held)
        m_KeysDown.set(key);
    if (!down && held)
        m_KeysUp.set(key);
    m_KeysHeld.set(key, down);
}

bool InputManager::GetKey(int key) const
{
    // A key pressed and released within one frame is no longer held but is still in m_KeysDown, so
    // a quick tap counts for that frame.
    return IsKeyInRange(key) && (m_KeysHeld.test(key) || m_KeysDown.test(key));
}

bool InputManager::GetKeyDown(int key) const
{
    return IsKeyInRange(key) && m_KeysDown.test(key);
}

bool InputManager::GetKeyUp(int key) const
{
    return IsKeyInRange(key) && m_KeysUp.test(key);
}

bool InputManager::GetAnyKey() const
{
    return m_KeysHeld.any() || m_KeysDown.any();
}

bool InputManager::GetAnyKeyDown() const
{
    return m_KeysDown.any();
}

float InputManager::GetAxis(const AxisName& name) const
{
    float result = 0.0f;
    // The visitor returns false to see all the axes of the name, and the value furthest from 0
    // wins: 0.3 from keys and -0.7 from a joystick give -0.7. An unknown name gives 0.
    m_AxisNames->VisitNamed(m_Axes, name, [&result](const InputAxis& axis) {
        if (std::fabs(axis.m_Value) > std::fabs(result))
            result = axis.m_Value;
        return false;
    });
    return result;
}

float InputManager::GetAxisRaw(const AxisName& name) const
{
    float result = 0.0f;
    m_AxisNames->VisitNamed(m_Axes, name, [&result](const InputAxis& axis) {
        // Only key axes answer with the raw value; the others give m_Value, so sensitivity and a
        // joystick's dead zone still apply.
        const float value = axis.m_Type == kAxisKeyOrButton ? axis.m_RawValue : axis.m_Value;
        if (std::fabs(value) > std::fabs(result))
            result = value;
        return false;
    });
    return result;
}

bool InputManager::AnyAxisKeyIn(const InputAxis& axis, const KeySet& keys) const
{
    for (int key : {axis.m_PositiveButton, axis.m_NegativeButton, axis.m_AltPositiveButton, axis.m_AltNegativeButton})
    {
        if (IsKeyInRange(key) && keys.test(key))
            return true;
    }
    return false;
}

// Takes axes of every type, unlike GetButtonDown and GetButtonUp, and stops at the first one with
// a pressed key.
bool InputManager::GetButton(const AxisName& name) const
{
    return m_AxisNames->VisitNamed(m_Axes, name, [this](const InputAxis& axis) {
        return AnyAxisKeyIn(axis, m_KeysHeld) || AnyAxisKeyIn(axis, m_KeysDown);
    });
}

bool InputManager::AnyKeyAxisKeyIn(const AxisName& name, const KeySet& keys) const
{
    return m_AxisNames->VisitNamed(m_Axes, name, [this, &keys](const InputAxis& axis) {
        return axis.m_Type == kAxisKeyOrButton && AnyAxisKeyIn(axis, keys);
    });
}

bool InputManager::GetButtonDown(const AxisName& name) const
{
    return AnyKeyAxisKeyIn(name, m_KeysDown);
}

// Each key counts by itself: releasing one key of an axis answers true even while its alternative
// key is still held.
bool InputManager::GetButtonUp(const AxisName& name) const
{
    return AnyKeyAxisKeyIn(name, m_KeysUp);
}

// Row 0 holds the combined joysticks as of the last ProcessInput, and single joysticks start at
// row 1. Positions outside the table read as 0, so an axis set to a missing joystick rests at 0.
float InputManager::GetJoystickPosition(int row, int axis) const
{
    if (row < 0 || size_t(row) >= m_JoystickPositions.size())
        return 0.0f;
    const JoystickRow& positions = m_JoystickPositions[row];
    if (axis < 0 || size_t(axis) >= positions.size())
        return 0.0f;
    return positions[axis];
}

// A value written to row 0 lasts only until ProcessInput rebuilds that row. Positions outside the
// table are dropped without a message.
void InputManager::SetJoystickPosition(int row, int axis, float value)
{
    if (row < 0 || size_t(row) >= m_JoystickPositions.size())
        return;
    JoystickRow& positions = m_JoystickPositions[row];
    if (axis < 0 || size_t(axis) >= positions.size())
        return;
    positions[axis] = value;
}

// Only for callers that know the manager exists, since the table entry is dereferenced untested;
// GetInputManagerPtr hands out the pointer for those that must check.
InputManager& GetInputManager()
{
    return *static_cast<InputManager*>(GetManagerFromTable(kInputManagerIndex));
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerFromTable(kInputManagerIndex));
}
