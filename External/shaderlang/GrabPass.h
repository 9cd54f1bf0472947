#pragma once
// Grab passes copy the frame into a temporary render texture that later
// passes sample. The textures come from the temporary render-texture pool;
// until render textures report themselves enabled, grab passes are
// unsupported and grab nothing. Main thread only.

namespace ShaderLang
{
class Pass;

// Whether render textures can be used now; installed by the render-texture
// code. Without a query they count as disabled.
typedef bool (*RenderTexturesEnabledQuery)();
void SetRenderTexturesEnabledQuery(RenderTexturesEnabledQuery query);
bool AreRenderTexturesEnabled();

// Gives the shared grab texture and the frame's named grabs back to the
// pool (the render loop's clean-up), or forgets them (engine shutdown).
void ReleaseGrabTextures();
void ForgetGrabTextures();
} // namespace ShaderLang
