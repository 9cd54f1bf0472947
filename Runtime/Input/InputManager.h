#pragma once
// InputManager (class 13, manager slot 1): the keys, mouse buttons, mouse
// movement and joysticks of the current frame, and the project's virtual
// axes. The host reports keys and the mouse through the frame; ProcessInput
// runs once early in the frame and moves every axis on; InputEndFrame near
// the end of the frame forgets the frame's events. Held keys, the mouse
// position and the axes' values carry over to the next frame.
// Main thread only; nothing is locked.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/AxisName.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <bitset>
#include <memory>
#include <string>
#include <string_view>

class AxisNameIndex;

class InputManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)

    typedef vector_labeled<InputAxis> Axes;
    typedef vector_labeled<float> JoystickRow;
    typedef std::bitset<kKeyCodeCount> KeySet;

    // The 17 default axes, 12 joysticks of 20 axes at 0, nothing held.
    InputManager(MemLabelId label, ObjectCreationMode mode);

    // The axis list (m_Axes); the project's saved list replaces the defaults.
    DECLARE_OBJECT_SERIALIZE()

    // The default axes again; the composition string emptied.
    void Reset() override;
    // The state reset: every axis at 0, no key held, down or up, every
    // joystick axis, the mouse delta and the window shake at 0.
    void CheckConsistency() override;

    // Once per frame after the time step: joystick row 0 takes, per axis, the
    // value of largest magnitude over the other rows; then every axis
    // updates in list order with the active clock's delta time.
    void ProcessInput();
    // Clears the down and up sets, the mouse delta, the window shake and the
    // input string.
    void InputEndFrame();

    // The host's report of a key or mouse button. A press and a release in
    // one frame leave the key both down and up for that frame. Codes outside
    // 0..569 are logged and ignored.
    void SetKeyState(int key, bool down);
    // Held, or went down this frame. Codes outside 0..569 answer false.
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    // Some key held or down / some key down.
    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;

    // Over every axis of that exact name: the value (raw value for key axes)
    // of largest magnitude, the earlier axis winning a tie; 0 for a name no
    // axis has.
    float GetAxis(const AxisName& name) const;
    float GetAxisRaw(const AxisName& name) const;
    // Some key of some axis of that name held or down (any axis type).
    bool GetButton(const AxisName& name) const;
    // Some key of some key axis of that name down / up this frame.
    bool GetButtonDown(const AxisName& name) const;
    bool GetButtonUp(const AxisName& name) const;

    // 0 outside the rows and their axes.
    float GetJoystickPosition(int row, int axis) const;
    // Ignored outside the rows and their axes. Row 0 is rebuilt by ProcessInput.
    void SetJoystickPosition(int row, int axis, float value);

    const Axes& GetAxes() const { return m_Axes; }

    // Screen coordinates.
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    // x, y and the wheel, this frame.
    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
    // Nothing on this platform sets it.
    const Vector2f& GetWindowShakeDelta() const { return m_WindowShakeDelta; }

    // Characters typed this frame.
    const std::string& GetInputString() const { return m_InputString; }
    void SetInputString(const std::string& text) { m_InputString = text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    // Set by the GUI while a text field has the keyboard.
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    bool GetEatKeyPressOnTextFieldFocus() const { return m_EatKeyPressOnTextFieldFocus; }
    void SetEatKeyPressOnTextFieldFocus(bool eat) { m_EatKeyPressOnTextFieldFocus = eat; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void SetIMEIsSelected(bool selected) { m_IMEIsSelected = selected; }

    // Set when the application is asked to quit, cleared when the quit is
    // cancelled; the host polls it after every frame.
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool quit) { m_QuitRequested = quit; }

protected:
    ~InputManager() override;

private:
    static bool IsKeyInRange(int key) { return key >= 0 && key < kKeyCodeCount; }
    // Some key of the axis in the set.
    bool AnyAxisKeyIn(const InputAxis& axis, const KeySet& keys) const;
    // Some key of some key axis of that name in the set.
    bool AnyKeyAxisKeyIn(const AxisName& name, const KeySet& keys) const;

    // After every replacement of m_Axes.
    void RebuildAxisNames();

    Axes m_Axes;
    // Rebuilt wherever m_Axes is replaced.
    std::unique_ptr<AxisNameIndex> m_AxisNames;
    KeySet m_KeysHeld;
    KeySet m_KeysDown;
    KeySet m_KeysUp;
    Vector3f m_MouseDelta;
    Vector2f m_MousePosition;
    Vector2f m_WindowShakeDelta;
    vector_labeled<JoystickRow> m_JoystickPositions;
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    bool m_EatKeyPressOnTextFieldFocus;
    int m_IMECompositionMode;
    bool m_IMEIsSelected;
    bool m_QuitRequested;
};

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes", kInputAxisFieldMetaFlags);
    if (transfer.IsReading())
        RebuildAxisNames();
}

// The manager in slot 1; GetInputManagerPtr is null before it is loaded.
InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
