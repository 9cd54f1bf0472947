/*
 * Builds a polyline into a camera-space ribbon and draws it. DrawCameraFacingStrip locks a vertex
 * chunk, points the line parameters at it, has BuildCameraFacingStrip fill it, then unlocks and
 * draws with an identity view before restoring the old one.
 */
#include "Runtime/LineRenderers/CameraFacingStrip.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cmath>

namespace
{
ColorRGBA32 MixStartToEnd(const ColorRGBA32& start, const ColorRGBA32& end, float t)
{
    ColorRGBAf a, b;
    a.SetFromBytes(start);
    b.SetFromBytes(end);
    return ColorRGBA32(ColorRGBAf(a.r * (1.0f - t) + b.r * t, a.g * (1.0f - t) + b.g * t,
                                  a.b * (1.0f - t) + b.b * t, a.a * (1.0f - t) + b.a * t));
}
} // namespace

// The offset is the x and y of the cross product c x d. For c = (0, 0, -5), d = (-1, 0, 0) and
// half width 0.5, o is (0, 5) and scales to (0, 0.5).
Vector2f StripOffset(const Vector3f& c, const Vector3f& d, float halfWidth)
{
    Vector2f o(c.y * d.z - c.z * d.y, c.z * d.x - c.x * d.z);
    const float sqrLength = o.x * o.x + o.y * o.y;
    // Returning the zero vector here avoids a division by zero.
    if (sqrLength == 0.0f)
        return o;
    const float scale = halfWidth / std::sqrt(sqrLength);
    return Vector2f(o.x * scale, o.y * scale);
}

// The largest position, 262143, gives k = 3 and fraction 255, so k + 1 stays within the five
// colours; 262144 would read past them.
ColorRGBA32 SampleGradient5(const StripGradient& gradient, uint32_t position)
{
    const uint32_t k = position >> 16;
    const int fraction = static_cast<int>((position >> 8) & 255);
    return ColorRGBA32::LerpBytes(gradient.m_Color[k], gradient.m_Color[k + 1], fraction);
}

void BuildCameraFacingStrip(const LineParameters& parameters, const Vector3f* points, int count)
{
    const Matrix4x4f& view = parameters.viewMatrix;
    StripVertex* out = parameters.output;
    Vector3f d = view.MultiplyPoint3(points[0]) - view.MultiplyPoint3(points[1]);
    const float last = static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i)
    {
        // Runs from 0 at the first point to 1 at the last; a single point would divide 0 by 0.
        const float t = static_cast<float>(i) / last;
        const Vector3f c = view.MultiplyPoint3(points[i]);
        // The last point has no successor and keeps the tangent of the segment before it.
        if (i + 1 < count)
            d = c - view.MultiplyPoint3(points[i + 1]);
        const float halfWidth = (t * parameters.endWidth + (1.0f - t) * parameters.startWidth) * 0.5f;
        const Vector2f o = StripOffset(c, d, halfWidth);
        const ColorRGBA32 color =
            parameters.gradient != nullptr
                ? SampleGradient5(*parameters.gradient, static_cast<uint32_t>(t * 262143.0f))
                : MixStartToEnd(parameters.m_StartColor, parameters.m_EndColor, t);
        out[0].position = Vector3f(c.x - o.x, c.y - o.y, c.z);
        out[0].color = color;
        out[0].uv = Vector2f(t, 1.0f);
        out[1].position = Vector3f(c.x + o.x, c.y + o.y, c.z);
        out[1].color = color;
        out[1].uv = Vector2f(t, 0.0f);
        out += 2;
        // Bounds grow by the points as given, before the view transform and without the line's
        // width.
        if (parameters.bounds != nullptr)
            parameters.bounds->Encapsulate(points[i]);
    }
    if (parameters.bounds != nullptr)
        parameters.bounds->Encapsulate(points[count - 1]);
}

StripPointArray::StripPointArray(int count) : m_Points(nullptr), m_OnHeap(false)
{
    const size_t bytes = static_cast<size_t>(count) * sizeof(Vector3f);
    // 165 points need 1980 + 15 = 1995 bytes and stay on the stack; 166 need 2007 and go to the
    // heap.
    m_OnHeap = bytes + 15 >= sizeof(m_Stack);
    m_Points = m_OnHeap ? static_cast<Vector3f*>(ORREX_MALLOC(kMemRendererTemp, bytes))
                        : reinterpret_cast<Vector3f*>(m_Stack);
}

StripPointArray::~StripPointArray()
{
    if (m_OnHeap)
        ORREX_FREE(kMemRendererTemp, m_Points);
}

bool DrawCameraFacingStrip(DrawStripRequest& request, const Matrix4x4f& worldToCamera, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t vertexCount = static_cast<uint32_t>(request.count) * 2;
    void* vertices = nullptr;
    // Fails before any device state has changed, so nothing needs restoring.
    if (!vbo.LockChunk(kStripVertexChannels, vertexCount, 0, kChunkTriangleStrip, &vertices, nullptr))
        return false;
    LineParameters& parameters = *request.parameters;
    parameters.output = static_cast<StripVertex*>(vertices);
    parameters.viewMatrix = worldToCamera;
    BuildCameraFacingStrip(parameters, request.points, request.count);
    vbo.UnlockChunk(vertexCount, 0);

    // The vertices are in camera space already.
    const Matrix4x4f savedView = device.GetViewMatrix();
    device.SetViewMatrix(Matrix4x4f::identity);
    if (request.customProperties != nullptr)
        device.SetMaterialProperties(*request.customProperties);
    // Four points make 8 vertices and so 6 triangles.
    vbo.DrawChunk(channels, vertexCount - 2);
    device.SetViewMatrix(savedView);
    return true;
}
