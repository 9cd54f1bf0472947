#pragma once
// Capability probe of the OpenGL ES 1.1 device: fills gGraphicsCaps from the
// current context. Runs once, just before the device is made.

void ProbeCapsGLES11();
