#pragma once
// InputAxis: one named virtual axis that scripts read ("Horizontal",
// "Fire1", "Mouse X"). A key axis moves its value towards the direction of
// its held keys at `sensitivity` units per second and falls back to 0 at
// `gravity` units per second; the device axes take their value from the
// mouse movement, a joystick axis or the window shake of the frame. Several
// axes may share one name; the input manager answers for them together.

#include "Runtime/Input/KeyCodes.h"

#include <string>

class InputManager;

enum InputAxisType
{
    kAxisKeyOrButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystick = 2,
    kAxisWindowShake = 3,
};

struct InputAxis final
{
    std::string m_Name;
    // Texts of the positive and the negative direction.
    std::string m_DescriptiveName;
    std::string m_DescriptiveNegativeName;
    // Key codes; 0 is no key.
    int m_PositiveButton;
    int m_NegativeButton;
    int m_AltPositiveButton;
    int m_AltNegativeButton;
    // Joystick row to read; 0 is all joysticks combined.
    int m_JoyNum;
    int m_Type; // InputAxisType
    // Mouse: 0 x, 1 y, else the wheel. Joystick: the axis index. Window shake: 0 x, else y.
    int m_Axis;
    float m_Gravity;     // units per second back to 0
    float m_Dead;        // joystick dead zone
    float m_Sensitivity; // key axis: units per second; device axes: scale
    // A key axis jumps to 0 when the opposite direction is pressed.
    bool m_Snap;
    bool m_Invert;

    // What the input manager answers; not stored.
    float m_Value;
    float m_RawValue;

    explicit InputAxis(const std::string& name = std::string());

    // One frame of deltaTime seconds; reads keys and device values from input.
    virtual void Update(const InputManager& input, float deltaTime);

    // The four keys are stored by name.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "InputAxis"; }

private:
    void UpdateKeyAxis(const InputManager& input, float deltaTime);
    void UpdateJoystickAxis(const InputManager& input);
};

// The meta flags that four of the stored fields carry.
constexpr int kInputAxisFieldMetaFlags = 0x800;

// A key code through its name: KeyToString when writing, StringToKey when reading.
template<class TransferFunction>
void TransferKeyByName(TransferFunction& transfer, int& key, const char* fieldName, int metaFlags)
{
    std::string name;
    if (!transfer.IsReading())
        name = KeyToString(key);
    transfer.Transfer(name, fieldName, metaFlags);
    if (transfer.IsReading())
        key = StringToKey(name);
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_DescriptiveName, "descriptiveName");
    transfer.Transfer(m_DescriptiveNegativeName, "descriptiveNegativeName");
    TransferKeyByName(transfer, m_NegativeButton, "negativeButton", kInputAxisFieldMetaFlags);
    TransferKeyByName(transfer, m_PositiveButton, "positiveButton", kInputAxisFieldMetaFlags);
    TransferKeyByName(transfer, m_AltNegativeButton, "altNegativeButton", 0);
    TransferKeyByName(transfer, m_AltPositiveButton, "altPositiveButton", 0);
    transfer.Transfer(m_Gravity, "gravity");
    transfer.Transfer(m_Dead, "dead");
    transfer.Transfer(m_Sensitivity, "sensitivity", kInputAxisFieldMetaFlags);
    transfer.Transfer(m_Snap, "snap");
    transfer.Transfer(m_Invert, "invert");
    transfer.Align();
    transfer.Transfer(m_Type, "type", kInputAxisFieldMetaFlags);
    transfer.Transfer(m_Axis, "axis");
    transfer.Transfer(m_JoyNum, "joyNum");
}
