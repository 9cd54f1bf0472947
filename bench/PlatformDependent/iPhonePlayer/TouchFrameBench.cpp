// One touch frame: 16 fingers with 10 updates each through the touch table,
// the end of the touch frame and the mouse made from it, against copying the
// same 160 touch records into an array, in the same run. No allocation per
// frame is expected of the table or the mouse (the GUI queue keeps its
// capacity).
//   TouchFrame/table        160 events of one changed touch each, every
//                           event with all 16 touches
//   TouchFrameEvents/table  10 events of 16 changed touches each, as UIKit
//                           hands over fingers that move together
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMouseEmulation.h"
#include "Runtime/GUI/GUIEventQueue.h"
#include "Runtime/Input/InputManager.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const int kFingers = 16;
const int kUpdates = 10;

struct Fingers
{
    UITouch touches[kFingers];
    UITouchSet all;
    // Each finger's own changed set, made once.
    UITouchSet changed[kFingers];
    Fingers()
    {
        for (int i = 0; i < kFingers; ++i)
        {
            touches[i].location = CGPoint{float(10 * i), 100.0f};
            all.push_back(&touches[i]);
            changed[i].push_back(&touches[i]);
        }
    }
    // The i-th update of finger f: a small move.
    void Move(int f, int update)
    {
        UITouch& touch = touches[f];
        touch.previousLocation = touch.location;
        touch.location.x += 1.0f;
        touch.location.y += update % 2 == 0 ? 1.0f : -1.0f;
        touch.phase = kUITouchPhaseMoved;
        touch.timestamp += 0.001;
    }
};

void TouchFrame_baseline(benchmark::State& state)
{
    Fingers fingers;
    Touch records[kFingers * kUpdates];
    for (auto _ : state)
    {
        for (int update = 0; update < kUpdates; ++update)
        {
            for (int f = 0; f < kFingers; ++f)
            {
                fingers.Move(f, update);
                const UITouch& touch = fingers.touches[f];
                Touch& record = records[update * kFingers + f];
                record.id = f;
                record.pos = Vector2f(touch.location.x, 480.0f - touch.location.y);
                record.deltaPos = Vector2f(touch.location.x - touch.previousLocation.x,
                                           touch.previousLocation.y - touch.location.y);
                record.deltaTime = 0.001f;
                record.tapCount = touch.tapCount;
                record.phase = touch.phase;
            }
        }
        benchmark::DoNotOptimize(records);
        benchmark::ClobberMemory();
    }
}

// Events of one changed touch (range 0 is 1), or of every touch.
void TouchFrame_table(benchmark::State& state)
{
    const bool oneTouchEvents = state.range(0) == 1;
    StartEngineForTests();
    InputManager* input = static_cast<InputManager*>(
        Object::CreateByClassID(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault));
    Fingers fingers;
    TouchTable table;
    MouseEmulation mouse;
    GUIEventQueue events;
    const TouchTable::ScreenTransform screen = {1.0f, 480.0f};
    unsigned frame = 1;
    for (int f = 0; f < kFingers; ++f)
        table.Update(fingers.changed[f], fingers.all, frame, screen);
    for (auto _ : state)
    {
        for (int update = 0; update < kUpdates; ++update)
        {
            if (oneTouchEvents)
            {
                for (int f = 0; f < kFingers; ++f)
                {
                    fingers.Move(f, update);
                    table.Update(fingers.changed[f], fingers.all, frame, screen);
                }
                continue;
            }
            for (int f = 0; f < kFingers; ++f)
                fingers.Move(f, update);
            table.Update(fingers.all, fingers.all, frame, screen);
        }
        table.EndFrame(frame++);
        mouse.Update(table, frame, 480.0f, *input, events);
        events.Clear();
        input->InputEndFrame();
    }
    state.counters["visible"] = table.GetVisibleCount(frame);
}

BENCHMARK(TouchFrame_baseline)->Name("TouchFrame/baseline");
BENCHMARK(TouchFrame_table)->Name("TouchFrame/table")->Arg(1);
BENCHMARK(TouchFrame_baseline)->Name("TouchFrameEvents/baseline");
BENCHMARK(TouchFrame_table)->Name("TouchFrameEvents/table")->Arg(kFingers);
} // namespace
