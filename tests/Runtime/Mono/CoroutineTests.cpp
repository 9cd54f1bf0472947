// Coroutines through the real frame: each yield resumes in its pass, waits
// on other coroutines and asynchronous operations, stopping, and the
// wrappers' release under the real collector.
#include "ScriptTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Settings/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <algorithm>

using namespace ScriptTestContext;
using Orrex::GameObject;

namespace
{
// An operation whose completion the test drives in two separate steps: setting done only changes
// what IsDone answers, and a waiting coroutine hears of it when the test calls
// InvokeFinishedCallback.
class TestOperation : public AsyncOperation
{
public:
    bool done = false;
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
};

// One frame's trace, and where a script entry fell in it.
struct FrameRecord
{
    Trace trace;

    bool Has(const std::string& entry) const { return std::find(trace.begin(), trace.end(), entry) != trace.end(); }

    // The last delayed-call pass ("delayed(2)", ...) before the entry, or
    // "" when the entry ran outside any pass; "missing" when it is not there.
    std::string PassOf(const std::string& entry) const
    {
        Trace::const_iterator found = std::find(trace.begin(), trace.end(), entry);
        if (found == trace.end())
            return "missing";
        // Walks back from the first occurrence of the entry, stepping before reading so that the
        // entry itself is skipped and the first element is still examined. In the trace
        // "delayed(1)", "fixed.1", "delayed(2)", "wait.1" the answer for "wait.1" is "delayed(2)".
        while (found != trace.begin())
        {
            --found;
            if (found->compare(0, 8, "delayed(") == 0)
                return *found;
        }
        return "";
    }

    // The number of the pass of that mask the entry ran in (1 = the frame's first).
    int PassNumberOf(const std::string& entry, const std::string& pass) const
    {
        // Counts the pass markers up to the entry. With "delayed(2)", "a", "delayed(2)", "b" the
        // result is 1 for "a" and 2 for "b". An entry ahead of the first such marker gives 0, an
        // absent one -1.
        int number = 0;
        for (const std::string& e : trace)
        {
            if (e == pass)
                ++number;
            if (e == entry)
                return number;
        }
        return -1;
    }
};

// Gives each test one active CoroutineHost script. The trace in Entries() is shared with the
// scripts and keeps growing until someone clears it, so a test that compares it whole must know
// what was cleared last.
class CoroutineTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Host = &AddScript(NewGameObject("c"), "CoroutineHost");
        // Cleared last, so that entries made while the host was being added don't show up in the
        // tests.
        Entries().clear();
    }

    // Clears the trace before the frame and returns a copy, so a record stays valid when a later
    // frame clears the shared trace again. Entries() itself still holds this frame afterwards,
    // which is what ForeverSteps reads.
    FrameRecord RunFrame()
    {
        Entries().clear();
        Frame();
        return FrameRecord{Entries()};
    }

    // The coroutine's first step runs inside this call, so its entries are in the trace on return.
    // The result is the managed wrapper, or null when the start is refused or nothing is left to
    // run.
    MonoObject* Start(const char* method, MonoObject* argument = nullptr)
    {
        return m_Host->StartCoroutineByName(method, argument);
    }

    MonoObject* StartEnumerator(MonoObject* enumerator) { return m_Host->StartCoroutineFromEnumerator(enumerator); }

    // Runs a host method as a plain call, not as a coroutine. A managed exception is caught in the
    // out parameter and fails the test with an EXPECT, since gtest's ASSERT macros can't be used
    // in a function that returns a value.
    MonoObject* Call(const char* method, MonoObject* argument = nullptr)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = m_Host->InvokeMethodChecked(MethodOf(*m_Host, method), argument, &exception);
        EXPECT_EQ(exception, nullptr);
        return result;
    }

    int ForeverSteps() const
    {
        return int(std::count_if(Entries().begin(), Entries().end(),
                                 [](const std::string& e) { return e.compare(0, 8, "forever.") == 0; }));
    }

    MonoBehaviour* m_Host = nullptr;
};

TEST_F(CoroutineTest, NullAndWaitForSecondsZeroResumeInTheNextFramesPassAfterUpdate)
{
    for (const char* method : {"YieldNull", "WaitZero", "YieldsObject"})
    {
        SCOPED_TRACE(method);
        // The trace must be empty here, because the name of the first step is read from its front
        // right after the start.
        Entries().clear();
        EXPECT_NE(Start(method), nullptr);
        const std::string first = Entries().front();
        // Swaps the last character for a 1 to get the name of the second step, as "waiter.0" would
        // become "waiter.1". The script methods in this list must therefore end their first entry
        // in a single digit.
        const std::string second = first.substr(0, first.size() - 1) + "1";
        // Not in the rest of this frame's passes.
        RunDelayedCalls(2);
        EXPECT_FALSE(FrameRecord{Entries()}.Has(second));
        const FrameRecord frame = RunFrame();
        EXPECT_EQ(frame.PassOf(second), "delayed(2)");
        // A frame can hold several passes with mask 2, so the mask alone would not tell whether
        // the coroutine resumed in the first of them.
        EXPECT_EQ(frame.PassNumberOf(second, "delayed(2)"), 1) << "the pass right after Update";
    }
}

TEST_F(CoroutineTest, EachWaitResumesInItsOwnPass)
{
    // Frames are 0.02 s apart, so 0.05 s falls between the second frame (0.04 s) and the third
    // (0.06 s). The wait must not end early and resumes in the first pass after its time is up.
    float seconds = 0.05f;
    Start("WaitSeconds", mono_value_box(mono_domain_get(), mono_get_single_class(), &seconds));
    Start("FixedWait");
    Start("EndOfFrame");
    const FrameRecord first = RunFrame();
    EXPECT_EQ(first.PassOf("fixed.1"), "delayed(1)");
    EXPECT_EQ(first.PassOf("end.1"), "delayed(32)");
    EXPECT_FALSE(first.Has("wait.1"));
    EXPECT_FALSE(RunFrame().Has("wait.1")) << "0.04 s have passed";
    EXPECT_EQ(RunFrame().PassOf("wait.1"), "delayed(2)") << "0.06 s have passed";
}

TEST_F(CoroutineTest, ACoroutineFinishingInItsFirstStepGivesNoWrapper)
{
    EXPECT_EQ(Start("Finishes"), nullptr);
    EXPECT_EQ(Entries(), (Trace{"finishes"}));
    EXPECT_TRUE(m_Host->GetCoroutines().empty());
    // A method that returns no enumerator starts nothing.
    EXPECT_EQ(Start("NotACoroutine"), nullptr);
}

TEST_F(CoroutineTest, RefusedStartsAreLoggedAndGiveNull)
{
    LogCapture log;
    EXPECT_EQ(Start("NoSuchMethod"), nullptr);
    EXPECT_EQ(Start("Explicit"), nullptr);
    // A managed string is an ordinary object to mono, so the cast is valid, but it has no MoveNext
    // and can't be stepped.
    EXPECT_EQ(StartEnumerator(reinterpret_cast<MonoObject*>(NewManagedString("no enumerator"))), nullptr);
    GameObject& inactive = NewGameObject("off", false);
    MonoBehaviour& asleep = AddScript(inactive, "CoroutineHost");
    EXPECT_EQ(asleep.StartCoroutineByName("YieldNull", nullptr), nullptr);
    // Calling Forever on the active host only creates its enumerator. None of its body runs, which
    // is why the trace can still be expected empty at the end.
    EXPECT_EQ(asleep.StartCoroutineFromEnumerator(Call("Forever")), nullptr);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Coroutine 'NoSuchMethod' couldn't be started!",
                                        "Coroutine 'Explicit' couldn't be started!", "Coroutine couldn't be started!",
                                        "Coroutine 'YieldNull' couldn't be started because the the game object 'off' "
                                        "is inactive!",
                                        "Coroutine couldn't be started because the the game object 'off' is "
                                        "inactive!"}));
    // An enumerator without MoveNext is a plain log line.
    EXPECT_EQ(log.Entries()[1].mode, kLogMode);
    EXPECT_EQ(log.Entries()[2].mode, kLogMode);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CoroutineTest, YieldingAFinishedCoroutineContinuesInTheSameStep)
{
    Start("WaitsForFinished");
    // "Short" ends in the first frame, the outer coroutine yields it in the second.
    EXPECT_TRUE(RunFrame().Has("short.done"));
    const FrameRecord frame = RunFrame();
    ASSERT_TRUE(frame.Has("outer.before"));
    // Passes write their own markers to the trace, so two adjacent entries prove that the outer
    // coroutine went on without a pass or another script step in between.
    Trace::const_iterator before = std::find(frame.trace.begin(), frame.trace.end(), "outer.before");
    ASSERT_NE(before + 1, frame.trace.end());
    EXPECT_EQ(*(before + 1), "outer.after");
}

TEST_F(CoroutineTest, AWaitingCoroutineContinuesRightAfterTheOneItWaitsFor)
{
    Start("WaitsForRunning");
    EXPECT_EQ(Entries(), (Trace{"waiter.0"}));
    const FrameRecord frame = RunFrame();
    Trace::const_iterator done = std::find(frame.trace.begin(), frame.trace.end(), "short.done");
    ASSERT_NE(done, frame.trace.end());
    ASSERT_NE(done + 1, frame.trace.end());
    // The waiter is resumed as part of the other coroutine's ending. If it were left to a later
    // pass, that pass's marker would stand between the two entries.
    EXPECT_EQ(*(done + 1), "waiter.1");
}

TEST_F(CoroutineTest, ASecondCoroutineWaitingForTheSameOneIsRefusedAndEnds)
{
    LogCapture log;
    Start("StartsTwoWaiters");
    // Both waiters run their first step. The refusal comes at the second one's yield, and it ends
    // that coroutine instead of letting it go on without the wait.
    EXPECT_EQ(Entries(), (Trace{"first.0", "second.0"}));
    ASSERT_EQ(log.Messages(), (std::vector<std::string>{"Another coroutine is already waiting for this coroutine!\n"
                                                        "Currently only one coroutine can wait for another coroutine!"}));
    EXPECT_EQ(log.Entries()[0].mode, kLogMode);
    const FrameRecord frame = RunFrame();
    EXPECT_TRUE(frame.Has("first.1"));
    EXPECT_FALSE(frame.Has("second.1"));
    EXPECT_FALSE(RunFrame().Has("second.1"));
}

TEST_F(CoroutineTest, AnExceptionInAStepEndsTheCoroutineAndReleasesItsWaiterWithoutContinuing)
{
    LogCapture log;
    Start("WaitsForThrowing");
    const FrameRecord frame = RunFrame();
    EXPECT_EQ(log.CountContaining("InvalidOperationException: step failed"), 1u);
    EXPECT_FALSE(frame.Has("waiter.after"));
    RunFrame();
    // The list being empty shows that the waiter was removed too, rather than left waiting for a
    // coroutine that can no longer finish.
    EXPECT_TRUE(m_Host->GetCoroutines().empty());
}

TEST_F(CoroutineTest, StopAllCoroutinesFromInsideAStepFinishesThatStepAndNothingMoreRuns)
{
    Start("StopsAll");
    // Started after StopsAll, so the stop made inside that coroutine's step has to reach a
    // coroutine other than the one calling it.
    Start("Forever");
    const FrameRecord frame = RunFrame();
    EXPECT_TRUE(frame.Has("stops.1"));
    EXPECT_TRUE(frame.Has("stops.2"));
    Entries().clear();
    RunFrame();
    RunFrame();
    EXPECT_FALSE(FrameRecord{Entries()}.Has("stops.3"));
    EXPECT_EQ(ForeverSteps(), 0);
    EXPECT_TRUE(m_Host->GetCoroutines().empty());
}

TEST_F(CoroutineTest, StopCoroutineByNameLeavesCoroutinesStartedFromAnEnumerator)
{
    Start("Forever");
    Call("StartsByEnumerator");
    // Both coroutines have run their first step at their start, one under its method name and one
    // from an enumerator, so two entries are there before the first frame.
    EXPECT_EQ(ForeverSteps(), 2);
    m_Host->StopCoroutineByName("Forever");
    RunFrame();
    EXPECT_EQ(ForeverSteps(), 1) << "only the enumerator-started one goes on";
    // No coroutine was started under this spelling, so nothing is stopped and the count stays at
    // 1.
    m_Host->StopCoroutineByName("forever");
    RunFrame();
    EXPECT_EQ(ForeverSteps(), 1);
}

TEST_F(CoroutineTest, DeactivationStopsCoroutinesExceptForALevelLoadAndDisablingStopsNone)
{
    Start("Forever");
    m_Host->SetEnabled(false);
    RunFrame();
    EXPECT_EQ(ForeverSteps(), 1) << "a disabled behaviour keeps its coroutines";
    m_Host->SetEnabled(true);

    GameObject& gameObject = *m_Host->GetGameObjectPtr();
    gameObject.Deactivate(Orrex::kDeactivateForLevelLoad);
    EXPECT_FALSE(m_Host->GetCoroutines().empty());
    // Made active again so that the next deactivation is a real change of state and differs from
    // the first one only in its reason.
    gameObject.Activate();
    gameObject.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_TRUE(m_Host->GetCoroutines().empty());
    RunFrame();
    EXPECT_EQ(ForeverSteps(), 0);
}

TEST_F(CoroutineTest, AnAsyncOperationResumesTheCoroutineWhenItCompletes)
{
    TestOperation* operation = ORREX_NEW(TestOperation, kMemBaseObject)();
    // The script fetches its operation from here during its first step, which runs inside Start,
    // so this has to be set beforehand.
    PendingOperation() = operation;
    Start("WaitsForOperation");
    EXPECT_TRUE(operation->HasFinishedCallback());
    EXPECT_FALSE(RunFrame().Has("operation.1"));
    operation->done = true;
    Entries().clear();
    // Invoking the callback resumes the coroutine at once, without a frame. With done still false,
    // the frame above left it waiting.
    operation->InvokeFinishedCallback();
    EXPECT_EQ(Entries(), (Trace{"operation.1"}));
    EXPECT_TRUE(m_Host->GetCoroutines().empty());

    // Already done: the next frame.
    Entries().clear();
    Start("WaitsForOperation");
    // An operation that is already done gets no callback. The coroutine is treated like one that
    // yielded null and resumes in the next frame's pass.
    EXPECT_FALSE(operation->HasFinishedCallback());
    EXPECT_EQ(RunFrame().PassOf("operation.1"), "delayed(2)");
    // Cleared before the release, so the shared pointer never refers to an operation the test has
    // given up.
    PendingOperation() = nullptr;
    operation->Release();
}

TEST_F(CoroutineTest, AnOperationYieldedByTwoCoroutinesIsRefusedToTheSecondWhichGoesOnNextFrame)
{
    TestOperation* operation = ORREX_NEW(TestOperation, kMemBaseObject)();
    PendingOperation() = operation;
    LogCapture log;
    Start("WaitsForOperation");
    Start("WaitsForOperation");
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"This asynchronous operation is already being yielded from "
                                                        "another coroutine. An asynchronous operation can only be "
                                                        "yielded once."}));
    EXPECT_EQ(log.Entries()[0].mode, kErrorMode);
    const FrameRecord frame = RunFrame();
    // The one entry belongs to the second coroutine, whose wait was refused. The first is still
    // waiting, since done is false until the next line.
    EXPECT_EQ(std::count(frame.trace.begin(), frame.trace.end(), "operation.1"), 1);
    operation->done = true;
    operation->InvokeFinishedCallback();
    PendingOperation() = nullptr;
    operation->Release();
}

// The record names only the operation it waits for: once that completed,
// the coroutine gives its reference on it back at once, so its own
// StopAllCoroutines and a second operation find no stale one.
TEST_F(CoroutineTest, ACompletedOperationIsForgottenByTheCoroutine)
{
    TestOperation* first = ORREX_NEW(TestOperation, kMemBaseObject)();
    PendingOperation() = first;
    Start("WaitsForOperationThenStops");
    first->done = true;
    first->InvokeFinishedCallback();
    EXPECT_EQ(Entries(), (Trace{"after stop"}));
    RunFrame();
    RunFrame();
    EXPECT_FALSE(FrameRecord{Entries()}.Has("never"));
    EXPECT_TRUE(m_Host->GetCoroutines().empty());

    // The operation is used again and must look unfinished, otherwise the coroutine would register
    // no callback on it.
    first->done = false;
    TestOperation* second = ORREX_NEW(TestOperation, kMemBaseObject)();
    Entries().clear();
    Start("WaitsForTwoOperations");
    // Swapped while the coroutine waits for the first operation: Start has already fetched that
    // one, and the step resumed by its callback fetches this one.
    PendingOperation() = second;
    first->done = true;
    // Read while the coroutine holds its reference, so only the difference counts: one less after
    // the callback, whatever the number was.
    const uint32_t firstWhileWaiting = first->GetReferenceCount();
    first->InvokeFinishedCallback();
    EXPECT_EQ(Entries(), (Trace{"first done"}));
    EXPECT_EQ(first->GetReferenceCount(), firstWhileWaiting - 1) << "the coroutine let go of the first operation";
    second->done = true;
    const uint32_t secondWhileWaiting = second->GetReferenceCount();
    second->InvokeFinishedCallback();
    EXPECT_EQ(Entries(), (Trace{"first done", "second done"}));
    EXPECT_EQ(second->GetReferenceCount(), secondWhileWaiting - 1);
    PendingOperation() = nullptr;
    first->Release();
    second->Release();
}

TEST_F(CoroutineTest, CollectedWrappersOfARunningAndOfAFinishedCoroutineAreReleasedOnTheMainThread)
{
    Call("StartAndDropWrappers");
    ASSERT_EQ(m_Host->GetCoroutines().size(), 2u);
    // The raw pointer outlives the wrapper because this coroutine keeps running. It must not be
    // used after StopAllCoroutines below, which deletes the record.
    Coroutine* running = m_Host->GetCoroutines().front().GetData();
    EXPECT_TRUE(running->m_IsReferencedByManaged);
    // "Short" finishes; its record stays for its wrapper.
    RunFrame();
    ASSERT_EQ(m_Host->GetCoroutines().size(), 1u);

    BaseAllocator& allocator = *GetMemoryManager().GetAllocator(kMemMono);
    MonoMethod* collect = mono_class_get_method_from_name(FixtureClass("Collector"), "CollectAll", 0);
    MonoObject* exception = nullptr;
    mono_runtime_invoke(collect, nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    // The finaliser only queued the records; the main thread releases them.
    EXPECT_TRUE(running->m_IsReferencedByManaged);
    // Taken after the collection and before the release, so the difference comes from the main
    // thread's work alone.
    const size_t before = allocator.GetAllocatedBytes();
    ReleaseCoroutinesFinalizedByManaged();
    EXPECT_FALSE(running->m_IsReferencedByManaged) << "the running record forgets its wrapper";
    // Written as a sum because subtracting unsigned sizes could wrap around. If 1000 bytes were
    // allocated before and a record took 100, at most 900 may remain.
    EXPECT_LE(allocator.GetAllocatedBytes() + sizeof(Coroutine), before) << "the finished record is deleted";

    // It keeps running, and is deleted when it ends.
    Entries().clear();
    RunFrame();
    EXPECT_EQ(ForeverSteps(), 1);
    const size_t whileRunning = allocator.GetAllocatedBytes();
    m_Host->StopAllCoroutines();
    // With its wrapper gone nothing else keeps the record, so stopping the coroutine frees it
    // immediately.
    EXPECT_LE(allocator.GetAllocatedBytes() + sizeof(Coroutine), whileRunning);
}
} // namespace
