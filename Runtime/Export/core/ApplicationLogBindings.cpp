// Bindings of OrrexEngine.Application for the script log hook and for calls
// into a hosting page, which this player has not: they only reach the log.
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <string>

namespace
{
// Every log entry the pipeline passes on, to Application.CallLogCallback.
// A thread other than the main one is attached to the runtime for the call.
// The pipeline drops what is logged on a thread while it runs there, so what
// the handler logs (an exception it throws included) never comes back to it.
void ForwardLogToScripts(const std::string& message, const std::string& stackTrace, LogType type)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    MonoMethod* callLogCallback = manager->GetCommonClasses().callLogCallback;
    if (callLogCallback == nullptr)
        return;
    const bool attach = !CurrentThreadIsMainThread();
    if (attach && AttachCurrentThreadToMono(manager->GetScriptDomain()) == 0)
        return;
    int logType = int(type);
    void* arguments[] = {ManagedStringFromStdString(message), ManagedStringFromStdString(stackTrace), &logType};
    CallStaticMonoMethod(callLogCallback, arguments);
    if (attach)
        DetachCurrentThreadFromMono();
}
} // namespace

void OrrexEngine_Application_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threadSafe)
{
    SetLogCallback(defined ? &ForwardLogToScripts : nullptr, threadSafe != 0);
}

void OrrexEngine_Application_Internal_ExternalCall(MonoString* script)
{
    LogMessageString("External Call: " + ManagedStringToUtf8(script), 0, __FILE__, __LINE__, kLogMode);
}
