// The player on a simulated system 3.0: no display link, a render thread
// that paces the frames, every frame run by the main thread.
#include "Classes/AppController.h"
#include "Classes/PlayerCommandLine.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/RunLoop.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace
{
// Records the thread of each Update.
class ThreadRecorder : public Behaviour
{
public:
    // The node carries a pointer back to this behaviour, and the same node must serve both the add
    // and the remove below.
    ThreadRecorder() : Behaviour(kMemBaseObject, kCreateObjectDefault), m_Node(this) {}
    void Update() override { threads.push_back(Thread::GetCurrentThreadID()); }
    std::vector<ThreadID> threads;

protected:
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_Node); }

private:
    BehaviourListNode m_Node;
};

// Stays null until AddRecorder has run from the run loop, so the test checks for that before it
// reads the threads.
ThreadRecorder* g_Recorder = nullptr;

void AddRecorder(void*)
{
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("Thread Recorder", components);
    // This native type is not among the component names above, so it is built by hand: it gets an
    // instance ID first, then joins the game object, and goes through the post-load step last.
    g_Recorder = ORREX_NEW(ThreadRecorder, kMemBaseObject)();
    Object::AssignRuntimeInstanceID(g_Recorder);
    gameObject.AddComponentInternal(g_Recorder);
    ResetAndPostLoadObject(*g_Recorder);
}

void StopRunLoop(void*)
{
    GetMainRunLoop().Stop();
}

TEST(PlayerRenderThread, BelowSystem31ARenderThreadPacesAndTheMainThreadRunsEveryFrame)
{
    TemporaryFolder folder;
    SetSandboxRoot(folder.Path());
    std::ofstream(folder / "old.json") << R"({"systemVersion": "3.0", "model": "iPhone1,2"})";
    PlayerOptions options;
    options.bundlePath = TestPath(ORREX_SAMPLE_BUNDLE_DIR);
    options.deviceFile = folder / "old.json";
    options.fixedFrameTime = 0.02;
    AppController host(options);
    host.DidFinishLaunching(0, nullptr, ApplicationLaunchOptions());
    EXPECT_FALSE(host.GetStartupFacts().osAtLeast31);

    GetMainRunLoop().PerformAfterDelay(0.1, &AddRecorder, nullptr);
    // Gives up after 1000 turns of about 10 ms, roughly ten seconds, so that stalled frames fail
    // the assertions below instead of hanging the test. The null test must come first, because the
    // recorder joins 0.1 s into the loop.
    for (int turn = 0; turn < 1000 && (g_Recorder == nullptr || g_Recorder->threads.size() < 20); ++turn)
    {
        // A new stop is scheduled for each turn; the 60 seconds in the next call are just an upper
        // limit.
        GetMainRunLoop().PerformAfterDelay(0.01, &StopRunLoop, nullptr);
        GetMainRunLoop().RunInMode(60.0, false);
    }
    ASSERT_TRUE(host.GetStartupFacts().runLoopPrepared);
    EXPECT_EQ(nullptr, host.GetDisplayLink());
    ASSERT_NE(nullptr, g_Recorder);
    ASSERT_GE(g_Recorder->threads.size(), 20u) << "the render thread keeps the frames coming";
    // The test body itself runs on the main thread, so comparing with the current thread is
    // comparing with the main one.
    for (ThreadID thread : g_Recorder->threads)
        EXPECT_TRUE(Thread::EqualsCurrentThreadID(thread)) << "every frame runs on the main thread";
    EXPECT_GE(host.GetFrameCount(), 20);
}
} // namespace
