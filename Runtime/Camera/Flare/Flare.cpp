/*
 * Draws a lens flare as one textured quad per element, placed along the line from the flare
 * through the view centre. Draw reserves room in the dynamic vertex buffer, WriteVertices fills it
 * using the texture areas from GetImage, and the chunk is then drawn. The half-texel insets are
 * cached between draws: WriteVertices measures them when they are marked unknown, which the
 * constructor and PostLoad do.
 */
#include "Runtime/Camera/Flare/Flare.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(Flare)
IMPLEMENT_OBJECT_SERIALIZE(Flare)

namespace
{
// Measured insets are 0 or more, so -1 cannot be mistaken for one.
const Vector2f kHalfTexelUnknown(-1.0f, -1.0f);

ColorRGBAf Modulate(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}

// x and y run rightwards and downwards from the top of the texture.
FlareImage FromTextureArea(float x0, float x1, float y0, float y1)
{
    // Texture v runs upwards, so y is turned over: y from 0 to 0.5 becomes vt = 1 and vb = 0.5.
    return FlareImage{x0, x1, 1.0f - y0, 1.0f - y1};
}
} // namespace

Flare::Flare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_TextureLayout(0), m_UseFog(true), m_HalfTexel(kHalfTexelUnknown)
{
}

Flare::~Flare() = default;

void Flare::Reset()
{
    Super::Reset();
    m_Elements.assign(1, FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // The loaded data may name a texture of another size, so the old insets no longer hold.
    m_HalfTexel = kHalfTexelUnknown;
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture.Dereference();
}

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = texture;
}

void Flare::UpdateHalfTexel()
{
    const Texture* texture = GetTexture();
    m_HalfTexel = texture != nullptr ? Vector2f(0.5f * std::fabs(texture->GetTexelSizeX()),
                                                0.5f * std::fabs(texture->GetTexelSizeY()))
                                     : Vector2f(0.0f, 0.0f);
}

// Insets not yet measured count as 0, so a call before the first draw returns the full cell. The
// insets keep filtering from picking up texels of the neighbouring image.
FlareImage Flare::GetImage(unsigned image) const
{
    const float hx = m_HalfTexel.x == -1.0f ? 0.0f : m_HalfTexel.x;
    const float hy = m_HalfTexel.y == -1.0f ? 0.0f : m_HalfTexel.y;
    switch (m_TextureLayout)
    {
    case 0:
    {
        if (image == 0)
            return FromTextureArea(hx, 1.0f - hx, hy, 0.5f - hy);
        // Image 0 fills the top half; images 1 to 4 form a two by two grid below it. Image 4 has
        // col 1 and row 1: x from 0.5 to 1, y from 0.75 to 1, before the insets.
        const float col = float((image - 1) % 2), row = float((image - 1) / 2);
        return FromTextureArea(0.5f * col + hx, 0.5f * (col + 1.0f) - hx, 0.5f + 0.25f * row + hy,
                               0.5f + 0.25f * (row + 1.0f) - hy);
    }
    case 1:
    {
        if (image == 0)
            return FromTextureArea(0.0f, 1.0f - hx, 0.0f, 0.5f - hy);
        if (image == 1)
            return FromTextureArea(0.0f, 0.5f - hx, 0.5f, 0.75f - hy);
        if (image == 2)
            return FromTextureArea(0.0f, 0.5f - hx, 0.75f, 1.0f - hy);
        // Images from 3 on are small cells, two to a row, in the right half below the large image.
        // Image 6 has col 1 and row 1: x from 0.75 to 1, y from 0.625 to 0.75. The tests above
        // keep image - 3 from wrapping below 0.
        const float col = float((image - 3) % 2), row = float((image - 3) / 2);
        return FromTextureArea(0.5f + 0.25f * col + hx, 0.5f + 0.25f * (col + 1.0f) - hx, 0.5f + 0.125f * row + hy,
                               0.5f + 0.125f * (row + 1.0f) - hy);
    }
    default:
    {
        // A layout below 0 has no images of its own: the whole texture.
        const unsigned g = m_TextureLayout >= 2 ? unsigned(m_TextureLayout - 1) : 1u;
        // A grid of g by g equal cells, counted row by row from the top left. Layout 3 gives g =
        // 2, so image 3 is the bottom right quarter.
        const float col = float(image % g), row = float(image / g), size = float(g);
        return FromTextureArea(col / size + hx, (col + 1.0f) / size - hx, row / size + hy, (row + 1.0f) / size - hy);
    }
    }
}

// out must have room for four vertices per element; the function does not check it.
void Flare::WriteVertices(const Vector3f& p, float brightness, const ColorRGBAf& color, SpriteVertex* out)
{
    if (m_HalfTexel.x == -1.0f)
        UpdateHalfTexel();
    Vector2f d(p.x, p.y);
    const float squared = d.x * d.x + d.y * d.y;
    // The direction from the view centre to the flare, which rotating elements follow. Near the
    // centre the length is almost 0 and dividing by it would blow up, so the X axis stands in.
    d = squared > 0.00001f ? d * (1.0f / std::sqrt(squared)) : Vector2f(1.0f, 0.0f);
    float b = brightness;
    if (m_UseFog)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            b *= 1.0f - settings->CalcFogFactor(p.z);

    for (const FlareElement& element : m_Elements)
    {
        const FlareImage image = GetImage(element.m_ImageIndex);
        // p.z is negative in front of the camera, so the size on screen
        // does not change with distance.
        float k = 0.01f * element.m_Size * p.z;
        if (element.m_Zoom)
            k *= b;
        // A rotating quad has its corners on d and at right angles to it, so it points along the
        // flare line. The factor 1.4 is close to the square root of 2, the half diagonal of the
        // unrotated quad, so both kinds come out about the same size.
        const float a = element.m_Rotate ? 1.4f * k * d.x : k;
        const float c = element.m_Rotate ? 1.4f * k * d.y : k;
        const float t = element.m_Position;
        // Position 0 is at the flare, 1 at the view centre, and 2 mirrored on the far side: p.x =
        // 3 gives 3, 0 and -3.
        const Vector3f centre((1.0f - t) * p.x, (1.0f - t) * p.y, p.z);
        // Without the light colour, brightness always scales the tint. With it, brightness counts
        // only when m_Fade is set, so m_Fade matters only in that case.
        ColorRGBAf tint = element.m_Color * b;
        if (element.m_UseLightColor)
        {
            tint = Modulate(element.m_Color, color);
            if (element.m_Fade)
                tint *= b;
        }
        // k is negative for a flare in front of the camera, so subtracting a and c leads to the
        // top right corner, which takes u1 and vt. The other three follow round the quad: top
        // left, bottom left, bottom right.
        const ColorRGBA32 bytes = ColorRGBA32(tint);
        *out++ = SpriteVertex{Vector3f(centre.x - a, centre.y - c, centre.z), bytes, Vector2f(image.u1, image.vt)};
        *out++ = SpriteVertex{Vector3f(centre.x + c, centre.y - a, centre.z), bytes, Vector2f(image.u0, image.vt)};
        *out++ = SpriteVertex{Vector3f(centre.x + a, centre.y + c, centre.z), bytes, Vector2f(image.u0, image.vb)};
        *out++ = SpriteVertex{Vector3f(centre.x - c, centre.y + a, centre.z), bytes, Vector2f(image.u1, image.vb)};
    }
}

void Flare::Draw(const Vector3f& p, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels)
{
    const uint32_t count = uint32_t(m_Elements.size());
    if (count == 0)
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    // Asks for four vertices per element and no indices. Once the lock succeeds, the chunk must be
    // unlocked before it is drawn.
    if (!vbo.LockChunk(kSpriteVertexChannels, 4 * count, 0, kChunkQuads, &vertices, nullptr))
        return;
    WriteVertices(p, brightness, color, static_cast<SpriteVertex*>(vertices));
    vbo.UnlockChunk(4 * count, 0);
    // Each quad counts as two triangles: 5 elements make 20 vertices and 10 triangles.
    vbo.DrawChunk(channels, 2 * count);
}
