#pragma once
// What the Game Center files share: the state, the direct managed calls, the
// records written field by field, and the images.

#include "Platform/gamekit/GameKit.h"
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

struct GameCenterState
{
    bool supported = false;
    // The user image: its texture's instance ID, 0 for none.
    int userImageID = 0;
    bool showDefaultBanner = false;
    // Guards the cache and the two image counters: reports on the main
    // thread meet completions on other threads.
    Mutex mutex;
    bool hasCache = false;
    std::map<std::string, std::shared_ptr<GKAchievement>> achievementCache;
    int userPhotoCount = 0;
    int descriptionImageCount = 0;
};

// Made on first use (deciding support); later calls on the main thread record
// the current managed domain for the completions.
GameCenterState& GetGameCenter();
// One more image of a load of count arrived: under the state's lock, true
// (the counter back at 0) when it was the last.
bool CountArrivedImage(int GameCenterState::*counter, int count);
// The system version test against a literal ("5.0").
bool SystemVersionAtLeast(const char* version);

// Runs work with managed code allowed: at once on the main thread; on another
// thread attached to the recorded domain for its length, or on the main run
// loop when no attach slot is free.
void RunWithManagedThread(std::function<void()> work);
// Runs work on the main thread: at once there, else on the main run loop.
// Texture work goes here, since textures upload on the main thread.
void RunOnMainThread(std::function<void()> work);

// Static methods of GameCenterPlatform, found by name; a missing class or
// method logs "Couldn't call method %s in class %s because it wasn't found.".
void CallGameCenterPlatform(const char* method);
void CallGameCenterPlatform(const char* method, int value);
// A boxed record handed by value, with an index.
void CallGameCenterPlatformWithRecord(const char* method, MonoObject* record, int index);
// A reference (texture, array; may be null).
void CallGameCenterPlatformWithObject(const char* method, MonoObject* object);
void CallGameCenterPlatformWithObject(const char* method, MonoObject* object, int index);

// A boxed record of the common class (null when the class is not loaded),
// and its fields set by name.
MonoObject* NewGameCenterRecord(MonoClass* klass);
void SetRecordString(MonoObject* record, const char* field, const std::string* text);
void SetRecordObject(MonoObject* record, const char* field, MonoObject* object);
void SetRecordInt(MonoObject* record, const char* field, int32_t value);
void SetRecordLong(MonoObject* record, const char* field, int64_t value);
void SetRecordDouble(MonoObject* record, const char* field, double value);
// A managed array of the record class (an empty one when n is 0; null when
// the class is not loaded); element i set from a boxed record.
MonoArray* NewGameCenterRecordArray(MonoClass* klass, size_t count);
void SetRecordArrayElement(MonoArray* array, size_t index, MonoObject* record);

// The common classes (null entries while not loaded).
MonoClass* GcScoreDataClass();
MonoClass* GcAchievementDataClass();
MonoClass* GcAchievementDescriptionDataClass();
MonoClass* GcUserProfileDataClass();
MonoClass* UInt32Class();

// Main thread. The image's texture (its PNG decoded into a texture of its
// size, format 5), and a new 76 x 76 format-5 placeholder; managed objects.
MonoObject* ImageToTexture(const UIImage& image);
MonoObject* NewPlaceholderImage();
// The answer of a photo load: printed failures, the cached picture or a
// placeholder. Main thread.
MonoObject* PhotoResult(const std::shared_ptr<UIImage>& image, const NSError* error);

// Whole seconds since 1970, truncated; a date as "%@" prints it.
int32_t DateSeconds(double date);
std::string DateDescription(double date);
// The system log (standard error).
void SystemLog(const std::string& line);
