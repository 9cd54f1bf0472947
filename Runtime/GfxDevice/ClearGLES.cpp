/*
 * Clears the chosen buffers with one glClear, first opening the colour and depth write masks that
 * glClear obeys. The state struct is passed by value but holds references, so the writes here
 * update the device's own cache.
 */
#include "Runtime/GfxDevice/ClearGLES.h"

#include <GLES2/gl2.h>

void ClearBuffersGLES(uint32_t clearFlags, const float color[4], float depth, int stencil, bool colorTarget,
                      ClearStateGLES state)
{
    GLbitfield bits = 0;
    if ((clearFlags & kGfxClearColor) != 0 && colorTarget)
    {
        if (state.colorWriteMask != kColorWriteAll)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            state.colorWriteMask = kColorWriteAll;
            state.currBlendState = nullptr;
        }
        glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        glDepthMask(GL_TRUE);
        state.depthWrite = 1;
        // The cached state may no longer describe the depth mask just set, so it is forgotten.
        state.currDepthState = nullptr;
        glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
}
