// Bindings of OrrexEngine.Debug and OrrexEngine.OrrexLogWriter: script log
// entries into the engine log, and the managed console's text onto the
// engine's console.
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Core/Utilities/LogAssert.h"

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

// Printed as it comes, without a line end of its own: the writer's pieces
// join into the lines the script wrote.
void OrrexEngine_OrrexLogWriter_WriteStringToOrrexLog(MonoString* text)
{
    if (text == nullptr)
        return;
    ConsolePrintf("%s", ManagedStringToUtf8(text).c_str());
}
