// A scene made in code, run through the real player loop: the order of every
// callback of a script over three frames of a fixed frame time.
#include "ScriptTestContext.h"

#include "Runtime/BaseClasses/ImmediateDestruction.h"

using namespace ScriptTestContext;

namespace
{
class ScriptPlayerLoopTest : public ScriptTest
{
};

std::vector<std::string> ScriptEntries()
{
    std::vector<std::string> entries;
    for (const std::string& entry : Entries())
        if (entry.compare(0, 2, "s.") == 0)
            entries.push_back(entry);
    return entries;
}

TEST_F(ScriptPlayerLoopTest, ThreeFramesRunEveryCallbackInOrder)
{
    // One frame first, in which the fixed clock catches up with the frame
    // clock's start: from then on each frame holds one fixed step.
    Frame();
    Orrex::GameObject& gameObject = NewGameObject("s");
    AddScript(gameObject, "FrameScript");
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    DestroyObjectImmediateChecked(&gameObject, false);

    const std::vector<std::string> expected = {
        "s.Awake", "s.OnEnable",
        // Frame 1: the queued Start runs in the pass before the fixed steps
        // and starts the coroutine, which yields.
        "s.Start", "s.Routine", "s.FixedUpdate", "s.Update", "s.LateUpdate",
        // Frame 2: the coroutine resumes in the pass after Update.
        "s.FixedUpdate", "s.Update", "s.Routine resumed", "s.LateUpdate",
        // Frame 3.
        "s.FixedUpdate", "s.Update", "s.LateUpdate",
        "s.OnDisable", "s.OnDestroy"};
    EXPECT_EQ(ScriptEntries(), expected);

    // The queued Start ran in the pass before the fixed-step loop.
    const Trace& trace = Entries();
    auto start = std::find(trace.begin(), trace.end(), "s.Start");
    ASSERT_NE(start, trace.end());
    EXPECT_EQ(*std::find_if(std::make_reverse_iterator(start), trace.rend(),
                            [](const std::string& e) { return e.compare(0, 8, "delayed(") == 0; }),
              "delayed(4)");
    auto resumed = std::find(trace.begin(), trace.end(), "s.Routine resumed");
    ASSERT_NE(resumed, trace.end());
    EXPECT_EQ(*(resumed - 1), "delayed(2)");
}
} // namespace
