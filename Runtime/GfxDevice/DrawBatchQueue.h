#pragma once
// The draw-batch queue of a render loop: consecutive draws of one pass are
// collected and handed to the mesh renderers' batch drawing as one group,
// which draws them through the device's static or dynamic batching brackets.
// A pass is named by the channel assignment it draws with (the pass key);
// draws that cannot be batched go out at once. Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class BaseRenderer;
class ChannelAssigns;

// One queued draw.
struct DrawBatchEntry
{
    Matrix4x4f matrix;      // the object's world matrix
    BaseRenderer* renderer; // the renderer, as its BaseRenderer part
    int subMeshIndex;
    int transformType;      // transform-type bits
};

// Renderer kind of the mesh renderer: only those are queued.
enum
{
    kMeshRendererKind = 1
};

// What the queue needs of the renderers, filled by the rendering subsystem
// when it starts (tests fill it with recorders). While an entry is empty the
// queue treats every renderer as one it cannot batch and draws nothing.
struct DrawBatchRenderers
{
    // The renderer's kind (kMeshRendererKind for mesh renderers).
    int (*getRendererKind)(const BaseRenderer& renderer);
    // The renderer's own draw of one submesh with a pass.
    void (*render)(BaseRenderer& renderer, int subMeshIndex, const ChannelAssigns& pass);
    // The mesh renderers' batch drawing of two or more entries of one pass.
    void (*renderBatchedMeshes)(const DrawBatchEntry* entries, int count, const ChannelAssigns& pass);
};
DrawBatchRenderers& GetDrawBatchRenderers();

// A pass may be batched when its channel assignment feeds the vertex
// position input (the first word of the assignment, its target map, has bit
// value 2).
bool PassAllowsBatching(const ChannelAssigns& pass);

class DrawBatchQueue
{
public:
    DrawBatchQueue();
    ~DrawBatchQueue();
    DrawBatchQueue(const DrawBatchQueue&) = delete;
    DrawBatchQueue& operator=(const DrawBatchQueue&) = delete;

    // A different pass than the current one flushes first and becomes
    // current. The draw is queued when the device generates no texture
    // coordinates from positions or normals, the pass allows batching and the
    // renderer is a mesh renderer; otherwise it is drawn at once (world
    // matrix and type set, the renderer's own draw), without flushing.
    void Add(BaseRenderer& renderer, int subMeshIndex, const ChannelAssigns& pass, const Matrix4x4f& matrix,
             int transformType);
    // One entry: drawn by its renderer with its matrix and type; more: the
    // batch drawing. Then the queue is empty and has no current pass.
    void Flush();

    int GetEntryCount() const { return (int)m_Entries.size(); }
    const ChannelAssigns* GetCurrentPass() const { return m_Pass; }

private:
    const ChannelAssigns* m_Pass;
    dynamic_array<DrawBatchEntry> m_Entries;
};
