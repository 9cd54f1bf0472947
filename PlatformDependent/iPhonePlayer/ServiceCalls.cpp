/*
 * Runs one scripted call at a time through RunBoundCall and reports the outcome as a result line
 * on standard output or as a logged error. Objects that calls return are kept in one list, and an
 * object's place in it becomes the @number that later calls pass back as an argument. Entries
 * leave the list only when ResetServiceCallObjects empties it, so a number keeps its meaning until
 * then.
 */
#include "PlatformDependent/iPhonePlayer/ServiceCalls.h"

#include "PlatformDependent/iPhonePlayer/BoundServiceCalls.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// An object the file's calls made: an engine object, or a managed object
// with no engine object behind it, held by a strong handle.
struct CallObject
{
    Object* native;
    uint32_t managed;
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
        // push_back may have moved the storage, so the iterator is taken again. The object at
        // index 0 prints as "@1".
        found = objects.end() - 1;
    }
    return FormatString("@%d", int(found - objects.begin()) + 1);
}

// Appends without searching, so an object returned twice gets two numbers, whereas FormatObject
// reuses the first.
std::string FormatManagedObject(MonoObject* object)
{
    CallObjects().push_back(CallObject{nullptr, mono_gchandle_new(object, false)});
    return FormatString("@%d", int(CallObjects().size()));
}

// The engine object @number names, or null.
Object* NativeArgument(int number)
{
    // The lower bound is tested before the cast, since a negative number would turn into a huge
    // size_t.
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
} // namespace

// Gives a quoted, escaped JSON string, so a line break in the text stays within one output line.
// Invalid UTF-8 is replaced instead of throwing.
std::string FormatCallText(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool RunServiceCall(const ScriptedCall& call)
{
    std::string printed, error;
    const BoundCallObjects objects{&FormatObject, &FormatManagedObject, &NativeArgument, &ManagedObjectArgument};
    switch (RunBoundCall(call, objects, &printed, &error))
    {
    case kCallRan:
        if (!printed.empty())
        {
            printf("call %s -> %s\n", call.name.c_str(), printed.c_str());
            fflush(stdout);
        }
        return true;
    case kCallRefused: break;
    // Only this case builds its own error text; a refused call keeps what RunBoundCall wrote.
    case kCallNotBound: error = FormatString("unknown call '%s'", call.name.c_str()); break;
    }
    ErrorString(FormatString("%s: %s; line skipped: %s", call.where.c_str(), error.c_str(), call.lineText.c_str()));
    return false;
}

void ResetServiceCallObjects()
{
    for (const CallObject& object : CallObjects())
    {
        if (object.native != nullptr)
            Object::DestroyLocked(object.native);
        else if (object.managed != 0)
            mono_gchandle_free(object.managed);
    }
    CallObjects().clear();
}
