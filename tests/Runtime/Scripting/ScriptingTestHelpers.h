#pragma once
// What the scripting-utility tests share over ScriptTestContext.h.

#include "ScriptTestContext.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <string>
#include <vector>

// The System.Type of a managed class.
inline MonoReflectionType* TypeOf(MonoClass* klass)
{
    return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
}

// The trace entries that begin with prefix.
inline std::vector<std::string> EntriesStartingWith(const std::string& prefix)
{
    std::vector<std::string> entries;
    for (const std::string& entry : ScriptTestContext::Entries())
        if (entry.compare(0, prefix.size(), prefix) == 0)
            entries.push_back(entry);
    return entries;
}

// Invokes a static method of ScriptFixtures.Native (an internal call the
// test context binds) and gives the text of the managed exception it threw,
// "" when none.
inline std::string ExceptionOfNativeCall(const char* method, int parameterCount, void** arguments)
{
    MonoMethod* call = mono_class_get_method_from_name(ScriptTestContext::FixtureClass("Native"), method, parameterCount);
    MonoObject* exception = nullptr;
    mono_runtime_invoke(call, nullptr, arguments, &exception);
    return exception != nullptr ? ManagedStringToUtf8(mono_object_to_string(exception, nullptr)) : std::string();
}
