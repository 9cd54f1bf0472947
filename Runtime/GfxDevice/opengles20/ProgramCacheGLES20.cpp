/*
 * Remembers the last program bound and skips repeated binds, which is correct only while programs
 * are bound through UseProgramGLES20 or the cache is invalidated afterwards.
 */
#include "Runtime/GfxDevice/opengles20/ProgramCacheGLES20.h"

namespace
{
const GLuint kInvalidProgram = (GLuint)-1;
GLuint g_CurrentProgram = kInvalidProgram;
} // namespace

void UseProgramGLES20(GLuint program)
{
    if (program == g_CurrentProgram)
        return;
    glUseProgram(program);
    g_CurrentProgram = program;
}

GLuint GetCurrentProgramGLES20()
{
    return g_CurrentProgram;
}

void InvalidateProgramCacheGLES20()
{
    g_CurrentProgram = kInvalidProgram;
}
