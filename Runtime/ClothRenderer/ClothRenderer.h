#pragma once
// ClothRenderer (class 161, renderer type 3): draws the simulated cloth of
// its game object's cloth component. The cloth keeps its vertices in world
// space; the renderer streams them, with the normals and the source mesh's
// other channels, into a vertex buffer of its own, uploading only when new
// results arrived, a new channel is asked for or the buffer lost its data,
// and draws them with an identity world matrix. While no camera sees it, it
// can keep the cloth asleep. Without a cloth on its game object it draws
// nothing and keeps zero bounds (logged once). Main thread only.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Geometry/AABB.h"

#include <cstdint>

class RenderedCloth;
class VBO;

class ClothRenderer : public Renderer
{
public:
    DECLARE_OBJECT_CLASS(ClothRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    ClothRenderer(MemLabelId label, ObjectCreationMode mode);

    // Creates the vertex buffer once (dynamic); every post-load forgets the
    // uploaded channels.
    void PostLoad(int mode) override;
    void Reset() override;

    // A pause request still held is withdrawn: the cloth would otherwise
    // sleep for good.
    void WillDestroyComponent() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    bool IsPausedByRenderer() const { return m_PausedByRenderer; }
    const AABB& GetClothBounds() const { return m_ClothBounds; }
    uint32_t GetBufferChannels() const { return m_BufferChannels; }
    uint32_t GetMissingChannels() const { return m_MissingChannels; }
    VBO* GetVertexBuffer() const { return m_VBO; }

    // The game object's cloth component (looked up each time); null, logged
    // once, when there is none.
    RenderedCloth* FindCloth();

protected:
    ~ClothRenderer() override;

private:
    void RefreshClothData(RenderedCloth& cloth);
    void UpdateBounds(const RenderedCloth* cloth);
    void UpdateVertexData(RenderedCloth& cloth, uint32_t channels, uint32_t& missing);

    VBO* m_VBO;
    uint32_t m_BufferChannels;
    uint32_t m_MissingChannels;
    AABB m_ClothBounds;
    bool m_PauseWhenNotVisible;
    bool m_PausedByRenderer;
    bool m_ClothBoundsDirty;
    bool m_LoggedMissingCloth;
};

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}
