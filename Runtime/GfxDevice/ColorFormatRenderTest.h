#pragma once
// Which 16-bit colour formats the GPU can render into: each candidate is
// attached to a temporary 8 x 8 framebuffer with a 16-bit depth buffer and
// the framebuffer's completeness is recorded. The framebuffer calls differ
// between the two GL ES versions (core on 2.0, OES on 1.1) and come in a
// table; the bindings found are restored afterwards.

#include <cstdint>

struct FramebufferCalls
{
    void (*genFramebuffers)(int n, uint32_t* framebuffers);
    void (*deleteFramebuffers)(int n, const uint32_t* framebuffers);
    void (*bindFramebuffer)(uint32_t target, uint32_t framebuffer);
    void (*genRenderbuffers)(int n, uint32_t* renderbuffers);
    void (*deleteRenderbuffers)(int n, const uint32_t* renderbuffers);
    void (*bindRenderbuffer)(uint32_t target, uint32_t renderbuffer);
    void (*renderbufferStorage)(uint32_t target, uint32_t internalFormat, int width, int height);
    void (*framebufferTexture2D)(uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int level);
    void (*framebufferRenderbuffer)(uint32_t target, uint32_t attachment, uint32_t renderbuffertarget,
                                    uint32_t renderbuffer);
    uint32_t (*checkFramebufferStatus)(uint32_t target);
};

// The table of each level: the core calls of OpenGL ES 2.0, and the OES
// extension's of 1.1 (entries null where the context lacks them; load with
// the 1.1 context current).
const FramebufferCalls& GetCoreFramebufferCalls();
FramebufferCalls LoadOESFramebufferCalls();

enum RenderTestColorFormat
{
    kRenderTestRGB565 = 0,
    kRenderTestRGBA4444 = 1,
    kRenderTestRGBA5551 = 2,
    kRenderTestFormatCount = 3
};

// False when a call of the table is missing (nothing is tested then).
bool RenderTestColorFormats(const FramebufferCalls& calls, bool complete[kRenderTestFormatCount]);

struct GraphicsCaps;
// Render texture format 0 on, and 4 (RGB565), 5 (ARGB4444) and 6 (ARGB1555)
// as the render test finds them.
void ProbeRenderableColorFormats(GraphicsCaps& caps, const FramebufferCalls& calls);
