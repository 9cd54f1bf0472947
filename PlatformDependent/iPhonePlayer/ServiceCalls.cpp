#include "PlatformDependent/iPhonePlayer/ServiceCalls.h"

#include "Platform/gles/HostDeviceFacts.h"
#include "PlatformDependent/iPhonePlayer/CopyBuffer.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
typedef std::vector<ScriptedCallArgument> Arguments;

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
    // One letter per argument: i integer, f number, t text or null, c a
    // colour struct of four bytes.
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

void GetDataPath(const Arguments&, CallResult* result)
{
    result->Set(FormatCallText(GetBundlePath() + "/Data"));
}

void GetStreamingAssetsPath(const Arguments&, CallResult* result)
{
    result->Set(FormatCallText(GetBundlePath() + "/Data/Raw"));
}

void GetSystemCopyBuffer(const Arguments&, CallResult* result)
{
    result->Set(FormatCallText(GetCopyBuffer()));
}

void SetSystemCopyBuffer(const Arguments& arguments, CallResult*)
{
    SetCopyBuffer(arguments[0].text);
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

const ServiceCall kServiceCalls[] = {
    {"iPhone::get_generation", "", &GetGeneration},
    {"iPhoneSettings::get_generation", "", &GetGeneration},
    {"Application::get_dataPath", "", &GetDataPath},
    {"Application::get_streamingAssetsPath", "", &GetStreamingAssetsPath},
    {"GUIUtility::get_systemCopyBuffer", "", &GetSystemCopyBuffer},
    {"GUIUtility::set_systemCopyBuffer", "t", &SetSystemCopyBuffer},
    {"Handheld::Vibrate", "", &CallVibrate},
    {"iPhoneUtils::Vibrate", "", &CallVibrate},
    {"Handheld::INTERNAL_CALL_PlayFullScreenMovie", "tcii", &PlayMovie},
    {"iPhoneUtils::INTERNAL_CALL_PlayMovie", "tcii", &PlayMovie},
    {"iPhoneUtils::INTERNAL_CALL_PlayMovieURL", "tcii", &PlayMovie},
};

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
        case 'i':
            fits = argument.kind == ScriptedCallArgument::kNumber && argument.integer;
            wanted = "an integer";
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
    const ServiceCall* found = nullptr;
    for (const ServiceCall& entry : kServiceCalls)
    {
        if (call.name == entry.name)
            found = &entry;
    }
    std::string error;
    if (found == nullptr)
        error = FormatString("unknown call '%s'", call.name.c_str());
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
}
