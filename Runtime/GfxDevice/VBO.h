#pragma once
// Vertex buffers. A VBO is a long-lived buffer owned by one mesh (or skinned
// renderer): the owner hands it vertex channels and 16-bit indices, the buffer
// interleaves the channels into one stream, keeps its own copy, uploads it to
// GL and draws index ranges of it. The DynamicVBO is the device's one scratch
// buffer for geometry rebuilt every draw: lock a chunk, write, unlock, draw.
// Each device has its own implementations; all run on the main thread.

#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>

class ChannelAssigns;

// 16-bit indices as a mesh hands them over. The owner keeps them alive and
// sets them again whenever they change.
struct IndexBufferData
{
    void* indices;
    int32_t stride; // bytes per index: 2
    int32_t count;

    int ByteSize() const { return indices != nullptr ? stride * count : 0; }
};

namespace VertexStreams
{
// Clears the four stream descriptors (mask 0, offset 0, stride 0, align 16).
void ResetStreams(VertexBufferData& data);
}

enum VBOStreamMode
{
    kStreamModeStatic = 0,
    kStreamModeDynamic = 1, // rewritten every frame through LockVertexStream
};

// Topology argument of VBO draws: 0 indexed list, anything else indexed strip.
enum VBOTopology
{
    kVBOTopologyTriangles = 0,
    kVBOTopologyTriangleStrip = 1,
};

class VBO
{
public:
    VBO();
    virtual ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    virtual void SetVertexData(const VertexBufferData& buffer) = 0;
    virtual void SetIndexData(const IndexBufferData& buffer) = 0;
    // Draws indexCount indices from byte firstIndexByte of the stored indices.
    // missingChannels: channels the shader wants but the owner lacks; the
    // inputs they feed are switched off for the draw. Triangle and vertex
    // counts feed the statistics only.
    virtual void DrawIndexed(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                             uint32_t triangleCount, uint32_t firstVertex, uint32_t vertexCount,
                             uint32_t missingChannels) = 0;
    // The same with caller-supplied 16-bit indices in client memory.
    virtual void DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount,
                                 int topology, uint32_t triangleCount, uint32_t vertexRangeBegin,
                                 uint32_t vertexRangeEnd, uint32_t vertexCount, uint32_t missingChannels) = 0;
    // Rebuilds the GL objects from the kept copies after the GL context was
    // recreated.
    virtual void RecreateBuffers();
    // Writable channel pointers for the vertices; false when there are none.
    virtual bool LockVertexStream(VertexBufferData& outData) = 0;
    virtual bool IsBufferLost() const;
    virtual void UnlockVertexStream() = 0;
    // True when the owner must call SetVertexData again before drawing.
    virtual bool NeedsVertexData() const = 0;
    virtual bool IsVertexStreamLocked() const;
    // Takes effect at the next SetVertexData.
    virtual void SetStreamMode(VBOStreamMode mode);
    virtual void MarkSkinned();
    virtual int GetMemorySize() const = 0;
    virtual void ReleaseBuffers() = 0;

    int GetVertexStride() const { return m_VertexStride; }
    VBOStreamMode GetStreamMode() const { return m_StreamMode; }
    bool IsSkinned() const { return m_IsSkinned; }
    ListNode<VBO>& GetListNode() { return m_ListNode; }

protected:
    ListNode<VBO> m_ListNode;
    int m_VertexStride;
    bool m_IsLocked;
    bool m_IsSkinned;
    VBOStreamMode m_StreamMode;
};

// Topology of a dynamic chunk.
enum ChunkTopology
{
    kChunkTriangles = 0,     // indexed list
    kChunkTriangleStrip = 1, // strip without indices
    kChunkQuads = 2,         // quads without indices
    kChunkIndexedStrip = 3,
};

class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Reserves client memory for one chunk of up to maxVertices vertices
    // (room for 8 when 0) of the channel set, and for maxIndices indices on
    // indexed topologies (outIB is left alone otherwise). False when a buffer
    // cannot grow, or when a quad chunk exceeds kMaxQuadChunkVertices.
    virtual bool LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices, ChunkTopology topology,
                           void** outVB, void** outIB) = 0;
    // The counts actually written. A chunk without vertices, or an indexed one
    // without indices, draws nothing.
    virtual void UnlockChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    // Draws the last unlocked chunk; the triangle count feeds the statistics.
    virtual void DrawChunk(const ChannelAssigns& channels, uint32_t triangleCount) = 0;
    virtual void RecreateBuffers();

    uint32_t GetLastChunkChannels() const { return m_LastChunkChannels; }
    uint32_t GetLastChunkStride() const { return m_LastChunkStride; }
    uint32_t GetLastChunkVertices() const { return m_LastChunkVertices; }
    uint32_t GetLastChunkIndices() const { return m_LastChunkIndices; }
    bool IsLocked() const { return m_IsLocked; }

protected:
    static bool IsIndexedChunk(ChunkTopology topology)
    {
        return topology == kChunkTriangles || topology == kChunkIndexedStrip;
    }
    // Logs and answers false for a quad chunk beyond the quad index pattern.
    static bool QuadChunkFits(ChunkTopology topology, uint32_t maxVertices);
    // Indices of the whole quads of a chunk, at most the pattern's.
    static uint32_t QuadChunkIndexCount(uint32_t vertices);
    // Starts a chunk of a channel set.
    void BeginChunk(uint32_t channels);
    // The shared part of UnlockChunk: the counts, and the channel pointers of
    // vertices interleaved from vertexBase (the channel set is cleared when
    // the chunk draws nothing).
    void FinishChunk(uint32_t actualVertices, uint32_t actualIndices, ChunkTopology topology, uint8_t* vertexBase,
                     void* channelData[kShaderChannelCount]);

    uint32_t m_LastChunkChannels;
    uint32_t m_LastChunkStride;
    uint32_t m_LastChunkVertices;
    uint32_t m_LastChunkIndices;
    bool m_IsLocked;
};

// The quad index pattern: quad k is drawn as 4k+1, 4k+2, 4k, 4k+2, 4k+3, 4k.
// 16,380 quads cover vertices 0 to 65,519, the most a quad chunk may hold.
enum
{
    kMaxQuadChunkQuads = 16380,
    kMaxQuadChunkVertices = kMaxQuadChunkQuads * 4,
    kQuadIndexCount = kMaxQuadChunkQuads * 6,
};
void FillQuadIndices(uint16_t* indices, int quadCount);

// GL form of each channel: components, type, normalized (ES 2.0 attributes).
struct VertexChannelGLFormat
{
    int components;
    uint32_t type;
    bool normalized;
};
extern const VertexChannelGLFormat kVertexChannelGLFormats[kShaderChannelCount];

// Shader inputs by their bit in a ChannelAssigns target map.
enum
{
    kTargetBitVertex = 1 << 1,
    kTargetBitColor = 1 << 2,
    kTargetBitNormal = 1 << 3,
    kTargetBitTexCoord0 = 1 << 5, // << unit for units 0..7
    kMaxTexCoordUnits = 8,
};

// The target map of a draw: the assignment's targets without the inputs fed
// by missing channels (position, colour, normal, uv0, uv1; the tangent feeds
// none of them).
uint32_t WantedTargetsForDraw(const ChannelAssigns& channels, uint32_t missingChannels);

// Triangles drawn from an index count: count - 2 for strips, count / 3 for
// lists.
uint32_t DrawnPrimitivesForIndices(int topology, uint32_t indexCount);

// Interleaves the present channels of a record into dest: per vertex, each
// channel of the set in channel order with its own size, no padding. Sources
// advance by their channel stride when the record gives one (vertex data of
// several streams), else by the record's vertex size, or by their own size
// when that is 0 too.
void InterleaveVertexChannels(const VertexBufferData& source, uint32_t channels, uint8_t* dest);
// The source's bytes when they already are the interleaved vertices of the
// set (one stream of exactly these channels, as a mesh's own vertex data is),
// else null: such a source is uploaded as it is.
const uint8_t* InterleavedVertexBytes(const VertexBufferData& source, uint32_t channels);
// Channels of a record with data.
uint32_t PresentChannels(const VertexBufferData& data);
// Byte offset of each present channel inside an interleaved vertex (-1 absent).
void InterleavedChannelOffsets(uint32_t channels, int offsets[kShaderChannelCount]);
