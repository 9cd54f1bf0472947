#pragma once
// The texturing of a terrain: its splat prototypes (textures with their
// tiling) and the alphamap textures holding one weight per prototype for
// every point, four layers to a texture. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class TerrainData;
#include "Runtime/Graphics/Texture2D.h"

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(tileOffset, "tileOffset");
    }
    static const char* GetTypeString() { return "SplatPrototype"; }
};

class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData& owner) : m_Owner(owner), m_AlphamapResolution(512), m_BaseMapResolution(512) {}
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    int SplatCount() const { return (int)m_Splats.size(); }
    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    const std::vector<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Splats, "m_Splats");
        transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    }
    static const char* GetTypeString() { return "SplatDatabase"; }

private:
    TerrainData& m_Owner;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    int m_AlphamapResolution;
    int m_BaseMapResolution;
};
