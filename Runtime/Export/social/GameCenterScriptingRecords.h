#pragma once
// The managed Game Center records as the service writes them, field by field
// by name: references, 32-bit flags and dates, a 64-bit score value.

#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>

struct ScriptingGcUserProfileData
{
    MonoString* userName;
    MonoString* userID;
    int32_t isFriend;
    MonoObject* image;
};

struct ScriptingGcScoreData
{
    MonoString* category;
    int64_t value;
    int32_t date;
    MonoString* formattedValue;
    MonoString* playerID;
    int32_t rank;
};

struct ScriptingGcAchievementData
{
    MonoString* identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};

struct ScriptingGcAchievementDescriptionData
{
    MonoString* identifier;
    MonoString* title;
    MonoObject* image;
    MonoString* achievedDescription;
    MonoString* unachievedDescription;
    int32_t hidden;
    int32_t points;
};
