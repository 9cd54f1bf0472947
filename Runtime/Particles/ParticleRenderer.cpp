/*
 * Turns a legacy emitter's particles into view-space quads on the CPU and draws them as one
 * dynamic vertex chunk. UpdateSceneRegistration shows the renderer while the emitter has
 * particles, and UpdateTransformInfo derives its boxes from the emitter's bounds. Render gathers a
 * draw's shared values in a DrawSetup, sorts if asked, then passes each particle through one
 * corner builder and WriteQuad. The sprite-sheet table is filled by BuildUVFrames or SetUVFrames,
 * and an empty table means the whole texture. Sorting reorders the emitter's own array and uses
 * one static scratch array, so calls must not overlap.
 */
#include "Runtime/Particles/ParticleRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cmath>
#include <utility>

IMPLEMENT_CLASS(ParticleRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

namespace
{
// The largest frame table built from tile counts.
const int64_t kMaxUVFrames = 65536;

// Half the diagonal of a unit quad.
const float kHalfDiagonal = 0.70710677f;

// Scratch depths kept between sorts, so a sort need not allocate a new array each time. The
// contents are stale on entry and the caller must size and fill them.
dynamic_array<float>& SortDepths()
{
    static dynamic_array<float> depths(kMemParticles);
    return depths;
}

// One draw's shared values.
struct DrawSetup
{
    // Takes particle positions from the space they are simulated in, world or emitter local,
    // straight to view space.
    Matrix4x4f modelView;
    Vector3f cameraVelocity;
    // The quad's two edge directions for Flat, in the particles' own space rather than view space.
    Vector3f axisA, axisB;
    float limitSlope;  // perspective: the limit per unit of depth
    float limitConst;  // orthographic: the fixed limit
    bool orthographic;
    float cameraVelocityScale;
    float lengthScale;
    float velocityScale;
    // Borrowed from m_UVFrames, so the table must not change while a draw is being built.
    const Rectf* frames;
    unsigned frameCount;
    float totalFrames;
};

// The largest quad edge allowed at view-space depth z. The view looks down negative z, so -z is
// the distance ahead: with a slope of 0.5, a particle at z = -10 is held to 5 units.
float SizeLimit(const DrawSetup& setup, float z)
{
    return setup.orthographic ? setup.limitConst : -z * setup.limitSlope;
}

// The stretch direction and its length factor.
Vector3f StretchVelocity(const DrawSetup& setup, const Particle& p, float& length)
{
    // Scaling v by length gives a stretch of lengthScale * size along the direction plus
    // velocityScale * v. With speed 4, size 1, lengthScale 2 and velocityScale 0.5, length is 2 /
    // 4 + 0.5 = 1, so the streak is 4 units long: 2 from the size and 2 from the speed.
    const Vector3f v = p.velocity - setup.cameraVelocity * setup.cameraVelocityScale;
    const float speedSquared = SqrMagnitude(v);
    // A nearly still particle has no usable direction; length 0 puts both ends of the streak at
    // the particle instead of dividing by almost zero.
    length = speedSquared > 0.00001f ? setup.lengthScale * p.size * FastInvSqrt(speedSquared) + setup.velocityScale
                                     : 0.0f;
    return v;
}

// Only the centre goes through the matrix. The offsets are added in view space afterwards, which
// is what keeps the quad parallel to the screen whatever way the emitter or camera is turned.
void Billboard(const DrawSetup& setup, const Particle& p, bool rotating, Vector3f corners[4])
{
    const Vector3f centre = setup.modelView.MultiplyPoint3(p.position);
    const float h = std::min(p.size, SizeLimit(setup, centre.z)) * 0.5f;
    const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    const float c = rotating ? std::cos(p.rotation) : 1.0f;
    const float s = rotating ? std::sin(p.rotation) : 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const float ox = offsets[k][0], oy = offsets[k][1];
        // A positive angle turns the quad clockwise on screen: at a quarter turn, c = 0 and s = 1,
        // the corner (-h, h) lands on (h, h).
        corners[k] = centre + Vector3f(ox * c + oy * s, -ox * s + oy * c, 0.0f);
    }
}

// Lays the quad out along axisA and axisB in the particles' space and transforms each corner, so
// unlike Billboard it keeps its orientation in the scene and is seen in perspective.
void Flat(const DrawSetup& setup, const Particle& p, bool rotating, Vector3f corners[4])
{
    // The limit is taken at the farthest depth a corner could reach, not at the centre. A particle
    // of size 2 at z = -10 uses about -11.41, which gives a slightly larger limit in perspective.
    const float depth = setup.modelView.MultiplyPoint3(p.position).z - kHalfDiagonal * p.size;
    const float h = std::min(p.size, SizeLimit(setup, depth)) * 0.5f;
    const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    const float c = rotating ? std::cos(p.rotation) : 1.0f;
    const float s = rotating ? std::sin(p.rotation) : 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const float ox = offsets[k][0], oy = offsets[k][1];
        const Vector3f q = p.position + (ox * c - oy * s) * setup.axisA + (ox * s + oy * c) * setup.axisB;
        corners[k] = setup.modelView.MultiplyPoint3(q);
    }
}

// Builds a streak from the particle back against its velocity. Corners 0 and 3 are at the head and
// 1 and 2 at the tail, so u runs from head to tail.
void Trailing(const DrawSetup& setup, const Particle& p, Vector3f corners[4])
{
    float length;
    const Vector3f v = StretchVelocity(setup, p, length);
    const Vector3f head = setup.modelView.MultiplyPoint3(p.position);
    const Vector3f tail = setup.modelView.MultiplyPoint3(p.position - v * length);
    const float h = std::min(p.size, SizeLimit(setup, tail.z)) * 0.5f;
    // The eye is the origin of view space, so head x d is perpendicular to the plane through the
    // eye and the streak. Its x and y therefore point sideways from the streak as it appears in
    // perspective.
    const Vector3f d = head - tail;
    // The side offset: x and y of head x d, unit length in 2D, times h.
    float ox = head.y * d.z - head.z * d.y;
    float oy = head.z * d.x - head.x * d.z;
    // The length is zero when the streak has no length or points straight at the eye. The offsets
    // then become zero and the quad collapses, rather than filling with NaN.
    const float side = std::sqrt(ox * ox + oy * oy);
    ox = side > 0.0f ? ox * h / side : 0.0f;
    oy = side > 0.0f ? oy * h / side : 0.0f;
    corners[0] = Vector3f(head.x + ox, head.y + oy, head.z);
    corners[1] = Vector3f(tail.x + ox, tail.y + oy, tail.z);
    corners[2] = Vector3f(tail.x - ox, tail.y - oy, tail.z);
    corners[3] = Vector3f(head.x - ox, head.y - oy, head.z);
}

// Builds a streak from the particle forward along its velocity. The width is set at right angles
// to the streak's x and y in view space, without the eye-based cross product that Trailing uses.
void Leading(const DrawSetup& setup, const Particle& p, Vector3f corners[4])
{
    float length;
    const Vector3f v = StretchVelocity(setup, p, length);
    const Vector3f head = setup.modelView.MultiplyPoint3(p.position);
    const Vector3f tip = setup.modelView.MultiplyPoint3(p.position + v * length);
    float dx = tip.x - head.x, dy = tip.y - head.y;
    // Seen end on: laid along the screen's x axis.
    if (dx * dx + dy * dy < 0.00001f)
    {
        dx = 1.0f;
        dy = 0.0f;
    }
    // Dividing by the length here normalises the direction and applies the half width together.
    // For dx = 3, dy = 4 and a half width of 1, h is 0.2 and the offset is (-0.8, 0.6), one unit
    // long.
    const float h = std::min(p.size, SizeLimit(setup, tip.z)) * 0.5f / std::sqrt(dx * dx + dy * dy);
    const float nx = -dy * h, ny = dx * h;
    corners[0] = Vector3f(head.x + nx, head.y + ny, head.z);
    corners[1] = Vector3f(tip.x + nx, tip.y + ny, tip.z);
    corners[2] = Vector3f(tip.x - nx, tip.y - ny, tip.z);
    corners[3] = Vector3f(head.x - nx, head.y - ny, head.z);
}

// Fills four vertices in the corner order of the builders: (0, 1), (1, 1), (1, 0), (0, 0) in
// texture space. With a frame table, those corners are replaced by the ones of the rectangle
// chosen by age.
void WriteQuad(const DrawSetup& setup, const Particle& p, const Vector3f corners[4], LegacyParticleVertex* out)
{
    float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    if (setup.frameCount > 0)
    {
        float t = p.energy / p.startEnergy;
        // Energy counts down, so t is the share of life left. The test is written so that a NaN
        // from 0 / 0 also becomes 0.
        t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
        // Unchecked stored cycles can make the position negative or huge.
        float position = (1.0f - t) * setup.totalFrames;
        // The upper bound is the largest float below 2^32, so the cast to unsigned stays defined;
        // NaN falls to 0.
        position = position > 0.0f ? std::min(position, 4294967040.0f) : 0.0f;
        // The modulo repeats the sheet for more than one cycle. With 4 frames and 2 cycles,
        // totalFrames is 8; a particle with a quarter of its life left is at position 6 and shows
        // frame 2.
        const Rectf& r = setup.frames[static_cast<unsigned>(position) % setup.frameCount];
        const float framed[4][2] = {{r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y},
                                    {r.x, r.y}};
        std::copy(&framed[0][0], &framed[0][0] + 8, &uv[0][0]);
    }
    for (int k = 0; k < 4; ++k)
    {
        out[k].position = corners[k];
        out[k].normal = Vector3f(0, 0, 1);
        out[k].color = p.color;
        out[k].uv[0] = uv[k][0];
        out[k].uv[1] = uv[k][1];
    }
}
} // namespace

// Ascending view z means the farthest particle comes first, giving back-to-front drawing. Depths
// are computed once and swapped together with their particles, so the two arrays must stay in
// step.
void SortLegacyParticlesByDepth(const Matrix4x4f& matrix, ParticleArray& particles)
{
    const size_t n = particles.size();
    dynamic_array<float>& depth = SortDepths();
    depth.resize_uninitialized(n);
    // The third row of the column-major matrix. Its translation is left out because it adds the
    // same amount to each depth and can't change the order.
    const Vector3f row(matrix.m_Data[2], matrix.m_Data[6], matrix.m_Data[10]);
    for (size_t i = 0; i < n; ++i)
        depth[i] = Dot(row, particles[i].position);
    size_t i = 0;
    // Writing i + 1 < n rather than i < n - 1 keeps an empty array from wrapping the unsigned
    // size.
    while (i + 1 < n)
    {
        // Strictly greater, so equal depths keep their order and are not swapped back and forth
        // forever.
        if (depth[i] > depth[i + 1])
        {
            std::swap(depth[i], depth[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            // Steps back to compare the moved particle with its new neighbour. Depths 3, 1, 2
            // become 1, 3, 2 and then 1, 2, 3. After a swap at index 0 nothing lies before it, so
            // the walk goes on at 1.
            i = i == 0 ? 1 : i - 1;
        }
        else
        {
            ++i;
        }
    }
}

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticle, label, mode), m_CameraVelocityScale(0.0f), m_StretchParticles(kLegacyBillboard),
      m_LengthScale(2.0f), m_VelocityScale(0.0f), m_MaxParticleSize(0.25f), m_UVFrames(label)
{
    // Stays hidden until UpdateSceneRegistration finds live particles.
    SetVisible(false);
}

ParticleRenderer::~ParticleRenderer()
{
}

// Repeats the constructor's defaults, so a changed default has to be changed in both.
void ParticleRenderer::Reset()
{
    Super::Reset();
    m_CameraVelocityScale = 0.0f;
    m_StretchParticles = kLegacyBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The negated test also catches NaN, which a plain <= 0 would let through. A limit of 0
    // shrinks the quads to nothing.
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    if (m_UVAnimation.xTile < 2)
        m_UVAnimation.xTile = 1;
    if (m_UVAnimation.yTile < 2)
        m_UVAnimation.yTile = 1;
    if (!(m_UVAnimation.cycles > 0.0f))
        m_UVAnimation.cycles = 0.0f;
}

void ParticleRenderer::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // The table itself is not serialized, only the tile counts and cycles, so it has to be rebuilt
    // after loading. Rectangles given to SetUVFrames do not survive a load.
    BuildUVFrames();
}

void ParticleRenderer::BuildUVFrames()
{
    // Both counts are used as divisors below, so they are raised to at least 1 here as well.
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    // Multiplied in 64 bits, since two large stored counts would overflow an int before the limit
    // could be tested.
    const int64_t count = int64_t(m_UVAnimation.xTile) * int64_t(m_UVAnimation.yTile);
    // The old table is dropped before the early returns, which leaves it empty for a single tile
    // or an oversized sheet.
    m_UVFrames.clear_and_free();
    if (count == 1)
        return;
    // Stored tile counts can ask for billions of frames: beyond a 256 x 256
    // sheet the whole texture is shown.
    if (count > kMaxUVFrames)
    {
        ErrorString(FormatString("A particle sheet of %d x %d tiles is too large; the whole texture is used",
                                 m_UVAnimation.xTile, m_UVAnimation.yTile));
        return;
    }
    m_UVFrames.resize_uninitialized(size_t(count));
    const float columns = float(m_UVAnimation.xTile), rows = float(m_UVAnimation.yTile);
    for (int i = 0; i < int(count); ++i)
    {
        const int row = i / m_UVAnimation.xTile;
        const int column = i - row * m_UVAnimation.xTile;
        // Frames run left to right from the top row, while v grows upwards, hence the 1 - (row +
        // 1) / rows. On a sheet of 4 x 2, frame 5 is row 1, column 1: x = 0.25, y = 0, width 0.25,
        // height 0.5.
        m_UVFrames[size_t(i)] = Rectf(float(column) / columns, 1.0f - float(row + 1) / rows, 1.0f / columns,
                                      1.0f / rows);
    }
}

void ParticleRenderer::SetUVAnimationXTile(int tiles)
{
    // Clamped before the comparison, so passing 0 to a one-column sheet counts as no change. An
    // unchanged count returns early and leaves a table from SetUVFrames in place.
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.xTile)
        return;
    m_UVAnimation.xTile = tiles;
    BuildUVFrames();
}

void ParticleRenderer::SetUVAnimationYTile(int tiles)
{
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.yTile)
        return;
    m_UVAnimation.yTile = tiles;
    BuildUVFrames();
}

void ParticleRenderer::SetUVAnimationCycles(float cycles)
{
    // No rebuild is needed: cycles do not shape the table and are read in Render when totalFrames
    // is worked out.
    m_UVAnimation.cycles = cycles < 0.0f ? 0.0f : cycles;
}

void ParticleRenderer::SetUVFrames(const Rectf* rects, int count)
{
    // Bad input clears the table, which brings back the whole texture. The size is computed in 64
    // bits so that a table over 4 GB is refused rather than wrapped.
    if (count <= 0 || rects == nullptr || uint64_t(count) * sizeof(Rectf) > uint64_t(UINT32_MAX))
    {
        m_UVFrames.clear_and_free();
        return;
    }
    m_UVFrames.assign(rects, rects + count);
}

// Looked up on each call and not cached, so an added or removed emitter is noticed. Callers must
// handle null.
ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<ParticleEmitter*>(gameObject->QueryComponent(ClassID::ParticleEmitter))
                                 : nullptr;
}

void ParticleRenderer::UpdateSceneRegistration()
{
    if (const ParticleEmitter* emitter = GetEmitter())
    {
        const bool hasParticles = emitter->GetParticleCount() > 0;
        // Particles move between frames, so the boxes are marked stale on each pass that has any;
        // an empty emitter is hidden and needs no new boxes.
        SetVisible(hasParticles);
        if (hasParticles)
            MarkBoundsChanged();
    }
    else
    {
        SetInUpdateList(false);
    }
    Super::UpdateSceneRegistration();
}

void ParticleRenderer::UpdateTransformInfo()
{
    const Transform* transform = GetRenderingTransform();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        // Particle matrices are taken without scale in Render, so no scale needs undoing.
        info.invScale = 1.0f;
        info.worldMatrix = transform != nullptr ? transform->GetLocalToWorldMatrixAndType(info.transformType)
                                                : Matrix4x4f::identity;
    }
    if (!m_BoundsDirty)
        return;
    const ParticleEmitter* emitter = GetEmitter();
    // With no emitter or no valid bounds, both boxes become zero rather than keeping old values.
    if (emitter == nullptr || !emitter->GetInfo().bounds.IsValid())
    {
        info.worldAABB = AABB::zero;
        info.localAABB = AABB::zero;
        return;
    }
    const ParticleEmitterInfo& emitterInfo = emitter->GetInfo();
    // A copy, so the growth below doesn't leak into the emitter's own bounds.
    BoundsMinMax box = emitterInfo.bounds;
    if (m_StretchParticles == kLegacyStretchedTrailing)
        for (const Particle& p : emitter->GetParticleArray())
        {
            // The emitter's bounds don't include the tails. This adds each tail end with the
            // formula of StretchVelocity, leaving out the camera's velocity.
            const float speedSquared = SqrMagnitude(p.velocity);
            if (speedSquared > 0.00001f)
                box.Encapsulate(p.position -
                                p.velocity * (m_VelocityScale + m_LengthScale * p.size / std::sqrt(speedSquared)));
        }
    // A rotated quad's corner can reach half a diagonal from its centre: about 1.41 units for a
    // largest size of 2.
    const float grow = emitterInfo.maxParticleSize * kHalfDiagonal;
    box.m_Min -= Vector3f(grow, grow, grow);
    box.m_Max += Vector3f(grow, grow, grow);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
    // The box is in the space the particles are simulated in, so the other one is derived from it.
    // Position and rotation alone are used, to match the unscaled matrix in Render.
    if (emitterInfo.useWorldSpace)
    {
        info.worldAABB = box.ToAABB();
        InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
    }
    else
    {
        info.localAABB = box.ToAABB();
        TransformAABBByPositionRotation(info.localAABB, position, rotation, info.worldAABB);
    }
}

void ParticleRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticleCount() == 0)
        return;
    // Arrangements outside 0 to 5 have no geometry.
    if (m_StretchParticles < kLegacyBillboard || m_StretchParticles > kLegacyVertical)
        return;
    ParticleArray& particles = emitter->GetParticleArray();
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();

    DrawSetup setup;
    setup.axisA = Vector3f(1, 0, 0);
    setup.axisB = Vector3f(0, 0, 1);
    if (m_StretchParticles == kLegacyVertical)
    {
        const Transform* cameraTransform =
            camera != nullptr && camera->GetGameObjectPtr() != nullptr
                ? camera->GetGameObjectPtr()->GetTransformComponent()
                : nullptr;
        const Vector3f forward = cameraTransform != nullptr
                                     ? RotateVector(cameraTransform->GetRotation(), Vector3f(0, 0, 1))
                                     : Vector3f(0, 0, 1);
        // Vertical quads stand on the world's up axis and turn about it to follow the camera. For
        // a camera looking along (0, 0, 1), axisA is (1, 0, 0).
        setup.axisB = Vector3f(0, 1, 0);
        setup.axisA = NormalizeSafe(Cross(setup.axisB, forward));
    }
    const Vector3f cameraVelocity = camera != nullptr ? camera->GetVelocity() : Vector3f(0, 0, 0);
    const Orrex::GameObject* gameObject = emitter->GetGameObjectPtr();
    const Transform* emitterTransform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    if (emitter->GetInfo().useWorldSpace || emitterTransform == nullptr)
    {
        setup.modelView = view;
        setup.cameraVelocity = cameraVelocity;
    }
    else
    {
        // Scale is left out, so particle sizes and distances stay as the emitter stores them.
        const Matrix4x4f model = emitterTransform->GetLocalToWorldMatrixNoScale();
        MultiplyMatrices4x4(&view, &model, &setup.modelView);
        // Particle velocities are local here, so the camera's velocity must be turned into the
        // same space before StretchVelocity subtracts one from the other.
        setup.cameraVelocity = emitterTransform->InverseTransformDirection(cameraVelocity);
    }
    const float farWidth = camera != nullptr ? camera->GetFarPlaneWidth() : 1.0f;
    const float farClip = camera != nullptr ? camera->GetFar() : 1.0f;
    setup.orthographic = camera != nullptr && camera->GetOrthographic();
    setup.limitConst = farWidth * m_MaxParticleSize;
    // Far width over far distance is the view's width per unit of depth, so the limit is a share
    // of that width. With width 2000 at distance 1000 and a maximum of 0.25, the slope is 0.5: at
    // depth 10 the view is 20 wide and the limit is 5.
    setup.limitSlope = farWidth * m_MaxParticleSize / farClip;
    setup.cameraVelocityScale = m_CameraVelocityScale;
    setup.lengthScale = m_LengthScale;
    setup.velocityScale = m_VelocityScale;
    setup.frames = m_UVFrames.data();
    setup.frameCount = static_cast<unsigned>(m_UVFrames.size());
    // Cut to whole frames: 4 frames at 1.3 cycles give 5. Zero cycles give 0, which holds each
    // particle on the first frame.
    setup.totalFrames = std::trunc(float(setup.frameCount) * m_UVAnimation.cycles);

    // Needs the finished modelView, and must run before the vertices are written, since their
    // order is the drawing order.
    if (m_StretchParticles == kLegacySortedBillboard)
        SortLegacyParticlesByDepth(setup.modelView, particles);

    const size_t n = particles.size();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // Four vertices per particle. On failure nothing is drawn, and the device's view matrix has
    // not been touched yet.
    if (!vbo.LockChunk(kLegacyParticleVertexChannels, uint32_t(n * 4), 0, kChunkQuads, &vertices, nullptr))
        return;
    // Sorted billboards differ only in array order and vertical quads only in their axes. Both are
    // settled by now, so they share the builders of the plain kinds.
    int arrangement = m_StretchParticles == kLegacySortedBillboard ? kLegacyBillboard
                      : m_StretchParticles == kLegacyVertical      ? kLegacyHorizontal
                                                                   : m_StretchParticles;
    bool rotating = false;
    LegacyParticleVertex* out = static_cast<LegacyParticleVertex*>(vertices);
    for (size_t i = 0; i < n; ++i, out += 4)
    {
        const Particle& p = particles[i];
        // The cheaper path until the first rotated particle.
        if (!rotating && p.rotation != 0.0f && (arrangement == kLegacyBillboard || arrangement == kLegacyHorizontal))
            rotating = true;
        Vector3f corners[4];
        switch (arrangement)
        {
        case kLegacyBillboard:
            Billboard(setup, p, rotating, corners);
            break;
        case kLegacyHorizontal:
            Flat(setup, p, rotating, corners);
            break;
        case kLegacyStretchedTrailing:
            Trailing(setup, p, corners);
            break;
        // The range check at the top leaves only the leading stretch for this case.
        default:
            Leading(setup, p, corners);
            break;
        }
        WriteQuad(setup, p, corners, out);
    }
    vbo.UnlockChunk(uint32_t(n * 4), 0);
    // The vertices are in view space already.
    device.SetViewMatrix(Matrix4x4f::identity);
    if (const MaterialPropertyBlock* properties = GetCustomProperties())
        device.SetMaterialProperties(*properties);
    // Two triangles per quad.
    vbo.DrawChunk(channels, uint32_t(n * 2));
    // Puts the camera's view back, or later draws would use the identity matrix.
    device.SetViewMatrix(view);
}
