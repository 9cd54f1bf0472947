/*
 * Keeps one live GL context at a time and brings its colour renderbuffer to the screen.
 * RenderbufferStorageFromDrawable gives the bound renderbuffer storage of the layer's size and
 * remembers it; PresentRenderbuffer then accepts only that renderbuffer. Presenting goes through
 * the host's window presenter if there is one, otherwise by a blit for API 2 or by reading the
 * pixels back for a 1.1 context with a window. The clearing and copying helpers share one
 * framebuffer, made on first need, and put back the GL bindings and state they change.
 */
#include "Platform/gles/EAGLContext.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstring>

namespace
{
EAGLContext* g_Live = nullptr;
EAGLContext* g_Current = nullptr;
bool (*g_WindowPresenter)() = nullptr;
int g_WindowWidth = 0, g_WindowHeight = 0;

bool HostPresentsWindow()
{
    // A presenter counts only while there is a window; otherwise presenting takes the ordinary
    // route.
    return g_WindowPresenter != nullptr && HasGLESWindow();
}

typedef void(GL_APIENTRYP RenderbufferStorageOES)(GLenum, GLenum, GLsizei, GLsizei);

// The framebuffer calls of a 1.1 context, which has them only through
// GL_OES_framebuffer_object (same enumerants as the core ones).
struct FramebufferCallsOES
{
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
};

const FramebufferCallsOES& OESFramebufferCalls()
{
    static FramebufferCallsOES calls;
    // Looked up on first use and tried again as long as glGenFramebuffersOES is not found. Entries
    // can be null, so callers check the ones they need.
    if (calls.genFramebuffers == nullptr)
    {
        LoadGLESProcAddress(calls.genFramebuffers, "glGenFramebuffersOES");
        LoadGLESProcAddress(calls.deleteFramebuffers, "glDeleteFramebuffersOES");
        LoadGLESProcAddress(calls.bindFramebuffer, "glBindFramebufferOES");
        LoadGLESProcAddress(calls.framebufferRenderbuffer, "glFramebufferRenderbufferOES");
    }
    return calls;
}

GLint BoundRenderbuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    return bound;
}

// GL keeps an error until it is read, so an old one would be mistaken for a failure of the next
// call. The limit of 16 ends the loop even if glGetError keeps returning errors.
void DrainGLErrors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}
} // namespace

int EAGLLayer::GetPixelWidth() const
{
    // Rounds to the nearest pixel, halves away from zero: 187.5 points at scale 1 give 188.
    return int(std::lround(double(bounds.size.width) * contentsScale));
}

int EAGLLayer::GetPixelHeight() const
{
    return int(std::lround(double(bounds.size.height) * contentsScale));
}

// Destroys the previous context before making the new one, so pointers to the old object are dead
// afterwards, even when this returns null. Getting a different API level than the one asked for
// counts as failure.
EAGLContext* EAGLContext::Create(GLESAPILevel api)
{
    delete g_Live;
    if (CreateGLESContextWithAPI(api, GetGLESContextSettings()) != api)
        return nullptr;
    g_Live = new EAGLContext(api);
    g_Current = g_Live;
    return g_Live;
}

EAGLContext::~EAGLContext()
{
    // The GL context underneath is global, so only the live object may tear it down.
    if (g_Live != this)
        return;
    // GL names can be deleted only with their context current, hence before DestroyGLESContext.
    if (m_CopyFramebuffer != 0 && MakeGLESContextCurrent(true))
    {
        if (m_API == kGLESAPI2)
            glDeleteFramebuffers(1, &m_CopyFramebuffer);
        else if (OESFramebufferCalls().deleteFramebuffers != nullptr)
            OESFramebufferCalls().deleteFramebuffers(1, &m_CopyFramebuffer);
    }
    DestroyGLESContext();
    g_Live = nullptr;
    g_Current = nullptr;
}

bool EAGLContext::SetCurrentContext(EAGLContext* context)
{
    // Accepts null or the live context, nothing else.
    if (context != nullptr && context != g_Live)
        return false;
    if (context == g_Current && context != nullptr)
        return true;
    // g_Current changes only after the switch succeeded, so a failure leaves it as it was.
    if (g_Live != nullptr && !MakeGLESContextCurrent(context != nullptr))
        return false;
    g_Current = context;
    return true;
}

void EAGLContext::SetWindowPresenter(bool (*present)(), int width, int height)
{
    g_WindowPresenter = present;
    g_WindowWidth = width;
    g_WindowHeight = height;
}

EAGLContext* EAGLContext::GetCurrentContext()
{
    return g_Current;
}

bool EAGLContext::RenderbufferStorageFromDrawable(GLenum target, EAGLLayer* layer)
{
    const GLint bound = BoundRenderbuffer();
    const bool rgb565 = layer != nullptr && layer->drawableProperties.colorFormat == kEAGLColorFormatRGB565;
    // The same values as GL_RGB565_OES and GL_RGBA8_OES of the 1.1 extension.
    const GLenum format = rgb565 ? GL_RGB565 : GL_RGBA8;
    // A null layer gives 0 by 0, which releases the storage of the renderbuffer below.
    const int width = layer != nullptr ? layer->GetPixelWidth() : 0;
    const int height = layer != nullptr ? layer->GetPixelHeight() : 0;
    if (layer != nullptr && (width <= 0 || height <= 0 || bound == 0))
        return false;
    // Detaching a renderbuffer that never got its storage here has nothing to undo and counts as
    // success.
    if (layer == nullptr && (bound == 0 || GLuint(bound) != m_Renderbuffer))
        return true;

    DrainGLErrors();
    if (m_API == kGLESAPI2)
    {
        glRenderbufferStorage(target, format, width, height);
    }
    else
    {
        RenderbufferStorageOES storage = nullptr;
        LoadGLESProcAddress(storage, "glRenderbufferStorageOES");
        if (storage == nullptr)
            return false;
        storage(target, format, width, height);
    }
    if (glGetError() != GL_NO_ERROR)
        return false;
    if (layer == nullptr)
    {
        m_Renderbuffer = 0;
        m_Width = m_Height = 0;
        return true;
    }
    // When the host presents, the drawable takes the window's size while the renderbuffer keeps
    // the layer's.
    const bool sized = HostPresentsWindow() ? ResizeGLESDrawable(g_WindowWidth, g_WindowHeight)
                                            : ResizeGLESDrawable(width, height);
    if (!sized)
        return false;
    // Fresh storage has undefined contents. Only API 2 is cleared, as the helper uses core
    // framebuffer calls that a 1.1 context lacks.
    if (m_API == kGLESAPI2)
        ClearNewStorage(GLuint(bound));
    m_Renderbuffer = GLuint(bound);
    m_Width = width;
    m_Height = height;
    return true;
}

// Fills the storage with opaque black. glClear obeys the scissor test and the colour mask, so both
// are opened for the clear; they, the clear colour and the draw binding are saved first and
// restored after.
void EAGLContext::ClearNewStorage(GLuint renderbuffer)
{
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    GLfloat colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;

    if (m_CopyFramebuffer == 0)
        glGenFramebuffers(1, &m_CopyFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_CopyFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
}

bool EAGLContext::CopyToDrawable()
{
    GLint read = 0;
    GLint draw = 0;
    // Read and draw bindings are saved apart because the caller may have bound different
    // framebuffers to them.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;

    if (m_CopyFramebuffer == 0)
        glGenFramebuffers(1, &m_CopyFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_CopyFramebuffer);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits obey the scissor test; the copy is of the whole drawable.
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, m_Width, m_Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    return true;
}

// The route for a 1.1 context, which has no blit: reads the renderbuffer into memory, turns it
// upright and hands it over as a picture.
bool EAGLContext::ShowInWindow()
{
    const FramebufferCallsOES& gl = OESFramebufferCalls();
    if (gl.genFramebuffers == nullptr || gl.bindFramebuffer == nullptr || gl.framebufferRenderbuffer == nullptr)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);

    if (m_CopyFramebuffer == 0)
        gl.genFramebuffers(1, &m_CopyFramebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_CopyFramebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
    const size_t row = size_t(m_Width) * 4;
    // Room for two images, the one read and the flipped one. At 320 by 480 a row is 1280 bytes, an
    // image 614400 and the buffer 1228800.
    m_Pixels.resize(row * size_t(m_Height) * 2);
    uint8_t* read = m_Pixels.data();
    uint8_t* picture = read + row * size_t(m_Height);
    // With 4-byte pixels, alignment 4 adds no padding. At 8, a row 3 pixels wide would take 16
    // bytes instead of 12 and break the row arithmetic.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, read);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    gl.bindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));

    // GL's rows go bottom first, the picture's top first.
    for (int y = 0; y < m_Height; ++y)
        std::memcpy(picture + row * size_t(y), read + row * size_t(m_Height - 1 - y), row);
    return PresentPictureInWindow(picture, m_Width, m_Height);
}

bool EAGLContext::PresentRenderbuffer(GLenum)
{
    // Refuses unless the bound renderbuffer is the one that last got its storage from a layer.
    if (m_Renderbuffer == 0 || GLuint(BoundRenderbuffer()) != m_Renderbuffer)
        return false;
    if (HostPresentsWindow())
        return g_WindowPresenter();
    // The API 2 copy only fills the drawable, which still has to be presented below. ShowInWindow
    // does its own presenting and returns.
    if (m_API == kGLESAPI2)
        CopyToDrawable();
    else if (HasGLESWindow())
        return ShowInWindow();
    // The leading colons pick the free function; without them the name would mean this method.
    return ::PresentRenderbuffer();
}
