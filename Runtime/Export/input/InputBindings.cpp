// The key tests of the generated OrrexEngine.Input bindings, and the bindings
// that read the script's string in place (buttons and axes) or build their
// answer (the mouse position). Before the input manager is loaded nothing is
// held.
#include "Runtime/Export/input/KeyTests.h"
#include "Runtime/Input/AxisName.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <cstdint>
#include <string>

namespace
{
bool TestKey(int key, KeySetKind set)
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return false;
    switch (set)
    {
    case kHeldOrDown: return input->GetKey(key);
    case kWentDown: return input->GetKeyDown(key);
    default: return input->GetKeyUp(key);
    }
}

// Axis names are short ASCII: those are looked up in the script's string
// itself; any other is converted first.
template<class T, class Read>
T ReadAxisNamed(MonoString* name, Read read)
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return T();
    const std::u16string_view units = ManagedStringUnits(name);
    if (IsAsciiUnits(units))
        return static_cast<T>(read(*input, AxisName::FromAsciiUnits(units)));
    const ManagedStringText text(name);
    return static_cast<T>(read(*input, AxisName(text.View())));
}
} // namespace

bool TestKeyCode(int key, KeySetKind set)
{
    if (key == 0)
        return false;
    if (key < kFirstKeyCode || key > kLastKeyCode)
        RaiseOrrexException("Invalid KeyCode enum.");
    return TestKey(key, set);
}

bool TestKeyName(const std::string& name, KeySetKind set)
{
    const int key = StringToKey(name);
    if (key == 0)
        RaiseOrrexException("Input Key named: %s is unknown", name.c_str());
    return TestKey(key, set);
}

// The sum is formed wide, so a huge button number cannot wrap into a key.
bool TestMouseButton(int button, KeySetKind set)
{
    const int64_t key = int64_t(kMouseButtonKeyBase) + button;
    if (key < 0 || key > kLastKeyCode)
        return false;
    return TestKey(int(key), set);
}

MonoBoolean OrrexEngine_Input_GetButton(MonoString* name)
{
    return ReadAxisNamed<bool>(name, [](const InputManager& input, const AxisName& axis) { return input.GetButton(axis); });
}

MonoBoolean OrrexEngine_Input_GetButtonDown(MonoString* name)
{
    return ReadAxisNamed<bool>(name, [](const InputManager& input, const AxisName& axis) { return input.GetButtonDown(axis); });
}

MonoBoolean OrrexEngine_Input_GetButtonUp(MonoString* name)
{
    return ReadAxisNamed<bool>(name, [](const InputManager& input, const AxisName& axis) { return input.GetButtonUp(axis); });
}

float OrrexEngine_Input_GetAxis(MonoString* name)
{
    return ReadAxisNamed<float>(name, [](const InputManager& input, const AxisName& axis) { return input.GetAxis(axis); });
}

float OrrexEngine_Input_GetAxisRaw(MonoString* name)
{
    return ReadAxisNamed<float>(name, [](const InputManager& input, const AxisName& axis) { return input.GetAxisRaw(axis); });
}

Vector3f OrrexEngine_Input_get_mousePosition()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector2f& position = input->GetMousePosition();
    return Vector3f(position.x, position.y, 0.0f);
}
