// The player's entry: registers the compiled managed modules, then runs the
// application with AppController as its delegate.

#include "Classes/AppController.h"
#include "Classes/PlayerCommandLine.h"
#include "Platform/uikit/Application.h"
#include "Runtime/Export/BindingRegistration.h"

#include <cstdio>

int main(int argc, char** argv)
{
    RegisterAotModules();
    static const char kModuleMarker[] = "OrrexAotModules";
    std::fprintf(stderr, "-> registered mono modules %p\n", static_cast<const void*>(kModuleMarker));

    PlayerOptions options;
    ParsePlayerOptions(argc, argv, ORREX_DEFAULT_BUNDLE_DIR, &options);
    AppController controller(options);
    ApplicationMain(argc, argv, controller);
    return 0;
}
