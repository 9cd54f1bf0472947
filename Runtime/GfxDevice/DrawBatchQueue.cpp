/*
 * Gathers consecutive draws that share one pass and sends them on as a group. Add decides for each
 * draw: a batchable one waits in the entry list, another goes straight to the device and the
 * renderer's own draw. A change of pass, told by the address of the channel assignment, or a call
 * to Flush empties the list. Entries hold pointers to their renderers, and the queue one to the
 * pass, so these must stay alive until the flush.
 */
#include "Runtime/GfxDevice/DrawBatchQueue.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
DrawBatchRenderers s_Renderers = {nullptr, nullptr, nullptr};

void DrawAtOnce(BaseRenderer& renderer, int subMeshIndex, const ChannelAssigns& pass, const Matrix4x4f& matrix,
                int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
    if (s_Renderers.render != nullptr)
        s_Renderers.render(renderer, subMeshIndex, pass);
}
} // namespace

DrawBatchRenderers& GetDrawBatchRenderers()
{
    return s_Renderers;
}

bool PassAllowsBatching(const ChannelAssigns& pass)
{
    return (pass.GetTargetMap() & kTargetBitVertex) != 0;
}

DrawBatchQueue::DrawBatchQueue() : m_Pass(nullptr), m_Entries(kMemRenderer) {}

DrawBatchQueue::~DrawBatchQueue() {}

void DrawBatchQueue::Add(BaseRenderer& renderer, int subMeshIndex, const ChannelAssigns& pass,
                         const Matrix4x4f& matrix, int transformType)
{
    if (&pass != m_Pass)
    {
        Flush();
        m_Pass = &pass;
    }
    const GfxDevice& device = GetGfxDevice();
    const bool batchable = !device.IsPositionRequiredForAnyTexGen() && !device.IsNormalRequiredForAnyTexGen() &&
                           PassAllowsBatching(pass) && s_Renderers.getRendererKind != nullptr &&
                           s_Renderers.getRendererKind(renderer) == kMeshRendererKind;
    if (!batchable)
    {
        // Entries already waiting stay queued, so this draw goes out ahead of them although it was
        // added later.
        DrawAtOnce(renderer, subMeshIndex, pass, matrix, transformType);
        return;
    }
    m_Entries.push_back(DrawBatchEntry{matrix, &renderer, subMeshIndex, transformType});
}

void DrawBatchQueue::Flush()
{
    if (m_Entries.size() == 1)
    {
        const DrawBatchEntry& entry = m_Entries[0];
        DrawAtOnce(*entry.renderer, entry.subMeshIndex, *m_Pass, entry.matrix, entry.transformType);
    }
    else if (m_Entries.size() > 1 && s_Renderers.renderBatchedMeshes != nullptr)
    {
        s_Renderers.renderBatchedMeshes(m_Entries.data(), (int)m_Entries.size(), *m_Pass);
    }
    m_Entries.clear();
    // With no current pass, the next Add runs Flush once more on an empty list, which draws
    // nothing.
    m_Pass = nullptr;
}
