#pragma once
// What the OpenGL ES 1.1 and 2.0 devices share of render targets: the GL
// formats of colour and depth surfaces, the back-buffer format, and the
// device-wide render-target state (the active colour and depth surfaces and
// face, the default framebuffer name). Main thread, with the device's context
// current; the state is process-wide and unguarded.

#include <cstdint>

struct RenderSurfaceBase;

// glTexImage2D internal and pixel format (the same value) and type of a colour
// render texture format; both 0 for formats the GL ES devices cannot render.
struct RenderColorFormatGLES
{
    uint32_t format;
    uint32_t type;
};
RenderColorFormatGLES GetRenderColorFormatGLES(int renderTextureFormat);

// OpenGL ES 2.0 depth: renderbuffer storage, and the pixel format and type of
// a depth texture. Format 2 takes packed depth-stencil, else 24-bit depth when
// the capabilities report them; 1, 0 and 2 without either take 16 bits.
struct DepthFormatGLES20
{
    uint32_t renderbuffer;
    uint32_t textureFormat;
    uint32_t textureType;
};
DepthFormatGLES20 GetDepthFormatGLES20(int depthFormat, bool packedDepthStencil, bool depth24);
// OpenGL ES 1.1 depth renderbuffer storage (OES names).
uint32_t GetDepthRenderbufferFormatGLES(int depthFormat, bool depth24);

// A new surface record (no renderbuffer yet), freed by the device's
// DestroyRenderSurface.
RenderSurfaceBase* NewRenderSurfaceGLES(int32_t texture, int width, int height, bool color, int format,
                                        uint32_t flags);

// A new colour surface record when the caps can render the format (the two
// default formats are requests to replace, not formats GL can store), else
// null.
RenderSurfaceBase* NewColorSurfaceIfRenderableGLES(int32_t texture, int width, int height, int format,
                                                   uint32_t flags);

// Nearest filtering, edge clamping and storage without data for the 2D
// colour texture bound on the active unit.
void AllocateColorTexture2DGLES(RenderColorFormatGLES gl, int width, int height);

// Render texture format of a back buffer with these channel bits: 4-4-4-4
// ARGB4444, 5-5-5-1 ARGB1555, 5-6-5-0 RGB565, anything else ARGB32.
int RenderTextureFormatFromChannelBits(int red, int green, int blue, int alpha);

struct RenderTargetStateGLES
{
    RenderSurfaceBase* activeColor; // null: the back buffer
    RenderSurfaceBase* activeDepth;
    int activeFace;
    int defaultFramebuffer;   // -1 until read at the first switch
    int backBufferFormat;     // -1 until read while the back buffer is bound
};
RenderTargetStateGLES& GetRenderTargetStateGLES();
// Null surfaces, face -1, default framebuffer and back-buffer format unread:
// a new device and a recreated context start from here.
void ResetRenderTargetStateGLES();

// The back buffer's render texture format, read from GL_RED_BITS ..
// GL_ALPHA_BITS the first time it is asked for while the back buffer is
// bound (ARGB32 until then).
int GetBackBufferRenderTextureFormat();
// The active colour surface's format, else the back buffer's.
int GetActiveColorFormat();
// False only while a depth-only colour surface is the target; colour
// clears and colour writes skip such targets.
bool IsActiveTargetColor();
