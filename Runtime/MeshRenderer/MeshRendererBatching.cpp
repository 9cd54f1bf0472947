// MeshRenderer::RenderMultiple: a queued run of mesh renderers of one pass,
// split into static batches (submeshes of one combined mesh), dynamic
// batches (small meshes transformed on the CPU into one buffer) and single
// draws.
#include "Runtime/MeshRenderer/MeshRenderer.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DrawBatchQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/Settings/BuildSettings.h"

#include <algorithm>
#include <bitset>

namespace
{
// Largest index count of one static batch (the device's index buffer).
const uint32_t kStaticBatchIndexBudget = 49152;
// Largest (pass channels x vertices) of one mesh in a dynamic batch.
const uint32_t kDynamicBatchVertexBudget = 900;
// Compared with the running index count of a whole batch, join costs included, whereas the vertex
// budget above is tested against one mesh at a time.
const uint32_t kDynamicBatchIndexBudget = 32000;
// Joining a submesh onto a batch costs at most three more indices (the
// strip joint); the first counts one.
const uint32_t kFirstIndexCost = 1;
const uint32_t kJoinIndexCost = 3;

// The cast is unchecked, so an entry queued here must hold a MeshRenderer.
MeshRenderer& RendererOf(const DrawBatchEntry& entry)
{
    return *static_cast<MeshRenderer*>(entry.renderer);
}

// What a scan needs of one entry. A mesh without vertices or submeshes is
// left out as if there were none.
struct EntryMesh
{
    Mesh* mesh = nullptr;
    const SubMesh* subMesh = nullptr;
    VBO* vbo = nullptr;
    uint32_t missing = 0;

    // mesh and subMesh are set together or both stay null. vbo can still be null when a mesh was
    // found, which is why callers that need the buffer test vbo and not mesh.
    EntryMesh(const DrawBatchEntry& entry, uint32_t sourceChannels)
    {
        Mesh* candidate = RendererOf(entry).GetMeshForRendering();
        if (candidate == nullptr || candidate->GetVertexCount() == 0 || candidate->GetSubMeshCount() == 0)
            return;
        mesh = candidate;
        const int last = mesh->GetSubMeshCount() - 1;
        // An index past the last submesh falls back to the last one: with 3 submeshes, index 5
        // gives submesh 2.
        subMesh = &mesh->GetSubMesh(std::min((uint32_t)entry.subMeshIndex, (uint32_t)last));
        vbo = mesh->GetSharedVBO(sourceChannels, missing);
    }
    // The -1 for no mesh differs from both real values, so such an entry cannot match a list or a
    // strip.
    int StripFlag() const { return subMesh != nullptr ? (subMesh->isTriStrip != 0 ? 1 : 0) : -1; }
};

// Resolves each entry's mesh again and skips those without a buffer. The world matrix has to be
// set before each draw because entries handled here need not share a transform.
void DrawOneByOne(const DrawBatchEntry* entries, int count, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < count; ++i)
    {
        const EntryMesh entry(entries[i], channels.GetSourceMap());
        if (entry.vbo == nullptr)
            continue;
        device.SetWorldMatrixAndType(entries[i].matrix, entries[i].transformType);
        MeshDrawing::DrawSubMeshWithBuffer(*entry.vbo, *entry.mesh, channels, entries[i].subMeshIndex,
                                           entry.missing);
    }
}

// The entries from first that share first's static batch; returns the
// run's length.
int ScanStaticRun(const DrawBatchEntry* entries, int first, int count, int batchIndex, const EntryMesh& first0,
                  uint32_t sourceChannels)
{
    const DrawBatchEntry& head = entries[first];
    // Without a submesh the first entry has no buffer either, so no later entry can match it below
    // and the run stays at length 1.
    uint32_t indexCount = first0.subMesh != nullptr ? first0.subMesh->indexCount + kFirstIndexCost : 0;
    int end = first + 1;
    for (; end < count; ++end)
    {
        const DrawBatchEntry& entry = entries[end];
        const EntryMesh next(entry, sourceChannels);
        if (next.vbo == nullptr)
            break;
        // The cost is added before the test, so the budget covers the candidate too. A first
        // submesh of 30000 indices counts 30001; a second of 19148 brings the sum to exactly 49152
        // and still joins, while 19149 ends the run.
        indexCount += next.subMesh->indexCount + kJoinIndexCost;
        if (indexCount > kStaticBatchIndexBudget)
            break;
        if (RendererOf(entry).GetStaticBatchIndex() != batchIndex)
            break;
        // One batch is drawn from a single vertex buffer as either lists or strips, so both have
        // to agree with the first entry.
        if (next.StripFlag() != first0.StripFlag() || next.vbo != first0.vbo)
            break;
        if (entry.transformType != head.transformType)
            break;
        if (next.missing != first0.missing)
            break;
    }
    // end is the entry that failed a test, or count; it is not part of the run and becomes the
    // start of the next one.
    return end - first;
}

// The first entry's mesh, buffer, matrix and transform type serve the whole batch. This relies on
// ScanStaticRun having matched the static batch index, buffer and transform type, and on the
// caller having checked that the index data is not empty.
void DrawStaticBatch(const DrawBatchEntry* entries, int count, const EntryMesh& first0, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    const Mesh& mesh = *first0.mesh;
    const uint8_t* indexData = mesh.GetIndexBuffer().data();
    const int last = mesh.GetSubMeshCount() - 1;
    device.BeginStaticBatching(channels, first0.StripFlag() == 1);
    int triangles = 0;
    for (int i = 0; i < count; ++i)
    {
        // Clamped as in EntryMesh, so the submesh drawn is the one whose indices the scan counted.
        const SubMesh& subMesh = mesh.GetSubMesh(std::min((uint32_t)entries[i].subMeshIndex, (uint32_t)last));
        device.StaticBatchMesh(subMesh.firstVertex, subMesh.vertexCount, subMesh, indexData, (int)subMesh.indexCount);
        triangles += (int)subMesh.triangleCount;
    }
    device.EndStaticBatching(*first0.vbo, entries[0].matrix, entries[0].transformType, triangles,
                             (int)first0.missing);
}

// length is the number of entries to draw. The two counts may also include the entry that ended
// the scan, so they are upper bounds for the batch and not exact sums.
struct DynamicRun
{
    int length;
    uint32_t vertexCount;
    uint32_t indexCount;
};

// first0 is dereferenced without a test and its own size is not checked here; RenderMultiple does
// both before calling.
DynamicRun ScanDynamicRun(const DrawBatchEntry* entries, int first, int count, const EntryMesh& first0,
                          uint32_t channelCount, uint32_t sourceChannels)
{
    const DrawBatchEntry& head = entries[first];
    const uint32_t availableChannels = first0.mesh->GetAvailableChannels();
    DynamicRun run = {1, first0.subMesh->vertexCount, first0.subMesh->indexCount + kFirstIndexCost};
    for (int j = first + 1; j < count; ++j)
    {
        const DrawBatchEntry& entry = entries[j];
        const EntryMesh next(entry, sourceChannels);
        if (next.mesh == nullptr || next.mesh->GetAvailableChannels() != availableChannels || next.vbo == nullptr)
            break;
        // The counts take this entry before the tests that follow; the
        // batch is begun with them.
        run.vertexCount += next.subMesh->vertexCount;
        run.indexCount += next.subMesh->indexCount + kJoinIndexCost;
        // A statically batched renderer ends the run, and RenderMultiple then starts a static scan
        // at it.
        if (RendererOf(entry).GetStaticBatchIndex() != 0)
            break;
        // The vertex limit applies to this mesh alone, the index limit to the run so far. With 3
        // channels a mesh of 300 vertices gives 900 and may join however many vertices came
        // before; one of 301 gives 903 and ends the run.
        if (channelCount * next.subMesh->vertexCount > kDynamicBatchVertexBudget ||
            run.indexCount > kDynamicBatchIndexBudget)
            break;
        if (next.StripFlag() != first0.StripFlag() || entry.transformType != head.transformType)
            break;
        if (next.missing != first0.missing)
            break;
        ++run.length;
    }
    return run;
}

// Opens the batch with the scanned counts, then hands over each mesh with its own matrix, so
// entries at different places can share one draw. The run must hold at least one entry and first0
// must have a mesh.
void DrawDynamicBatch(const DrawBatchEntry* entries, const DynamicRun& run, const EntryMesh& first0,
                      const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    const uint32_t availableChannels = first0.mesh->GetAvailableChannels();
    device.BeginDynamicBatching(channels, availableChannels, run.vertexCount, run.indexCount,
                                first0.StripFlag() == 1);
    int transformType = entries[0].transformType;
    for (int i = 0; i < run.length; ++i)
    {
        const EntryMesh entry(entries[i], channels.GetSourceMap());
        if (entry.mesh == nullptr)
            continue;
        VertexBufferData streams;
        uint32_t missing = 0;
        // Requests the same channels for each mesh as were given to BeginDynamicBatching, so the
        // appended vertices agree with the layout of the batch.
        entry.mesh->GetVertexBufferData(streams, availableChannels, missing);
        IndexBufferData indices;
        entry.mesh->GetIndexBufferData(indices);
        const SubMesh& subMesh = *entry.subMesh;
        device.DynamicBatchMesh(entries[i].matrix, streams, subMesh.firstVertex, subMesh.vertexCount, indices,
                                subMesh.firstByte, subMesh.indexCount);
        // The scan admitted only entries of the first one's transform type, so the value is the
        // same whichever entry sets it last.
        transformType = entries[i].transformType;
    }
    // The vertices are in world space with any uniform scale applied, so
    // normals need renormalising as under a non-uniform scale.
    if ((transformType & kUniformScaleTransform) != 0)
        transformType = (transformType & ~kUniformScaleTransform) | kNonUniformScaleTransform;
    // The scale is already in the vertices, so the device gets a neutral factor before the batch
    // is ended.
    device.SetInverseScale(1.0f);
    device.EndDynamicBatching(transformType);
}

// Without build settings dynamic batching counts as off.
bool DynamicBatchingEnabled()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->EnableDynamicBatching();
}
} // namespace

// Works through the queue front to back: each turn picks static batch, dynamic batch or single
// draw for the entry at first and moves past what it drew. A run holds at least its first entry,
// so the loop makes progress, and entries are handled in queue order.
void MeshRenderer::RenderMultiple(const DrawBatchEntry* entries, int count, const ChannelAssigns& channels)
{
    const uint32_t sourceChannels = channels.GetSourceMap();
    // Number of set bits in the source map. A map with bits 0, 1 and 3 set gives 3, which lets
    // meshes of up to 300 vertices into a dynamic batch (3 x 300 = 900).
    const uint32_t channelCount = (uint32_t)std::bitset<32>(sourceChannels).count();
    const bool dynamicBatching = DynamicBatchingEnabled();
    int first = 0;
    while (first < count)
    {
        const EntryMesh first0(entries[first], sourceChannels);
        const int batchIndex = RendererOf(entries[first]).GetStaticBatchIndex();
        if (batchIndex != 0)
        {
            const int length = ScanStaticRun(entries, first, count, batchIndex, first0, sourceChannels);
            // A run of one gains nothing from batching, and a batch needs the mesh's index data in
            // memory; otherwise the same run is drawn entry by entry.
            if (first0.vbo != nullptr && length >= 2 && !first0.mesh->GetIndexBuffer().empty())
                DrawStaticBatch(entries + first, length, first0, channels);
            else
                DrawOneByOne(entries + first, length, channels);
            first += length;
            continue;
        }
        // The buffer test has to come first: a non-null vbo implies a non-null subMesh, which the
        // later terms dereference.
        const bool batchable = first0.vbo != nullptr && first0.missing == 0 && dynamicBatching &&
                               channelCount * first0.subMesh->vertexCount <= kDynamicBatchVertexBudget &&
                               first0.subMesh->indexCount + kFirstIndexCost <= kDynamicBatchIndexBudget;
        if (!batchable)
        {
            DrawOneByOne(entries + first, 1, channels);
            ++first;
            continue;
        }
        const DynamicRun run = ScanDynamicRun(entries, first, count, first0, channelCount, sourceChannels);
        // No neighbour could join, so transforming the vertices on the CPU would save no draw.
        if (run.length == 1)
            DrawOneByOne(entries + first, 1, channels);
        else
            DrawDynamicBatch(entries + first, run, first0, channels);
        first += run.length;
    }
}
