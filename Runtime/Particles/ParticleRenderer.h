#pragma once
// ParticleRenderer (class 26, renderer kind 4): draws the particles of the
// legacy emitter on its game object, one quad per particle in one of six
// arrangements, with a sprite-sheet frame picked by each particle's age.
// Vertices are built on the CPU in view space, into one dynamic-buffer
// chunk per camera. Main thread only.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Particles/Particle.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class ParticleEmitter;

enum LegacyParticleArrangement
{
    kLegacyBillboard = 0,
    kLegacyStretchedLeading = 1,
    kLegacySortedBillboard = 2,
    kLegacyStretchedTrailing = 3,
    kLegacyHorizontal = 4,
    kLegacyVertical = 5,
};

// Position, normal, colour, first texture coordinate (channel mask 15).
struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(LegacyParticleVertex) == 36, "the legacy particle vertex is 36 bytes");
constexpr uint32_t kLegacyParticleVertexChannels = 15;

// The sprite sheet: columns, rows, passes through it per lifetime.
struct UVAnimation
{
    int32_t xTile = 1;
    int32_t yTile = 1;
    float cycles = 1.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile");
        transfer.Transfer(yTile, "y Tile");
        transfer.Transfer(cycles, "cycles");
    }
    static const char* GetTypeString() { return "UVAnimation"; }
};

class ParticleRenderer : public Renderer
{
public:
    DECLARE_OBJECT_CLASS(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    ParticleRenderer(MemLabelId label, ObjectCreationMode mode);

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    void BuildUVFrames();
    void SetUVAnimationXTile(int tiles);
    void SetUVAnimationYTile(int tiles);
    void SetUVAnimationCycles(float cycles);
    // A copy of the rectangles replaces the table until the next rebuild.
    void SetUVFrames(const Rectf* rects, int count);
    const dynamic_array<Rectf>& GetUVFrames() const { return m_UVFrames; }
    const UVAnimation& GetUVAnimation() const { return m_UVAnimation; }

    int GetStretchParticles() const { return m_StretchParticles; }
    void SetStretchParticles(int value) { m_StretchParticles = value; }
    void SetCameraVelocityScale(float value) { m_CameraVelocityScale = value; }
    void SetLengthScale(float value) { m_LengthScale = value; }
    void SetVelocityScale(float value) { m_VelocityScale = value; }
    void SetMaxParticleSize(float value) { m_MaxParticleSize = value; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    float GetLengthScale() const { return m_LengthScale; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    float GetVelocityScale() const { return m_VelocityScale; }

protected:
    ~ParticleRenderer() override;

private:
    ParticleEmitter* GetEmitter() const;

    float m_CameraVelocityScale;
    int32_t m_StretchParticles;
    float m_LengthScale;
    float m_VelocityScale;
    float m_MaxParticleSize;
    UVAnimation m_UVAnimation;
    dynamic_array<Rectf> m_UVFrames;
};

// Sorts the particles in place by ascending depth, rows 2 of the matrix
// times the position, with a gnome sort: the array stays sorted, so the
// next frame starts from a nearly ordered one.
void SortLegacyParticlesByDepth(const Matrix4x4f& matrix, ParticleArray& particles);

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_UVAnimation, "UV Animation");
}
