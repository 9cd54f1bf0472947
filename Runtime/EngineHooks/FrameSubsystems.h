#pragma once
// What the player loop and the loading code need of the subsystems that
// live outside the player: one entry per service, called at its fixed place
// in the frame. An empty entry means the subsystem is absent and the step
// does nothing. Each subsystem fills its entries when it starts; tests fill
// them with recorders to check the order of a frame.

#include <cstdint>

struct FrameSubsystems
{
    typedef void (*Step)();

    // Web streams (start of the frame's update).
    Step updateAllWebStreams;
    // Rendering: visibility ageing of the scene registry; the renderers whose
    // registration changed refresh it; the cameras that draw into render
    // textures, then those that draw to the screen; end-of-frame bookkeeping;
    // the renderers' shared identity transform.
    Step ageSceneVisibility;
    Step updateRenderers;
    Step renderCameras;
    Step endSceneFrame;
    Step createSharedIdentityTransform;
    // A camera's cull, before its culler runs, with a non-zero culling mask:
    // the terrains on those layers queue their patches, details and trees
    // (the scripting host's "Terrain"."CullAllTerrains" when it has one).
    void (*cullTerrains)(uint32_t cullingMask);
    // Meshes and textures: temporary render textures unused for 15 frames
    // are released; skinned meshes refresh; playing video textures upload
    // their newest frame; textures read by the loading thread are uploaded.
    Step cleanUpRenderBuffers;
    Step refreshSkinnedMeshes;
    Step updateVideoTextures;
    Step uploadThreadLoadedTextures;
    // Text and GUI: cached text meshes unused for 6 frames are destroyed; the
    // frame's input events reach the behaviours' GUI; the mouse messages
    // reach the objects under the pointer (after the GUI, which may use the
    // mouse first, and before the behaviours' update); the GUI repaint pass.
    Step cleanUpTextMeshCache;
    Step dispatchGUIEvents;
    Step dispatchMouseEvents;
    Step repaintGUI;
    // Navigation: the crowd and its agents.
    Step updateNavMeshAgents;
    // Audio: the fixed update of listeners, then of playing sources; the
    // per-frame update of listeners, sources, reverb zones and the sound kit.
    Step audioFixedUpdate;
    Step audioUpdate;
    // Animation: inside a fixed step it updates the animations that animate
    // with physics, outside it the others.
    Step animationUpdate;
    // Particles: the module-based systems, then the legacy emitters.
    Step updateParticleSystems;
    Step updateLegacyParticles;
    // Host: the plug-in message queue; one queued Game Center result.
    Step processPluginMessages;
    Step deliverGameCenterResult;
    // Unloading unused assets, with a managed collection first.
    Step unloadUnusedAssets;
};

// Every entry empty until a subsystem fills it. Main thread.
FrameSubsystems& GetFrameSubsystems();

// Runs the entry when it is filled.
inline void RunFrameStep(FrameSubsystems::Step step)
{
    if (step != nullptr)
        step();
}
