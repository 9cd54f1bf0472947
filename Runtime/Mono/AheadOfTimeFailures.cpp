/*
 * Notices managed exceptions raised for methods that have no compiled code and keeps them until
 * the host asks. A profiler callback sees each throw, IsAheadOfTimeFailure picks out the relevant
 * ones by class and message, and their method names collect under one lock. Code that logs a
 * failure itself removes its name again, and TakeAheadOfTimeFailures hands over the rest and
 * starts afresh.
 */
#include "Runtime/Mono/AheadOfTimeFailures.h"

#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <mono/metadata/profiler.h>

#include <algorithm>
#include <cstring>

namespace
{
// Mono 6.8's message: "Attempting to JIT compile method '<name>' while
// running in aot-only mode. See ...".
const char kRuntimePrefix[] = "Attempting to JIT compile method '";
const char kRuntimeNameEnd[] = "' while running in aot-only mode";

Mutex g_Lock;
bool g_Failed = false;
std::vector<std::string> g_Unlogged;

MonoProfilerHandle g_Profiler = nullptr;

void OnThrow(MonoProfiler*, MonoObject* exception)
{
    std::string method;
    // The exception is examined before the lock is taken, so other kinds of exception do not wait
    // for it.
    if (!IsAheadOfTimeFailure(exception, &method))
        return;
    MutexAutoLock lock(g_Lock);
    g_Failed = true;
    if (std::find(g_Unlogged.begin(), g_Unlogged.end(), method) == g_Unlogged.end())
        g_Unlogged.push_back(method);
}
} // namespace

void InstallAheadOfTimeFailureWatch()
{
    if (g_Profiler != nullptr)
        return;
    g_Profiler = mono_profiler_create(nullptr);
    mono_profiler_set_exception_throw_callback(g_Profiler, &OnThrow);
}

std::string AheadOfTimeFailureLine(const std::string& method)
{
    return "Attempting to JIT compile method '" + method + "' while running with --aot-only.";
}

bool IsAheadOfTimeFailure(MonoObject* exception, std::string* method)
{
    if (exception == nullptr)
        return false;
    MonoClass* klass = mono_object_get_class(exception);
    if (std::strcmp(mono_class_get_name(klass), "ExecutionEngineException") != 0 ||
        std::strcmp(mono_class_get_namespace(klass), "System") != 0)
        return false;
    MonoClass* exceptionClass = mono_get_exception_class();
    MonoClassField* messageField = mono_class_get_field_from_name(exceptionClass, "_message");
    MonoString* message = nullptr;
    // The field is read directly: asking for the Message property would run managed code in the
    // middle of a throw.
    if (messageField != nullptr)
        mono_field_get_value(exception, messageField, &message);
    const std::string text = ManagedStringToUtf8(message);
    const size_t end = text.find(kRuntimeNameEnd);
    // The name is what stands between the two fixed parts: "...compile method 'A:B ()' while
    // running in aot-only mode" gives "A:B ()". The method argument is written only on success.
    if (text.compare(0, sizeof(kRuntimePrefix) - 1, kRuntimePrefix) != 0 || end == std::string::npos)
        return false;
    *method = text.substr(sizeof(kRuntimePrefix) - 1, end - (sizeof(kRuntimePrefix) - 1));
    return true;
}

// Only the name goes; g_Failed stays set, so the next take still returns true, perhaps with an
// empty list.
void NoteAheadOfTimeFailureLogged(const std::string& method)
{
    MutexAutoLock lock(g_Lock);
    g_Unlogged.erase(std::remove(g_Unlogged.begin(), g_Unlogged.end(), method), g_Unlogged.end());
}

bool TakeAheadOfTimeFailures(std::vector<std::string>* unlogged)
{
    MutexAutoLock lock(g_Lock);
    const bool failed = g_Failed;
    unlogged->swap(g_Unlogged);
    // After the swap this holds whatever the caller's vector contained, which is dropped.
    g_Unlogged.clear();
    g_Failed = false;
    return failed;
}
