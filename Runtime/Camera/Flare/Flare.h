#pragma once
// Flare (class 121): the look of one lens flare. A texture cut into images
// by its layout, and elements that each place one image on the line from
// the flare through the centre of the view. Drawn by the FlareManager.
// Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/SpriteVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Texture;
class ChannelAssigns;

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;
    float m_Size = 0.5f;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ImageIndex, "m_ImageIndex");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Size, "m_Size");
        transfer.Transfer(m_Color, "m_Color");
        transfer.Transfer(m_UseLightColor, "m_UseLightColor");
        transfer.Transfer(m_Rotate, "m_Rotate");
        transfer.Transfer(m_Zoom, "m_Zoom");
        transfer.Transfer(m_Fade, "m_Fade");
        transfer.Align();
    }
    static const char* GetTypeString() { return "FlareElement"; }
};
static_assert(sizeof(FlareElement) == 32, "a flare element is 32 bytes");

// Left and right u, top and bottom v of one image.
struct FlareImage
{
    float u0, u1, vt, vb;
};

class Flare : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    Flare(MemLabelId label, ObjectCreationMode mode);

    // One default element, layout 0, fog on; the texture is kept.
    void Reset() override;
    // The half-texel insets are measured again on the next draw.
    void PostLoad(int mode) override;

    // Where an image of the layout lies in texture coordinates, pulled in
    // by the half-texel insets.
    FlareImage GetImage(unsigned image) const;

    // Writes and draws the elements around the view-space point p with
    // brightness b and the record colour; nothing when the device's buffer
    // refuses the chunk.
    void Draw(const Vector3f& p, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels);
    // The vertices Draw sends, without a device: 4 per element.
    void WriteVertices(const Vector3f& p, float brightness, const ColorRGBAf& color, SpriteVertex* out);

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool fog) { m_UseFog = fog; }
    std::vector<FlareElement>& GetElements() { return m_Elements; }
    const std::vector<FlareElement>& GetElements() const { return m_Elements; }
    Vector2f GetHalfTexel() const { return m_HalfTexel; }

protected:
    ~Flare() override;

private:
    void UpdateHalfTexel();

    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog;
    // -1 until the first draw after a load.
    Vector2f m_HalfTexel;
};

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
}
