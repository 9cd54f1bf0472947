/* The floor of a player's start on this machine: a process that makes the
   player's kind of GL context (OpenGL ES 2 on Mesa's surfaceless platform,
   a 320 x 480 pbuffer), draws one quad, reads a pixel back and exits.
   StartupBench times it beside the empty scene. Exit status 1 when a step
   fails. */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <stdio.h>

/* Positions are already clip coordinates, so the program needs no uniforms. */
static const char* const kVertexShader =
    "attribute vec2 position;\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
/* Full red is what the pixel check at the end looks for. */
static const char* const kFragmentShader =
    "precision mediump float;\n"
    "void main() { gl_FragColor = vec4(1.0, 0.5, 0.25, 1.0); }\n";

static GLuint CompileShader(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    return shader;
}

int main(void)
{
    /* An extension's entry point, so it is looked up at run time. */
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (getPlatformDisplay == NULL)
        return 1;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, NULL, NULL))
        return 1;
    /* The pbuffer and ES 2 bits limit the choice to configs that can back both the surface and the
       context made below. */
    const EGLint configAttributes[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_DEPTH_SIZE, 24, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    /* The call can succeed with no matching config, hence the test of count. */
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return 1;
    /* eglCreateContext makes a context for whichever API is bound at the time. */
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 320, EGL_HEIGHT, 480, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context))
        return 1;

    GLuint program = glCreateProgram();
    glAttachShader(program, CompileShader(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, CompileShader(GL_FRAGMENT_SHADER, kFragmentShader));
    /* A binding takes effect at the next link, so it has to come before glLinkProgram; the vertex
       array below relies on location 0. */
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    glUseProgram(program);
    /* Corners in strip order. On the 320 x 480 surface, -0.5 to 0.5 spans x 80 to 240 and y 120 to
       360. */
    const GLfloat quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    /* With no buffer bound this is a pointer to client memory, read at the draw, so quad must
       still be alive then. */
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    unsigned char pixel[4] = {0, 0, 0, 0};
    /* The centre pixel, well inside the quad. Reading it back waits for the drawing to finish, so
       the process's time includes it. */
    glReadPixels(160, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    eglSwapBuffers(display, surface);

    /* Objects that are still current are destroyed only once released, so the context is unbound
       first. */
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    eglTerminate(display);
    /* The clear leaves red at 0 and the quad writes 255, so this value tells whether the draw
       reached the surface. */
    if (pixel[0] != 255)
    {
        fprintf(stderr, "the quad was not drawn (red %d)\n", pixel[0]);
        return 1;
    }
    return 0;
}
