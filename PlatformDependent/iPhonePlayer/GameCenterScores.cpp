// Reporting and loading scores, and the managed leaderboards' requests.
#include "PlatformDependent/iPhonePlayer/GameCenterInternal.h"

#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedOwnedNatives.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// The native request of one managed GcLeaderboard. Shared by the managed
// object's handle and a pending load, so that a load outliving Dispose (or
// the collector) finds it still there and marked disposed.
struct LeaderboardWrapper
{
    // Set once by NewWrapper; ScoresLoaded reads the title, range and local score from it after
    // the load.
    std::shared_ptr<GKLeaderboard> leaderboard;
    // A weak handle: a strong one would keep the object from the finaliser
    // that disposes it.
    uint32_t managed = 0;
    // Guards disposed and the handle against a completion using them.
    Mutex mutex;
    // Set by GcLeaderboardDispose and never cleared; a later load gets a new wrapper instead.
    bool disposed = false;

};

// The managed field stores a pointer to one of these on the heap, so the managed object counts as
// one owner and each pending completion, with its own copy, as another.
typedef std::shared_ptr<LeaderboardWrapper> WrapperReference;

MonoClassField* NativeHandleField(MonoObject* leaderboard)
{
    if (leaderboard == nullptr)
        return nullptr;
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(leaderboard), "m_NativeHandle");
    if (field == nullptr)
        ErrorString("GcLeaderboard has no field m_NativeHandle; its request is not kept.");
    return field;
}

// The reference the managed object holds, or null.
WrapperReference* HeldReference(MonoObject* leaderboard)
{
    MonoClassField* field = NativeHandleField(leaderboard);
    if (field == nullptr)
        return nullptr;
    WrapperReference* held = nullptr;
    // Copies the pointer kept in the field into held. A field still zero reads as null, meaning no
    // request.
    mono_field_get_value(leaderboard, field, &held);
    return held;
}

// The runtime's clean-up lets go of a request whose leaderboard object was
// never finalised (no managed handle is freed then: the runtime is down).
void DeleteHeldReference(void* held)
{
    // Deletes one counted reference, not the wrapper itself, which lives on while a completion
    // still has a copy.
    delete static_cast<WrapperReference*>(held);
}

void SetHeldReference(MonoObject* leaderboard, WrapperReference* held)
{
    // The field holds a pointer-sized value, not an object reference, so the address of held is
    // passed.
    if (MonoClassField* field = NativeHandleField(leaderboard))
        mono_field_set_value(leaderboard, field, &held);
}

// Without a score class or a domain the record is null, the setters do nothing and null is
// returned, which SetRecordArrayElement skips.
MonoObject* NewScoreRecord(const GKScore& score)
{
    MonoObject* record = NewGameCenterRecord(GcScoreDataClass());
    SetRecordString(record, "category", &score.category);
    SetRecordLong(record, "value", score.value);
    SetRecordInt(record, "date", DateSeconds(score.date));
    SetRecordString(record, "formattedValue", &score.formattedValue);
    SetRecordString(record, "playerID", &score.playerID);
    SetRecordInt(record, "rank", score.rank);
    return record;
}

MonoObject* CallLeaderboard(MonoObject* leaderboard, const char* method, MonoObject* argument)
{
    return CallInstanceMethodByName(leaderboard, method, argument, nullptr);
}

// One completion for both kinds of load; wrapper is null for a load
// without a managed leaderboard. Runs attached.
void ScoresLoaded(const WrapperReference& wrapper, const std::vector<GKScore>* scores, const NSError* error)
{
    // Any failure counts as zero scores, so the array made next is empty but still usable as the
    // answer.
    const size_t count = error == nullptr && scores != nullptr ? scores->size() : 0;
    MonoArray* array = NewGameCenterRecordArray(GcScoreDataClass(), count);
    if (error != nullptr || scores == nullptr)
    {
        SystemLog(FormatString("Failed to load scores %s\n", error != nullptr ? error->Description().c_str() : "(null)"));
        // A load without a managed leaderboard reports failure as an empty array, since its
        // callback takes only the array. One with a leaderboard gets result 0 and its object is
        // left untouched.
        if (wrapper == nullptr)
            CallGameCenterPlatformWithObject("ScoreLoaderCallbackWrapper", reinterpret_cast<MonoObject*>(array));
        else
            QueueGameCenterResult("LeaderboardCallbackWrapper", 0);
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const GKScore& score = (*scores)[i];
        SystemLog(FormatString("Nr %d: %s - %s - %s\n", int(i), score.playerID.c_str(), score.formattedValue.c_str(),
                               DateDescription(score.date).c_str()));
        SetRecordArrayElement(array, i, NewScoreRecord(score));
    }
    if (wrapper == nullptr)
    {
        CallGameCenterPlatformWithObject("ScoreLoaderCallbackWrapper", reinterpret_cast<MonoObject*>(array));
        return;
    }
    // Held to the end of the function, so a GcLeaderboardDispose on another thread waits and
    // cannot free the handle while the setters below run.
    MutexAutoLock lock(wrapper->mutex);
    // disposed is tested first because disposing frees the handle. The target of a live weak
    // handle is null once the object has been collected.
    MonoObject* leaderboard = wrapper->disposed ? nullptr : mono_gchandle_get_target(wrapper->managed);
    if (leaderboard == nullptr)
    {
        // Disposed or collected while loading: nothing to fill.
        QueueGameCenterResult("LeaderboardCallbackWrapper", 0);
        return;
    }
    const GKLeaderboard& board = *wrapper->leaderboard;
    // The scores, local score, range and title are all set before result 1 is queued, so the
    // callback finds the leaderboard filled.
    CallLeaderboard(leaderboard, "SetScores", reinterpret_cast<MonoObject*>(array));
    if (board.localPlayerScore != nullptr)
        CallLeaderboard(leaderboard, "SetLocalScore", NewScoreRecord(*board.localPlayerScore));
    else
        ConsolePrintf("No local player score found\n");
    uint32_t maxRange = uint32_t(board.maxRange);
    // The argument is passed as an object, so the number is boxed, as UInt32.
    CallLeaderboard(leaderboard, "SetMaxRange", mono_value_box(mono_domain_get(), UInt32Class(), &maxRange));
    CallLeaderboard(leaderboard, "SetTitle", reinterpret_cast<MonoObject*>(NewManagedString(board.title.c_str())));
    QueueGameCenterResult("LeaderboardCallbackWrapper", 1);
}

void Load(const WrapperReference& wrapper, const std::shared_ptr<GKLeaderboard>& leaderboard)
{
    // Capturing the wrapper by value keeps the request alive until the completion has run, even if
    // the managed object is disposed meanwhile.
    leaderboard->LoadScoresWithCompletionHandler([wrapper](const std::vector<GKScore>* scores, const NSError* error) {
        // The answer lives only for the completion; the work may move to the
        // main run loop.
        const bool failed = scores == nullptr || error != nullptr;
        const std::vector<GKScore> loaded = failed ? std::vector<GKScore>() : *scores;
        // A copied NSError cannot itself say that there was none, so hasReason carries that and
        // the inner call turns it back into a null pointer.
        const NSError reason = error != nullptr ? *error : NSError();
        const bool hasReason = error != nullptr;
        RunWithManagedThread([wrapper, failed, loaded, reason, hasReason] {
            ScoresLoaded(wrapper, failed ? nullptr : &loaded, hasReason ? &reason : nullptr);
        });
    });
}

// A new request held by the managed object in place of an earlier one.
WrapperReference NewWrapper(MonoObject* managed, const std::shared_ptr<GKLeaderboard>& leaderboard)
{
    // Marks an earlier request disposed, so a load still pending for it ends with result 0 instead
    // of filling this object with old scores.
    GcLeaderboardDispose(managed);
    WrapperReference wrapper = std::make_shared<LeaderboardWrapper>();
    wrapper->leaderboard = leaderboard;
    // The false means the handle does not track resurrection: its target becomes null as soon as
    // the object is found unreachable, before its finaliser runs.
    wrapper->managed = mono_gchandle_new_weakref(managed, false);
    WrapperReference* held = new WrapperReference(wrapper);
    SetHeldReference(managed, held);
    // Registers the heap reference for the runtime's clean-up. GcLeaderboardDispose takes it off
    // again before deleting it.
    TrackManagedOwnedNative(held, &DeleteHeldReference);
    return wrapper;
}
} // namespace

// Answers through ScoreCallbackWrapper in either case: 0 at once when Game Center is not
// supported, otherwise 1 or 0 from the completion.
void GameCenterReportScore(int64_t score, const std::string& category)
{
    if (!GetGameCenter().supported)
    {
        QueueGameCenterResult("ScoreCallbackWrapper", 0);
        return;
    }
    GKScore report(category);
    report.value = score;
    report.ReportScoreWithCompletionHandler(
        [](const NSError* error) { QueueGameCenterResult("ScoreCallbackWrapper", error == nullptr ? 1 : 0); });
}

void GameCenterLoadScores(const std::string& category)
{
    std::shared_ptr<GKLeaderboard> leaderboard = std::make_shared<GKLeaderboard>();
    leaderboard->category = category;
    leaderboard->timeScope = kGKLeaderboardTimeScopeAllTime;
    // Ranks start at 1, so this range asks for the first score alone.
    leaderboard->range.location = 1;
    leaderboard->range.length = 1;
    if (!GetGameCenter().supported)
    {
        // The same empty array a failed load delivers, so the callback needs no separate case for
        // an unsupported device.
        CallGameCenterPlatformWithObject(
            "ScoreLoaderCallbackWrapper", reinterpret_cast<MonoObject*>(NewGameCenterRecordArray(GcScoreDataClass(), 0)));
        return;
    }
    // The null wrapper makes ScoresLoaded hand the array to the platform callback instead of
    // filling a leaderboard.
    Load(nullptr, leaderboard);
}

void GcLeaderboardLoadScores(MonoObject* managed, const std::string& category, int from, int count, int playerScope,
                             int timeScope)
{
    std::shared_ptr<GKLeaderboard> leaderboard = std::make_shared<GKLeaderboard>();
    leaderboard->category = category;
    leaderboard->timeScope = timeScope;
    leaderboard->playerScope = playerScope;
    // from is a rank and count a length, not an end: 11 and 10 ask for ranks 11 to 20.
    leaderboard->range.location = from;
    leaderboard->range.length = count;
    // Done before the support check, so an earlier request is replaced even when no load follows.
    WrapperReference wrapper = NewWrapper(managed, leaderboard);
    if (!GetGameCenter().supported)
    {
        QueueGameCenterResult("LeaderboardCallbackWrapper", 0);
        return;
    }
    Load(wrapper, leaderboard);
}

void GcLeaderboardLoadScoresWithUsers(MonoObject* managed, const std::string& category, int timeScope,
                                      const std::vector<std::string>& userIDs)
{
    // The user IDs choose whose scores are loaded, so the scope and range below are fixed rather
    // than taken from the caller.
    std::shared_ptr<GKLeaderboard> leaderboard = std::make_shared<GKLeaderboard>(userIDs);
    leaderboard->category = category;
    leaderboard->timeScope = timeScope;
    leaderboard->playerScope = kGKLeaderboardPlayerScopeGlobal;
    leaderboard->range.location = 1;
    leaderboard->range.length = 10;
    WrapperReference wrapper = NewWrapper(managed, leaderboard);
    if (!GetGameCenter().supported)
    {
        QueueGameCenterResult("LeaderboardCallbackWrapper", 0);
        return;
    }
    Load(wrapper, leaderboard);
}

// False when the object holds no request, either before its first load or after it was disposed.
bool GcLeaderboardLoading(MonoObject* managed)
{
    WrapperReference* held = HeldReference(managed);
    return held != nullptr && (*held)->leaderboard->IsLoading();
}

// Does nothing when no request is held, so it can be called again, and NewWrapper can call it on
// an object that never loaded.
void GcLeaderboardDispose(MonoObject* managed)
{
    WrapperReference* held = HeldReference(managed);
    if (held == nullptr)
        return;
    {
        // The lock ends with this block, before the reference is deleted: that may be the last
        // one, and the mutex is destroyed with the wrapper.
        MutexAutoLock lock((*held)->mutex);
        (*held)->disposed = true;
        mono_gchandle_free((*held)->managed);
        (*held)->managed = 0;
    }
    // Forgotten before it is deleted, or the runtime's clean-up would delete it a second time.
    ForgetManagedOwnedNative(held);
    delete held;
    // Clears the field so that HeldReference finds null rather than the deleted pointer.
    SetHeldReference(managed, nullptr);
}
