#pragma once
// Generic vertex attributes of the OpenGL ES 2.0 vertex buffers, at fixed
// locations: 0 position, 1 colour, 2 normal, 3 + unit texture coordinates;
// locations beyond the context's attribute count are left alone.

#include "Runtime/GfxDevice/VertexArrayStateGLES.h"

#include <cstdint>

// The fixed attribute locations.
enum VertexAttributeGLES20
{
    kAttribPosition = 0,
    kAttribColor = 1,
    kAttribNormal = 2,
    kAttribTexCoord0 = 3, // + unit
};

VertexArrayStateGLES& AttributeArraysGLES20();

// Whether the vertex data of the coming draw feeds the colour input from a
// colour channel; the device's fixed-function programs read it. The buffers
// set it before each draw, the device resets it to true with its state.
void SetVertexColorPresentGLES20(bool present);
bool IsVertexColorPresentGLES20();
