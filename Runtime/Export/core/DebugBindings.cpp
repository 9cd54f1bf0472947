// Bindings of OrrexEngine.Debug and OrrexEngine.OrrexLogWriter: script log
// entries into the engine log, and the managed console's text onto the
// engine's console. Line drawing and breaks have no effect in this player.
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

// Level 0 logs, 1 warns, anything else is an error. The context's ID is read
// from its wrapper unresolved, so a destroyed context is still named.
void OrrexEngine_Debug_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    std::string text;
    ManagedStringToStdString(message, text);
    const int mode = level == 0 ? kScriptingLogMode : level == 1 ? kScriptingWarningMode : kScriptingErrorMode;
    const int instanceID = context != nullptr ? GetInstanceIDOfWrapper(context) : 0;
    LogMessageString(text, 0, __FILE__, __LINE__, mode, instanceID, 0);
}

MonoBoolean OrrexEngine_Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->IsDebugBuild();
}

void OrrexEngine_Debug_INTERNAL_CALL_DrawLine(Vector3f*, Vector3f*, ColorRGBAf*, float, MonoBoolean)
{
}

void OrrexEngine_Debug_Break()
{
}

void OrrexEngine_Debug_DebugBreak()
{
}

// Printed as it comes, without a line end of its own: the writer's pieces
// join into the lines the script wrote.
void OrrexEngine_OrrexLogWriter_WriteStringToOrrexLog(MonoString* text)
{
    if (text == nullptr)
        return;
    ConsolePrintf("%s", ManagedStringToUtf8(text).c_str());
}
