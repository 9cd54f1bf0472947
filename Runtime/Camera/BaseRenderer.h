#pragma once
// BaseRenderer: what the render loops need to draw one object, whether it
// is a renderer component or a transient renderer: its kind, lightmap,
// shadow flags, cached transform information and optional per-object
// property overrides. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class ChannelAssigns;
class MaterialPropertyBlock;
class PropertySheetOverrides;
class Shader;
namespace Orrex
{
class Material;
}
using Orrex::Material;

struct TransformInfo
{
    Matrix4x4f worldMatrix; // drawn with this matrix
    AABB worldAABB;
    AABB localAABB;         // in the space of worldMatrix
    float invScale;         // 1 / the uniform scale folded into worldMatrix
    int32_t transformType;  // bits of TransformType.h
};

enum RendererType
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererParticle = 4,
    kRendererTrail = 5,
    kRendererLine = 6,
    kRendererIntermediate = 7,
};

// The index of "no lightmap" and the largest valid one.
constexpr int kNoLightmapIndexByte = 255;
constexpr int kLightmapIndexScaleByte = 254;

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one subset with the current device state.
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    // Refreshes m_TransformInfo (the dirty flags are cleared by the caller).
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual uint32_t GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int index) const { return index; }
    virtual int GetStaticBatchIndex() const { return 0; }
    // Whether light probes light the renderer ("m_UseLightProbes").
    virtual bool GetUseLightProbes() const { return false; }

    // Both refresh the transform information first when it is dirty.
    void GetWorldAABB(AABB& out);
    const TransformInfo& GetTransformInfo();
    bool IsTransformOrBoundsDirty() const { return m_TransformDirty || m_BoundsDirty; }

    // The stored byte: 255 no lightmap, 254 the scale-only index.
    int GetLightmapIndexByte() const { return m_LightmapIndex; }
    // -1 for no lightmap.
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmapIndexByte ? -1 : m_LightmapIndex; }
    // -1 and 0..255 are kept (-1 as 255); anything else logs and stores 255.
    void SetLightmapIndex(int index);
    bool IsLightmapped() const { return m_LightmapIndex < kLightmapIndexScaleByte; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }
    RendererType GetRendererType() const { return static_cast<RendererType>(m_RendererType); }

    // Per-object property overrides; null for none.
    const MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    // Writes the block's floats, colours and matrices that the shader's pass
    // reads into the material's sheet through overrides, which the caller
    // restores once the pass has drawn; the material's stored values never
    // change. False without a block.
    bool ApplyCustomProperties(Material& material, Shader* shader, int subShader, int pass,
                               PropertySheetOverrides& overrides) const;

protected:
    Vector4f m_LightmapTilingOffset;
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisibleInScene;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    TransformInfo m_TransformInfo;
    MaterialPropertyBlock* m_CustomProperties;
};
