// The player's entry: checks its command line, registers the compiled managed
// modules and the packs' native entry points, then runs the application with
// AppController as its delegate.

#include "Classes/AppController.h"
#include "Classes/PlayerAddressSpace.h"
#include "Classes/PlayerCommandLine.h"
#include "Platform/uikit/Application.h"
#include "PlatformDependent/NativeKit/NativeKit.h"
#include "PlatformDependent/iPhonePlayer/PluginMessages.h"
#include "Runtime/Export/BindingRegistration.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    PlayerOptions options;
    const int status = CheckPlayerCommandLine(argc, argv, "orrex-player", ORREX_DEFAULT_BUNDLE_DIR, &options);
    if (status >= 0)
        return status;
    if (!PreparePlayerAddressSpace())
        return 1;

    RegisterAotModules();
    static const char kModuleMarker[] = "OrrexAotModules";
    std::fprintf(stderr, "-> registered mono modules %p\n", static_cast<const void*>(kModuleMarker));
    RegisterNativeKitEntryPoints();
    RegisterPluginMessageEntryPoints();

    AppController controller(options);
    ApplicationMain(argc, argv, controller);
    return 0;
}
