#pragma once
// The extensions the GL layer reports, and their entry points. On Mesa they
// are the driver's own. For tests only, the layer can offer
// "GL_APPLE_framebuffer_multisample", which Mesa lacks, serving its two calls
// with ES 3.0 multisample storage and a full-size blit, and can hide
// "GL_EXT_discard_framebuffer". Overrides apply to contexts made after they
// are set.

struct GLESExtensionOverrides
{
    bool offerAppleFramebufferMultisample = false;
    bool hideDiscardFramebuffer = false;
};

void SetGLESExtensionOverrides(const GLESExtensionOverrides& overrides);
const GLESExtensionOverrides& GetGLESExtensionOverrides();

// The current context's extension string with the overrides applied; null
// without a context.
const char* GetGLESExtensionString();
