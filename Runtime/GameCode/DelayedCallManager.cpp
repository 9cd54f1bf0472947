/*
 * Queues callbacks on objects to run at a later game time, once or repeatedly. The queue is sorted
 * by due time, and a second index by object refers to the same entries, so cancelling or finding
 * one object's calls needs no walk over the queue. Insert and Remove keep the two in step. Update
 * runs the due calls from the front and holds its resume point in m_NextIterator, which Remove
 * adjusts, so callbacks may queue and cancel calls during a pass.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Input/TimeManager.h"

IMPLEMENT_CLASS(DelayedCallManager)

namespace
{
void RunCleanup(const DelayedCallManager::Callback& call)
{
    // With null user data there is nothing to release, so a cleanup function is not called with
    // null.
    if (call.cleanup != nullptr && call.userData != nullptr)
        call.cleanup(call.userData);
}

// A call of the object and callback that the predicate accepts (any, without one).
bool IsMatchingCall(const DelayedCallManager::Callback& call, int instanceID, DelayedCallManager::DelayedCall* callback,
                    DelayedCallManager::ShouldCancelCall* predicate, void* userData)
{
    return call.object == instanceID && call.callback == callback &&
           (predicate == nullptr || predicate(call.userData, userData));
}
} // namespace

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_CallObjects()
    , m_NextIterator(m_CallObjects.end())
    , m_CallObjectTimeStamp(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    // Calls still pending get their cleanup here, so their user data is released without the
    // callbacks running.
    ClearAll();
}

void DelayedCallManager::CallObjectDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                                           float repeatRate, CleanupUserData* cleanup, int mode)
{
    TimeManager& time = GetTimeManager();
    Callback call;
    // A delay of 0 is due at once, even in a pass whose time has not moved.
    call.time = float((delay == 0.0f ? -1.0 : double(delay)) + time.GetCurTime());
    // Queued in frame 10 with the flag, a call holds 11 and Update passes over it until then;
    // without the flag, -1 sets no frame limit.
    call.frame = (mode & kWaitForNextFrame) != 0 ? time.GetFrameCount() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = object.GetInstanceID();
    call.mode = mode;
    // The number of the latest pass. A call queued inside pass 7 is stamped 7 and skipped by it;
    // one queued after pass 7 is also stamped 7, and pass 8 may run it.
    call.timeStamp = m_CallObjectTimeStamp;
    Insert(call);
}

void DelayedCallManager::Insert(const Callback& call)
{
    // A multiset inserts after the entries with an equal time.
    Container::iterator entry = m_CallObjects.insert(Entry{call, DelayedCallObjectIndex<Container::iterator>::kNoLink});
    entry->link = m_ByObject.Insert(entry);
}

DelayedCallManager::Container::iterator DelayedCallManager::Remove(Container::iterator entry)
{
    // Moves the resume point off the entry about to be erased; otherwise Update would continue
    // from an invalid iterator.
    if (entry == m_NextIterator)
        ++m_NextIterator;
    // Has to precede the erase below, which destroys the entry that holds the link.
    m_ByObject.Erase(entry->link);
    return m_CallObjects.erase(entry);
}

void DelayedCallManager::Update(int mask)
{
    TimeManager& timeManager = GetTimeManager();
    // Time and frame are read once, so a callback can't change what counts as due in this pass.
    const float passTime = float(timeManager.GetCurTime());
    const int frame = timeManager.GetFrameCount();
    ++m_CallObjectTimeStamp;

    Container::iterator entry = m_CallObjects.begin();
    // A time that is not due, or not a number, ends the pass.
    while (entry != m_CallObjects.end() && entry->time <= passTime)
    {
        m_NextIterator = entry;
        ++m_NextIterator;

        const Callback& call = *entry;
        // Calls queued during this pass carry its stamp and wait for the next one.
        if ((call.mode & mask) != 0 && call.timeStamp != m_CallObjectTimeStamp && frame >= call.frame)
        {
            Object* object = FindLiveObjectByInstanceID(call.object);
            // The object is gone, so the call is dropped without running its callback, even if it
            // repeats.
            if (object == nullptr)
            {
                const Callback removed = call;
                Remove(entry);
                RunCleanup(removed);
            }
            else if (call.repeat)
            {
                Callback next = call;
                // Counts from the due time, not from the pass, so a late pass doesn't shift the
                // rhythm: due at 2.0 with a rate of 0.5 and run at 2.3, the next is due at 2.5.
                next.time += next.repeatRate;
                if ((next.mode & kWaitForNextFrame) != 0)
                    next.frame = timeManager.GetFrameCount() + 1;
                // Queued before the callback runs, so the callback can cancel its own repetition.
                // There is no cleanup here, as the queued repeat uses the same user data.
                Insert(next);
                Remove(entry);
                next.callback(object, next.userData);
            }
            else
            {
                // A copy, because Remove destroys the entry that call refers to. Removing before
                // the callback also means that a cancel made inside it can't clean up the same
                // user data a second time.
                const Callback ran = call;
                Remove(entry);
                ran.callback(object, ran.userData);
                RunCleanup(ran);
            }
        }
        // Not ++entry, as entry may be erased by now and callbacks may have removed its
        // successors.
        entry = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();
}

template<class Matches>
void DelayedCallManager::RemoveCallsWhere(Matches matches)
{
    // Unlink first, clean up after: a cleanup may queue or cancel calls itself.
    vector_labeled<Callback, kMemDefaultTemp> removed;
    Container::iterator entry = m_CallObjects.begin();
    while (entry != m_CallObjects.end())
    {
        if (matches(*entry))
        {
            removed.push_back(*entry);
            entry = Remove(entry);
        }
        else
        {
            ++entry;
        }
    }
    for (const Callback& call : removed)
        RunCleanup(call);
}

template<class Matches>
void DelayedCallManager::RemoveObjectCallsWhere(int instanceID, Matches matches)
{
    // As RemoveCallsWhere; most cancels remove one call or none, so the
    // first few are kept without an allocation.
    const int kKept = 4;
    Callback kept[kKept];
    int keptCount = 0;
    vector_labeled<Callback, kMemDefaultTemp> more;
    for (int link = m_ByObject.First(instanceID); link != m_ByObject.kNoLink;)
    {
        const Container::iterator entry = m_ByObject.Get(link);
        // The next link is read before Remove erases the current one from the index.
        link = m_ByObject.Next(link);
        if (!matches(*entry))
            continue;
        // With six matches, four go to kept and two to more; the cleanups below then run in the
        // order the calls were found.
        if (keptCount < kKept)
            kept[keptCount++] = *entry;
        else
            more.push_back(*entry);
        Remove(entry);
    }
    for (int i = 0; i < keptCount; ++i)
        RunCleanup(kept[i]);
    for (const Callback& call : more)
        RunCleanup(call);
}

void DelayedCallManager::CancelCalls(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* predicate,
                                     void* userData)
{
    const int instanceID = object.GetInstanceID();
    // The predicate gets the queued call's user data first and the caller's second. It is asked in
    // the middle of the walk, so it must not cancel calls itself.
    RemoveObjectCallsWhere(instanceID, [&](const Callback& call) {
        return IsMatchingCall(call, instanceID, callback, predicate, userData);
    });
}

void DelayedCallManager::CancelCallsOfEither(PPtr<Object> object, DelayedCall* callbackA, DelayedCall* callbackB)
{
    RemoveObjectCallsWhere(object.GetInstanceID(), [&](const Callback& call) {
        return call.callback == callbackA || call.callback == callbackB;
    });
}

void DelayedCallManager::CancelAllCalls(PPtr<Object> object)
{
    RemoveObjectCallsWhere(object.GetInstanceID(), [](const Callback&) { return true; });
}

void DelayedCallManager::ClearAll()
{
    RemoveCallsWhere([](const Callback&) { return true; });
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* predicate,
                                        void* userData) const
{
    const int instanceID = object.GetInstanceID();
    // A one-time call is no longer found while its callback runs, as Update removes it first; a
    // repeating one is, through its queued repeat.
    for (int link = m_ByObject.First(instanceID); link != m_ByObject.kNoLink; link = m_ByObject.Next(link))
        if (IsMatchingCall(*m_ByObject.Get(link), instanceID, callback, predicate, userData))
            return true;
    return false;
}

void CallDelayed(DelayedCallManager::DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData* cleanup, int mode)
{
    GetDelayedCallManager().CallObjectDelayed(callback, object, delay, userData, repeatRate, cleanup, mode);
}

DelayedCallManager& GetDelayedCallManager()
{
    // The cast is unchecked, so this table slot must already hold the DelayedCallManager.
    return *static_cast<DelayedCallManager*>(GetManagerFromTable(kDelayedCallManagerIndex));
}
