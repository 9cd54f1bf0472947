#pragma once
// The texturing of a terrain: its splat prototypes (textures with their
// tiling), the alphamap textures holding one weight per prototype for every
// point, four layers to a texture (layer k is byte k % 4, red first, of
// texture k / 4), and the base map that pre-blends every splat by its
// weights. Main thread, except RecalculateBasemap(false) on the preload
// thread before the asset is visible.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TerrainData;
#include "Runtime/Texture/Texture2D.h"

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    Vector2f tileSize = Vector2f(15.0f, 15.0f); // world size of one repetition along x and z
    Vector2f tileOffset = Vector2f(0.0f, 0.0f); // [Units: world]

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(tileOffset, "tileOffset");
    }
    static const char* GetTypeString() { return "SplatPrototype"; }
};

// A texture a terrain database made for itself, or null when it was
// registered (instanceID not 0) and is gone: engine clean-up deletes every
// live object in no set order, so the database's pointer may dangle.
inline Texture2D* LiveOwnedTexture(Texture2D* texture, int instanceID)
{
    if (texture == nullptr || instanceID == 0)
        return texture;
    return Object::FindByInstanceIDNoLock(instanceID) == texture ? texture : nullptr;
}

const int kMinSplatResolution = 16;
const int kMaxSplatResolution = 2048;

class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData& owner);
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    int SplatCount() const { return (int)m_Splats.size(); }
    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    const std::vector<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    int GetAlphamapTextureCount() const { return (int)m_AlphaTextures.size(); }
    // Null for an index past the list or a texture that does not resolve.
    Texture2D* GetAlphamapTexture(int index) const;
    Texture2D* GetBasemap() const { return m_BaseMap; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    bool IsBasemapDirty() const { return m_BaseMapDirty; }

    // Fits the alphamap textures to ceil(count / 4), then rebuilds and
    // uploads the base map.
    void SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes);
    // Weights of a block of texels, element (i * width + j) * layers + k for
    // row i, column j and layer k (layers = SplatCount()). False, nothing
    // written or read, for a block outside the alphamap, negative sizes or an
    // array shorter than the block. Writes only mark the base map dirty.
    bool SetAlphamaps(int x, int y, int width, int height, const float* values, size_t valueCount);
    bool GetAlphamaps(int x, int y, int width, int height, float* out, size_t outCount) const;
    // Clamped to [16, 2048]; every weight is reset (layer 0 covers all).
    void SetAlphamapResolution(int resolution);
    // Clamped to [16, 2048]; the base map is rebuilt and uploaded.
    void SetBaseMapResolution(int resolution);
    // Rebuilds the base map's pixels; upload also hands it to the device,
    // else the main thread's UploadBasemap does.
    void RecalculateBasemap(bool upload);
    bool RecalculateBasemapIfDirty();
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    // The main thread's load step: missing alphamap textures made anew,
    // unless mode has bit 2 (the preload thread already ran).
    void CreateMissingAlphamaps(int mode);
    // A run-time instance ID, hide flags 13 and clamp on first use, then the
    // texture's awake step (the upload).
    void UploadBasemap();
    // Every weight as a byte, element p * SplatCount() + k for texel p.
    // Alphamaps that are missing or not of the alphamap resolution read 0.
    void ReadAlphamapBytes(dynamic_array<uint8_t>& weights) const;

    // Resolutions clamped as the setters clamp them; after reading.
    void CheckConsistency();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Splats, "m_Splats");
        transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
        if (transfer.IsReading())
            CheckConsistency();
    }
    static const char* GetTypeString() { return "SplatDatabase"; }

private:
    Texture2D* CreateAlphamapTexture(const ColorRGBAf& color);
    void FillAlphamap(Texture2D& texture, const ColorRGBAf& color);
    // The alphamap texture k when it resolves and is of the alphamap
    // resolution; logs why not otherwise.
    Texture2D* UsableAlphamap(int k) const;
    bool IsAlphamapBlockInside(int x, int y, int width, int height, size_t arrayCount) const;

    TerrainData& m_Owner;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    Texture2D* m_BaseMap;
    int m_BaseMapID = 0; // 0 until registered
    int m_AlphamapResolution;
    int m_BaseMapResolution;
    bool m_BaseMapDirty;
};
