/*
 * Holds the state that the render loops share for each drawn object and brings it up to date on
 * demand. Transform and bounds are only flagged dirty; the getters run the derived class's refresh
 * before handing anything out. For drawing, the renderer's property block can be laid over a
 * material's sheet for one pass, through an overrides object that the caller restores afterwards.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "External/shaderlang/IntShader.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Shaders/PropertySheetOverrides.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Core/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer(RendererType type)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f)
    , m_RendererType(static_cast<uint8_t>(type))
    , m_LightmapIndex(kNoLightmapIndexByte)
    , m_CastShadows(true)
    , m_ReceiveShadows(true)
    , m_IsVisibleInScene(false)
    , m_TransformDirty(true)
    , m_BoundsDirty(true)
    , m_CustomProperties(nullptr)
{
    // Gives the scale and type fields defined zeros until the first refresh, which both dirty
    // flags force.
    m_TransformInfo = TransformInfo();
}

BaseRenderer::~BaseRenderer()
{
    ORREX_DELETE(m_CustomProperties, kMemRenderer);
}

namespace
{
// A block entry's shape as one code: columns in the high byte, rows in the low.
enum CustomPropertyType
{
    kCustomFloat = 0x101,
    kCustomColor = 0x401,
    kCustomMatrix = 0x404,
};
} // namespace

bool BaseRenderer::ApplyCustomProperties(Material& material, Shader* shader, int subShader, int pass,
                                         PropertySheetOverrides& overrides) const
{
    if (m_CustomProperties == nullptr)
        return false;
    // From here on the result is true even if nothing gets written: it reports that a block
    // exists, not that the pass used it.
    ShaderLang::IntShader* intShader = shader != nullptr ? shader->GetIntShader() : nullptr;
    if (intShader == nullptr || subShader < 0 || subShader >= intShader->GetSubShaderCount())
        return true;
    const ShaderLang::SubShader& sub = intShader->GetSubShader(subShader);
    if (pass < 0 || pass >= sub.GetTotalPassCount())
        return true;
    const ShaderLang::Pass& shaderPass = *sub.GetPass(pass);
    if (shaderPass.GetUsedProperties().empty())
        return true;

    for (const MaterialPropertyBlock::Property& property : m_CustomProperties->GetProperties())
    {
        // A colour has 4 columns and 1 row, so (4 << 8) | 1 gives 0x401. Entries of any other
        // shape than the three listed are skipped.
        const int type = (property.cols << 8) | property.rows;
        if ((type != kCustomFloat && type != kCustomColor && type != kCustomMatrix) ||
            !shaderPass.UsesProperty(property.name))
            continue;
        // Begun only once an entry is known to apply, so a pass that reads none of the block
        // leaves the overrides untouched.
        overrides.Begin(material.GetProperties());
        const float* values = m_CustomProperties->GetValues(property);
        switch (type)
        {
        case kCustomFloat: overrides.SetFloat(property.name, values[0]); break;
        case kCustomColor:
        {
            // The block's raw colour goes through the material's conversion for this property
            // before it is written to the sheet as a vector.
            const ColorRGBAf color =
                material.ToSheetColor(property.name, ColorRGBAf(values[0], values[1], values[2], values[3]));
            overrides.SetVector(property.name, Vector4f(color.r, color.g, color.b, color.a));
            break;
        }
        case kCustomMatrix: overrides.SetMatrix(property.name, Matrix4x4f(values)); break;
        }
    }
    return true;
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    out = GetTransformInfo().worldAABB;
}

const TransformInfo& BaseRenderer::GetTransformInfo()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        // The flags are cleared after the refresh, so a flag set during it is dropped too.
        UpdateTransformInfo();
        m_TransformDirty = m_BoundsDirty = false;
    }
    return m_TransformInfo;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index >= -1 && index <= 255)
    {
        // The mask turns -1 into 255, the no-lightmap byte; passing 255 therefore also reads back
        // as -1.
        m_LightmapIndex = static_cast<uint8_t>(index & 0xFF);
        return;
    }
    m_LightmapIndex = kNoLightmapIndexByte;
    LogMessageString("Lightmap index must be less than 256", 0, "Runtime/Camera/BaseRenderer", __LINE__, kErrorMode);
}
