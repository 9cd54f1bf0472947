// Bindings of OrrexEngine.SocialPlatforms.GameCenter.GcLeaderboard: the
// service keeps the native request in the managed object's m_NativeHandle
// itself, so each call hands it the object.
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "Runtime/Mono/ManagedStrings.h"

// The category becomes UTF-8 text for the service; the range and both scopes are passed on as the
// script gave them.
void OrrexEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(MonoObject* self, MonoString* category,
                                                                             int from, int count, int playerScope,
                                                                             int timeScope)
{
    GcLeaderboardLoadScores(self, ManagedStringToUtf8(category), from, count, playerScope, timeScope);
}

// Has no range or player scope: the players are named by the array, which is converted to native
// IDs before the service is called.
void OrrexEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers(MonoObject* self,
                                                                                      MonoString* category,
                                                                                      int timeScope,
                                                                                      MonoArray* userIDs)
{
    GcLeaderboardLoadScoresWithUsers(self, ManagedStringToUtf8(category), timeScope,
                                     PlayerIDsFromManagedArray(userIDs));
}

// Reduces the answer to exactly 1 or 0, the form a managed bool expects.
MonoBoolean OrrexEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(MonoObject* self)
{
    return GcLeaderboardLoading(self) ? 1 : 0;
}

// Nothing is released in this binding; the service gets the object and deals with the request it
// keeps there.
void OrrexEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(MonoObject* self)
{
    GcLeaderboardDispose(self);
}
