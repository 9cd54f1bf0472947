// Bindings of OrrexEngine.Profiler. This player has no profiler: setters log
// that, samples do nothing and readings are empty.
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void LogProfilerNotSupported()
{
    ErrorString("Profiler is not supported in this build");
}
} // namespace

MonoBoolean OrrexEngine_Profiler_get_supported()
{
    return false;
}

MonoBoolean OrrexEngine_Profiler_get_enabled()
{
    return false;
}

void OrrexEngine_Profiler_set_enabled(MonoBoolean)
{
    LogProfilerNotSupported();
}

MonoString* OrrexEngine_Profiler_get_logFile()
{
    return nullptr;
}

void OrrexEngine_Profiler_set_logFile(MonoString*)
{
    LogProfilerNotSupported();
}

MonoBoolean OrrexEngine_Profiler_get_enableBinaryLog()
{
    return false;
}

void OrrexEngine_Profiler_set_enableBinaryLog(MonoBoolean)
{
    LogProfilerNotSupported();
}

void OrrexEngine_Profiler_AddFramesFromFile(MonoString*)
{
}

void OrrexEngine_Profiler_BeginSample(MonoString*, MonoObject*)
{
}

void OrrexEngine_Profiler_BeginSampleOnly(MonoString*)
{
}

void OrrexEngine_Profiler_EndSample()
{
}

unsigned int OrrexEngine_Profiler_get_usedHeapSize()
{
    return 0;
}

int OrrexEngine_Profiler_GetRuntimeMemorySize(MonoObject*)
{
    return 0;
}
