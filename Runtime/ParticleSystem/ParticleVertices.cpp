// The quad generators of render modes 0 to 3. Each writes four vertices per
// particle in view space; the texture coordinates come from the particle's
// texture-sheet frame, the tangent channel carries the next frame's.

#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Frames count row by row from the top left, while v grows upwards; u and v name the tile's lower
// left corner. Frame 5 of a 4 by 2 sheet is column 1, row 1, so u = 0.25, v = 0, du = 0.25 and dv
// = 0.5. Neither tile count may be zero, since both are divisors. A frame past the last one is not
// wrapped: its v falls below 0.
void ComputeSheetFrameUV(unsigned frame, int tilesX, int tilesY, float& u, float& v, float& du, float& dv)
{
    const unsigned columns = static_cast<unsigned>(tilesX);
    du = 1.0f / float(tilesX);
    dv = 1.0f / float(tilesY);
    u = float(frame % columns) / float(tilesX);
    v = 1.0f - float(frame / columns + 1) / float(tilesY);
}

namespace
{
// The sheet corners of one particle, in vertex order.
struct QuadCorners
{
    float uv[4][2];
    float next[4][2];
    float blend;
};

// Scales the sheet position by the tile count and splits the result into a whole frame and a
// fraction. On a 4 by 4 sheet, position 0.40625 gives 6.5: uv shows frame 6, next shows frame 7
// and blend is 0.5.
void SheetCorners(const ParticleRenderData& data, const ParticleRenderArrays& arrays, int i, QuadCorners& q)
{
    float frames = arrays.sheetPositions != nullptr
                       ? float(data.tilesX) * float(data.tilesY) * arrays.sheetPositions[i]
                       : 0.0f;
    // Stored tile counts can make more frames than an index holds; a
    // position that is no number shows frame 0.
    frames = frames >= 0.0f ? std::min(frames, 4294967040.0f) : 0.0f;
    // The clamp keeps this cast defined: negative values become 0, and the upper bound is the
    // largest float below 2 to the power 32, which also leaves room for f0 + 1.
    const unsigned f0 = static_cast<unsigned>(frames);
    q.blend = frames - std::floor(frames);
    const unsigned frameOf[2] = {f0, f0 + 1};
    for (int k = 0; k < 2; ++k)
    {
        float u, v, du, dv;
        ComputeSheetFrameUV(frameOf[k], data.tilesX, data.tilesY, u, v, du, dv);
        float(*out)[2] = k == 0 ? q.uv : q.next;
        // Upper left, upper right, lower right, lower left: the same order as the offsets in
        // Billboard, so the two must change together.
        const float corners[4][2] = {{u, v + dv}, {u + du, v + dv}, {u + du, v}, {u, v}};
        for (int c = 0; c < 4; ++c)
        {
            out[c][0] = corners[c][0];
            out[c][1] = corners[c][1];
        }
    }
}

// The largest size allowed at view depth z. The camera looks down negative z, so -z is the
// distance, and the visible width grows in proportion to it. With a far plane 200 wide at distance
// 100 and maxParticleSize 0.5, a particle at z = -10 is limited to 10.
float SizeLimit(const ParticleRenderData& data, float z)
{
    // An orthographic view is equally wide at every depth, so z plays no part.
    if (data.orthographic)
        return data.farPlaneWidth * data.maxParticleSize;
    return -z * data.farPlaneWidth * data.maxParticleSize / data.farClip;
}

void WriteQuad(ParticleVertex* out, const Vector3f corners[4], ColorRGBA32 color, const QuadCorners& q)
{
    for (int c = 0; c < 4; ++c)
    {
        ParticleVertex& v = out[c];
        v.position = corners[c];
        v.normal = Vector3f(0, 0, 1);
        v.color = color;
        v.uv[0] = q.uv[c][0];
        v.uv[1] = q.uv[c][1];
        v.tangent[0] = q.next[c][0];
        v.tangent[1] = q.next[c][1];
        v.tangent[2] = q.blend;
        v.tangent[3] = 0.0f;
    }
}

// World-space simulation draws with the identity, whose multiply changes
// no finite position: it is skipped.
Vector3f WorldPosition(const ParticleRenderData& data, const ParticleArrays& p, int i, bool identity)
{
    return identity ? p.position[i] : data.localToWorld.MultiplyPoint3(p.position[i]);
}

// Offsets the corners within the view plane, so the quad faces the camera. Positive rotation turns
// clockwise on screen: at a quarter turn the upper left corner (-1, 1) moves to (1, 1).
void Billboard(const ParticleRenderData& data, const ParticleArrays& p, const ParticleRenderArrays& arrays, int i,
               bool identity, Vector3f corners[4])
{
    const Vector3f centre = data.viewMatrix.MultiplyPoint3(WorldPosition(data, p, i, identity));
    const float h = std::min(arrays.sizes[i], SizeLimit(data, centre.z)) * 0.5f;
    const float c = std::cos(p.rotation[i]);
    const float s = std::sin(p.rotation[i]);
    const float offsets[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int k = 0; k < 4; ++k)
    {
        const float cx = offsets[k][0], cy = offsets[k][1];
        corners[k] = centre + h * Vector3f(cx * c + cy * s, -cx * s + cy * c, 0.0f);
    }
}

void Stretched(const ParticleRenderData& data, const ParticleArrays& p, const ParticleRenderArrays& arrays, int i,
               bool identity, Vector3f corners[4])
{
    const Vector3f world = WorldPosition(data, p, i, identity);
    const Vector3f velocity = data.localToWorld.MultiplyVector3(p.velocity[i] + p.moduleVelocity[i]) -
                              data.cameraVelocityScale * data.cameraVelocity;
    const float speedSquared = SqrMagnitude(velocity);
    const float size = arrays.sizes[i];
    // The streak's length is velocityScale * speed + lengthScale * size; dividing by the speed
    // makes b a factor for the velocity itself. With speed 4, size 2, velocityScale 0.5 and
    // lengthScale 3, b is 2 and the tail lies 8 behind. Near zero speed b is 0, which avoids the
    // division and lets head and tail coincide.
    const float b = speedSquared > 0.00001f ? data.velocityScale + data.lengthScale * size / std::sqrt(speedSquared)
                                            : 0.0f;
    const Vector3f head = data.viewMatrix.MultiplyPoint3(world);
    const Vector3f tail = data.viewMatrix.MultiplyPoint3(world - b * velocity);
    // Only the width is limited, by the depth of the tail; the length is not.
    const float h = std::min(size, SizeLimit(data, tail.z)) * 0.5f;
    const Vector3f d = head - tail;
    // The camera is the origin of view space, so head is also the view ray. The cross product with
    // the streak gives the sideways direction, of which only x and y are used.
    float ox = head.y * d.z - head.z * d.y;
    float oy = head.z * d.x - head.x * d.z;
    const float length = std::sqrt(ox * ox + oy * oy);
    // The length is zero when the streak has no extent or runs along the view ray; the quad then
    // has no width.
    if (length > 0.0f)
    {
        ox *= h / length;
        oy *= h / length;
    }
    else
    {
        ox = oy = 0.0f;
    }
    // Head, tail, tail, head: the sheet's u axis runs from the head to the tail.
    corners[0] = Vector3f(head.x + ox, head.y + oy, head.z);
    corners[1] = Vector3f(tail.x + ox, tail.y + oy, tail.z);
    corners[2] = Vector3f(tail.x - ox, tail.y - oy, tail.z);
    corners[3] = Vector3f(head.x - ox, head.y - oy, head.z);
}

void Horizontal(const ParticleRenderData& data, const ParticleArrays& p, const ParticleRenderArrays& arrays, int i,
                bool identity, Vector3f corners[4])
{
    const Vector3f world = WorldPosition(data, p, i, identity);
    const float h = std::min(arrays.sizes[i], SizeLimit(data, data.viewMatrix.MultiplyPoint3(world).z)) * 0.5f;
    const float c = h * std::cos(p.rotation[i]);
    const float s = h * std::sin(p.rotation[i]);
    // The corners lie at distance h from the centre in the world's xz plane, so h is half the
    // diagonal. At rotation 0 they sit on the axes; at 45 degrees the edges are parallel to them.
    const float offsets[4][2] = {{-c, s}, {s, c}, {c, -s}, {-s, -c}};
    for (int k = 0; k < 4; ++k)
        corners[k] = data.viewMatrix.MultiplyPoint3(world + Vector3f(offsets[k][0], 0.0f, offsets[k][1]));
}

void Vertical(const ParticleRenderData& data, const ParticleArrays& p, const ParticleRenderArrays& arrays, int i,
              bool identity, const Vector3f& right, Vector3f corners[4])
{
    const Vector3f up(0, 1, 0);
    const Vector3f world = WorldPosition(data, p, i, identity);
    const float h = std::min(arrays.sizes[i], SizeLimit(data, data.viewMatrix.MultiplyPoint3(world).z)) * 0.5f;
    const float c = std::cos(p.rotation[i]);
    const float s = std::sin(p.rotation[i]);
    // Two perpendicular half diagonals in the plane of right and world up; the four corners are
    // the centre plus and minus each.
    const Vector3f a = h * (c * right + s * up);
    const Vector3f b = h * (c * up - s * right);
    const Vector3f world4[4] = {world + a, world + b, world - a, world - b};
    for (int k = 0; k < 4; ++k)
        corners[k] = data.viewMatrix.MultiplyPoint3(world4[k]);
}


// One mode's loop; without sheet positions every particle shows frame 0,
// so its corners are worked out once.
template<class CornersOf>
void WriteQuads(const ParticleVertexJob& job, CornersOf cornersOf)
{
    const ParticleRenderData& data = *job.data;
    const ParticleRenderArrays& arrays = *job.arrays;
    const bool oneFrame = arrays.sheetPositions == nullptr;
    QuadCorners shared;
    // The index is not read here, because sheetPositions is null.
    if (oneFrame)
        SheetCorners(data, arrays, job.first, shared);
    ParticleVertex* out = job.output;
    // Particles are indexed from first, but the output starts at its own beginning: job.output
    // must point at this job's slice, with room for 4 * count vertices.
    for (int i = job.first; i < job.first + job.count; ++i, out += 4)
    {
        Vector3f corners[4];
        cornersOf(i, corners);
        QuadCorners own;
        if (!oneFrame)
            SheetCorners(data, arrays, i, own);
        WriteQuad(out, corners, arrays.colors[i], oneFrame ? shared : own);
    }
}
} // namespace

void GenerateParticleVertices(const ParticleVertexJob& job)
{
    const ParticleRenderData& data = *job.data;
    const ParticleArrays& p = *job.particles;
    const ParticleRenderArrays& arrays = *job.arrays;
    const Matrix4x4f& view = data.viewMatrix;
    // The camera's backward axis in world space, for upright quads.
    const Vector3f back(view.m_Data[2], view.m_Data[6], view.m_Data[10]);
    // Looking straight up or down makes this cross product zero, and the upright quads shrink to
    // lines.
    const Vector3f right = NormalizeSafe(Cross(Vector3f(0, 1, 0), back));
    // A bytewise test: a matrix holding -0 fails it and merely takes the multiply.
    const bool identity =
        std::memcmp(data.localToWorld.m_Data, Matrix4x4f::identity.m_Data, sizeof(data.localToWorld.m_Data)) == 0;
    switch (data.renderMode)
    {
    case kParticleRenderBillboard:
        WriteQuads(job, [&](int i, Vector3f* corners) { Billboard(data, p, arrays, i, identity, corners); });
        break;
    case kParticleRenderStretched:
        WriteQuads(job, [&](int i, Vector3f* corners) { Stretched(data, p, arrays, i, identity, corners); });
        break;
    case kParticleRenderHorizontalBillboard:
        WriteQuads(job, [&](int i, Vector3f* corners) { Horizontal(data, p, arrays, i, identity, corners); });
        break;
    case kParticleRenderVerticalBillboard:
        WriteQuads(job, [&](int i, Vector3f* corners) { Vertical(data, p, arrays, i, identity, right, corners); });
        break;
    // Other modes write nothing and leave the output as it was.
    default:
        break;
    }
}
