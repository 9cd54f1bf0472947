#pragma once
// The device's cache of the bound GL program: glUseProgram runs only when
// the program changes. The GLSL programs bind through it while they are
// built and before draws; the device invalidates it with its state. Main
// thread only.

#include <GLES2/gl2.h>

void UseProgramGLES20(GLuint program);
// The cached program; -1 (as GLuint) after invalidation.
GLuint GetCurrentProgramGLES20();
// The next UseProgramGLES20 calls GL whatever the program.
void InvalidateProgramCacheGLES20();
