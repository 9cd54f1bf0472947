// The local player's authentication and identity, and friend and user loads
// with their photos.
#include "PlatformDependent/iPhonePlayer/GameCenterInternal.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// The ID is 0 when the wrapper has no native object behind it, which is also the value userImageID
// uses for no image.
int InstanceIDOf(MonoObject* texture)
{
    Object* native = NativeObjectOfWrapper(texture);
    return native != nullptr ? native->GetInstanceID() : 0;
}

// Only the instance ID is stored, not a reference to the texture, so GetUserImage has to look the
// object up again and cope with its being gone.
void SetUserImage(MonoObject* texture)
{
    GameCenterState& state = GetGameCenter();
    MutexAutoLock lock(state.mutex);
    state.userImageID = InstanceIDOf(texture);
}

// The callback is queued rather than called, so it runs when DeliverGameCenterResult reaches it.
// Records and images are handed over by direct calls before that.
void TriggerCallback(bool friends)
{
    if (friends)
        QueueGameCenterResult("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterResult("TriggerUsersCallbackWrapper");
}

// A photo for player index of a load of count players has arrived.
void DeliverPlayerPhoto(bool friends, int index, int count, const std::shared_ptr<UIImage>& image,
                        const NSError* error)
{
    // Runs on the main thread, because PhotoResult makes textures. The image is handed over before
    // it is counted, so the arrival that completes the count queues the callback with its own
    // image already set.
    MonoObject* texture = PhotoResult(image, error);
    CallGameCenterPlatformWithObject(friends ? "SetFriendImage" : "SetUserImage", texture, index);
    if (CountArrivedImage(&GameCenterState::userPhotoCount, count))
        TriggerCallback(friends);
}

// Hands the managed side the player count, then one record per player with indexes 0 to count - 1.
// It calls managed code directly, so the thread must be the main one or attached.
void ProcessUsers(const std::vector<std::shared_ptr<GKPlayer>>& players, bool friends)
{
    const bool withPhotos = SystemVersionAtLeast("5.0");
    if (!withPhotos && !CurrentThreadIsMainThread())
    {
        // Each record carries a new placeholder, and textures are made on the
        // main thread.
        RunOnMainThread([players, friends] { ProcessUsers(players, friends); });
        // The posted call holds its own copy of the list and finds itself on the main thread, so
        // it doesn't post again.
        return;
    }
    const int count = int(players.size());
    CallGameCenterPlatform(friends ? "ClearFriends" : "ClearUsers", count);
    for (int i = 0; i < count; ++i)
    {
        const GKPlayer& player = *players[i];
        MonoObject* record = NewGameCenterRecord(GcUserProfileDataClass());
        SetRecordString(record, "userName", &player.alias);
        SetRecordString(record, "userID", &player.playerID);
        SetRecordInt(record, "isFriend", friends ? 1 : 0);
        // With photos the record starts without an image, and DeliverPlayerPhoto supplies one
        // later under the same index.
        SetRecordObject(record, "image", withPhotos ? nullptr : NewPlaceholderImage());
        CallGameCenterPlatformWithRecord(friends ? "SetFriends" : "SetUser", record, i);
        if (withPhotos)
        {
            // The index and count are captured by value because completions may run after the loop
            // has moved on, and in another order than the requests.
            player.LoadPhotoForSize(kGKPhotoSizeSmall, [friends, i, count](std::shared_ptr<UIImage> image,
                                                                           const NSError* error) {
                // The error object lives only for the completion.
                const bool failed = error != nullptr;
                const NSError copy = failed ? *error : NSError();
                // The flag travels beside the copied error so that the posted work can restore the
                // difference between no error and an empty one.
                RunOnMainThread([friends, i, count, image, failed, copy] {
                    DeliverPlayerPhoto(friends, i, count, image, failed ? &copy : nullptr);
                });
            });
        }
    }
    // With photos, the last arrival queues the callback: for 3 players, the third photo. An empty
    // list has no arrivals, and placeholders are already in their records, so both cases queue it
    // here.
    if (count == 0 || !withPhotos)
        TriggerCallback(friends);
}

// The players behind the IDs (null: none to load).
void LoadUsers(const std::vector<std::string>* ids, bool friends)
{
    // A null list still ends in the callback, so the request gets an answer.
    if (ids == nullptr)
    {
        TriggerCallback(friends);
        return;
    }
    GKPlayer::LoadPlayersForIdentifiers(
        *ids, [friends](const std::vector<std::shared_ptr<GKPlayer>>* players, const NSError* error) {
            // An error discards the players that came with it, and the callback is queued without
            // ClearFriends or ClearUsers being called.
            if (players == nullptr || error != nullptr)
            {
                ConsolePrintf("Error while loading user list\n");
                TriggerCallback(friends);
                return;
            }
            // RunWithManagedThread may post the work and return before it runs, so the work needs
            // its own list. Copying the shared pointers keeps the players alive until then.
            const std::vector<std::shared_ptr<GKPlayer>> loaded = *players;
            RunWithManagedThread([loaded, friends] { ProcessUsers(loaded, friends); });
        });
}

void SetUserImageFromPhoto(const std::shared_ptr<UIImage>& image, const NSError* error)
{
    SetUserImage(PhotoResult(image, error));
}
} // namespace

// An unsupported system or an already authenticated player is answered by a direct call before
// this returns. Otherwise the completion queues the answer: 0 for failure, 1 for success.
void GameCenter::Authenticate()
{
    GameCenterState& state = GetGameCenter();
    if (!state.supported)
    {
        CallGameCenterPlatform("AuthenticateCallbackWrapper", 0);
        return;
    }
    GKLocalPlayer& player = GKLocalPlayer::LocalPlayer();
    if (player.IsAuthenticated())
    {
        CallGameCenterPlatform("AuthenticateCallbackWrapper", 1);
        return;
    }
    player.AuthenticateWithCompletionHandler([](const NSError* error) {
        // The player's state decides the outcome; the error only supplies the text of the message.
        if (!GKLocalPlayer::LocalPlayer().IsAuthenticated())
        {
            ConsolePrintf("Failed to authenticate local user %s\n",
                          error != nullptr ? error->localizedDescription.c_str() : "");
            QueueGameCenterResult("AuthenticateCallbackWrapper", 0);
            return;
        }
        if (SystemVersionAtLeast("5.0"))
        {
            ConsolePrintf("User authenticated (>iOS5)\n");
            GKLocalPlayer::LocalPlayer().LoadPhotoForSize(kGKPhotoSizeSmall, [](std::shared_ptr<UIImage> image,
                                                                                const NSError* photoError) {
                const bool failed = photoError != nullptr;
                const NSError copy = failed ? *photoError : NSError();
                // The image is stored before the result is queued, so a callback that asks for the
                // user image can find it. A failed photo load still reports 1, since
                // authentication itself succeeded.
                RunOnMainThread([image, failed, copy] {
                    SetUserImageFromPhoto(image, failed ? &copy : nullptr);
                    QueueGameCenterResult("AuthenticateCallbackWrapper", 1);
                });
            });
            return;
        }
        ConsolePrintf("User authenticated\n");
        RunOnMainThread([] {
            SetUserImage(NewPlaceholderImage());
            QueueGameCenterResult("AuthenticateCallbackWrapper", 1);
        });
    });
}

bool GameCenter::IsAuthenticated()
{
    // Support is tested first, so the local player is not touched on a system without GameKit. The
    // getters below keep the same order and return an empty string or false.
    return GetGameCenter().supported && GKLocalPlayer::LocalPlayer().IsAuthenticated();
}

std::string GameCenter::GetUserName()
{
    return GetGameCenter().supported ? GKLocalPlayer::LocalPlayer().GetAlias() : std::string();
}

std::string GameCenter::GetUserID()
{
    return GetGameCenter().supported ? GKLocalPlayer::LocalPlayer().GetPlayerID() : std::string();
}

bool GameCenter::IsUnderage()
{
    return GetGameCenter().supported && GKLocalPlayer::LocalPlayer().IsUnderage();
}

MonoObject* GameCenter::GetUserImage()
{
    GameCenterState& state = GetGameCenter();
    int stored;
    {
        // The lock covers just the copy of the ID, not the object lookup or the making of a
        // texture.
        MutexAutoLock lock(state.mutex);
        stored = state.userImageID;
    }
    // Kept by instance ID: a destroyed texture is not handed out again.
    if (IsAuthenticated() && stored != 0)
    {
        if (Object* texture = Object::FindByInstanceIDLocked(stored))
            return GetOrCreateManagedWrapper(texture);
    }
    // Reached when the player is not authenticated, no ID is stored or the texture was destroyed.
    // Storing the placeholder lets later authenticated calls return the same texture while it
    // exists.
    MonoObject* placeholder = NewPlaceholderImage();
    SetUserImage(placeholder);
    return placeholder;
}

void GameCenter::LoadFriends()
{
    // This also covers an unsupported system, where IsAuthenticated is false.
    if (!GameCenter::IsAuthenticated())
    {
        ConsolePrintf("Must authenticate first\n");
        CallGameCenterPlatform("TriggerFriendsCallbackWrapper", 0);
        return;
    }
    // Loading takes two requests: this one yields the friends' IDs, and LoadUsers then turns them
    // into players.
    GKLocalPlayer::LocalPlayer().LoadFriendsWithCompletionHandler(
        // An error is ignored: it comes without IDs.
        [](const std::vector<std::string>* identifiers, const NSError*) { LoadUsers(identifiers, true); });
}

// A null array gives an empty list. A null element becomes an empty string, so positions are kept:
// "a", null, "b" gives "a", "", "b".
std::vector<std::string> PlayerIDsFromManagedArray(MonoArray* userIDs)
{
    std::vector<std::string> ids;
    const size_t count = userIDs != nullptr ? mono_array_length(userIDs) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        std::string id;
        if (MonoString* text = mono_array_get(userIDs, MonoString*, i))
            ManagedStringToStdString(text, id);
        ids.push_back(id);
    }
    return ids;
}

void GameCenterLoadUsers(const std::vector<std::string>& userIDs)
{
    if (!GetGameCenter().supported)
    {
        // Unlike the early answers in Authenticate and LoadFriends, this one goes through the
        // queue.
        TriggerCallback(false);
        return;
    }
    LoadUsers(&userIDs, false);
}
