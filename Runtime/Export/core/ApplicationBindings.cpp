// Bindings of OrrexEngine.Application that do more than forward: the test
// hook that ends the process.
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdlib>

// Test hook: mode 1 logs a fatal error; 0 and 2 end the process abnormally
// (without undefined behaviour); any other mode does nothing.
void OrrexEngine_Application_CommitSuicide(int mode)
{
    if (mode == 1)
    {
        LogMessage("Intentionally caused fatal error", 0, __FILE__, __LINE__, kFatalMode, 0, 0);
        return;
    }
    if (mode == 0)
        ConsolePrintf("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
    else if (mode == 2)
        ConsolePrintf("Committing suicide -- Intentionally aborting\n");
    else
        return;
    std::abort();
}
