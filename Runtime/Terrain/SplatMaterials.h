#pragma once
// The materials a terrain renderer draws its patches with: one per group of
// four splat layers for near patches, drawn in passes one after the other,
// and one with the base map for far patches. Made lazily, hidden (flags 13),
// never saved; destroyed by Cleanup or with the object. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/PropertyNames/FastPropertyName.h"

namespace Orrex
{
class Material;
}
using Orrex::Material;
class Shader;
class TerrainData;

class SplatMaterials
{
public:
    // The pass table: pass p draws splat layers 4p to 4p + 3.
    static const int kMaxPasses = 32;

    explicit SplatMaterials(PPtr<TerrainData> terrainData);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    // The pass materials from pass 0; *count passes are to be drawn. A pass
    // shader whose "SplatCount" tag is not "4" ends the table at that pass.
    // More than 128 splats draw the first 128 (one error per object).
    Material** GetSplatMaterials(int* count);
    Material* GetBaseMapMaterial();
    // Every material made here destroyed; the shaders stay.
    void Cleanup();

    Shader* GetBaseShader() const { return m_BaseShader; }

private:
    void LoadShaders();
    // Splat i on the material's property, with its tiling over the terrain;
    // none past the splat count.
    void SetupSplat(Material& material, FastPropertyName property, int i, TerrainData& terrainData);
    static Material* CreateHiddenMaterial(Shader* shader);

    PPtr<TerrainData> m_TerrainData;
    Shader* m_BaseShader;
    Shader* m_FirstPassShader;
    Shader* m_AddPassShader;
    Material* m_PassMaterials[kMaxPasses];
    // Whether each pass material's shader takes four splats ("SplatCount"
    // "4"), read when the material is made.
    bool m_PassTakesFourSplats[kMaxPasses];
    Material* m_BaseMapMaterial;
    bool m_ShadersLoaded;
    bool m_ReportedTooManySplats;
};
