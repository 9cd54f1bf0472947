// Achievements and their descriptions.
#include "Platform/gamekit/GameKitState.h"

#include <algorithm>
#include <cstdio>

namespace
{
const char* const kNoImageText = "The achievement has no image.";

// %g gives six significant digits without trailing zeros, so 50.0 becomes "50", 12.5 stays "12.5"
// and 33.33333333 becomes "33.3333".
std::string PercentText(double percent)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", percent);
    return text;
}
} // namespace

// Logs the request and updates the stored progress at once, under the kit mutex; the completion
// merely reports the outcome later. A scripted failure leaves both the kit and this object
// unchanged.
void GKAchievement::ReportAchievementWithCompletionHandler(GKErrorHandler completion)
{
    NSError error;
    bool failed;
    {
        MutexAutoLock lock(GetKitMutex());
        GKKitState& kit = GetKit();
        failed = TakeScriptedError(kit, "reportAchievement", "reportAchievement " + identifier + " " + PercentText(percentComplete) +
                                       (showsCompletionBanner ? " banner" : ""),
                                   &error);
        if (!failed)
        {
            auto stored = std::find_if(kit.achievements.begin(), kit.achievements.end(),
                                       [&](const GKAchievement& achievement) { return achievement.identifier == identifier; });
            if (stored == kit.achievements.end())
            {
                // A first report stores a copy of the whole object, hidden and banner flags
                // included. Later reports change the percentage and date alone, and a lower
                // percentage replaces a higher one: 80 followed by 30 leaves 30.
                kit.achievements.push_back(*this);
                stored = kit.achievements.end() - 1;
            }
            stored->percentComplete = percentComplete;
            stored->lastReportedDate = GameKitNow();
            lastReportedDate = stored->lastReportedDate;
        }
    }
    // The lambda owns its copy of the error, so the pointer a handler receives is good for the
    // duration of that call.
    DispatchCompletion([completion, failed, error] { completion(failed ? &error : nullptr); });
}

void GKAchievement::LoadAchievementsWithCompletionHandler(AchievementsHandler completion)
{
    NSError error;
    bool failed;
    std::vector<std::shared_ptr<GKAchievement>> achievements;
    {
        MutexAutoLock lock(GetKitMutex());
        GKKitState& kit = GetKit();
        failed = TakeScriptedError(kit, "loadAchievements", "loadAchievements", &error);
        // Fresh objects are made so that a caller changing its list does not alter the kit's
        // progress. They are gathered on failure too, but the handler then gets null.
        for (const GKAchievement& achievement : kit.achievements)
            achievements.push_back(std::make_shared<GKAchievement>(achievement));
    }
    DispatchCompletion([completion, achievements, failed, error] {
        completion(failed ? nullptr : &achievements, failed ? &error : nullptr);
    });
}

void GKAchievement::ResetAchievementsWithCompletionHandler(GKErrorHandler completion)
{
    NSError error;
    bool failed;
    {
        MutexAutoLock lock(GetKitMutex());
        GKKitState& kit = GetKit();
        failed = TakeScriptedError(kit, "resetAchievements", "resetAchievements", &error);
        // A scripted failure keeps the progress as it was.
        if (!failed)
            kit.achievements.clear();
    }
    DispatchCompletion([completion, failed, error] { completion(failed ? &error : nullptr); });
}

void GKAchievementDescription::LoadImageWithCompletionHandler(GKImageHandler completion) const
{
    NSError error;
    bool failed;
    {
        MutexAutoLock lock(GetKitMutex());
        failed = TakeScriptedError(GetKit(), "loadAchievementImage", "loadAchievementImage " + identifier, &error);
    }
    // The picture comes from this object rather than from the kit, so it is read after the mutex
    // is released. A scripted failure drops it and keeps its own text; the missing-image error is
    // made when nothing else went wrong.
    std::shared_ptr<UIImage> picture = failed ? nullptr : image;
    if (!failed && picture == nullptr)
    {
        failed = true;
        error = MakeKitError(1, kNoImageText);
    }
    DispatchCompletion([completion, picture, failed, error] { completion(picture, failed ? &error : nullptr); });
}

void GKAchievementDescription::LoadAchievementDescriptionsWithCompletionHandler(DescriptionsHandler completion)
{
    NSError error;
    bool failed;
    std::vector<std::shared_ptr<GKAchievementDescription>> descriptions;
    {
        MutexAutoLock lock(GetKitMutex());
        GKKitState& kit = GetKit();
        failed = TakeScriptedError(kit, "loadAchievementDescriptions", "loadAchievementDescriptions", &error);
        // This copies the pointers, not the descriptions: callers share the objects with the kit,
        // unlike the copies LoadAchievementsWithCompletionHandler hands out.
        descriptions = kit.descriptions;
    }
    DispatchCompletion([completion, descriptions, failed, error] {
        completion(failed ? nullptr : &descriptions, failed ? &error : nullptr);
    });
}
