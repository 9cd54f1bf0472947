#include "Platform/uikit/Application.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/RunLoop.h"

#include <cstdio>
#include <unistd.h>

namespace
{
ApplicationDelegate* g_Delegate = nullptr;

void SendResignActive(void*)
{
    if (g_Delegate != nullptr)
        g_Delegate->WillResignActive();
}

void SendBecomeActive(void*)
{
    if (g_Delegate != nullptr)
        g_Delegate->DidBecomeActive();
}
} // namespace

int ApplicationMain(int argc, char** argv, ApplicationDelegate& delegate)
{
    g_Delegate = &delegate;
    InstallApplicationFolders();
    delegate.DidFinishLaunching(argc, argv);
    GetMainRunLoop().Run();
    delegate.WillTerminate();
    g_Delegate = nullptr;
    return 0;
}

void PostApplicationActive(bool active)
{
    GetMainRunLoop().PostEvent(active ? &SendBecomeActive : &SendResignActive, nullptr);
}

void TerminateApplication(int status)
{
    if (g_Delegate != nullptr)
        g_Delegate->WillTerminate();
    std::fflush(stdout);
    std::fflush(stderr);
    // Engine threads and the managed runtime are not torn down one by one:
    // the process ends here, as it does on the device.
    _exit(status);
}
