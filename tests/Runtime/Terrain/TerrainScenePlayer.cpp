// terrain-scene-player: the player (same options, same host) whose cameras
// reach the terrains through a native stand-in for the managed terrain
// component (TerrainSceneRenderers.h). After each frame (a host Repaint,
// which may run the player loop more than once) it prints what the terrains
// queued in its last camera pass:
//   terrain-scene-player: frame N: patches P, passes Q, detail meshes D, mesh trees M, billboard trees B

#include "Classes/AppController.h"
#include "Classes/PlayerCommandLine.h"
#include "Platform/uikit/Application.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Misc/FrameSubsystems.h"
#include "TerrainSceneRenderers.h"
#include "Support/TestPaths.h"

#include <cstdio>
#include <string>

namespace
{
class TerrainSceneController* g_Controller = nullptr;
FrameSubsystems::Step g_RenderCameras = nullptr;
EngineServices::Step g_StopVideoTextures = nullptr;

// The newest frame's counts, printed once the next frame starts or the
// player quits.
struct PendingLine
{
    int frame = 0;
    TerrainSceneFrameCounts counts;
};
PendingLine g_Pending;

void PrintPendingLine()
{
    if (g_Pending.frame == 0)
        return;
    const TerrainSceneFrameCounts& counts = g_Pending.counts;
    std::printf("terrain-scene-player: frame %d: patches %d, passes %d, detail meshes %d, mesh trees %d, "
                "billboard trees %d\n",
                g_Pending.frame, counts.patches, counts.passes, counts.detailMeshes, counts.meshTrees,
                counts.billboardTrees);
    std::fflush(stdout);
    g_Pending.frame = 0;
}

class TerrainSceneController : public AppController
{
public:
    using AppController::AppController;

    bool DidFinishLaunching(int argc, char** argv, const ApplicationLaunchOptions& options) override
    {
        const bool result = AppController::DidFinishLaunching(argc, argv, options);
        // The engine's entries are filled by now; the cameras' step is
        // wrapped so that each frame's counts are printed after it.
        FrameSubsystems& frame = GetFrameSubsystems();
        frame.cullTerrains = &CullSceneTerrains;
        g_RenderCameras = frame.renderCameras;
        frame.renderCameras = &RenderCamerasAndReport;
        // The host ends the process at once after the player's quit, whose
        // first step prints the last frame's line.
        EngineServices& services = GetEngineServices();
        g_StopVideoTextures = services.stopVideoTextures;
        services.stopVideoTextures = &ReportAndStopVideoTextures;
        return result;
    }

private:
    static void ReportAndStopVideoTextures()
    {
        PrintPendingLine();
        RunEngineStep(g_StopVideoTextures);
    }

    static void RenderCamerasAndReport()
    {
        // The host counts a Repaint once it is over.
        const int frame = g_Controller->GetFrameCount() + 1;
        if (frame != g_Pending.frame)
            PrintPendingLine();
        TakeTerrainSceneFrameCounts();
        RunFrameStep(g_RenderCameras);
        g_Pending.frame = frame;
        g_Pending.counts = TakeTerrainSceneFrameCounts();
    }
};
} // namespace

int main(int argc, char** argv)
{
    PlayerOptions options;
    const int status =
        CheckPlayerCommandLine(argc, argv, "terrain-scene-player", TestPath(ORREX_DEFAULT_BUNDLE_DIR), &options);
    if (status >= 0)
        return status;
    RegisterAotModules();
    TerrainSceneController controller(options);
    g_Controller = &controller;
    ApplicationMain(argc, argv, controller);
    return 0;
}
