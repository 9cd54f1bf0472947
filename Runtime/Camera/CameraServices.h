#pragma once
// The rendering steps the player and the level loading call: visibility
// ageing, the renderers' update pass, the camera loops, the shared identity
// transform, the culler flush and the renderers' lightmap index; and the
// current camera's view for immediate mesh drawing.

struct EngineServices;
struct FrameSubsystems;

void InstallCameraServices(EngineServices& services, FrameSubsystems& frame);
