#pragma once
// Grab passes copy the frame into a temporary render texture that later
// passes sample. The textures, the camera and the pool live above the
// shader runtime, which installs the services below; without them grab
// passes are unsupported and grab nothing. Main thread only.

#include "Runtime/PropertyNames/FastPropertyName.h"

namespace ShaderLang
{
struct GrabPassServices
{
    // Whether render textures can be used now.
    bool (*renderTexturesEnabled)() = nullptr;
    // Grabs into the texture of the name (invalid for the shared
    // "_GrabTexture") and publishes it as a global texture property.
    void (*grab)(FastPropertyName name) = nullptr;
    // Give the frame's grab textures back to the pool, or only forget them.
    void (*release)() = nullptr;
    void (*forget)() = nullptr;
};
void SetGrabPassServices(const GrabPassServices& services);

bool AreRenderTexturesEnabled();
void GrabIntoTexture(FastPropertyName name);

// Gives the shared grab texture and the frame's named grabs back to the
// pool (the render loop's clean-up), or forgets them (engine shutdown).
void ReleaseGrabTextures();
void ForgetGrabTextures();
} // namespace ShaderLang
