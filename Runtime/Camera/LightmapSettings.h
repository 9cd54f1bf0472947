#pragma once
// LightmapSettings (class 157, level manager slot 21): the scene's baked
// lighting. Renderers address m_Lightmaps by their lightmap index (0..253);
// per index the settings cache the device texture IDs of the entry's three
// textures, so drawing binds them without resolving references. The cache is
// rebuilt after load, SetLightmaps and AppendLightmaps only: a texture
// replaced behind the list's back keeps its old ID until then. Main thread
// only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class LightProbes;
class Texture2D;
struct EngineServices;

// One lightmap. The third texture has no stored field or setter, so it stays
// empty unless code sets it.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;         // "orrex_Lightmap"
    PPtr<Texture2D> m_IndirectLightmap; // "orrex_LightmapInd"
    PPtr<Texture2D> m_ThirdLightmap;    // "orrex_LightmapThird", in memory only

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "LightmapData"; }
};

// The device IDs of one entry's textures; 0 where a reference resolves to no
// texture.
struct LightmapTextureIDs
{
    TextureID ids[3];
};

// At most this many lightmaps are addressable: indices 254 and 255 mean "not
// lightmapped".
constexpr int kMaxLightmaps = 254;

class LightmapSettings : public LevelGameManager
{
public:
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);

    void PostLoad(int mode) override;

    void RebuildTextureIDs();
    // The cached IDs of the index; three zeros at or past the cache count
    // (and for a negative index).
    LightmapTextureIDs GetLightmapTexturesForIndex(int index) const;
    int GetTextureIDCacheCount() const { return m_TextureIDCacheCount; }

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the list and rebuilds the cache.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // Appends after the current entries; past 254 in all the excess entries
    // stay empty and the error says so.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);

    // Resolves the reference, loading the asset when needed; null for none.
    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetBakedColorSpace(int colorSpace) { m_BakedColorSpace = colorSpace; }
    bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }

protected:
    ~LightmapSettings() override;

private:
    dynamic_array<LightmapTextureIDs> m_TextureIDCache;
    int32_t m_TextureIDCacheCount;
    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode;     // 2: directional lightmaps
    int32_t m_BakedColorSpace;   // stored and returned, never interpreted
    bool m_UseDualLightmapsInForward;
};

// The current scene's settings; null while no level has them.
LightmapSettings* GetLightmapSettingsPtr();

// The lightmap count and the additive append the level loading calls.
void InstallLightmapServices(EngineServices& services);

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}
