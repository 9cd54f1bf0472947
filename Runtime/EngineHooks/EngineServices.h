#pragma once
// What engine start-up, level switching and shutdown need of subsystems that
// live outside the player's libraries or are not written yet: one entry per
// service. An empty entry means the subsystem is absent and its step does
// nothing. Each subsystem fills its entries when it starts; tests fill them
// with recorders. Main thread.

#include "Runtime/Math/Vector3.h"

#include <map>
#include <string>

class Object;
class Rand;
class WWW;
class ScreenManager;
namespace Orrex
{
class GameObject;
}

struct EngineServices
{
    typedef void (*Step)();

    // Start-up and shutdown of process-wide state: the pool of temporary
    // render textures, the GUI manager and the GUI clip state; the engine's
    // default shader, made at the end of graphics start-up.
    Step createRenderBufferManager;
    Step destroyRenderBufferManager;
    Step releaseTemporaryRenderTextures;
    Step createGUIManager;
    Step destroyGUIManager;
    Step createGUIClipState;
    Step destroyGUIClipState;
    Step createDefaultShader;
    // The platform's screen manager; the base one when empty.
    ScreenManager* (*createScreenManager)();
    // The platform download behind CreatePlatformWWW (Runtime/Player/WWW.h).
    WWW* (*createPlatformWWW)(const char* url, const void* postData, int postLength,
                              const std::map<std::string, std::string>& headers, bool cacheDownload, int version);

    // Before a replacing level switch destroys the world: the on-screen
    // keyboard is hidden, the culler drops its results, video textures pause.
    Step hideKeyboard;
    Step flushCuller;
    Step pauseVideoTextures;
    // After a switch, and at quit: the text-mesh cache is destroyed, render
    // textures release their device surfaces, the managed heap is collected.
    Step flushTextMeshes;
    Step releaseRenderTextureSurfaces;
    Step collectManagedGarbage;
    // Quit: the renderers' shared identity transform, the shader system's
    // pass state, every material's cached property sheet, the screenshot
    // writer thread.
    Step destroySharedIdentityTransform;
    Step clearShaderPassState;
    Step clearMaterialPropertySheets;
    Step waitForScreenshotWriter;

    // Pausing the player: every playing audio source pauses and is kept in
    // the audio manager's paused list (true), or plays again (false).
    void (*setAudioPaused)(bool paused);
    // Quit: every video texture stops; the host's input services stop.
    Step stopVideoTextures;
    Step shutdownInput;

    // Lightmaps of an additive load (the lightmap settings and renderer
    // classes own them).
    int (*getLightmapCount)(Object& lightmapSettings);
    void (*appendLightmaps)(Object& current, Object& added);
    // The object's 8-bit lightmap index; false when it is not a renderer.
    bool (*getLightmapIndex)(Object& object, int* index);
    void (*setLightmapIndex)(Object& renderer, int index);
    // The script asset a script behaviour runs; 0 for none.
    int (*getBehaviourScript)(Object& behaviour);

    // GameObject.SampleAnimation: poses the transforms below the game object
    // as the animation clip's curves are at time seconds, wrapped by the
    // clip's own wrap mode (the animation subsystem owns clips).
    void (*sampleAnimationClip)(Orrex::GameObject& gameObject, Object& clip, float time);

    // The physics manager's gravity, which particle systems read from their
    // update jobs; empty, there is no gravity.
    Vector3f (*getGravity)();

    // A terrain data asset's height map (the terrain subsystem owns them):
    // its size in world units, and its height at normalised (u, v). Empty,
    // agents see no terrain under them.
    Vector3f (*getHeightmapSize)(Object& terrainData);
    float (*getInterpolatedHeight)(Object& terrainData, float u, float v);
};

// Every entry empty until a subsystem fills it.
EngineServices& GetEngineServices();

inline void RunEngineStep(EngineServices::Step step)
{
    if (step != nullptr)
        step();
}

// The random generators a level switch reseeds, in reseeding order (seeds 1
// to 5): cloth, particle animator, ellipsoid emitter, mesh emitter, particle
// emitter. Their subsystems register them; empty entries are skipped.
enum LevelReseededGenerator
{
    kClothRandom = 0,
    kParticleAnimatorRandom,
    kEllipsoidParticleEmitterRandom,
    kMeshParticleEmitterRandom,
    kParticleEmitterRandom,
    kLevelReseededGeneratorCount
};
void RegisterLevelReseededGenerator(LevelReseededGenerator which, Rand* generator);
void ReseedLevelGenerators();
