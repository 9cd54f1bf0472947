#pragma once
// The extensions the GL layer reports, and their entry points: Mesa's own.
// For tests only, the layer can hide "GL_EXT_discard_framebuffer".
// Overrides apply to contexts made after they are set.

struct GLESExtensionOverrides
{
    bool hideDiscardFramebuffer = false;
};

void SetGLESExtensionOverrides(const GLESExtensionOverrides& overrides);
const GLESExtensionOverrides& GetGLESExtensionOverrides();

// The current context's extension string with the overrides applied; null
// without a context.
const char* GetGLESExtensionString();

// The current context's core is OpenGL ES 3.0 or later (its GL_VERSION),
// whose multisampled renderbuffers (glRenderbufferStorageMultisample) and
// framebuffer blit (glBlitFramebuffer) stand in for
// "GL_APPLE_framebuffer_multisample", which Mesa lacks. Mesa makes a 3.2
// context where 2.0 is asked for; a 1.1 context never has them.
bool HasGLESCoreMultisample();
