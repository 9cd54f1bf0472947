#pragma once
// The host's scripted input feed: plays a scripted input file into the input
// manager one frame at a time, touches through the touch-to-mouse emulation,
// as the device's own touch handling would, and posts its system events to
// the main run loop before their frame. Main thread only.

#include "Platform/uikit/ScriptedInputFile.h"
#include "Runtime/Input/TouchMouseEmulation.h"
#include "Runtime/Math/Vector2.h"

#include <map>

class InputManager;

class ScriptedInput
{
public:
    explicit ScriptedInput(ScriptedInputFile file);

    // Once per frame, before the input step: the frame's events in file
    // order (keys through SetKeyState, the mouse as moved), then the touches
    // down after them through the emulation. Frames count from 0, the first
    // frame the host runs; call them in order.
    void ApplyFrame(int frame, InputManager& input);

    // The frame's system events, posted to the main run loop in file order:
    // the application's life-cycle events and the device turning. False when
    // the frame has none.
    bool PostSystemEvents(int frame);

private:
    ScriptedInputFile m_File;
    // Touches down after the frames applied so far, by touch ID.
    std::map<int, Vector2f> m_Touches;
    TouchMouseEmulation m_Emulation;
};
