// Bindings of OrrexEngine.Profiler that log: this player has no profiler.
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
void LogProfilerNotSupported()
{
    ErrorString("Profiler is not supported in this build");
}
} // namespace

void OrrexEngine_Profiler_set_enabled(MonoBoolean)
{
    LogProfilerNotSupported();
}

void OrrexEngine_Profiler_set_logFile(MonoString*)
{
    LogProfilerNotSupported();
}

void OrrexEngine_Profiler_set_enableBinaryLog(MonoBoolean)
{
    LogProfilerNotSupported();
}
