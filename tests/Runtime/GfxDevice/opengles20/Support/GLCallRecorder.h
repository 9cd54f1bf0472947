#pragma once
// A recording layer between the engine and the GL ES 2.0 library, for tests:
// the test executable is linked with --wrap for the state, binding, uniform
// and draw calls below, so every such call from engine code lands here, is
// recorded while recording is on, and is passed on to GL unchanged.
//
// Wrapped: glEnable, glDisable, glBlendFuncSeparate, glBlendEquationSeparate,
// glColorMask, glDepthFunc, glDepthMask, glStencilFunc, glStencilFuncSeparate,
// glStencilOp, glStencilOpSeparate, glStencilMask, glCullFace,
// glPolygonOffset, glFrontFace, glUseProgram, glActiveTexture, glBindTexture,
// glViewport, glScissor, glClear, glDrawArrays, glDrawElements, glUniform1fv
// to glUniform4fv, glUniformMatrix3fv, glUniformMatrix4fv, glTexImage2D
// (target, level, internal format, width, height, format, type),
// glCompressedTexImage2D (target, level, internal format, width, height,
// byte size), glTexParameteri; the framebuffer
// calls glGenFramebuffers, glDeleteFramebuffers, glBindFramebuffer,
// glGenRenderbuffers, glDeleteRenderbuffers, glBindRenderbuffer,
// glRenderbufferStorage, glRenderbufferStorageMultisample,
// glFramebufferRenderbuffer, glFramebufferTexture2D, glBlitFramebuffer,
// glCheckFramebufferStatus, glGenerateMipmap, glCopyTexSubImage2D
// (target, level, x and y offset, x, y, width, height), glReadPixels; eglSwapBuffers; and glDiscardFramebufferEXT, whose entry point
// eglGetProcAddress hands out wrapped.

#include <initializer_list>
#include <string>
#include <vector>

struct RecordedGLCall
{
    std::string name;
    std::vector<double> args; // integers and floats alike; pointers left out
};

// Records a call while recording is on: for wrappers of further entry
// points (the OpenGL ES 1.1 ones are in opengles/Support).
void RecordGLCall(const char* name, std::initializer_list<double> args);

class GLCallRecorder
{
public:
    // Starts recording (clearing what was recorded); stops in the destructor.
    GLCallRecorder();
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    const std::vector<RecordedGLCall>& Calls() const;
    std::vector<std::string> Names() const;
    size_t Count(const std::string& name) const;
    // The calls of that name, in order.
    std::vector<RecordedGLCall> Find(const std::string& name) const;
    void Clear();
};
