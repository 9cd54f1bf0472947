/*
 * Finds out which 16-bit colour formats the driver can render to, by attaching a small texture of
 * each to a framebuffer and asking whether it is complete. The framebuffer functions come in a
 * table, either the linked ES 2.0 ones or the OES extension's looked up at run time, so one test
 * serves both APIs. ProbeRenderableColorFormats runs it and stores the answers in the caps. A GL
 * context must be current.
 */
#include "Runtime/GfxDevice/ColorFormatRenderTest.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES2/gl2.h>

const FramebufferCalls& GetCoreFramebufferCalls()
{
    // Filled by position, so the order must match the members of FramebufferCalls. Built on the
    // first call; the reference stays valid afterwards.
    static const FramebufferCalls calls = {
        glGenFramebuffers,     glDeleteFramebuffers, glBindFramebuffer,     glGenRenderbuffers,
        glDeleteRenderbuffers, glBindRenderbuffer,   glRenderbufferStorage, glFramebufferTexture2D,
        glFramebufferRenderbuffer, glCheckFramebufferStatus,
    };
    return calls;
}

// OpenGL ES 1.1 has framebuffers only through the OES extension.
FramebufferCalls LoadOESFramebufferCalls()
{
    FramebufferCalls calls;
    LoadGLESProcAddress(calls.genFramebuffers, "glGenFramebuffersOES");
    LoadGLESProcAddress(calls.deleteFramebuffers, "glDeleteFramebuffersOES");
    LoadGLESProcAddress(calls.bindFramebuffer, "glBindFramebufferOES");
    LoadGLESProcAddress(calls.genRenderbuffers, "glGenRenderbuffersOES");
    LoadGLESProcAddress(calls.deleteRenderbuffers, "glDeleteRenderbuffersOES");
    LoadGLESProcAddress(calls.bindRenderbuffer, "glBindRenderbufferOES");
    LoadGLESProcAddress(calls.renderbufferStorage, "glRenderbufferStorageOES");
    LoadGLESProcAddress(calls.framebufferTexture2D, "glFramebufferTexture2DOES");
    LoadGLESProcAddress(calls.framebufferRenderbuffer, "glFramebufferRenderbufferOES");
    LoadGLESProcAddress(calls.checkFramebufferStatus, "glCheckFramebufferStatusOES");
    return calls;
}

bool RenderTestColorFormats(const FramebufferCalls& calls, bool complete[kRenderTestFormatCount])
{
    // Cleared before the pointer check, so a caller that ignores the return value, as
    // ProbeRenderableColorFormats does, reads false for every format.
    for (int i = 0; i < kRenderTestFormatCount; ++i)
        complete[i] = false;
    if (calls.genFramebuffers == nullptr || calls.deleteFramebuffers == nullptr || calls.bindFramebuffer == nullptr ||
        calls.genRenderbuffers == nullptr || calls.deleteRenderbuffers == nullptr || calls.bindRenderbuffer == nullptr ||
        calls.renderbufferStorage == nullptr || calls.framebufferTexture2D == nullptr ||
        calls.framebufferRenderbuffer == nullptr || calls.checkFramebufferStatus == nullptr)
        return false;

    GLint oldFramebuffer = 0, oldRenderbuffer = 0;
    // The test rebinds both, so the old bindings are kept for the end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer);

    uint32_t framebuffer = 0, depth = 0;
    GLuint texture = 0;
    calls.genFramebuffers(1, &framebuffer);
    calls.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    calls.genRenderbuffers(1, &depth);
    calls.bindRenderbuffer(GL_RENDERBUFFER, depth);
    // Must match the 8 x 8 colour texture below, since ES 2.0 requires attachments of equal size.
    calls.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);

    struct Candidate
    {
        GLenum format;
        GLenum type;
    };
    // Entry i is reported in complete[i], which ProbeRenderableColorFormats reads through the
    // kRenderTest constants, so the order here must match theirs.
    const Candidate candidates[kRenderTestFormatCount] = {
        {GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    };
    for (int i = 0; i < kRenderTestFormatCount; ++i)
    {
        // Each pass respecifies the same texture; null data allocates it without an upload.
        glTexImage2D(GL_TEXTURE_2D, 0, candidates[i].format, 8, 8, 0, candidates[i].format, candidates[i].type, nullptr);
        // The default minification filter expects mipmaps, and only level 0 exists.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        calls.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        calls.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        complete[i] = calls.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // Detaching acts on the bound framebuffer, so it comes before the old one is bound again.
    calls.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    calls.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    calls.bindFramebuffer(GL_FRAMEBUFFER, (uint32_t)oldFramebuffer);
    calls.bindRenderbuffer(GL_RENDERBUFFER, (uint32_t)oldRenderbuffer);
    calls.deleteFramebuffers(1, &framebuffer);
    calls.deleteRenderbuffers(1, &depth);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    return true;
}

void ProbeRenderableColorFormats(GraphicsCaps& caps, const FramebufferCalls& calls)
{
    bool rendered[kRenderTestFormatCount];
    RenderTestColorFormats(calls, rendered);
    // Format 0 is reported as supported without a test; slots other than 0, 4, 5 and 6 are left as
    // they were.
    caps.supportsRenderTextureFormat[0] = true;
    caps.supportsRenderTextureFormat[4] = rendered[kRenderTestRGB565];
    caps.supportsRenderTextureFormat[5] = rendered[kRenderTestRGBA4444];
    caps.supportsRenderTextureFormat[6] = rendered[kRenderTestRGBA5551];
}
