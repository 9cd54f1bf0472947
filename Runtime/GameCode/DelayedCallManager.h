#pragma once
// DelayedCallManager (class 98, manager slot 9): runs a function for an object
// at a later time, in the passes of the frame loop whose bit the call
// carries. Scripts' first Start, Invoke, coroutine waits, polling of
// asynchronous operations and delayed destruction all go through it. A call
// names its object by instance ID; a call whose object has been destroyed is
// dropped instead of run. Main thread only; callbacks may queue and cancel
// calls freely during a pass.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/DelayedCallNodeAllocator.h"
#include "Runtime/GameCode/DelayedCallObjectIndex.h"

#include <set>

class DelayedCallManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)

    typedef void DelayedCall(Object* object, void* userData);
    // Releases the user data when the call leaves the queue.
    typedef void CleanupUserData(void* userData);
    // (the call's user data, the caller's user data) -> true to cancel.
    typedef bool ShouldCancelCall(void* callUserData, void* cancelUserData);

    // Mode bits. A pass runs the calls that share a bit with its mask; bit 8
    // is no pass but holds a call back until the next frame.
    enum
    {
        kRunAfterFixedStep = 1,
        kRunAfterUpdate = 2,
        kRunBeforeFixedLoop = 4,
        kWaitForNextFrame = 8,
        kRunAfterLevelLoad = 16,
        kRunAtEndOfFrame = 32,
    };

    struct Callback
    {
        // Due time, in the time manager's clock.
        float time;
        // Earliest frame count the call may run at; -1 without kWaitForNextFrame.
        int frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall* callback;
        CleanupUserData* cleanup;
        int object;
        int mode;
        // The pass counter when the call was queued.
        int timeStamp;

        // Ordered by due time alone; equal times keep their queuing order.
        bool operator<(const Callback& other) const { return time < other.time; }
    };

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);

    // Queues a call (see CallDelayed below).
    void CallObjectDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData, float repeatRate,
                           CleanupUserData* cleanup, int mode);

    // One pass over the due calls that share a bit with mask.
    virtual void Update(int mask);

    // Every removal runs the call's cleanup (when it has cleanup and user
    // data) and never its callback; also safe from inside a callback.
    // Calls of the object and callback that the predicate accepts (all when it is null).
    void CancelCalls(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* predicate = nullptr,
                     void* userData = nullptr);
    void CancelCallsOfEither(PPtr<Object> object, DelayedCall* callbackA, DelayedCall* callbackB);
    void CancelAllCalls(PPtr<Object> object);
    void ClearAll();
    bool HasDelayedCall(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* predicate = nullptr,
                        void* userData = nullptr) const;

    size_t GetCallCount() const { return m_CallObjects.size(); }

    // A queued call and its link among its object's calls.
    struct Entry : Callback
    {
        mutable int link;
    };
    typedef std::multiset<Entry, std::less<Entry>, DelayedCallNodeAllocator<Entry>> Container;

protected:
    ~DelayedCallManager() override;

private:
    // Queues the call after the entries with an equal time and indexes it.
    void Insert(const Callback& call);
    // Every call of the queue; ClearAll.
    template<class Matches>
    void RemoveCallsWhere(Matches matches);
    // The calls of one object, through the index.
    template<class Matches>
    void RemoveObjectCallsWhere(int instanceID, Matches matches);
    // Erases the entry, moving a running pass past it first; returns the next entry.
    Container::iterator Remove(Container::iterator entry);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int m_CallObjectTimeStamp;
    DelayedCallObjectIndex<Container::iterator> m_ByObject;
};

// Queues callback for the object, due after delay seconds of the time
// manager's clock (0: due at once), repeating every repeatRate seconds when it
// is not 0, in the passes that mode names.
void CallDelayed(DelayedCallManager::DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData* cleanup, int mode);

// The manager in slot 9.
DelayedCallManager& GetDelayedCallManager();
