#include "PlatformDependent/iPhonePlayer/ServiceCalls.h"

#include "Platform/gles/HostDeviceFacts.h"
#include "PlatformDependent/iPhonePlayer/BoundServiceCalls.h"
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNotifications.h"
#include "PlatformDependent/iPhoneVideoTexture/VideoTexture.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAds.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
typedef std::vector<ScriptedCallArgument> Arguments;

// An object the file's calls made: an engine object, a managed object with
// no engine object behind it (held by a strong handle), an ad record (null
// once destroyed), or a notification's cell or record as a managed
// notification would hold it.
struct CallObject
{
    Object* native;
    uint32_t managed;
    iPhoneADBannerView* banner = nullptr;
    iPhoneADInterstitialAd* interstitial = nullptr;
    LocalNotificationCell* localNotification = nullptr;
    RemoteNotificationRecord* remoteNotification = nullptr;
};

// @1 first.
std::vector<CallObject>& CallObjects()
{
    static std::vector<CallObject> objects;
    return objects;
}

std::string FormatObject(Object* object)
{
    std::vector<CallObject>& objects = CallObjects();
    auto found = std::find_if(objects.begin(), objects.end(),
                              [object](const CallObject& made) { return made.native == object; });
    if (found == objects.end())
    {
        objects.push_back(CallObject{object, 0});
        found = objects.end() - 1;
    }
    return FormatString("@%d", int(found - objects.begin()) + 1);
}

std::string FormatManagedObject(MonoObject* object)
{
    CallObjects().push_back(CallObject{nullptr, mono_gchandle_new(object, false)});
    return FormatString("@%d", int(CallObjects().size()));
}

// Null (printed "null") stays out of the list.
std::string FormatNotification(LocalNotificationCell* cell, RemoteNotificationRecord* record)
{
    if (cell == nullptr && record == nullptr)
        return "null";
    CallObject made{nullptr, 0};
    made.localNotification = cell;
    made.remoteNotification = record;
    CallObjects().push_back(made);
    return FormatString("@%d", int(CallObjects().size()));
}

MonoObject* ManagedArgument(const ScriptedCallArgument& argument)
{
    return mono_gchandle_get_target(CallObjects()[size_t(argument.number) - 1].managed);
}

// The engine object @number names, or null.
Object* NativeArgument(int number)
{
    return number >= 1 && size_t(number) <= CallObjects().size() ? CallObjects()[size_t(number) - 1].native : nullptr;
}

// The managed object without an engine object that @number names, or null.
MonoObject* ManagedObjectArgument(int number)
{
    if (number < 1 || size_t(number) > CallObjects().size())
        return nullptr;
    const CallObject& object = CallObjects()[size_t(number) - 1];
    return object.native == nullptr && object.managed != 0 ? mono_gchandle_get_target(object.managed) : nullptr;
}

// What a call hands back: nothing, or the text after "->".
struct CallResult
{
    bool has = false;
    std::string value;
    void Set(const std::string& text)
    {
        has = true;
        value = text;
    }
};

struct ServiceCall
{
    const char* name;
    // One letter per argument: i integer (int), L integer (long), f number, t text or null, c a
    // colour struct of four bytes, w a camera texture @N, l a text list, g
    // a managed leaderboard @N, b a banner @N, a an interstitial @N, p a
    // point struct (x,y), k a struct of integer codes, n a local and r a
    // remote notification @N.
    const char* arguments;
    void (*run)(const Arguments& arguments, CallResult* result);
};

std::string FormatInt(int value)
{
    return FormatString("%d", value);
}

std::string FormatBool(bool value)
{
    return value ? "true" : "false";
}

void GetGeneration(const Arguments&, CallResult* result)
{
    result->Set(FormatInt(GetDeviceGeneration()));
}

void GetDataPathCall(const Arguments&, CallResult* result)
{
    result->Set(FormatCallText(GetDataPath()));
}

void GetStreamingAssetsPathCall(const Arguments&, CallResult* result)
{
    result->Set(FormatCallText(GetDataPath() + "/Raw"));
}

void CallVibrate(const Arguments&, CallResult*)
{
    Vibrate();
}

void PlayMovie(const Arguments& arguments, CallResult* result)
{
    unsigned char background[4];
    for (int i = 0; i < 4; ++i)
        background[i] = (unsigned char)(arguments[1].numbers[i]);
    result->Set(FormatBool(PlayFullScreenMovie(arguments[0].text, background, int(arguments[2].number),
                                               int(arguments[3].number))));
}

WebCamTexture* CameraArgument(const ScriptedCallArgument& argument)
{
    return static_cast<WebCamTexture*>(CallObjects()[size_t(argument.number) - 1].native);
}

void CreateWebCamTexture(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatObject(Internal_CreateWebCamTexture(arguments[0].text, int(arguments[1].number),
                                                          int(arguments[2].number), int(arguments[3].number))));
}

void GetDevices(const Arguments&, CallResult* result)
{
    std::vector<WebCamDeviceEntry> devices;
    EnumerateVideoCaptureDevices(&devices);
    std::string list = "[";
    for (size_t i = 0; i < devices.size(); ++i)
        list += (i == 0 ? "(" : ", (") + FormatCallText(devices[i].name) + "," + FormatInt(devices[i].flags) + ")";
    result->Set(list + "]");
}

void PlayCamera(const Arguments& arguments, CallResult*)
{
    CameraArgument(arguments[0])->Play();
}

void PauseCamera(const Arguments& arguments, CallResult*)
{
    CameraArgument(arguments[0])->Pause();
}

void StopCamera(const Arguments& arguments, CallResult*)
{
    CameraArgument(arguments[0])->Stop();
}

void GetCameraIsPlaying(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(CameraArgument(arguments[0])->IsPlaying()));
}

void GetCameraDidUpdateThisFrame(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(CameraArgument(arguments[0])->IsUpdatedThisFrame()));
}

std::string TextOf(const ScriptedCallArgument& argument)
{
    return argument.kind == ScriptedCallArgument::kText ? argument.text : std::string();
}

std::vector<std::string> TextsOf(const ScriptedCallArgument& argument)
{
    return std::vector<std::string>(argument.texts.begin(), argument.texts.end());
}

void GameCenterAuthenticate(const Arguments&, CallResult*)
{
    GameCenter::Authenticate();
}

void GameCenterAuthenticated(const Arguments&, CallResult* result)
{
    result->Set(FormatBool(GameCenter::IsAuthenticated()));
}

void GameCenterUserName(const Arguments&, CallResult* result)
{
    result->Set(FormatCallText(GameCenter::GetUserName()));
}

void GameCenterUserID(const Arguments&, CallResult* result)
{
    result->Set(FormatCallText(GameCenter::GetUserID()));
}

void GameCenterUnderage(const Arguments&, CallResult* result)
{
    result->Set(FormatBool(GameCenter::IsUnderage()));
}

void GameCenterUserImage(const Arguments&, CallResult* result)
{
    Object* texture = NativeObjectOfWrapper(GameCenter::GetUserImage());
    result->Set(texture != nullptr ? FormatObject(texture) : "null");
}

void GameCenterLoadFriendsCall(const Arguments&, CallResult*)
{
    GameCenter::LoadFriends();
}

void GameCenterLoadUsersCall(const Arguments& arguments, CallResult*)
{
    GameCenterLoadUsers(TextsOf(arguments[0]));
}

void GameCenterReportScoreCall(const Arguments& arguments, CallResult*)
{
    GameCenterReportScore(int64_t(arguments[0].number), TextOf(arguments[1]));
}

void GameCenterLoadScoresCall(const Arguments& arguments, CallResult*)
{
    GameCenterLoadScores(TextOf(arguments[0]));
}

void GameCenterLoadAchievementsCall(const Arguments&, CallResult*)
{
    GameCenterLoadAchievements();
}

void GameCenterLoadDescriptionsCall(const Arguments&, CallResult*)
{
    GameCenterLoadAchievementDescriptions();
}

void GameCenterReportProgressCall(const Arguments& arguments, CallResult*)
{
    GameCenterReportProgress(TextOf(arguments[0]), arguments[1].number);
}

void GameCenterResetCall(const Arguments&, CallResult*)
{
    GameCenterResetAllAchievements();
}

void GameCenterBannerCall(const Arguments& arguments, CallResult*)
{
    GameCenterShowDefaultAchievementBanner(arguments[0].number != 0.0);
}

void GameCenterAchievementsUICall(const Arguments&, CallResult*)
{
    GameCenterShowAchievementsUI();
}

void GameCenterLeaderboardUICall(const Arguments&, CallResult*)
{
    GameCenterShowLeaderboardUI();
}

// The managed leaderboard a load fills: a new GcLeaderboard over a new
// Leaderboard, as GameCenterPlatform makes one, printed as its @N; none
// (logged) while the classes are missing.
MonoObject* NewCallLeaderboard(CallResult* result)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass =
        manager != nullptr ? manager->FindClassInImages("OrrexEngine.SocialPlatforms.GameCenter", "GcLeaderboard") : nullptr;
    MonoClass* boardClass =
        manager != nullptr ? manager->FindClassInImages("OrrexEngine.SocialPlatforms.Impl", "Leaderboard") : nullptr;
    MonoMethod* constructor = klass != nullptr ? mono_class_get_method_from_name(klass, ".ctor", 1) : nullptr;
    if (constructor == nullptr || boardClass == nullptr || mono_domain_get() == nullptr)
    {
        ErrorString("The class GcLeaderboard is not loaded; the leaderboard is not loaded.");
        return nullptr;
    }
    MonoObject* board = mono_object_new(mono_domain_get(), boardClass);
    mono_runtime_object_init(board);
    MonoObject* leaderboard = mono_object_new(mono_domain_get(), klass);
    void* arguments[1] = {board};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(constructor, leaderboard, arguments, &exception);
    if (exception != nullptr)
    {
        ErrorString("The leaderboard could not be made; it is not loaded.");
        return nullptr;
    }
    result->Set(FormatManagedObject(leaderboard));
    return leaderboard;
}

void LeaderboardLoadScoresCall(const Arguments& arguments, CallResult* result)
{
    if (MonoObject* leaderboard = NewCallLeaderboard(result))
        GcLeaderboardLoadScores(leaderboard, TextOf(arguments[0]), int(arguments[1].number), int(arguments[2].number),
                                int(arguments[3].number), int(arguments[4].number));
}

void LeaderboardLoadScoresWithUsersCall(const Arguments& arguments, CallResult* result)
{
    if (MonoObject* leaderboard = NewCallLeaderboard(result))
        GcLeaderboardLoadScoresWithUsers(leaderboard, TextOf(arguments[0]), int(arguments[1].number),
                                         TextsOf(arguments[2]));
}

void LeaderboardLoadingCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(GcLeaderboardLoading(ManagedArgument(arguments[0]))));
}

void LeaderboardDisposeCall(const Arguments& arguments, CallResult*)
{
    GcLeaderboardDispose(ManagedArgument(arguments[0]));
}

// ---- Ads: ADBannerView and ADInterstitialAd ----

iPhoneADBannerView* BannerArgument(const ScriptedCallArgument& argument)
{
    return CallObjects()[size_t(argument.number) - 1].banner;
}

iPhoneADInterstitialAd* InterstitialArgument(const ScriptedCallArgument& argument)
{
    return CallObjects()[size_t(argument.number) - 1].interstitial;
}

std::string FormatAdObject(iPhoneADBannerView* banner, iPhoneADInterstitialAd* interstitial)
{
    CallObject made{nullptr, 0};
    made.banner = banner;
    made.interstitial = interstitial;
    CallObjects().push_back(made);
    return FormatString("@%d", int(CallObjects().size()));
}

std::string FormatPair(float x, float y)
{
    return FormatString("(%g,%g)", x, y);
}

std::string FormatAdError(const iPhoneADError* error)
{
    if (error == nullptr)
        return "null";
    return FormatString("(%d,%s,%s)", error->code, FormatCallText(error->description).c_str(),
                        FormatCallText(error->reason).c_str());
}

std::string FormatCodes(const std::vector<int>& codes)
{
    std::string list = "[";
    for (size_t i = 0; i < codes.size(); ++i)
        list += (i == 0 ? "" : ", ") + FormatInt(codes[i]);
    return list + "]";
}

void BannerInitCall(const Arguments&, CallResult* result)
{
    result->Set(FormatAdObject(BannerInitWrapper(), nullptr));
}

void BannerDestroyCall(const Arguments& arguments, CallResult*)
{
    BannerDestroy(BannerArgument(arguments[0]));
    CallObjects()[size_t(arguments[0].number) - 1].banner = nullptr;
}

void BannerShowCall(const Arguments& arguments, CallResult*)
{
    BannerShow(BannerArgument(arguments[0]));
}

void BannerHideCall(const Arguments& arguments, CallResult*)
{
    BannerHide(BannerArgument(arguments[0]));
}

void BannerVisibleCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(BannerGetVisible(BannerArgument(arguments[0]))));
}

void BannerLoadedCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(BannerGetLoaded(BannerArgument(arguments[0]))));
}

void BannerActionInProgressCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(BannerGetActionInProgress(BannerArgument(arguments[0]))));
}

void BannerCancelActionCall(const Arguments& arguments, CallResult*)
{
    BannerCancelAction(BannerArgument(arguments[0]));
}

void BannerErrorCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatAdError(BannerGetError(BannerArgument(arguments[0]))));
}

void BannerSetAutoSizeCall(const Arguments& arguments, CallResult*)
{
    BannerSetAutoSize(BannerArgument(arguments[0]), arguments[1].number != 0.0);
}

void BannerGetAutoSizeCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(BannerGetAutoSize(BannerArgument(arguments[0]))));
}

void BannerSetAutoPositionCall(const Arguments& arguments, CallResult*)
{
    BannerSetAutoPosition(BannerArgument(arguments[0]), int(arguments[1].number));
}

void BannerGetAutoPositionCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatInt(BannerGetAutoPosition(BannerArgument(arguments[0]))));
}

void BannerSetCurrentSizeCall(const Arguments& arguments, CallResult*)
{
    BannerSetCurrentSizeIdentifier(BannerArgument(arguments[0]), int(arguments[1].number));
}

void BannerGetCurrentSizeCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatInt(BannerGetCurrentSizeIdentifier(BannerArgument(arguments[0]))));
}

void BannerSetRequiredSizesCall(const Arguments& arguments, CallResult*)
{
    std::vector<int> codes;
    for (double code : arguments[1].numbers)
        codes.push_back(int(code));
    BannerSetRequiredSizeIdentifiers(BannerArgument(arguments[0]), codes);
}

void BannerGetRequiredSizesCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatCodes(BannerGetRequiredSizeIdentifiers(BannerArgument(arguments[0]))));
}

void BannerSetPositionCall(const Arguments& arguments, CallResult*)
{
    BannerSetPosition(BannerArgument(arguments[0]),
                      CGPoint{float(arguments[1].numbers[0]), float(arguments[1].numbers[1])});
}

void BannerGetPositionCall(const Arguments& arguments, CallResult* result)
{
    const CGPoint position = BannerGetPosition(BannerArgument(arguments[0]));
    result->Set(FormatPair(position.x, position.y));
}

void BannerSizeFromIdentifierCall(const Arguments& arguments, CallResult* result)
{
    const CGSize size = BannerGetSizeFromSizeIdentifier(int(arguments[0].number));
    result->Set(FormatPair(size.width, size.height));
}

void InterstitialInitCall(const Arguments&, CallResult* result)
{
    result->Set(FormatAdObject(nullptr, InterstitialInitWrapper()));
}

void InterstitialDestroyCall(const Arguments& arguments, CallResult*)
{
    InterstitialDestroy(InterstitialArgument(arguments[0]));
    CallObjects()[size_t(arguments[0].number) - 1].interstitial = nullptr;
}

void InterstitialLoadedCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(InterstitialGetLoaded(InterstitialArgument(arguments[0]))));
}

void InterstitialVisibleCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(InterstitialGetVisible(InterstitialArgument(arguments[0]))));
}

void InterstitialActionInProgressCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(InterstitialGetActionInProgress(InterstitialArgument(arguments[0]))));
}

void InterstitialCancelActionCall(const Arguments& arguments, CallResult*)
{
    InterstitialCancelAction(InterstitialArgument(arguments[0]));
}

void InterstitialErrorCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatAdError(InterstitialGetError(InterstitialArgument(arguments[0]))));
}

void InterstitialPresentCall(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(InterstitialPresent(InterstitialArgument(arguments[0]))));
}

// ---- end of ads ----

LocalNotificationCell* LocalArgument(const ScriptedCallArgument& argument)
{
    return CallObjects()[size_t(argument.number) - 1].localNotification;
}

const RemoteNotificationRecord* RemoteArgument(const ScriptedCallArgument& argument)
{
    return CallObjects()[size_t(argument.number) - 1].remoteNotification;
}

std::optional<std::string> OptionalTextOf(const ScriptedCallArgument& argument)
{
    if (argument.kind == ScriptedCallArgument::kText)
        return argument.text;
    return std::nullopt;
}

std::string FormatOptionalText(const std::optional<std::string>& text)
{
    return text.has_value() ? FormatCallText(*text) : "null";
}

void LocalInitWrapper(const Arguments&, CallResult* result)
{
    result->Set(FormatNotification(LocalNotificationInitWrapper(), nullptr));
}

void LocalDestroy(const Arguments& arguments, CallResult*)
{
    CallObject& object = CallObjects()[size_t(arguments[0].number) - 1];
    LocalNotificationDestroy(object.localNotification);
    object.localNotification = nullptr;
}

void LocalGetFireDate(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatString("%.17g", LocalNotificationGetFireDate(LocalArgument(arguments[0]))));
}

void LocalSetFireDate(const Arguments& arguments, CallResult*)
{
    LocalNotificationSetFireDate(LocalArgument(arguments[0]), arguments[1].number);
}

void LocalGetTimeZone(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatOptionalText(LocalNotificationGetTimeZone(LocalArgument(arguments[0]))));
}

void LocalSetTimeZone(const Arguments& arguments, CallResult*)
{
    LocalNotificationSetTimeZone(LocalArgument(arguments[0]), OptionalTextOf(arguments[1]));
}

void LocalGetRepeatInterval(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatInt(LocalNotificationGetRepeatInterval(LocalArgument(arguments[0]))));
}

void LocalSetRepeatInterval(const Arguments& arguments, CallResult*)
{
    LocalNotificationSetRepeatInterval(LocalArgument(arguments[0]), int(arguments[1].number));
}

void LocalGetRepeatCalendar(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatInt(LocalNotificationGetRepeatCalendar(LocalArgument(arguments[0]))));
}

void LocalSetRepeatCalendar(const Arguments& arguments, CallResult*)
{
    LocalNotificationSetRepeatCalendar(LocalArgument(arguments[0]), int(arguments[1].number));
}

// The text properties' getter and setter rows.
template<std::optional<std::string> (*Getter)(LocalNotificationCell*)>
void LocalGetText(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatOptionalText(Getter(LocalArgument(arguments[0]))));
}

template<void (*Setter)(LocalNotificationCell*, const std::optional<std::string>&)>
void LocalSetText(const Arguments& arguments, CallResult*)
{
    Setter(LocalArgument(arguments[0]), OptionalTextOf(arguments[1]));
}

void LocalGetDefaultSoundName(const Arguments&, CallResult* result)
{
    result->Set(FormatOptionalText(LocalNotificationGetDefaultSoundName()));
}

void LocalGetHasAction(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(LocalNotificationGetHasAction(LocalArgument(arguments[0]))));
}

void LocalSetHasAction(const Arguments& arguments, CallResult*)
{
    LocalNotificationSetHasAction(LocalArgument(arguments[0]), arguments[1].number != 0.0);
}

void LocalGetBadge(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatInt(LocalNotificationGetApplicationIconBadgeNumber(LocalArgument(arguments[0]))));
}

void LocalSetBadge(const Arguments& arguments, CallResult*)
{
    LocalNotificationSetApplicationIconBadgeNumber(LocalArgument(arguments[0]), int(arguments[1].number));
}

void RemoteGetAlertBody(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatCallText(RemoteNotificationGetAlertBody(RemoteArgument(arguments[0]))));
}

void RemoteGetHasAction(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatBool(RemoteNotificationGetHasAction(RemoteArgument(arguments[0]))));
}

void RemoteGetBadge(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatInt(RemoteNotificationGetApplicationIconBadgeNumber(RemoteArgument(arguments[0]))));
}

void RemoteGetSoundName(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatCallText(RemoteNotificationGetSoundName(RemoteArgument(arguments[0]))));
}

void RemoteDestroy(const Arguments& arguments, CallResult*)
{
    CallObject& object = CallObjects()[size_t(arguments[0].number) - 1];
    RemoteNotificationDestroy(object.remoteNotification);
    object.remoteNotification = nullptr;
}

template<void (*Operation)(LocalNotificationCell*)>
void ServicesWithNotification(const Arguments& arguments, CallResult*)
{
    Operation(LocalArgument(arguments[0]));
}

void ServicesCancelAll(const Arguments&, CallResult*)
{
    NotificationServicesCancelAllLocalNotifications();
}

void ServicesScheduled(const Arguments&, CallResult* result)
{
    std::optional<std::vector<LocalNotificationCell*>> cells = NotificationServicesGetScheduledLocalNotifications();
    if (!cells.has_value())
    {
        result->Set("null");
        return;
    }
    std::string list = "[";
    for (size_t i = 0; i < cells->size(); ++i)
        list += (i == 0 ? "" : ", ") + FormatNotification((*cells)[i], nullptr);
    result->Set(list + "]");
}

void ServicesRegister(const Arguments& arguments, CallResult*)
{
    NotificationServicesRegisterForRemoteNotificationTypes(int(arguments[0].number));
}

void ServicesUnregister(const Arguments&, CallResult*)
{
    NotificationServicesUnregisterForRemoteNotifications();
}

void ServicesEnabledTypes(const Arguments&, CallResult* result)
{
    result->Set(FormatInt(NotificationServicesGetEnabledRemoteNotificationTypes()));
}

void ServicesDeviceToken(const Arguments&, CallResult* result)
{
    std::optional<std::vector<uint8_t>> token = NotificationServicesGetDeviceToken();
    if (!token.has_value())
    {
        result->Set("null");
        return;
    }
    std::string list = "[";
    for (size_t i = 0; i < token->size(); ++i)
        list += (i == 0 ? "" : ", ") + FormatInt((*token)[i]);
    result->Set(list + "]");
}

void ServicesRegistrationError(const Arguments&, CallResult* result)
{
    result->Set(FormatOptionalText(NotificationServicesGetRegistrationError()));
}

void ServicesLocalCount(const Arguments&, CallResult* result)
{
    result->Set(FormatInt(NotificationServicesGetLocalNotificationCount()));
}

void ServicesGetLocal(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatNotification(NotificationServicesGetLocalNotification(int(arguments[0].number)), nullptr));
}

void ServicesClearLocal(const Arguments&, CallResult*)
{
    NotificationServicesClearLocalNotifications();
}

void ServicesRemoteCount(const Arguments&, CallResult* result)
{
    result->Set(FormatInt(NotificationServicesGetRemoteNotificationCount()));
}

void ServicesGetRemote(const Arguments& arguments, CallResult* result)
{
    result->Set(FormatNotification(nullptr, NotificationServicesGetRemoteNotification(int(arguments[0].number))));
}

void ServicesClearRemote(const Arguments&, CallResult*)
{
    NotificationServicesClearRemoteNotifications();
}

#define GAME_CENTER_PLATFORM "SocialPlatforms.GameCenter.GameCenterPlatform::"
#define GC_LEADERBOARD "SocialPlatforms.GameCenter.GcLeaderboard::"

const ServiceCall kServiceCalls[] = {
    {"iPhone::get_generation", "", &GetGeneration},
    {"iPhoneSettings::get_generation", "", &GetGeneration},
    {"Application::get_dataPath", "", &GetDataPathCall},
    {"Application::get_streamingAssetsPath", "", &GetStreamingAssetsPathCall},
    {"Handheld::Vibrate", "", &CallVibrate},
    {"iPhoneUtils::Vibrate", "", &CallVibrate},
    {"Handheld::INTERNAL_CALL_PlayFullScreenMovie", "tcii", &PlayMovie},
    {"iPhoneUtils::INTERNAL_CALL_PlayMovie", "tcii", &PlayMovie},
    {"iPhoneUtils::INTERNAL_CALL_PlayMovieURL", "tcii", &PlayMovie},
    {"WebCamTexture::Internal_CreateWebCamTexture", "tiii", &CreateWebCamTexture},
    {"WebCamTexture::get_devices", "", &GetDevices},
    {"WebCamTexture::INTERNAL_CALL_Play", "w", &PlayCamera},
    {"WebCamTexture::INTERNAL_CALL_Pause", "w", &PauseCamera},
    {"WebCamTexture::INTERNAL_CALL_Stop", "w", &StopCamera},
    {"WebCamTexture::get_isPlaying", "w", &GetCameraIsPlaying},
    {"WebCamTexture::get_didUpdateThisFrame", "w", &GetCameraDidUpdateThisFrame},
    {GAME_CENTER_PLATFORM "Internal_Authenticate", "", &GameCenterAuthenticate},
    {GAME_CENTER_PLATFORM "Internal_Authenticated", "", &GameCenterAuthenticated},
    {GAME_CENTER_PLATFORM "Internal_UserName", "", &GameCenterUserName},
    {GAME_CENTER_PLATFORM "Internal_UserID", "", &GameCenterUserID},
    {GAME_CENTER_PLATFORM "Internal_Underage", "", &GameCenterUnderage},
    {GAME_CENTER_PLATFORM "Internal_UserImage", "", &GameCenterUserImage},
    {GAME_CENTER_PLATFORM "Internal_LoadFriends", "", &GameCenterLoadFriendsCall},
    {GAME_CENTER_PLATFORM "Internal_LoadUsers", "l", &GameCenterLoadUsersCall},
    {GAME_CENTER_PLATFORM "Internal_ReportScore", "Lt", &GameCenterReportScoreCall},
    {GAME_CENTER_PLATFORM "Internal_LoadScores", "t", &GameCenterLoadScoresCall},
    {GAME_CENTER_PLATFORM "Internal_LoadAchievements", "", &GameCenterLoadAchievementsCall},
    {GAME_CENTER_PLATFORM "Internal_LoadAchievementDescriptions", "", &GameCenterLoadDescriptionsCall},
    {GAME_CENTER_PLATFORM "Internal_ReportProgress", "tf", &GameCenterReportProgressCall},
    {GAME_CENTER_PLATFORM "Internal_ResetAllAchievements", "", &GameCenterResetCall},
    {GAME_CENTER_PLATFORM "Internal_ShowDefaultAchievementBanner", "i", &GameCenterBannerCall},
    {GAME_CENTER_PLATFORM "Internal_ShowAchievementsUI", "", &GameCenterAchievementsUICall},
    {GAME_CENTER_PLATFORM "Internal_ShowLeaderboardUI", "", &GameCenterLeaderboardUICall},
    {GC_LEADERBOARD "Internal_LoadScores", "tiiii", &LeaderboardLoadScoresCall},
    {GC_LEADERBOARD "Internal_LoadScoresWithUsers", "til", &LeaderboardLoadScoresWithUsersCall},
    {GC_LEADERBOARD "Loading", "g", &LeaderboardLoadingCall},
    {GC_LEADERBOARD "Dispose", "g", &LeaderboardDisposeCall},
    // ---- Ads ----
    {"ADBannerView::InitWrapper", "", &BannerInitCall},
    {"ADBannerView::Destroy", "b", &BannerDestroyCall},
    {"ADBannerView::Show", "b", &BannerShowCall},
    {"ADBannerView::Hide", "b", &BannerHideCall},
    {"ADBannerView::get_visible", "b", &BannerVisibleCall},
    {"ADBannerView::get_loaded", "b", &BannerLoadedCall},
    {"ADBannerView::get_actionInProgress", "b", &BannerActionInProgressCall},
    {"ADBannerView::CancelAction", "b", &BannerCancelActionCall},
    {"ADBannerView::get_error", "b", &BannerErrorCall},
    {"ADBannerView::set_autoSize", "bi", &BannerSetAutoSizeCall},
    {"ADBannerView::get_autoSize", "b", &BannerGetAutoSizeCall},
    {"ADBannerView::set_autoPosition", "bi", &BannerSetAutoPositionCall},
    {"ADBannerView::get_autoPosition", "b", &BannerGetAutoPositionCall},
    {"ADBannerView::set_currentSizeIdentifier", "bi", &BannerSetCurrentSizeCall},
    {"ADBannerView::get_currentSizeIdentifier", "b", &BannerGetCurrentSizeCall},
    {"ADBannerView::set_requiredSizeIdentifiers", "bk", &BannerSetRequiredSizesCall},
    {"ADBannerView::get_requiredSizeIdentifiers", "b", &BannerGetRequiredSizesCall},
    {"ADBannerView::INTERNAL_set_position", "bp", &BannerSetPositionCall},
    {"ADBannerView::INTERNAL_get_position", "b", &BannerGetPositionCall},
    {"ADBannerView::GetSizeFromSizeIdentifier", "i", &BannerSizeFromIdentifierCall},
    {"ADInterstitialAd::InitWrapper", "", &InterstitialInitCall},
    {"ADInterstitialAd::Destroy", "a", &InterstitialDestroyCall},
    {"ADInterstitialAd::get_loaded", "a", &InterstitialLoadedCall},
    {"ADInterstitialAd::get_visible", "a", &InterstitialVisibleCall},
    {"ADInterstitialAd::get_actionInProgress", "a", &InterstitialActionInProgressCall},
    {"ADInterstitialAd::CancelAction", "a", &InterstitialCancelActionCall},
    {"ADInterstitialAd::get_error", "a", &InterstitialErrorCall},
    {"ADInterstitialAd::Present", "a", &InterstitialPresentCall},
    // ---- end of ads ----
    {"LocalNotification::InitWrapper", "", &LocalInitWrapper},
    {"LocalNotification::Destroy", "n", &LocalDestroy},
    {"LocalNotification::GetFireDate", "n", &LocalGetFireDate},
    {"LocalNotification::SetFireDate", "nf", &LocalSetFireDate},
    {"LocalNotification::get_timeZone", "n", &LocalGetTimeZone},
    {"LocalNotification::set_timeZone", "nt", &LocalSetTimeZone},
    {"LocalNotification::get_repeatInterval", "n", &LocalGetRepeatInterval},
    {"LocalNotification::set_repeatInterval", "ni", &LocalSetRepeatInterval},
    {"LocalNotification::get_repeatCalendar", "n", &LocalGetRepeatCalendar},
    {"LocalNotification::set_repeatCalendar", "ni", &LocalSetRepeatCalendar},
    {"LocalNotification::get_alertBody", "n", &LocalGetText<&LocalNotificationGetAlertBody>},
    {"LocalNotification::set_alertBody", "nt", &LocalSetText<&LocalNotificationSetAlertBody>},
    {"LocalNotification::get_alertAction", "n", &LocalGetText<&LocalNotificationGetAlertAction>},
    {"LocalNotification::set_alertAction", "nt", &LocalSetText<&LocalNotificationSetAlertAction>},
    {"LocalNotification::get_alertLaunchImage", "n", &LocalGetText<&LocalNotificationGetAlertLaunchImage>},
    {"LocalNotification::set_alertLaunchImage", "nt", &LocalSetText<&LocalNotificationSetAlertLaunchImage>},
    {"LocalNotification::get_soundName", "n", &LocalGetText<&LocalNotificationGetSoundName>},
    {"LocalNotification::set_soundName", "nt", &LocalSetText<&LocalNotificationSetSoundName>},
    {"LocalNotification::get_defaultSoundName", "", &LocalGetDefaultSoundName},
    {"LocalNotification::get_hasAction", "n", &LocalGetHasAction},
    {"LocalNotification::set_hasAction", "ni", &LocalSetHasAction},
    {"LocalNotification::get_applicationIconBadgeNumber", "n", &LocalGetBadge},
    {"LocalNotification::set_applicationIconBadgeNumber", "ni", &LocalSetBadge},
    {"RemoteNotification::get_alertBody", "r", &RemoteGetAlertBody},
    {"RemoteNotification::get_hasAction", "r", &RemoteGetHasAction},
    {"RemoteNotification::get_applicationIconBadgeNumber", "r", &RemoteGetBadge},
    {"RemoteNotification::get_soundName", "r", &RemoteGetSoundName},
    {"RemoteNotification::Destroy", "r", &RemoteDestroy},
    {"NotificationServices::ScheduleLocalNotification", "n",
     &ServicesWithNotification<&NotificationServicesScheduleLocalNotification>},
    {"NotificationServices::PresentLocalNotificationNow", "n",
     &ServicesWithNotification<&NotificationServicesPresentLocalNotificationNow>},
    {"NotificationServices::CancelLocalNotification", "n",
     &ServicesWithNotification<&NotificationServicesCancelLocalNotification>},
    {"NotificationServices::CancelAllLocalNotifications", "", &ServicesCancelAll},
    {"NotificationServices::get_scheduledLocalNotifications", "", &ServicesScheduled},
    {"NotificationServices::RegisterForRemoteNotificationTypes", "i", &ServicesRegister},
    {"NotificationServices::UnregisterForRemoteNotifications", "", &ServicesUnregister},
    {"NotificationServices::get_enabledRemoteNotificationTypes", "", &ServicesEnabledTypes},
    {"NotificationServices::get_deviceToken", "", &ServicesDeviceToken},
    {"NotificationServices::get_registrationError", "", &ServicesRegistrationError},
    {"NotificationServices::get_localNotificationCount", "", &ServicesLocalCount},
    {"NotificationServices::GetLocalNotification", "i", &ServicesGetLocal},
    {"NotificationServices::ClearLocalNotifications", "", &ServicesClearLocal},
    {"NotificationServices::get_remoteNotificationCount", "", &ServicesRemoteCount},
    {"NotificationServices::GetRemoteNotification", "i", &ServicesGetRemote},
    {"NotificationServices::ClearRemoteNotifications", "", &ServicesClearRemote},
};

#undef GAME_CENTER_PLATFORM
#undef GC_LEADERBOARD

bool IsByte(double value)
{
    return value >= 0.0 && value <= 255.0 && value == double(int(value));
}

// Whether the arguments fit the letters; the reason when not.
bool CheckArguments(const char* letters, const Arguments& arguments, std::string* error)
{
    const size_t count = std::strlen(letters);
    if (arguments.size() != count)
    {
        *error = FormatString("expected %d argument%s, got %d", int(count), count == 1 ? "" : "s",
                              int(arguments.size()));
        return false;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptedCallArgument& argument = arguments[i];
        bool fits = false;
        const char* wanted = "";
        switch (letters[i])
        {
        // The range is checked here: converting a number the type cannot
        // hold is undefined.
        case 'i':
            fits = argument.kind == ScriptedCallArgument::kNumber && argument.integer &&
                   argument.number >= double(INT_MIN) && argument.number <= double(INT_MAX);
            wanted = "an integer (32 bits)";
            break;
        case 'L':
            fits = argument.kind == ScriptedCallArgument::kNumber && argument.integer &&
                   argument.number >= -0x1p63 && argument.number < 0x1p63;
            wanted = "an integer (64 bits)";
            break;
        case 'f':
            fits = argument.kind == ScriptedCallArgument::kNumber;
            wanted = "a number";
            break;
        case 't':
            fits = argument.kind == ScriptedCallArgument::kText || argument.kind == ScriptedCallArgument::kNull;
            wanted = "a text or null";
            break;
        case 'c':
            fits = argument.kind == ScriptedCallArgument::kStruct && argument.numbers.size() == 4;
            for (size_t k = 0; fits && k < 4; ++k)
                fits = IsByte(argument.numbers[k]);
            wanted = "a colour of four bytes (r,g,b,a)";
            break;
        case 'l':
            fits = argument.kind == ScriptedCallArgument::kTextList;
            wanted = "a text list [\"a\",\"b\"]";
            break;
        case 'g':
            fits = argument.kind == ScriptedCallArgument::kObject &&
                   size_t(argument.number) <= CallObjects().size() &&
                   CallObjects()[size_t(argument.number) - 1].managed != 0;
            wanted = "a leaderboard @N a call made";
            break;
        // ---- Ads ----
        case 'b':
            fits = argument.kind == ScriptedCallArgument::kObject &&
                   size_t(argument.number) <= CallObjects().size() &&
                   CallObjects()[size_t(argument.number) - 1].banner != nullptr;
            wanted = "a banner @N a call made and did not destroy";
            break;
        case 'a':
            fits = argument.kind == ScriptedCallArgument::kObject &&
                   size_t(argument.number) <= CallObjects().size() &&
                   CallObjects()[size_t(argument.number) - 1].interstitial != nullptr;
            wanted = "an interstitial @N a call made and did not destroy";
            break;
        case 'p':
            fits = argument.kind == ScriptedCallArgument::kStruct && argument.numbers.size() == 2;
            wanted = "a point (x,y)";
            break;
        case 'k':
            fits = argument.kind == ScriptedCallArgument::kStruct;
            for (size_t k = 0; fits && k < argument.numbers.size(); ++k)
                fits = std::fabs(argument.numbers[k]) <= 1e9 && argument.numbers[k] == std::floor(argument.numbers[k]);
            wanted = "a struct of integer codes (1,2)";
            break;
        // ---- end of ads ----
        case 'n':
            fits = argument.kind == ScriptedCallArgument::kObject &&
                   size_t(argument.number) <= CallObjects().size() &&
                   CallObjects()[size_t(argument.number) - 1].localNotification != nullptr;
            wanted = "a local notification @N a call made (not destroyed)";
            break;
        case 'r':
            fits = argument.kind == ScriptedCallArgument::kObject &&
                   size_t(argument.number) <= CallObjects().size() &&
                   CallObjects()[size_t(argument.number) - 1].remoteNotification != nullptr;
            wanted = "a remote notification @N a call made (not destroyed)";
            break;
        case 'w':
            fits = argument.kind == ScriptedCallArgument::kObject &&
                   size_t(argument.number) <= CallObjects().size() &&
                   dynamic_cast<WebCamTexture*>(CallObjects()[size_t(argument.number) - 1].native) != nullptr;
            wanted = "a camera texture @N a call made";
            break;
        }
        if (!fits)
        {
            *error = FormatString("argument %d must be %s", int(i + 1), wanted);
            return false;
        }
    }
    return true;
}
} // namespace

std::string FormatCallText(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool RunServiceCall(const ScriptedCall& call)
{
    // The table drives the natives themselves, so its names keep it even
    // once their bindings exist (whose by-reference arguments and handle
    // objects a line cannot give).
    const ServiceCall* found = nullptr;
    for (const ServiceCall& entry : kServiceCalls)
    {
        if (call.name == entry.name)
            found = &entry;
    }
    std::string error;
    if (found == nullptr)
    {
        std::string printed;
        switch (RunBoundCall(call, BoundCallObjects{&FormatObject, &NativeArgument, &ManagedObjectArgument}, &printed, &error))
        {
        case kCallRan:
            if (!printed.empty())
            {
                printf("call %s -> %s\n", call.name.c_str(), printed.c_str());
                fflush(stdout);
            }
            return true;
        case kCallRefused:
            ErrorString(FormatString("%s: %s; line skipped: %s", call.where.c_str(), error.c_str(), call.lineText.c_str()));
            return false;
        case kCallNotBound:
            break;
        }
        error = FormatString("unknown call '%s'", call.name.c_str());
    }
    else
        CheckArguments(found->arguments, call.arguments, &error);
    if (!error.empty())
    {
        ErrorString(FormatString("%s: %s; line skipped: %s", call.where.c_str(), error.c_str(),
                                 call.lineText.c_str()));
        return false;
    }
    CallResult result;
    found->run(call.arguments, &result);
    if (result.has)
    {
        printf("call %s -> %s\n", call.name.c_str(), result.value.c_str());
        fflush(stdout);
    }
    return true;
}

void ResetServiceCallObjects()
{
    for (const CallObject& object : CallObjects())
    {
        if (object.native != nullptr)
            Object::DestroyLocked(object.native);
        else if (object.managed != 0)
            mono_gchandle_free(object.managed);
        BannerDestroy(object.banner);
        InterstitialDestroy(object.interstitial);
        LocalNotificationDestroy(object.localNotification);
        RemoteNotificationDestroy(object.remoteNotification);
    }
    CallObjects().clear();
}
