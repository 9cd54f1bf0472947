// Where completions run: the kit's own thread, one at a time in request
// order, or the main run loop.
#include "Platform/gamekit/GameKitSimulation.h"
#include "Platform/gamekit/GameKitState.h"

#include "Platform/uikit/RunLoop.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <deque>

namespace
{
typedef std::function<void()> Completion;

// The mutex guards queue, held and running. The semaphore gets one signal per queued completion,
// so the thread sleeps while there is nothing to do.
struct CompletionThread
{
    Thread thread;
    Mutex mutex;
    Semaphore wake;
    std::deque<Completion> queue;
    bool held = false;
    bool running = false;

    static void* Run(void* userData)
    {
        CompletionThread& self = *static_cast<CompletionThread*>(userData);
        for (;;)
        {
            self.wake.WaitForSignal();
            Completion completion;
            {
                MutexAutoLock lock(self.mutex);
                // A wake-up during a hold uses up its signal without taking a completion, which is
                // why ending the hold has to signal again.
                if (self.held || self.queue.empty())
                    continue;
                completion = std::move(self.queue.front());
                self.queue.pop_front();
                // Set under the same lock as the pop; otherwise WaitForGameKitCompletions could
                // see an empty queue and no running completion just before this one starts.
                self.running = true;
            }
            // Runs without the lock, so a completion can make new requests that queue further
            // completions.
            completion();
            {
                MutexAutoLock lock(self.mutex);
                self.running = false;
            }
        }
        return nullptr;
    }
};

// Started at the first completion and kept for the process: it may still be
// inside a completion when the process exits.
CompletionThread& GetCompletionThread()
{
    static CompletionThread* thread = [] {
        CompletionThread* made = new CompletionThread();
        made->thread.SetName("GameKit completions");
        made->thread.Run(&CompletionThread::Run, made);
        return made;
    }();
    return *thread;
}

void RunOnMainRunLoop(void* userData)
{
    // Takes over the heap copy made in DispatchCompletion and frees it after the call.
    std::unique_ptr<Completion> completion(static_cast<Completion*>(userData));
    (*completion)();
}
} // namespace

void DispatchCompletion(std::function<void()> completion)
{
    bool onMain;
    {
        MutexAutoLock lock(GetKitMutex());
        onMain = GetKit().completeOnMainRunLoop;
    }
    if (onMain)
    {
        GetMainRunLoop().PostEvent(&RunOnMainRunLoop, new Completion(std::move(completion)));
        return;
    }
    CompletionThread& thread = GetCompletionThread();
    {
        MutexAutoLock lock(thread.mutex);
        thread.queue.push_back(std::move(completion));
    }
    thread.wake.Signal();
}

void HoldGameKitCompletions(bool hold)
{
    CompletionThread& thread = GetCompletionThread();
    size_t waiting;
    {
        MutexAutoLock lock(thread.mutex);
        thread.held = hold;
        waiting = thread.queue.size();
    }
    if (!hold)
    {
        // Replaces the signals swallowed during the hold: three completions queued while held need
        // three new ones. Surplus signals do no harm, since the thread finds an empty queue and
        // sleeps again.
        for (size_t i = 0; i < waiting; ++i)
            thread.wake.Signal();
    }
}

// Ends a hold, then polls about once a millisecond until the thread is idle. Completions posted to
// the main run loop are not waited for. Calling this from a completion on the kit's thread would
// never return, because running stays true until that completion ends.
void WaitForGameKitCompletions()
{
    HoldGameKitCompletions(false);
    CompletionThread& thread = GetCompletionThread();
    for (;;)
    {
        {
            MutexAutoLock lock(thread.mutex);
            if (thread.queue.empty() && !thread.running)
                return;
        }
        Thread::Sleep(0.001);
    }
}
