/*
 * Stands between the engine and the GL library and notes each wrapped call by name and numeric
 * arguments before passing it on. Linked-in functions are caught by wrappers made with
 * ORREX_GL_WRAP, while the discard extension is caught when its address is looked up. Both paths
 * feed one list, guarded by one flag, and a GLCallRecorder object merely switches the flag and
 * reads the list. The flag and list are shared by the whole program without a lock, so recorders
 * must not overlap and the calls are expected from one thread.
 */
#include "opengles20/Support/GLCallRecorder.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace
{
// Off until a recorder exists, so calls made during set-up and tear-down are passed on without
// being stored.
bool g_Recording = false;
// Built on first use, so it does not depend on the order in which static objects of other files
// are initialised.
std::vector<RecordedGLCall>& Recorded()
{
    static std::vector<RecordedGLCall> calls;
    return calls;
}

// A double holds every 32-bit integer and every float exactly, so tests can compare enums, names
// and coordinates with plain equality.
void Record(const char* name, std::initializer_list<double> args)
{
    if (g_Recording)
        Recorded().push_back({name, std::vector<double>(args)});
}

// Filled in by the wrapped eglGetProcAddress before it hands out RecordedDiscardFramebuffer, which
// calls through this pointer without a check.
PFNGLDISCARDFRAMEBUFFEREXTPROC g_RealDiscard = nullptr;

// Written by hand because the number of recorded values varies, which the macro's fixed argument
// list cannot express. Target and count come first and then each attachment, so a call with two
// attachments is stored with four arguments.
void GL_APIENTRY RecordedDiscardFramebuffer(GLenum target, GLsizei count, const GLenum* attachments)
{
    if (g_Recording)
    {
        RecordedGLCall call{"glDiscardFramebufferEXT", {double(target), double(count)}};
        for (GLsizei i = 0; i < count; ++i)
            call.args.push_back(double(attachments[i]));
        Recorded().push_back(call);
    }
    // Outside the recording branch, so the discard reaches GL whether or not a test is listening.
    g_RealDiscard(target, count, attachments);
}
} // namespace

void RecordGLCall(const char* name, std::initializer_list<double> args)
{
    // Gives wrappers in other source files access to the same flag and list, which are private to
    // this one.
    Record(name, args);
}

GLCallRecorder::GLCallRecorder()
{
    // Cleared before the flag goes on, so the list starts with the first call after construction.
    // Creating a second recorder while one is alive would empty the first one's list as well.
    Recorded().clear();
    g_Recording = true;
}

GLCallRecorder::~GLCallRecorder()
{
    // Recording stops for the whole program here, even if another recorder is still alive. The
    // calls are dropped too, so copy what is needed later with Find or Names.
    g_Recording = false;
    Recorded().clear();
}

const std::vector<RecordedGLCall>& GLCallRecorder::Calls() const
{
    // This is the live list and not a snapshot: further wrapped calls add to it, and Clear or the
    // destructor empties it. Iterators into it may be invalidated by the next recorded call.
    return Recorded();
}

std::vector<std::string> GLCallRecorder::Names() const
{
    // Names keep the order of the calls and repeat for repeated calls, so a comparison with an
    // empty vector proves that no wrapped call was made.
    std::vector<std::string> names;
    for (const RecordedGLCall& call : Recorded())
        names.push_back(call.name);
    return names;
}

size_t GLCallRecorder::Count(const std::string& name) const
{
    size_t count = 0;
    // The whole name has to match, so glStencilFunc does not count glStencilFuncSeparate.
    for (const RecordedGLCall& call : Recorded())
        count += call.name == name ? 1 : 0;
    return count;
}

std::vector<RecordedGLCall> GLCallRecorder::Find(const std::string& name) const
{
    // The matches are copies and stay valid after Clear. Without a match the result is empty, so
    // check the count before indexing into it.
    std::vector<RecordedGLCall> found;
    for (const RecordedGLCall& call : Recorded())
        if (call.name == name)
            found.push_back(call);
    return found;
}

void GLCallRecorder::Clear()
{
    // Recording stays on, which lets a test drop the calls of its preparation and look at the next
    // step alone.
    Recorded().clear();
}

// The linker sends the engine's calls to __wrap_<name> and __real_<name> to
// the library.
#define ORREX_GL_WRAP(ret, name, params, args, ...)  \
    extern "C" ret __real_##name params;             \
    extern "C" ret __wrap_##name params              \
    {                                                \
        Record(#name, {__VA_ARGS__});                \
        return __real_##name args;                   \
    }

// Each use needs a matching --wrap option at link time, or its __real_ symbol stays undefined. The
// trailing values are what gets stored: glEnable(GL_BLEND) becomes "glEnable" with 3042. Pointers
// are left out, and so are the border of glTexImage2D and the format and type of glReadPixels,
// which shifts argument positions. Uniform calls store the location and the first element but not
// the count; delete calls store the count and the first name. These values are read even while
// recording is off, so such arrays must hold at least one element.
ORREX_GL_WRAP(void, glEnable, (GLenum cap), (cap), (double)cap)
ORREX_GL_WRAP(void, glDisable, (GLenum cap), (cap), (double)cap)
ORREX_GL_WRAP(void, glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d), (double)a, (double)b,
              (double)c, (double)d)
ORREX_GL_WRAP(void, glBlendEquationSeparate, (GLenum a, GLenum b), (a, b), (double)a, (double)b)
ORREX_GL_WRAP(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a), (double)r,
              (double)g, (double)b, (double)a)
ORREX_GL_WRAP(void, glDepthFunc, (GLenum f), (f), (double)f)
ORREX_GL_WRAP(void, glDepthMask, (GLboolean f), (f), (double)f)
ORREX_GL_WRAP(void, glStencilFunc, (GLenum f, GLint r, GLuint m), (f, r, m), (double)f, (double)r, (double)m)
ORREX_GL_WRAP(void, glStencilFuncSeparate, (GLenum s, GLenum f, GLint r, GLuint m), (s, f, r, m), (double)s,
              (double)f, (double)r, (double)m)
ORREX_GL_WRAP(void, glStencilOp, (GLenum a, GLenum b, GLenum c), (a, b, c), (double)a, (double)b, (double)c)
ORREX_GL_WRAP(void, glStencilOpSeparate, (GLenum s, GLenum a, GLenum b, GLenum c), (s, a, b, c), (double)s,
              (double)a, (double)b, (double)c)
ORREX_GL_WRAP(void, glStencilMask, (GLuint m), (m), (double)m)
ORREX_GL_WRAP(void, glCullFace, (GLenum m), (m), (double)m)
ORREX_GL_WRAP(void, glPolygonOffset, (GLfloat f, GLfloat u), (f, u), (double)f, (double)u)
ORREX_GL_WRAP(void, glFrontFace, (GLenum m), (m), (double)m)
ORREX_GL_WRAP(void, glUseProgram, (GLuint p), (p), (double)p)
ORREX_GL_WRAP(void, glActiveTexture, (GLenum t), (t), (double)t)
ORREX_GL_WRAP(void, glBindTexture, (GLenum t, GLuint n), (t, n), (double)t, (double)n)
ORREX_GL_WRAP(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), (double)x, (double)y,
              (double)w, (double)h)
ORREX_GL_WRAP(void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), (double)x, (double)y,
              (double)w, (double)h)
ORREX_GL_WRAP(void, glClear, (GLbitfield m), (m), (double)m)
ORREX_GL_WRAP(void, glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c), (double)m, (double)f, (double)c)
ORREX_GL_WRAP(void, glDrawElements, (GLenum m, GLsizei c, GLenum t, const void* i), (m, c, t, i), (double)m,
              (double)c, (double)t)
ORREX_GL_WRAP(void, glUniform1fv, (GLint l, GLsizei c, const GLfloat* v), (l, c, v), (double)l, (double)v[0])
ORREX_GL_WRAP(void, glUniform2fv, (GLint l, GLsizei c, const GLfloat* v), (l, c, v), (double)l, (double)v[0],
              (double)v[1])
ORREX_GL_WRAP(void, glUniform3fv, (GLint l, GLsizei c, const GLfloat* v), (l, c, v), (double)l, (double)v[0],
              (double)v[1], (double)v[2])
ORREX_GL_WRAP(void, glUniform4fv, (GLint l, GLsizei c, const GLfloat* v), (l, c, v), (double)l, (double)v[0],
              (double)v[1], (double)v[2], (double)v[3])
ORREX_GL_WRAP(void, glUniformMatrix3fv, (GLint l, GLsizei c, GLboolean t, const GLfloat* v), (l, c, t, v), (double)l,
              (double)v[0], (double)v[1], (double)v[2], (double)v[3], (double)v[4], (double)v[5], (double)v[6],
              (double)v[7], (double)v[8])
ORREX_GL_WRAP(void, glUniformMatrix4fv, (GLint l, GLsizei c, GLboolean t, const GLfloat* v), (l, c, t, v), (double)l,
              (double)v[0], (double)v[1], (double)v[2], (double)v[3], (double)v[4], (double)v[5], (double)v[6],
              (double)v[7], (double)v[8], (double)v[9], (double)v[10], (double)v[11], (double)v[12], (double)v[13],
              (double)v[14], (double)v[15])
ORREX_GL_WRAP(void, glTexImage2D,
              (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum y, const void* p),
              (t, l, i, w, h, b, f, y, p), (double)t, (double)l, (double)i, (double)w, (double)h, (double)f, (double)y)
ORREX_GL_WRAP(void, glCompressedTexImage2D,
              (GLenum t, GLint l, GLenum i, GLsizei w, GLsizei h, GLint b, GLsizei s, const void* p),
              (t, l, i, w, h, b, s, p), (double)t, (double)l, (double)i, (double)w, (double)h, (double)s)
ORREX_GL_WRAP(void, glTexParameteri, (GLenum t, GLenum n, GLint v), (t, n, v), (double)t, (double)n, (double)v)
ORREX_GL_WRAP(void, glGenFramebuffers, (GLsizei n, GLuint* f), (n, f), (double)n)
ORREX_GL_WRAP(void, glDeleteFramebuffers, (GLsizei n, const GLuint* f), (n, f), (double)n, (double)f[0])
ORREX_GL_WRAP(void, glBindFramebuffer, (GLenum t, GLuint f), (t, f), (double)t, (double)f)
ORREX_GL_WRAP(void, glGenRenderbuffers, (GLsizei n, GLuint* r), (n, r), (double)n)
ORREX_GL_WRAP(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* r), (n, r), (double)n, (double)r[0])
ORREX_GL_WRAP(void, glBindRenderbuffer, (GLenum t, GLuint r), (t, r), (double)t, (double)r)
ORREX_GL_WRAP(void, glRenderbufferStorage, (GLenum t, GLenum f, GLsizei w, GLsizei h), (t, f, w, h), (double)t,
              (double)f, (double)w, (double)h)
ORREX_GL_WRAP(void, glRenderbufferStorageMultisample, (GLenum t, GLsizei s, GLenum f, GLsizei w, GLsizei h),
              (t, s, f, w, h), (double)t, (double)s, (double)f, (double)w, (double)h)
ORREX_GL_WRAP(void, glFramebufferRenderbuffer, (GLenum t, GLenum a, GLenum rt, GLuint r), (t, a, rt, r), (double)t,
              (double)a, (double)rt, (double)r)
ORREX_GL_WRAP(void, glFramebufferTexture2D, (GLenum t, GLenum a, GLenum tt, GLuint x, GLint l), (t, a, tt, x, l),
              (double)t, (double)a, (double)tt, (double)x, (double)l)
ORREX_GL_WRAP(void, glBlitFramebuffer,
              (GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield m, GLenum fl),
              (a, b, c, d, e, f, g, h, m, fl), (double)a, (double)b, (double)c, (double)d, (double)e, (double)f,
              (double)g, (double)h, (double)m, (double)fl)
ORREX_GL_WRAP(GLenum, glCheckFramebufferStatus, (GLenum t), (t), (double)t)
ORREX_GL_WRAP(void, glGenerateMipmap, (GLenum t), (t), (double)t)
ORREX_GL_WRAP(void, glCopyTexSubImage2D, (GLenum t, GLint l, GLint ox, GLint oy, GLint x, GLint y, GLsizei w, GLsizei h),
              (t, l, ox, oy, x, y, w, h), (double)t, (double)l, (double)ox, (double)oy, (double)x, (double)y,
              (double)w, (double)h)
ORREX_GL_WRAP(void, glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p),
              (x, y, w, h, f, t, p), (double)x, (double)y, (double)w, (double)h)
ORREX_GL_WRAP(EGLBoolean, eglSwapBuffers, (EGLDisplay d, EGLSurface s), (d, s))

extern "C" __eglMustCastToProperFunctionPointerType __real_eglGetProcAddress(const char* name);
// Extension functions are fetched at run time and never pass the linker's wrapping, so the lookup
// itself is intercepted. Names other than the discard call get the library's own address.
extern "C" __eglMustCastToProperFunctionPointerType __wrap_eglGetProcAddress(const char* name)
{
    __eglMustCastToProperFunctionPointerType function = __real_eglGetProcAddress(name);
    // A null result is returned as it is, so an extension the driver lacks still looks absent to
    // the caller.
    if (function != nullptr && std::strcmp(name, "glDiscardFramebufferEXT") == 0)
    {
        // The real address is stored before the replacement is returned, since the caller may use
        // the replacement at once.
        g_RealDiscard = reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(function);
        return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&RecordedDiscardFramebuffer);
    }
    return function;
}
