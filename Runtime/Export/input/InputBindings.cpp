// Bindings of OrrexEngine.Input's keys, buttons, axes, mouse and text over
// the one input manager. Before the manager is loaded reads answer nothing
// held and writes are dropped; bad key codes and names still raise.
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <cstdint>
#include <string>

namespace
{
enum KeySetKind
{
    kHeldOrDown,
    kWentDown,
    kWentUp,
};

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

MonoBoolean TestKeyCode(int key, KeySetKind set)
{
    if (key == 0)
        return false;
    if (key < kFirstKeyCode || key > kLastKeyCode)
        RaiseOrrexException("Invalid KeyCode enum.");
    return TestKey(key, set);
}

MonoBoolean TestKeyName(MonoString* name, KeySetKind set)
{
    std::string text;
    ManagedStringToStdString(name, text);
    const int key = StringToKey(text);
    if (key == 0)
        RaiseOrrexException("Input Key named: %s is unknown", text.c_str());
    return TestKey(key, set);
}

// The sum is formed wide, so a huge button number cannot wrap into a key.
MonoBoolean TestMouseButton(int button, KeySetKind set)
{
    const int64_t key = int64_t(kMouseButtonKeyBase) + button;
    if (key < 0 || key > kLastKeyCode)
        return false;
    return TestKey(int(key), set);
}

template<class T, class Read>
T ReadInput(Read read)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? static_cast<T>(read(*input)) : T();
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

template<class Write>
void WriteInput(Write write)
{
    if (InputManager* input = GetInputManagerPtr())
        write(*input);
}

} // namespace

MonoBoolean OrrexEngine_Input_GetKeyInt(int key)
{
    return TestKeyCode(key, kHeldOrDown);
}

MonoBoolean OrrexEngine_Input_GetKeyDownInt(int key)
{
    return TestKeyCode(key, kWentDown);
}

MonoBoolean OrrexEngine_Input_GetKeyUpInt(int key)
{
    return TestKeyCode(key, kWentUp);
}

MonoBoolean OrrexEngine_Input_GetKeyString(MonoString* name)
{
    return TestKeyName(name, kHeldOrDown);
}

MonoBoolean OrrexEngine_Input_GetKeyDownString(MonoString* name)
{
    return TestKeyName(name, kWentDown);
}

MonoBoolean OrrexEngine_Input_GetKeyUpString(MonoString* name)
{
    return TestKeyName(name, kWentUp);
}

MonoBoolean OrrexEngine_Input_GetMouseButton(int button)
{
    return TestMouseButton(button, kHeldOrDown);
}

MonoBoolean OrrexEngine_Input_GetMouseButtonDown(int button)
{
    return TestMouseButton(button, kWentDown);
}

MonoBoolean OrrexEngine_Input_GetMouseButtonUp(int button)
{
    return TestMouseButton(button, kWentUp);
}

MonoBoolean OrrexEngine_Input_get_anyKey()
{
    return ReadInput<bool>([](const InputManager& input) { return input.GetAnyKey(); });
}

MonoBoolean OrrexEngine_Input_get_anyKeyDown()
{
    return ReadInput<bool>([](const InputManager& input) { return input.GetAnyKeyDown(); });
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

MonoString* OrrexEngine_Input_get_inputString()
{
    const InputManager* input = GetInputManagerPtr();
    return ManagedStringFromStdString(input != nullptr ? input->GetInputString() : std::string());
}

MonoString* OrrexEngine_Input_get_compositionString()
{
    const InputManager* input = GetInputManagerPtr();
    return ManagedStringFromStdString(input != nullptr ? input->GetCompositionString() : std::string());
}

void OrrexEngine_Input_INTERNAL_get_compositionCursorPos(Vector2f* value)
{
    const InputManager* input = GetInputManagerPtr();
    *value = input != nullptr ? input->GetCompositionCursorPos() : Vector2f(0.0f, 0.0f);
}

void OrrexEngine_Input_INTERNAL_set_compositionCursorPos(Vector2f* value)
{
    WriteInput([value](InputManager& input) { input.SetCompositionCursorPos(*value); });
}

int OrrexEngine_Input_get_imeCompositionMode()
{
    return ReadInput<int>([](const InputManager& input) { return input.GetIMECompositionMode(); });
}

void OrrexEngine_Input_set_imeCompositionMode(int mode)
{
    WriteInput([mode](InputManager& input) { input.SetIMECompositionMode(mode); });
}

MonoBoolean OrrexEngine_Input_get_imeIsSelected()
{
    return ReadInput<bool>([](const InputManager& input) { return input.GetIMEIsSelected(); });
}

MonoBoolean OrrexEngine_Input_get_eatKeyPressOnTextFieldFocus()
{
    return ReadInput<bool>([](const InputManager& input) { return input.GetEatKeyPressOnTextFieldFocus(); });
}

void OrrexEngine_Input_set_eatKeyPressOnTextFieldFocus(MonoBoolean value)
{
    WriteInput([value](InputManager& input) { input.SetEatKeyPressOnTextFieldFocus(value != 0); });
}
