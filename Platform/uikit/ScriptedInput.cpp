#include "Platform/uikit/ScriptedInput.h"

#include "Platform/uikit/Application.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIDevice.h"

#include "Runtime/Input/InputManager.h"

#include <utility>
#include <vector>

ScriptedInput::ScriptedInput(ScriptedInputFile file) : m_File(std::move(file))
{
}

void ScriptedInput::ApplyFrame(int frame, InputManager& input)
{
    for (const ScriptedInputEvent& event : m_File.GetFrameEvents(frame))
    {
        switch (event.kind)
        {
        case ScriptedInputEvent::kKeyDown:
        case ScriptedInputEvent::kKeyUp:
            input.SetKeyState(event.key, event.kind == ScriptedInputEvent::kKeyDown);
            break;
        case ScriptedInputEvent::kTouchBegan:
        case ScriptedInputEvent::kTouchMoved:
            m_Touches[event.touchID] = Vector2f(event.x, event.y);
            break;
        case ScriptedInputEvent::kTouchEnded:
            m_Touches.erase(event.touchID);
            break;
        case ScriptedInputEvent::kMouseMove:
        {
            const Vector2f& from = input.GetMousePosition();
            Vector3f delta = input.GetMouseDelta();
            delta.x += event.x - from.x;
            delta.y += event.y - from.y;
            input.SetMouseDelta(delta);
            input.SetMousePosition(Vector2f(event.x, event.y));
            break;
        }
        case ScriptedInputEvent::kMouseWheel:
        {
            Vector3f delta = input.GetMouseDelta();
            delta.z += event.x;
            input.SetMouseDelta(delta);
            break;
        }
        case ScriptedInputEvent::kApplication:
        case ScriptedInputEvent::kDeviceOrientation:
            break;
        }
    }

    std::vector<Vector2f> positions;
    positions.reserve(m_Touches.size());
    for (const auto& touch : m_Touches)
        positions.push_back(touch.second);
    m_Emulation.Update(input, positions.data(), positions.size());
}

namespace
{
void TurnDevice(void* orientation)
{
    UIDevice::CurrentDevice().SetOrientation(int(reinterpret_cast<intptr_t>(orientation)));
}
} // namespace

bool ScriptedInput::PostSystemEvents(int frame)
{
    bool posted = false;
    for (const ScriptedInputEvent& event : m_File.GetFrameEvents(frame))
    {
        if (event.kind == ScriptedInputEvent::kApplication)
            PostApplicationEvent(ApplicationEvent(event.application));
        else if (event.kind == ScriptedInputEvent::kDeviceOrientation)
            GetMainRunLoop().PostEvent(&TurnDevice, reinterpret_cast<void*>(intptr_t(event.orientation)));
        else
            continue;
        posted = true;
    }
    return posted;
}
