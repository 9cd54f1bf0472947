// The OpenGL ES 1.1 entry points the GL-call recorder also watches in the
// tests of the 1.1 device: the texture environment, lights, material,
// alpha test, blending, matrices, colour and fog (the shared entry points
// such as glEnable are wrapped by the recorder itself).

#include "opengles20/Support/GLCallRecorder.h"

#include <GLES/gl.h>

#define ORREX_GL_WRAP(ret, name, params, args, ...) \
    extern "C" ret __real_##name params;            \
    extern "C" ret __wrap_##name params             \
    {                                               \
        RecordGLCall(#name, {__VA_ARGS__});         \
        return __real_##name args;                  \
    }

ORREX_GL_WRAP(void, glTexEnvi, (GLenum t, GLenum n, GLint v), (t, n, v), (double)t, (double)n, (double)v)
ORREX_GL_WRAP(void, glTexEnvf, (GLenum t, GLenum n, GLfloat v), (t, n, v), (double)t, (double)n, (double)v)
ORREX_GL_WRAP(void, glTexEnvfv, (GLenum t, GLenum n, const GLfloat* v), (t, n, v), (double)t, (double)n, (double)v[0],
              (double)v[1], (double)v[2], (double)v[3])
ORREX_GL_WRAP(void, glLightf, (GLenum l, GLenum n, GLfloat v), (l, n, v), (double)l, (double)n, (double)v)
ORREX_GL_WRAP(void, glLightfv, (GLenum l, GLenum n, const GLfloat* v), (l, n, v), (double)l, (double)n, (double)v[0])
ORREX_GL_WRAP(void, glMaterialf, (GLenum f, GLenum n, GLfloat v), (f, n, v), (double)f, (double)n, (double)v)
ORREX_GL_WRAP(void, glMaterialfv, (GLenum f, GLenum n, const GLfloat* v), (f, n, v), (double)f, (double)n,
              (double)v[0], (double)v[1], (double)v[2], (double)v[3])
ORREX_GL_WRAP(void, glAlphaFunc, (GLenum f, GLfloat r), (f, r), (double)f, (double)r)
ORREX_GL_WRAP(void, glBlendFunc, (GLenum s, GLenum d), (s, d), (double)s, (double)d)
ORREX_GL_WRAP(void, glMatrixMode, (GLenum m), (m), (double)m)
ORREX_GL_WRAP(void, glLoadMatrixf, (const GLfloat* m), (m), (double)m[0])
ORREX_GL_WRAP(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), (double)r, (double)g,
              (double)b, (double)a)
ORREX_GL_WRAP(void, glFogf, (GLenum n, GLfloat v), (n, v), (double)n, (double)v)
ORREX_GL_WRAP(void, glFogfv, (GLenum n, const GLfloat* v), (n, v), (double)n, (double)v[0])
