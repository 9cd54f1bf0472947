#pragma once
// Our EAGL in place of the system's: one OpenGL ES context (API 2 or 1) over
// the GL layer's EGL context, whose colour renderbuffer takes its storage
// from the GL view's layer and is shown by presenting it. Presenting copies
// the renderbuffer into the EGL drawable (the pbuffer, or the window), which
// follows the layer's pixel size, and swaps; an API-1 context, which cannot
// copy between framebuffers, shows the renderbuffer's pixels as the window's
// picture instead. Main thread only.

#include "Platform/gles/EAGLLayer.h"
#include "Platform/gles/GLESContext.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

class EAGLContext
{
public:
    // A context of that API over the GL layer's current settings, or null
    // when it cannot be made (an API-2 request when the settings force API 1
    // among them). One context exists at a time: making one ends the last.
    static EAGLContext* Create(GLESAPILevel api);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    GLESAPILevel GetAPI() const { return m_API; }

    // Makes the context current (null: none). False when EGL refuses.
    static bool SetCurrentContext(EAGLContext* context);
    static EAGLContext* GetCurrentContext();

    // Allocates storage for the renderbuffer bound to target from the layer's
    // drawable: its pixel size, in RGBA8 or RGB565 by the layer's drawable
    // properties, and sizes the EGL drawable to match. A null layer releases
    // the storage the bound renderbuffer took from a drawable. False (the
    // storage left as it was) for a layer of no pixels or when GL refuses.
    // New storage starts opaque black on an API-2 context.
    bool RenderbufferStorageFromDrawable(GLenum target, EAGLLayer* layer);
    // Shows the renderbuffer bound to target: copies it into the EGL drawable
    // and swaps. False when the bound renderbuffer has no drawable storage
    // or the swap fails. On an API-1 context the window shows the
    // renderbuffer's pixels read back (no swap); off-screen it only swaps.
    bool PresentRenderbuffer(GLenum target);
    // A host that composes its window itself: with a presenter, a present in
    // a window calls it in place of showing the renderbuffer, and the window
    // keeps the size given here whatever the renderbuffers' sizes. Null
    // restores the plain presentation. [Units: pixels]
    static void SetWindowPresenter(bool (*present)(), int width, int height);

    // The renderbuffer that has drawable storage (0 for none) and its size.
    GLuint GetDrawableRenderbuffer() const { return m_Renderbuffer; }
    int GetDrawableWidth() const { return m_Width; }
    int GetDrawableHeight() const { return m_Height; }

private:
    explicit EAGLContext(GLESAPILevel api) : m_API(api) {}
    bool CopyToDrawable();
    // The API-1 present in a window: the renderbuffer read back and shown as
    // the window's picture (only windowed runs pay for the read-back).
    bool ShowInWindow();
    void ClearNewStorage(GLuint renderbuffer);

    GLESAPILevel m_API;
    GLuint m_Renderbuffer = 0;
    int m_Width = 0;
    int m_Height = 0;
    // Framebuffer the present reads the renderbuffer through.
    GLuint m_CopyFramebuffer = 0;
    // The API-1 window present's read-back rows, then the picture.
    std::vector<uint8_t> m_Pixels;
};
