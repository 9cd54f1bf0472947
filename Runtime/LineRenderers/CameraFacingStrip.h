#pragma once
// Camera-facing strips: a polyline turned into a flat ribbon in camera space,
// two vertices a point pushed apart across the line, written as one
// triangle strip for the line and trail renderers. The packed-colour helpers
// beside it serve the particle renderers too.

#include "Runtime/Geometry/BoundsMinMax.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// One strip vertex, 24 bytes: the channels position, colour and uv0.
struct StripVertex
{
    Vector3f position; // camera space
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(StripVertex) == 24, "strip vertices are 24 bytes");

// Position, colour and the first texture coordinate.
constexpr uint32_t kStripVertexChannels = 13;

// Five colours from the head (0) to the tail (4) of a trail; stored as
// "Gradient" with "m_Color[0]" ... "m_Color[4]".
struct StripGradient
{
    ColorRGBA32 m_Color[5];

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Gradient"; }
};

// What the builder reads and writes. The stored form keeps only the widths
// and the two colours.
struct LineParameters
{
    StripVertex* output = nullptr;
    BoundsMinMax* bounds = nullptr;
    const StripGradient* gradient = nullptr; // set: colours from it, else start to end
    ColorRGBA32 m_StartColor;
    ColorRGBA32 m_EndColor;
    Matrix4x4f viewMatrix = Matrix4x4f::identity; // world to camera
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "LineParameters"; }
};

// Writes 2 * count vertices to parameters.output and adds every point to
// parameters.bounds. [Limit: count >= 2]
void BuildCameraFacingStrip(const LineParameters& parameters, const Vector3f* points, int count);

// Half of the width across the line at camera-space point c with tangent d:
// (c.y d.z - c.z d.y, c.z d.x - c.x d.z) normalised, times halfWidth. A line
// on the line of sight gets no offset.
Vector2f StripOffset(const Vector3f& c, const Vector3f& d, float halfWidth);

// The colour at position (0..262143 over the gradient): colours k and k + 1
// mixed by the next eight bits, k = position >> 16.
ColorRGBA32 SampleGradient5(const StripGradient& gradient, uint32_t position);

class ChannelAssigns;
class MaterialPropertyBlock;

// The points of one strip draw, 16-byte aligned: on the stack while
// count * 12 + 15 is below 2000 bytes, else from the temporary allocator.
class StripPointArray
{
public:
    explicit StripPointArray(int count);
    ~StripPointArray();
    StripPointArray(const StripPointArray&) = delete;
    StripPointArray& operator=(const StripPointArray&) = delete;
    Vector3f* Data() { return m_Points; }

private:
    alignas(16) unsigned char m_Stack[2000];
    Vector3f* m_Points;
    bool m_OnHeap;
};

struct DrawStripRequest
{
    const Vector3f* points;
    int count; // [Limit: >= 2]
    LineParameters* parameters; // output and view matrix are set by the draw
    const MaterialPropertyBlock* customProperties; // null for none
};
// Builds the strip into a dynamic-buffer chunk of 2 * count vertices and
// draws it as 2 * count - 2 strip triangles with the view set to identity
// (the vertices are in camera space), handing the renderer's property block
// to the device first. False, with nothing drawn, when no chunk can be had.
bool DrawCameraFacingStrip(DrawStripRequest& request, const Matrix4x4f& worldToCamera,
                           const ChannelAssigns& channels);

template<class TransferFunction>
void StripGradient::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(m_Color[i], kNames[i]);
}

template<class TransferFunction>
void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(startWidth, "startWidth", 0x800);
    transfer.Transfer(endWidth, "endWidth", 0x800);
    transfer.Transfer(m_StartColor, "m_StartColor", 0x800);
    transfer.Transfer(m_EndColor, "m_EndColor", 0x800);
}
