#pragma once
// Small vertex data for drawing tests on the 480 x 320 drawable.

#include "Runtime/GfxDevice/VBO.h"

#include <cstring>

// A triangle around the centre of the drawable, channels in separate arrays.
struct TriangleMesh
{
    float positions[9] = {-0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.0f, 0.5f, 0.5f};
    float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    unsigned char colors[12] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    uint16_t indices[3] = {0, 1, 2};

    VertexBufferData Vertices(uint32_t channels = kShaderChannelMaskVertex) const
    {
        VertexBufferData data;
        std::memset(&data, 0, sizeof(data));
        if (channels & kShaderChannelMaskVertex)
            data.channelData[kShaderChannelVertex] = (void*)positions;
        if (channels & kShaderChannelMaskNormal)
            data.channelData[kShaderChannelNormal] = (void*)normals;
        if (channels & kShaderChannelMaskColor)
            data.channelData[kShaderChannelColor] = (void*)colors;
        data.vertexSize = 0; // each channel packed with its own size
        data.vertexCount = 3;
        return data;
    }
    IndexBufferData Indices() const { return {(void*)indices, 2, 3}; }
};

struct PositionVertex
{
    float x, y, z;
};

// Quad corners in the order the quad index pattern expects.
inline void WriteQuad(PositionVertex* v, float x0, float y0, float x1, float y1)
{
    v[0] = {x0, y0, 0.5f};
    v[1] = {x0, y1, 0.5f};
    v[2] = {x1, y1, 0.5f};
    v[3] = {x1, y0, 0.5f};
}
