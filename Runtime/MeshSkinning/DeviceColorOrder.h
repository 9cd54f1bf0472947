#pragma once
// The order in which the graphics device wants vertex colours. A device that
// asks for its own order (GraphicsCaps::needsToSwizzleVertexColors) gets the
// mesh's colours converted in place; on both GL ES devices the order is the
// standard r, g, b, a, and the converters copy the colour unchanged.

#include "Runtime/Math/Color.h"

inline ColorRGBA32 ToDeviceColorOrder(ColorRGBA32 color)
{
    return color;
}

inline ColorRGBA32 FromDeviceColorOrder(ColorRGBA32 color)
{
    return color;
}
