/*
 * Keeps the layer weights of a terrain in four-channel textures and blends the tiled splat
 * textures by them into one base map on the CPU. New prototypes or a new resolution rebuild the
 * base map at once, while written weights and newly made alphamaps only mark it dirty for
 * RecalculateBasemapIfDirty. A rebuild prepares one sampler per splat, reads the weights as bytes,
 * steps through both in 16.16 fixed point and then makes the mip chain. The upload comes last and
 * apart, so the pixels can be built on one thread and handed over by another.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Red is layer 0: a fresh first alphamap gives that layer full weight, and the later textures
// start at 0 so that the weights of a texel still add up to 1.
const ColorRGBAf kFirstAlphamapColor(1.0f, 0.0f, 0.0f, 0.0f);
const ColorRGBAf kOtherAlphamapColor(0.0f, 0.0f, 0.0f, 0.0f);

int ClampResolution(int resolution)
{
    return std::min(std::max(resolution, kMinSplatResolution), kMaxSplatResolution);
}

// A 16.16 fixed-point value of a float; sizes of 0 and huge tilings make
// infinities and NaN, which saturate rather than overflow the cast.
int32_t ToFixed(double value)
{
    // Only NaN differs from itself. It is caught first because both range tests below are false
    // for it and the cast would be undefined.
    if (!(value == value))
        return 0;
    if (value >= (double)INT_MAX)
        return INT_MAX;
    if (value <= (double)INT_MIN)
        return INT_MIN;
    // Truncates toward zero and does not scale: callers multiply by 65536 for fixed point, while
    // the pixel counts in PrepareSampler use the plain integer.
    return (int32_t)value;
}

// One splat read at one mip level, walked in 16.16 fixed point with wrap
// masks in place of modulo.
struct SplatSampler
{
    dynamic_array<ColorRGBA32> pixels{kMemTerrainTemp};
    // The high 16 bits of u and v are the texel, the low 16 the fraction. With these zero masks
    // and steps both stay at 0, so a one-pixel array is enough for a splat without a texture.
    uint32_t uMask = 0, vMask = 0, uStep = 0, vStep = 0, uStart = 0, v = 0, u = 0;
    uint32_t width = 1, rowOffset = 0;
};

// Whether GetPixels32 can read that level (it leaves the array untouched
// when it cannot).
// The base map is also rebuilt on the loading thread, where a plain
// dereference would integrate a texture still queued for the main thread (and
// upload it there, with no context): the lookup that is safe on any thread.
Texture2D* TextureOnAnyThread(const PPtr<Texture2D>& texture)
{
    Object* object = FindObjectByInstanceIDAnyThread(texture.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(ClassID::Texture2D) ? static_cast<Texture2D*>(object) : nullptr;
}

bool CanReadLevel(const Texture2D& texture, int mip)
{
    return texture.GetRawImageData() != nullptr && texture.IsReadable() && mip >= 0 && mip < texture.StoredMipCount();
}
} // namespace

// The base map is created by the first rebuild, not here. The owner is held by reference for its
// size and instance ID, so it must outlive this object.
SplatDatabase::SplatDatabase(TerrainData& owner)
    : m_Owner(owner), m_BaseMap(nullptr), m_AlphamapResolution(512), m_BaseMapResolution(512), m_BaseMapDirty(true)
{
}

SplatDatabase::~SplatDatabase()
{
    // The alphamap textures are assets of their own and stay.
    Object::Destroy(LiveOwnedTexture(m_BaseMap, m_BaseMapID));
}

Texture2D* SplatDatabase::GetAlphamapTexture(int index) const
{
    if (index < 0 || index >= (int)m_AlphaTextures.size())
        return nullptr;
    return TextureOnAnyThread(m_AlphaTextures[index]);
}

void SplatDatabase::CheckConsistency()
{
    m_AlphamapResolution = ClampResolution(m_AlphamapResolution);
    m_BaseMapResolution = ClampResolution(m_BaseMapResolution);
}

Texture2D* SplatDatabase::CreateAlphamapTexture(const ColorRGBAf& color)
{
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    texture->Reset();
    texture->Resize(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
    texture->SetWrapMode(1);
    FillAlphamap(*texture, color);
    // The number is the list's length at the call. SetSplatPrototypes appends afterwards, so its
    // first texture is "SplatAlpha 0".
    texture->SetName(FormatString("SplatAlpha %u", (unsigned)m_AlphaTextures.size()).c_str());
    return texture;
}

void SplatDatabase::FillAlphamap(Texture2D& texture, const ColorRGBAf& color)
{
    ImageView level;
    if (!texture.GetImageView(0, 0, &level))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    const ColorRGBA32 fill(color);
    dynamic_array<ColorRGBA32> pixels(kMemTerrainTemp);
    pixels.resize_filled((size_t)level.GetWidth() * level.GetHeight(), fill);
    // Blitted rather than copied: the fill is RGBA32 and the alphamaps are made as ARGB32, so the
    // channels have to change places.
    level.Blit(ImageView(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, pixels.data()),
               kImageBlitCopy);
    texture.Apply(true, false);
}

void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes)
{
    // Rounds up: 4 prototypes need 1 texture, 5 need 2, none need 0.
    const size_t textures = (prototypes.size() + 3) / 4;
    while (m_AlphaTextures.size() < textures)
    {
        // Only the very first texture starts with weight; layers added to an existing terrain
        // start at 0 and leave its look unchanged.
        Texture2D* texture = CreateAlphamapTexture(m_AlphaTextures.empty() ? kFirstAlphamapColor : kOtherAlphamapColor);
        m_AlphaTextures.push_back(PPtr<Texture2D>(texture));
    }
    while (m_AlphaTextures.size() > textures)
    {
        Object::Destroy(m_AlphaTextures.back().Dereference());
        m_AlphaTextures.pop_back();
    }
    // Kept textures are not cleared. Going from 4 prototypes to 3 and back brings the old weights
    // of layer 3 back, unless SetAlphamaps wrote zeros over them in between.
    m_Splats = prototypes;
    RecalculateBasemap(true);
}

Texture2D* SplatDatabase::UsableAlphamap(int k) const
{
    Texture2D* texture = GetAlphamapTexture(k);
    if (texture == nullptr)
    {
        ErrorStringWithInstanceID(FormatString("splatdatabase alphamap %d is null", k), m_Owner.GetInstanceID());
        return nullptr;
    }
    // A texture of another size would be read and written past its pixels.
    if (texture->PixelWidth() != m_AlphamapResolution || texture->PixelHeight() != m_AlphamapResolution)
    {
        ErrorStringWithInstanceID(FormatString("splatdatabase alphamap %d is %d x %d, not the alphamap resolution %d",
                                               k, texture->PixelWidth(), texture->PixelHeight(),
                                               m_AlphamapResolution),
                                  m_Owner.GetInstanceID());
        return nullptr;
    }
    return texture;
}

bool SplatDatabase::IsAlphamapBlockInside(int x, int y, int width, int height, size_t arrayCount) const
{
    if (x < 0 || y < 0 || width < 0 || height < 0)
        return false;
    // Added in 64 bits, so an x near INT_MAX cannot wrap round and pass. A block of zero width or
    // height is accepted.
    if ((int64_t)x + width > m_AlphamapResolution || (int64_t)y + height > m_AlphamapResolution)
        return false;
    return (uint64_t)width * (uint64_t)height * (uint64_t)m_Splats.size() <= arrayCount;
}

namespace
{
// A zeroed colour buffer of a block for each alphamap texture k, with the
// number of layers (channels) that texture holds.
template<class Visit>
void VisitAlphamapBuffers(int textureCount, int layers, size_t texels, Visit visit)
{
    dynamic_array<ColorRGBAf> buffer(kMemTerrainTemp);
    for (int k = 0; k < textureCount; ++k)
    {
        // Emptied first because growing fills only the added elements; without this the second
        // texture would start with the values of the first.
        buffer.resize_filled(0, ColorRGBAf());
        buffer.resize_filled(texels, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        // With 6 layers texture 0 holds 4 and texture 1 holds 2. A texture past the last layer
        // gets 0 or less, and the callers' channel loops then copy nothing.
        visit(k, buffer, std::min(4, layers - 4 * k));
    }
}
} // namespace

bool SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* values, size_t valueCount)
{
    if (!IsAlphamapBlockInside(x, y, width, height, valueCount))
        return false;
    const int layers = SplatCount();
    const size_t texels = (size_t)width * height;
    VisitAlphamapBuffers(GetAlphamapTextureCount(), layers, texels,
                         [&](int k, dynamic_array<ColorRGBAf>& buffer, int channels) {
                             // With 5 layers, texel 2 of layer 4 (texture 1, red) comes from
                             // values[2 * 5 + 4], element 14. Channels without a layer keep the
                             // buffer's 0.
                             for (size_t p = 0; p < texels; ++p)
                                 for (int ch = 0; ch < channels; ++ch)
                                     buffer[p][ch] = values[p * layers + 4 * k + ch];
                             Texture2D* texture = UsableAlphamap(k);
                             // An unusable texture is logged and skipped; the others are still
                             // written and the call returns true.
                             if (texture == nullptr || texels == 0)
                                 return;
                             texture->SetPixels(x, y, width, height, buffer.data(), (int)texels, 0);
                             texture->Apply(true, false);
                         });
    m_BaseMapDirty = true;
    return true;
}

bool SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out, size_t outCount) const
{
    if (!IsAlphamapBlockInside(x, y, width, height, outCount))
        return false;
    const int layers = SplatCount();
    const size_t texels = (size_t)width * height;
    VisitAlphamapBuffers(GetAlphamapTextureCount(), layers, texels,
                         [&](int k, dynamic_array<ColorRGBAf>& buffer, int channels) {
                             Texture2D* texture = UsableAlphamap(k);
                             // When the texture is unusable the buffer stays zeroed, so its layers
                             // are reported as weight 0.
                             if (texture != nullptr && texels != 0)
                                 texture->GetPixels(x, y, width, height, 0, buffer.data());
                             for (size_t p = 0; p < texels; ++p)
                                 for (int ch = 0; ch < channels; ++ch)
                                     out[p * layers + 4 * k + ch] = buffer[p][ch];
                         });
    return true;
}

void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = ClampResolution(resolution);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = m_AlphaTextures[i].Dereference();
        if (texture == nullptr)
            continue;
        // Runs even when the resolution is unchanged, so calling the setter with the current value
        // still resets the weights.
        texture->Resize(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
        FillAlphamap(*texture, i == 0 ? kFirstAlphamapColor : kOtherAlphamapColor);
    }
    RecalculateBasemap(true);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    m_BaseMapResolution = ClampResolution(resolution);
    RecalculateBasemap(true);
}

void SplatDatabase::CreateMissingAlphamaps(int mode)
{
    if ((mode & 2) != 0)
        return;
    const size_t textures = (m_Splats.size() + 3) / 4;
    // Grows the list with null references for the loop to fill. Surplus textures are left in
    // place.
    if (m_AlphaTextures.size() < textures)
        m_AlphaTextures.resize(textures);
    for (size_t i = 0; i < textures; ++i)
    {
        // A reference that no longer resolves is replaced by a blank texture as well.
        if (m_AlphaTextures[i].Dereference() != nullptr)
            continue;
        m_AlphaTextures[i] = PPtr<Texture2D>(CreateAlphamapTexture(i == 0 ? kFirstAlphamapColor : kOtherAlphamapColor));
    }
    m_BaseMapDirty = true;
}

void SplatDatabase::ReadAlphamapBytes(dynamic_array<uint8_t>& weights) const
{
    const size_t n = m_Splats.size();
    const size_t texels = (size_t)m_AlphamapResolution * m_AlphamapResolution;
    // Zeroed: a texture that cannot be read leaves its layers at 0.
    weights.resize_filled(0, 0);
    weights.resize_filled(texels * n, 0);
    dynamic_array<ColorRGBA32> pixels(kMemTerrainTemp);
    // Stopping at 4 * k < n also keeps the unsigned n - 4 * k below from wrapping.
    for (size_t k = 0; k < m_AlphaTextures.size() && 4 * k < n; ++k)
    {
        Texture2D* texture = UsableAlphamap((int)k);
        if (texture == nullptr || !CanReadLevel(*texture, 0))
            continue;
        pixels.resize_filled(0, ColorRGBA32());
        pixels.resize_filled(texels, ColorRGBA32());
        texture->GetPixels32(0, pixels.data());
        const size_t channels = std::min<size_t>(4, n - 4 * k);
        for (size_t p = 0; p < texels; ++p)
        {
            // Relies on the four channels lying in memory as r, g, b, a. With 6 layers, texel 10
            // of layer 5 is byte 1 of texture 1 and goes to element 65.
            const uint8_t* bytes = &pixels[p].r;
            for (size_t ch = 0; ch < channels; ++ch)
                weights[p * n + 4 * k + ch] = bytes[ch];
        }
    }
}

namespace
{
// The sampler of one splat for a base map of R pixels over a terrain of the
// given size: the mip level whose texels per tile best match the base map.
void PrepareSampler(SplatSampler& sampler, const SplatPrototype& splat, int k, int R, const Vector3f& size,
                    int ownerID)
{
    Texture2D* texture = TextureOnAnyThread(splat.texture);
    if (texture == nullptr)
    {
        ErrorStringWithInstanceID(FormatString("Terrain splat %d is null.", k), ownerID);
        // One white pixel with the default zero steps: the layer blends in as plain white wherever
        // it has weight.
        sampler.pixels.resize_filled(1, ColorRGBA32(255, 255, 255, 255));
        return;
    }
    const double tilesX = (double)size.x / splat.tileSize.x;
    const double tilesZ = (double)size.z / splat.tileSize.y;
    // Base map pixels per tile: a terrain 600 wide with tiles of 15 has 40 tiles, so R = 512 gives
    // 12.8, cut to 12. At least 1, since the product is a divisor below.
    const int px = std::max(1, ToFixed(R / tilesX));
    const int pz = std::max(1, ToFixed(R / tilesZ));
    const int W = texture->PixelWidth(), H = texture->PixelHeight();
    const int64_t texelsPerTile = ((int64_t)W * H) / ((int64_t)px * pz);
    // Half the logarithm, because each level has a quarter of the texels. A 256 x 256 texture over
    // 12 x 12 pixels gives 455 texels for each pixel, log2 about 8.8, so mip 4 with 16 x 16
    // texels. Zero is kept away from log2.
    int mip = texelsPerTile > 0 ? (int)(std::log2((float)texelsPerTile) * 0.5f) : 0;
    mip = std::min(std::max(mip, 0), std::max(texture->StoredMipCount() - 1, 0));
    const uint32_t w = (uint32_t)std::max(W >> mip, 1), h = (uint32_t)std::max(H >> mip, 1);
    sampler.pixels.resize_filled((size_t)w * h, ColorRGBA32());
    if (CanReadLevel(*texture, mip))
        texture->GetPixels32(mip, sampler.pixels.data());
    else
        ErrorStringWithInstanceID("Failed to get pixels of splat texture", ownerID);
    sampler.width = w;
    // For w = 16 this is 0xFFFFF: 4 bits of texel and 16 of fraction. Masking equals a modulo only
    // when w and h are powers of two.
    sampler.uMask = (w << 16) - 1;
    sampler.vMask = (h << 16) - 1;
    // Texels per base map pixel: 16 * 40 / 512 = 1.25, stored as 81920.
    sampler.uStep = (uint32_t)ToFixed(w * tilesX / R * 65536.0);
    sampler.vStep = (uint32_t)ToFixed(h * tilesZ / R * 65536.0);
    // World offset to texels: 7.5 with tiles of 15 and w = 16 is 8 texels. A negative offset wraps
    // correctly once masked, -8 becoming 8.
    sampler.uStart = (uint32_t)ToFixed(splat.tileOffset.x / size.x * tilesX * w * 65536.0);
    const int32_t vStart = ToFixed(splat.tileOffset.y / size.z * tilesZ * h * 65536.0);
    // Summed as unsigned: an offset beyond the fixed-point range saturates
    // vStart, and the wrapped phase is the same once masked.
    sampler.v = ((uint32_t)vStart + (uint32_t)((int32_t)sampler.vStep / 2)) & sampler.vMask;
}

// (byte * weight) >> 8 for bytes 0 to 2 of a texel, two channels a multiply;
// byte 3 is 0.
inline uint32_t WeighTexel(uint32_t texel, uint32_t weight)
{
    // Red and blue lie 16 bits apart, and 255 * 255 = 65025 fits in 16 bits, so neither product
    // reaches the other. The shift divides by 256, so full weight turns 255 into 254.
    const uint32_t redBlue = (((texel & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((texel >> 8) & 0xFFu) * weight) & 0xFF00u;
    return redBlue | green;
}
} // namespace

void SplatDatabase::RecalculateBasemap(bool upload)
{
    const int R = m_BaseMapResolution;
    if (m_BaseMap == nullptr)
    {
        // Made without an instance ID, which UploadBasemap assigns later.
        m_BaseMap = ORREX_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectFromNonMainThread);
        m_BaseMap->Reset();
        m_BaseMap->InitStorage(R, R, kTexFormatRGBA32, Texture2D::kInitStorageMipChain, 1);
    }
    else if (m_BaseMap->PixelWidth() != R || m_BaseMap->PixelHeight() != R ||
             m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->HasMipChain() ||
             m_BaseMap->GetRawImageData() == nullptr)
    {
        m_BaseMap->InitStorage(R, R, kTexFormatRGBA32, Texture2D::kInitStorageMipChain, 1);
    }
    uint8_t* basePixels = m_BaseMap->GetRawImageData();
    // The dirty flag is left as it was, so a pending rebuild stays pending.
    if (basePixels == nullptr)
        return;

    const Vector3f size = m_Owner.GetHeightmap().GetSize();
    const int n = SplatCount();
    if (n == 0)
    {
        std::memset(basePixels, 0xFF, (size_t)m_BaseMap->GetCompleteImageSize());
    }
    else
    {
        std::vector<SplatSampler> samplers(n);
        int colorSpace = 0;
        for (int k = 0; k < n; ++k)
        {
            PrepareSampler(samplers[k], m_Splats[k], k, R, size, m_Owner.GetInstanceID());
            const Texture2D* texture = TextureOnAnyThread(m_Splats[k].texture);
            // The blend works on stored bytes without conversion, so one splat with a nonzero
            // colour space marks the whole base map.
            if (texture != nullptr && texture->GetStoredColorSpace() != 0)
                colorSpace = 1;
        }
        m_BaseMap->SetStoredColorSpace(colorSpace);

        dynamic_array<uint8_t> weights(kMemTerrainTemp);
        ReadAlphamapBytes(weights);
        const int A = m_AlphamapResolution;
        // Alphamap texels per base map pixel, rounded down so the index stays below A. A = 512 and
        // R = 1024 give 32768, half a texel: pixel 5 reads column 2, with no interpolation. The
        // clamp to 2048 keeps the shift within 32 bits.
        const uint32_t sA = ((uint32_t)A << 16) / (uint32_t)R;
        uint8_t* out = basePixels;
        for (int y = 0; y < R; ++y)
        {
            const uint32_t va = (uint32_t)y * sA;
            for (SplatSampler& s : samplers)
            {
                // Each row starts again at the offset plus half a step, so splats are sampled at
                // pixel centres; v got its half step in PrepareSampler.
                s.u = (s.uStart + s.uStep / 2) & s.uMask;
                s.rowOffset = (s.v >> 16) * s.width;
            }
            for (int x = 0; x < R; ++x, out += 4)
            {
                const uint32_t ua = (uint32_t)x * sA;
                const uint8_t* cell = &weights[(((size_t)(va >> 16) * A) + (ua >> 16)) * n];
                uint32_t sum = 0;
                for (int k = 0; k < n; ++k)
                {
                    SplatSampler& s = samplers[k];
                    sum += WeighTexel(s.pixels[(s.u >> 16) + s.rowOffset].AsUInt32(), cell[k]);
                    s.u = (s.u + s.uStep) & s.uMask;
                }
                // A plain 32-bit sum: a channel past 255 carries into the next.
                std::memcpy(out, &sum, 4);
            }
            for (SplatSampler& s : samplers)
                s.v = (s.v + s.vStep) & s.vMask;
        }
    }
    // Only the top level was blended, so the smaller levels are derived from it before any upload.
    m_BaseMap->RebuildMipMap();
    if (upload)
        UploadBasemap();
    // Cleared without an upload too: after RecalculateBasemap(false) the caller must run
    // UploadBasemap itself, as RecalculateBasemapIfDirty will then do nothing.
    m_BaseMapDirty = false;
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

void SplatDatabase::UploadBasemap()
{
    if (m_BaseMap == nullptr)
        return;
    // Runs once per base map. The ID is kept in m_BaseMapID so that the destructor can tell
    // whether the texture still exists.
    if (m_BaseMap->GetInstanceID() == 0)
    {
        Object::AssignRuntimeInstanceID(m_BaseMap);
        m_BaseMapID = m_BaseMap->GetInstanceID();
        m_BaseMap->SetHideFlags(13);
        m_BaseMap->SetWrapMode(1);
    }
    // Outside the first-use block, because every rebuild needs its new pixels uploaded.
    m_BaseMap->PostLoad(0);
}
