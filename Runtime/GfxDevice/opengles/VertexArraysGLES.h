#pragma once
// The fixed client arrays of the OpenGL ES 1.1 vertex buffers: vertex,
// colour, normal and one texture-coordinate array per unit.

#include "Runtime/GfxDevice/VertexArrayStateGLES.h"

VertexArrayStateGLES& ClientArraysGLES();
