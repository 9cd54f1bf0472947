#pragma once
// What textures connect to at engine start-up: the quality level's
// anisotropic filtering and master texture limit reach Texture (the LOD
// targets stay recorded until rendering installs its own), and a device that
// recreates its resources has every texture upload again and every render
// texture release its surfaces. Main thread, once.

struct EngineServices;
struct FrameSubsystems;

void InstallTextureServices();
// The engine's steps create, empty (Cleanup) and destroy the temporary
// render-texture pool and release the render textures' surfaces after a
// level switch; the frame collects the pool once. Before the services run.
void InstallRenderTextureSteps(EngineServices& services, FrameSubsystems& frame);
