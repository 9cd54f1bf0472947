// Achievements, their descriptions and images, and progress reports through
// the achievement cache.
#include "PlatformDependent/iPhonePlayer/GameCenterInternal.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// Shared pointers: copying a list copies no achievement, so the cache, a loaded list and a pending
// report can all refer to the same object.
typedef std::vector<std::shared_ptr<GKAchievement>> Achievements;

MonoObject* NewAchievementRecord(const GKAchievement& achievement)
{
    MonoObject* record = NewGameCenterRecord(GcAchievementDataClass());
    SetRecordString(record, "identifier", &achievement.identifier);
    SetRecordDouble(record, "percentCompleted", achievement.percentComplete);
    // Both flags go into integer fields as 0 or 1.
    SetRecordInt(record, "completed", achievement.IsCompleted() ? 1 : 0);
    SetRecordInt(record, "hidden", achievement.hidden ? 1 : 0);
    SetRecordInt(record, "lastReportedDate", DateSeconds(achievement.lastReportedDate));
    return record;
}

// Under the state's lock: the old cache replaced by the achievements.
void ReplaceCache(GameCenterState& state, const Achievements& achievements, bool printEach)
{
    // Emptied first, so an achievement missing from the new list does not linger. hasCache is set
    // even for an empty list; otherwise a player without achievements would cause a new load at
    // every report.
    state.achievementCache.clear();
    state.hasCache = true;
    for (const std::shared_ptr<GKAchievement>& achievement : achievements)
    {
        if (printEach)
            ConsolePrintf("Adding to cache %s - %f\n", achievement->identifier.c_str(), achievement->percentComplete);
        // If an identifier occurs twice, the later entry wins.
        state.achievementCache[achievement->identifier] = achievement;
    }
}

// The script's callback still runs when there is nothing to give, with an array of length zero.
void CallWithNoAchievements()
{
    CallGameCenterPlatformWithObject(
        "AchievementCallbackWrapper", reinterpret_cast<MonoObject*>(NewGameCenterRecordArray(GcAchievementDataClass(), 0)));
}

void AchievementsLoaded(const Achievements* achievements, const NSError* error)
{
    // An error counts as failure even when a list came with it. Both may be null, and the log then
    // prints "(null)" as the reason.
    if (achievements == nullptr || error != nullptr)
    {
        SystemLog(FormatString("Failed to load achievements %s\n", error != nullptr ? error->Description().c_str() : "(null)"));
        CallWithNoAchievements();
        return;
    }
    const size_t count = achievements->size();
    ConsolePrintf("Achievements loaded %d\n", int(count));
    MonoArray* array = NewGameCenterRecordArray(GcAchievementDataClass(), count);
    // The lock covers only the cache's replacement. It is released before the call into scripts
    // below, since a progress report made from that callback takes the same lock.
    GameCenterState& state = GetGameCenter();
    {
        MutexAutoLock lock(state.mutex);
        ReplaceCache(state, *achievements, false);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const std::shared_ptr<GKAchievement>& achievement = (*achievements)[i];
        SystemLog(FormatString("Nr %d: %s - %d - %s\n", int(i), achievement->identifier.c_str(),
                               achievement->IsCompleted() ? 1 : 0, DateDescription(achievement->lastReportedDate).c_str()));
        SetRecordArrayElement(array, i, NewAchievementRecord(*achievement));
    }
    CallGameCenterPlatformWithObject("AchievementCallbackWrapper", reinterpret_cast<MonoObject*>(array));
}

// Declared ahead because the two functions call each other: a report without a cache loads one,
// and the load's completion reports again.
void ReportProgress(double progress, const std::string& identifier);

// Fills the cache, then repeats the report. Progress and identifier are captured by value because
// the completion can run after this call has returned. On success ReplaceCache sets hasCache, so
// the repeated report goes on to the cache lookup instead of loading again; on failure the flag is
// left as it was, and a later report can try the load anew.
void PopulateCacheThenReport(double progress, const std::string& identifier)
{
    GKAchievement::LoadAchievementsWithCompletionHandler(
        [progress, identifier](const Achievements* achievements, const NSError* error) {
            if (achievements == nullptr || error != nullptr)
            {
                ConsolePrintf("Failed to populate achievement cache\n");
                // A failed report: scripts hear of it rather than wait.
                QueueGameCenterResult("ProgressCallbackWrapper", 0);
                return;
            }
            GameCenterState& state = GetGameCenter();
            {
                MutexAutoLock lock(state.mutex);
                ReplaceCache(state, *achievements, true);
            }
            ReportProgress(progress, identifier);
        });
}

// Decides under the lock and acts after releasing it: load the cache first, answer 0 at once, or
// send the report. A report that is sent has its new value in the cache already.
void ReportProgress(double progress, const std::string& identifier)
{
    GameCenterState& state = GetGameCenter();
    std::shared_ptr<GKAchievement> achievement;
    // The lock is not held across a load: its completion takes it.
    bool populate;
    {
        MutexAutoLock lock(state.mutex);
        populate = !state.hasCache;
        if (!populate)
        {
            ConsolePrintf("Looking for %s, cache count is %d\n", identifier.c_str(), int(state.achievementCache.size()));
            auto found = state.achievementCache.find(identifier);
            if (found != state.achievementCache.end())
            {
                achievement = found->second;
                // Progress only rises. With 40 cached, a report of 60 is stored and sent; a
                // following 50, or 60 again, is answered with 0 and not sent. At 100 or more
                // nothing further is sent.
                if (achievement->percentComplete >= 100.0 || progress <= achievement->percentComplete)
                {
                    ConsolePrintf("Already reported %s\n", identifier.c_str());
                    QueueGameCenterResult("ProgressCallbackWrapper", 0);
                    return;
                }
                achievement->percentComplete = progress;
            }
            else
            {
                // An identifier the cache does not know is not refused: it gets an entry of its
                // own, against which later reports are compared.
                achievement = std::make_shared<GKAchievement>(identifier);
                achievement->percentComplete = progress;
                // The banner setting is read when the entry is made, so changing it later does not
                // alter entries already cached.
                if (SystemVersionAtLeast("5.0"))
                    achievement->showsCompletionBanner = state.showDefaultBanner;
                state.achievementCache[identifier] = achievement;
            }
        }
    }
    // No achievement has been chosen in this case, so the return must come before the lines below,
    // which dereference it.
    if (populate)
    {
        PopulateCacheThenReport(progress, identifier);
        return;
    }
    ConsolePrintf("Reporting achievement %s, with %f\n", achievement->identifier.c_str(), achievement->percentComplete);
    // The completion only queues 1 or 0, which is allowed on any thread, so it needs no attachment
    // to the managed runtime.
    achievement->ReportAchievementWithCompletionHandler(
        [](const NSError* error) { QueueGameCenterResult("ProgressCallbackWrapper", error == nullptr ? 1 : 0); });
}

void DeliverDescriptionImage(int index, int count, const std::shared_ptr<UIImage>& image, bool failed)
{
    if (failed || image == nullptr)
        ConsolePrintf("Failed to load achievement image nr %d\n", index);
    else
        CallGameCenterPlatformWithObject("SetAchievementDescriptionImage", ImageToTexture(*image), index);
    // A failed image is counted like one that arrived; otherwise a single missing image would hold
    // back the closing callback.
    if (CountArrivedImage(&GameCenterState::descriptionImageCount, count))
        QueueGameCenterResult("TriggerAchievementDescriptionCallback");
}

// Hands descriptions to scripts in a fixed order: clear with the count, one record per index, then
// the images as they arrive, then the trigger. With three descriptions that is a clear with 3,
// records 0 to 2, and the trigger once the third image is accounted for.
void DescriptionsLoaded(const std::vector<std::shared_ptr<GKAchievementDescription>>* descriptions,
                        const NSError* error)
{
    if (descriptions == nullptr || error != nullptr)
    {
        SystemLog(FormatString("Failed to load achievement descriptions %s\n",
                               error != nullptr ? error->Description().c_str() : "(null)"));
        // The queue delivers one result per frame from its front, so scripts see the clear a frame
        // before the trigger.
        QueueGameCenterResult("ClearAchievementDescriptions", 0);
        QueueGameCenterResult("TriggerAchievementDescriptionCallback");
        return;
    }
    const int count = int(descriptions->size());
    // Called directly, not queued: a queued clear would be delivered only after the records set
    // below.
    CallGameCenterPlatform("ClearAchievementDescriptions", count);
    // Without descriptions no image will ever arrive to queue the trigger, so it is queued here;
    // the loop then does nothing.
    if (count == 0)
    {
        ConsolePrintf("Achievement description loading was successful but none were returned\n");
        QueueGameCenterResult("TriggerAchievementDescriptionCallback");
    }
    for (int i = 0; i < count; ++i)
    {
        const GKAchievementDescription& description = *(*descriptions)[i];
        MonoObject* record = NewGameCenterRecord(GcAchievementDescriptionDataClass());
        SetRecordString(record, "identifier", &description.identifier);
        SetRecordString(record, "title", &description.title);
        // Null for now; DeliverDescriptionImage supplies the texture later under the same index.
        SetRecordObject(record, "image", nullptr);
        SetRecordString(record, "achievedDescription", &description.achievedDescription);
        SetRecordString(record, "unachievedDescription", &description.unachievedDescription);
        SetRecordInt(record, "hidden", description.hidden ? 1 : 0);
        SetRecordInt(record, "points", description.maximumPoints);
        CallGameCenterPlatformWithRecord("SetAchievementDescription", record, i);
        // The index is captured by value, as the completion can run after the loop has moved on.
        description.LoadImageWithCompletionHandler([i, count](std::shared_ptr<UIImage> image, const NSError* imageError) {
            const bool failed = imageError != nullptr;
            // Textures are made on the main thread.
            RunOnMainThread([i, count, image, failed] { DeliverDescriptionImage(i, count, image, failed); });
        });
    }
}
} // namespace

void GameCenterLoadAchievements()
{
    if (!GetGameCenter().supported)
    {
        CallWithNoAchievements();
        return;
    }
    GKAchievement::LoadAchievementsWithCompletionHandler([](const Achievements* achievements, const NSError* error) {
        const bool failed = achievements == nullptr || error != nullptr;
        // The list and the error are copied, so the work handed on does not rely on the handler's
        // pointers staying valid. A separate flag records whether there was an error, since the
        // copy alone cannot say.
        const Achievements loaded = failed ? Achievements() : *achievements;
        const NSError reason = error != nullptr ? *error : NSError();
        const bool hasReason = error != nullptr;
        RunWithManagedThread([failed, loaded, reason, hasReason] {
            AchievementsLoaded(failed ? nullptr : &loaded, hasReason ? &reason : nullptr);
        });
    });
}

void GameCenterLoadAchievementDescriptions()
{
    if (!GetGameCenter().supported)
    {
        // The same two results in the same order as after a failed load, so scripts need no
        // separate case for an unsupported device.
        QueueGameCenterResult("ClearAchievementDescriptions", 0);
        QueueGameCenterResult("TriggerAchievementDescriptionCallback");
        return;
    }
    GKAchievementDescription::LoadAchievementDescriptionsWithCompletionHandler(
        [](const std::vector<std::shared_ptr<GKAchievementDescription>>* descriptions, const NSError* error) {
            const bool failed = descriptions == nullptr || error != nullptr;
            const std::vector<std::shared_ptr<GKAchievementDescription>> loaded =
                failed ? std::vector<std::shared_ptr<GKAchievementDescription>>() : *descriptions;
            const NSError reason = error != nullptr ? *error : NSError();
            const bool hasReason = error != nullptr;
            RunWithManagedThread([failed, loaded, reason, hasReason] {
                DescriptionsLoaded(failed ? nullptr : &loaded, hasReason ? &reason : nullptr);
            });
        });
}

void GameCenterReportProgress(const std::string& identifier, double progress)
{
    if (!GetGameCenter().supported)
    {
        // Answered with 0, as a failed report is, so the script is not left waiting.
        QueueGameCenterResult("ProgressCallbackWrapper", 0);
        return;
    }
    ReportProgress(progress, identifier);
}

void GameCenterResetAllAchievements()
{
    if (!GetGameCenter().supported)
    {
        QueueGameCenterResult("TriggerResetAchievementCallback", 0);
        return;
    }
    GKAchievement::ResetAchievementsWithCompletionHandler([](const NSError* error) {
        // 1 when the reset went through, 0 on an error; the unsupported case above also gives 0.
        QueueGameCenterResult("TriggerResetAchievementCallback", error == nullptr ? 1 : 0);
    });
}

void GameCenterShowDefaultAchievementBanner(bool show)
{
    GameCenterState& state = GetGameCenter();
    // Locked because ReportProgress reads the setting under this mutex, possibly from a load's
    // completion.
    MutexAutoLock lock(state.mutex);
    state.showDefaultBanner = show;
}
