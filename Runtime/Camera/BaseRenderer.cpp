#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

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
    std::memset(&m_TransformInfo, 0, sizeof(m_TransformInfo));
}

BaseRenderer::~BaseRenderer()
{
    ORREX_DELETE(m_CustomProperties, kMemRenderer);
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    out = GetTransformInfo().worldAABB;
}

const TransformInfo& BaseRenderer::GetTransformInfo()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = m_BoundsDirty = false;
    }
    return m_TransformInfo;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index >= -1 && index <= 255)
    {
        m_LightmapIndex = static_cast<uint8_t>(index & 0xFF);
        return;
    }
    m_LightmapIndex = kNoLightmapIndexByte;
    LogMessageString("Lightmap index must be less than 256", 0, "Runtime/Camera/BaseRenderer", __LINE__, kErrorMode);
}
