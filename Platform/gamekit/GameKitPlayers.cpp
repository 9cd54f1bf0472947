// The local player, other players and their photos.
#include "Platform/gamekit/GameKitState.h"

namespace
{
const char* const kNoPhotoText = "The requested operation could not be completed because the player has no photo.";
const char* const kNotAuthenticatedText = "The requested operation could not be completed because local player has not been authenticated.";
} // namespace

// The answer is settled under the kit mutex at request time, so later changes to the kit do not
// affect it. The size shows up in the request log but does not change which picture is delivered.
void GKPlayer::LoadPhotoForSize(GKPhotoSize size, GKImageHandler completion) const
{
    NSError error;
    bool failed;
    std::shared_ptr<UIImage> photo;
    {
        MutexAutoLock lock(GetKitMutex());
        GKKitState& kit = GetKit();
        failed = TakeScriptedError(kit, "loadPhoto",
                                   "loadPhoto " + playerID + (size == kGKPhotoSizeSmall ? " small" : " normal"), &error);
        // Looked up even after a scripted failure, so that the photo can accompany the error.
        if (const GKPlayerRecord* player = FindPlayer(kit, playerID))
            photo = player->photo;
        // An unknown player ends here as well as a known one without a photo. A scripted error is
        // kept, not overwritten.
        if (!failed && photo == nullptr)
        {
            failed = true;
            error = MakeKitError(kGKErrorNoPhoto, kNoPhotoText);
        }
    }
    DispatchCompletion([completion, photo, failed, error] { completion(photo, failed ? &error : nullptr); });
}

void GKPlayer::LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersHandler completion)
{
    NSError error;
    bool failed;
    std::vector<std::shared_ptr<GKPlayer>> players;
    {
        MutexAutoLock lock(GetKitMutex());
        GKKitState& kit = GetKit();
        // The log records how many IDs were asked for, not which: three IDs give "loadPlayers 3".
        failed = TakeScriptedError(kit, "loadPlayers", "loadPlayers " + std::to_string(identifiers.size()), &error);
        // An ID given twice yields two separate objects, and unknown IDs shorten the list: with A
        // and B known, asking for B, X, A gives B, A.
        for (const std::string& id : identifiers)
        {
            if (const GKPlayerRecord* record = FindPlayer(kit, id))
            {
                std::shared_ptr<GKPlayer> player = std::make_shared<GKPlayer>();
                player->playerID = record->playerID;
                player->alias = record->alias;
                players.push_back(player);
            }
        }
    }
    DispatchCompletion([completion, players, failed, error] {
        completion(failed ? nullptr : &players, failed ? &error : nullptr);
    });
}

GKLocalPlayer& GKLocalPlayer::LocalPlayer()
{
    static GKLocalPlayer player;
    return player;
}

std::string GKLocalPlayer::GetAlias() const
{
    MutexAutoLock lock(GetKitMutex());
    // The flag and the alias are read under one lock, so they belong to the same kit state.
    return GetKit().authenticated ? GetKit().localPlayer.alias : std::string();
}

std::string GKLocalPlayer::GetPlayerID() const
{
    MutexAutoLock lock(GetKitMutex());
    return GetKit().authenticated ? GetKit().localPlayer.playerID : std::string();
}

// Borrows GKPlayer's loading by way of a temporary that carries the local player's ID. This does
// not check authentication, so a photo can be had before it.
void GKLocalPlayer::LoadPhotoForSize(GKPhotoSize size, GKImageHandler completion) const
{
    GKPlayer player;
    {
        MutexAutoLock lock(GetKitMutex());
        player.playerID = GetKit().localPlayer.playerID;
    }
    player.LoadPhotoForSize(size, completion);
}

bool GKLocalPlayer::IsAuthenticated() const
{
    MutexAutoLock lock(GetKitMutex());
    return GetKit().authenticated;
}

bool GKLocalPlayer::IsUnderage() const
{
    MutexAutoLock lock(GetKitMutex());
    // Before authentication the answer is false, whatever the profile says.
    return GetKit().authenticated && GetKit().underage;
}

void GKLocalPlayer::AuthenticateWithCompletionHandler(GKErrorHandler completion)
{
    NSError error;
    bool failed;
    {
        MutexAutoLock lock(GetKitMutex());
        // Success or failure is fixed at the request; an error scripted afterwards does not change
        // this attempt.
        failed = TakeScriptedError(GetKit(), "authenticate", "authenticate", &error);
    }
    // The player is authenticated from the moment its completion runs.
    DispatchCompletion([completion, failed, error] {
        // The flag is set before the handler runs, so the handler already sees the player's alias
        // and ID. The inner block releases the mutex first, since those getters lock it too. A
        // failure leaves the flag alone: a player authenticated earlier stays so.
        if (!failed)
        {
            MutexAutoLock lock(GetKitMutex());
            GetKit().authenticated = true;
        }
        completion(failed ? &error : nullptr);
    });
}

void GKLocalPlayer::LoadFriendsWithCompletionHandler(
    std::function<void(const std::vector<std::string>* identifiers, const NSError* error)> completion)
{
    NSError error;
    bool failed;
    std::vector<std::string> friends;
    {
        MutexAutoLock lock(GetKitMutex());
        GKKitState& kit = GetKit();
        failed = TakeScriptedError(kit, "loadFriends", "loadFriends", &error);
        // Tested at the request, not at the completion: asking for friends right after
        // AuthenticateWithCompletionHandler, before its completion has run, gives code 6. A
        // scripted error takes precedence over this one.
        if (!failed && !kit.authenticated)
        {
            failed = true;
            error = MakeKitError(6, kNotAuthenticatedText);
        }
        friends = kit.friends;
    }
    DispatchCompletion([completion, friends, failed, error] {
        // GameKit hands a player without friends no list at all.
        completion(failed || friends.empty() ? nullptr : &friends, failed ? &error : nullptr);
    });
}
