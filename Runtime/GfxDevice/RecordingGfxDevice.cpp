/*
 * Implements the graphics device by logging calls with their simple arguments instead of drawing.
 * State that callers read back, such as the matrices, viewport and scissor rectangle, is kept in
 * members, so the getters answer from the last values set. The two buffer classes log through a
 * reference to the device, which must therefore outlive them, and report their draws to it with
 * AddDrawCall. Requests that need a GPU get fixed answers: null surfaces, a zeroed screenshot,
 * refused skinning. An entry is recorded before the state changes or the base class is called, so
 * the log keeps the order of the calls.
 */
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/MeshSkinning/SkinMeshRecord.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstring>

namespace
{
// Room per vertex in a dynamic chunk: more than every channel together.
const uint32_t kChunkBytesPerVertex = 128;
// Used when a chunk is locked with maxVertices 0, so that the caller still gets 8 * 128 = 1024
// bytes to write to.
const uint32_t kChunkMinimumVertices = 8;

// Wraps the pointer without copying the floats, so the array must hold four values and stay alive
// until the call is recorded.
RecordedFloats<4> Vector4(const float v[4])
{
    return RecordedFloats<4>{v};
}

// Refers to the matrix's own 16 floats, so the matrix must outlive the wrapper. They are logged in
// storage order.
RecordedFloats<16> MatrixValues(const Matrix4x4f& m)
{
    return RecordedFloats<16>{m.m_Data};
}

// Flags read "1" and "0".
int32_t Flag(bool on)
{
    return on ? 1 : 0;
}

// A static buffer without GPU storage. It logs sizes and draw ranges, not vertex or index
// contents, and remembers whether vertex data has been set so that NeedsVertexData can answer.
class RecordingVBO : public VBO
{
public:
    explicit RecordingVBO(RecordingGfxDevice& device) : m_Device(device), m_HasVertexData(false) {}

    void SetVertexData(const VertexBufferData& buffer) override
    {
        m_HasVertexData = true;
        m_Vertices = buffer;
        m_Device.Record("VBO::SetVertexData", buffer.vertexCount);
    }
    void SetIndexData(const IndexBufferData& buffer) override
    {
        m_Device.Record("VBO::SetIndexData", buffer.count);
    }
    void DrawIndexed(const ChannelAssigns&, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                     uint32_t triangleCount, uint32_t firstVertex, uint32_t vertexCount,
                     uint32_t missingChannels) override
    {
        m_Device.Record("VBO::DrawIndexed", firstIndexByte, indexCount, topology, triangleCount, firstVertex,
                        vertexCount, missingChannels);
        // A logged draw still reports its triangles and vertices to the device, as DrawWithIndices
        // and DrawChunk do.
        m_Device.AddDrawCall(int(triangleCount), int(vertexCount), 0, int(triangleCount));
    }
    // The index pointer is ignored, so the log shows how many indices were drawn but not which
    // ones.
    void DrawWithIndices(const ChannelAssigns&, const uint16_t*, uint32_t indexCount, int topology,
                         uint32_t triangleCount, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                         uint32_t vertexCount, uint32_t missingChannels) override
    {
        m_Device.Record("VBO::DrawWithIndices", indexCount, topology, triangleCount, vertexRangeBegin, vertexRangeEnd,
                        vertexCount, missingChannels);
        m_Device.AddDrawCall(int(triangleCount), int(vertexCount), 0, int(triangleCount));
    }
    // The caller's own buffer stays the vertex store: nothing to hand out.
    bool LockVertexStream(VertexBufferData&) override { return false; }
    void UnlockVertexStream() override {}
    // True for a new buffer, false once SetVertexData has run, and true again after
    // ReleaseBuffers, which makes the owner's next check ask for the data again.
    bool NeedsVertexData() const override { return !m_HasVertexData; }
    int GetMemorySize() const override { return 0; }
    void ReleaseBuffers() override
    {
        m_HasVertexData = false;
        m_Device.Record("VBO::ReleaseBuffers");
    }

private:
    RecordingGfxDevice& m_Device;
    VertexBufferData m_Vertices;
    bool m_HasVertexData;
};

// Lends out CPU memory for vertices and indices that are rebuilt as they are drawn. The order is
// LockChunk, fill, UnlockChunk, DrawChunk. One pair of arrays serves every chunk, so a new lock
// may move or overwrite the memory of the one before.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(RecordingGfxDevice& device)
        : m_Device(device), m_Vertices(kMemRenderer), m_Indices(kMemRenderer)
    {
    }

    bool LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices, ChunkTopology topology, void** outVB,
                   void** outIB) override
    {
        m_Device.Record("DynamicVBO::LockChunk", channels, maxVertices, maxIndices, int32_t(topology));
        // The request is logged even when it is refused. A refusal returns before the output
        // pointers and the chunk state are touched, so the caller must not write or unlock after
        // false.
        if (m_Device.TakeChunkRefusal())
            return false;
        const uint32_t vertices = maxVertices != 0 ? maxVertices : kChunkMinimumVertices;
        // Sized by the upper bound, because the real stride is worked out only in UnlockChunk: 100
        // vertices reserve 12800 bytes. The contents are uninitialized until the caller fills
        // them.
        m_Vertices.resize_uninitialized(size_t(vertices) * kChunkBytesPerVertex);
        *outVB = m_Vertices.data();
        // Only these two topologies get index memory. For any other, *outIB keeps whatever the
        // caller had in it.
        if (topology == kChunkTriangles || topology == kChunkIndexedStrip)
        {
            m_Indices.resize_uninitialized(maxIndices);
            *outIB = m_Indices.data();
        }
        m_LastChunkChannels = channels;
        m_IsLocked = true;
        return true;
    }
    void UnlockChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        m_Device.Record("DynamicVBO::UnlockChunk", actualVertices, actualIndices);
        // DrawChunk has no vertex count of its own and reports this one, so it has to follow the
        // unlock of the chunk it draws.
        m_LastChunkVertices = actualVertices;
        m_LastChunkIndices = actualIndices;
        m_IsLocked = false;
        // Copying each chunk costs time and memory, so it happens only when the device has been
        // asked to keep them.
        if (!m_Device.GetKeepChunks())
            return;
        // The stride is the sum of the sizes of the channels in the mask, which takes the vertices
        // as tightly interleaved. A mask of 5 adds the sizes of channels 0 and 2; if those came to
        // 20 bytes, 3 vertices would keep the first 60 bytes of the buffer.
        uint32_t stride = 0;
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            if ((m_LastChunkChannels & (1u << channel)) != 0)
                stride += GetVertexChannelSize(channel);
        RecordingGfxDevice::RecordedChunk chunk;
        chunk.vertices.assign(m_Vertices.data(), m_Vertices.data() + size_t(actualVertices) * stride);
        // The size test keeps the copy inside the array when the caller reports more indices than
        // it holds. In that case the chunk is kept without indices.
        if (actualIndices != 0 && m_Indices.size() >= actualIndices)
            chunk.indices.assign(m_Indices.data(), m_Indices.data() + actualIndices);
        m_Device.KeepChunk(std::move(chunk));
    }
    void DrawChunk(const ChannelAssigns&, uint32_t triangleCount) override
    {
        m_Device.Record("DynamicVBO::DrawChunk", triangleCount);
        m_Device.AddDrawCall(int(triangleCount), int(m_LastChunkVertices), 0, int(triangleCount));
    }

private:
    RecordingGfxDevice& m_Device;
    dynamic_array<uint8_t> m_Vertices;
    dynamic_array<uint16_t> m_Indices;
};
} // namespace

// Starts with identity matrices, a zero viewport and scissor, and no dynamic buffer, so the
// getters return defined values before any setter has run.
RecordingGfxDevice::RecordingGfxDevice()
    : m_DynamicVBO(nullptr)
    , m_InvertProjection(false)
    , m_SRGBWrite(false)
    , m_ScissorEnabled(false)
    , m_ShaderActive(false)
    , m_InsideFrame(false)
{
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    std::memset(m_Viewport, 0, sizeof(m_Viewport));
    std::memset(m_Scissor, 0, sizeof(m_Scissor));
    // Presents itself as the OpenGL ES 2.0 renderer, in line with CreateGlslProgram, which makes
    // that renderer's program class.
    SetRendererInfo(kGfxRendererOpenGLES20, true, false);
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // The device owns the dynamic buffer that GetDynamicVBO makes on first use. Callers get a
    // reference and must not delete it.
    ORREX_DELETE(m_DynamicVBO, kMemRenderer);
}

void RecordingGfxDevice::InvalidateState() { Record("InvalidateState"); }

void RecordingGfxDevice::SetMaxBufferedFrames(int frames)
{
    Record("SetMaxBufferedFrames", frames);
    // The base class still has to receive the value; logging alone would leave its setting
    // unchanged.
    GfxDevice::SetMaxBufferedFrames(frames);
}

void RecordingGfxDevice::OnRenderLoopBegin(RenderLoop*, bool flag) { Record("OnRenderLoopBegin", Flag(flag)); }

// The colour must point to four floats, which are logged whatever the flags say. The entry reads
// flags, four colour values, depth, stencil: seven numbers.
void RecordingGfxDevice::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    Record("Clear", clearFlags, Vector4(color), depth, stencil);
}

void RecordingGfxDevice::SetInvertProjection(bool invert)
{
    Record("SetInvertProjection", Flag(invert));
    m_InvertProjection = invert;
}

// Logged on each request, before the lookup, so the log counts requests and not distinct states.
// The lambda wraps the description in the device's type when the cache needs a new entry. The
// depth, stencil and raster versions work the same way.
DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    Record("CreateBlendState");
    return m_BlendStates.FindOrCreate(state, [](const GfxBlendState& d) { return DeviceBlendState{d}; });
}

DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    Record("CreateDepthState");
    return m_DepthStates.FindOrCreate(state, [](const GfxDepthState& d) { return DeviceDepthState{d}; });
}

DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    Record("CreateStencilState");
    return m_StencilStates.FindOrCreate(state, [](const GfxStencilState& d) { return DeviceStencilState{d}; });
}

DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    Record("CreateRasterState");
    return m_RasterStates.FindOrCreate(state, [](const GfxRasterState& d) { return DeviceRasterState{d}; });
}

// The state pointer is left out because addresses differ between runs. The log shows that a blend
// state was set and its alphaRef, but not which state it was.
void RecordingGfxDevice::SetBlendState(const DeviceBlendState*, float alphaRef)
{
    Record("SetBlendState", alphaRef);
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState*) { Record("SetRasterState"); }
void RecordingGfxDevice::SetDepthState(const DeviceDepthState*) { Record("SetDepthState"); }

void RecordingGfxDevice::SetStencilState(const DeviceStencilState*, int stencilRef)
{
    Record("SetStencilState", stencilRef);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    Record("SetSRGBWrite", Flag(enable));
    m_SRGBWrite = enable;
}

void RecordingGfxDevice::SetUserBackfaceMode(bool enable) { Record("SetUserBackfaceMode", Flag(enable)); }

// The matrix is logged as 16 numbers and also stored, since DeviceMatrixStacks::Push and
// GetWorldViewMatrix need it back.
void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    Record("SetWorldMatrix", MatrixValues(matrix));
    m_World = matrix;
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    Record("SetViewMatrix", MatrixValues(matrix));
    m_View = matrix;
    // Setting the view drops the world matrix, so a caller that needs both must set the view
    // first, as DeviceMatrixStacks::Pop does. The reset adds no SetWorldMatrix entry to the log.
    m_World.SetIdentity();
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Logged and stored as given: m_InvertProjection is not applied here, so a reader gets back
    // the matrix that was passed in.
    Record("SetProjectionMatrix", MatrixValues(matrix));
    m_Projection = matrix;
}

// Computed from the stored matrices at each call, so there is no cached product to invalidate.
// Straight after SetViewMatrix the world is identity and the result equals the view. Reading it
// leaves no log entry.
void RecordingGfxDevice::GetWorldViewMatrix(Matrix4x4f& matrix) { MultiplyMatrices4x4(&m_View, &m_World, &matrix); }

void RecordingGfxDevice::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    // Enums are cast to int32_t because RecordedValueKind has no entry for enum types; without the
    // cast the call would not compile.
    Record("SetNormalizationBackface", int32_t(mode), Flag(backface));
}

void RecordingGfxDevice::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    Record("SetFFLighting", Flag(on), Flag(separateSpecular), int32_t(colorMaterial));
}

void RecordingGfxDevice::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                     const float emission[4], float shininess)
{
    // Four vectors and the shininess give 4 * 4 + 1 = 17 numbers in the text, in parameter order.
    Record("SetMaterial", Vector4(ambient), Vector4(diffuse), Vector4(specular), Vector4(emission), shininess);
}

void RecordingGfxDevice::SetColor(const float color[4]) { Record("SetColor", Vector4(color)); }

// The values are stored as x, y, width, height without clamping, and GetViewport copies them out
// in that order.
void RecordingGfxDevice::SetViewport(int x, int y, int width, int height)
{
    Record("SetViewport", x, y, width, height);
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
}

void RecordingGfxDevice::GetViewport(int values[4]) const { std::memcpy(values, m_Viewport, sizeof(m_Viewport)); }

void RecordingGfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    Record("SetScissorRect", x, y, width, height);
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    // Setting a rectangle also turns the scissor on; there is no separate enable call here.
    m_ScissorEnabled = true;
}

void RecordingGfxDevice::DisableScissor()
{
    Record("DisableScissor");
    // Only the flag changes. GetScissorRect goes on returning the last rectangle, so its result
    // alone does not tell whether the scissor is on.
    m_ScissorEnabled = false;
}

void RecordingGfxDevice::GetScissorRect(int values[4]) const { std::memcpy(values, m_Scissor, sizeof(m_Scissor)); }

TextureCombiners* RecordingGfxDevice::CreateTextureCombiners(int count, const TextureCombinerStage*)
{
    Record("CreateTextureCombiners", count);
    // The stages are not read or kept: the caller gets a fresh object whatever they hold. It is
    // allocated with kMemRenderer and must come back through DeleteTextureCombiners, which frees
    // it with the same label.
    return ORREX_NEW(TextureCombiners, kMemRenderer)();
}

void RecordingGfxDevice::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    Record("DeleteTextureCombiners");
    ORREX_DELETE(combiners, kMemRenderer);
    // The pointer is taken by reference so that the caller's own copy is cleared and cannot be
    // used after the delete.
    combiners = nullptr;
}

void RecordingGfxDevice::SetTextureCombiners(TextureCombiners*, const TextureStageValues*)
{
    Record("SetTextureCombiners");
}

void RecordingGfxDevice::SetTexture(int unit, TextureID texture, TextureDimension dim)
{
    Record("SetTexture", unit, texture, int32_t(dim));
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter,
                                          TextureWrapMode wrap, int anisoLevel, bool hasMipMaps)
{
    Record("SetTextureParams", texture, int32_t(dim), int32_t(filter), int32_t(wrap), anisoLevel, Flag(hasMipMaps));
}

void RecordingGfxDevice::SetTextureBias(int unit, float bias)
{
    Record("SetTextureBias", unit, bias);
}

// The matrix itself is not logged, only whether the caller marked it as identity, so two different
// transforms can give equal entries.
void RecordingGfxDevice::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                             const float[16])
{
    Record("SetTextureTransform", unit, int32_t(dim), int32_t(texGen), Flag(identity));
}

void RecordingGfxDevice::SetMaterialProperties(const MaterialPropertyBlock&) { Record("SetMaterialProperties"); }

// Creates a program object from the text without a log entry, unlike the other create calls here.
// It is allocated with kMemRenderer.
GpuProgram* RecordingGfxDevice::CreateGlslProgram(ShaderLang::SubProgram& owner, const std::string& text)
{
    return ORREX_NEW(GlslGpuProgramGLES20, kMemRenderer)(owner, text);
}

void RecordingGfxDevice::SetShaders(ShaderLang::SubProgram* vertex, ShaderLang::SubProgram* fragment,
                                    const GpuProgramValues*)
{
    Record("SetShaders", Flag(vertex != nullptr), Flag(fragment != nullptr));
    // One program is enough to count as active: a vertex program without a fragment program logs
    // "1 0" and sets the flag. Passing null for both clears it.
    m_ShaderActive = vertex != nullptr || fragment != nullptr;
}

void RecordingGfxDevice::DestroySubProgram(ShaderLang::SubProgram* subProgram)
{
    // Null returns before the entry is made, so each DestroySubProgram in the log stands for an
    // object that was deleted. DeleteVBO differs: it logs first and then checks for null.
    if (subProgram == nullptr)
        return;
    Record("DestroySubProgram");
    ORREX_DELETE(subProgram, kMemRenderer);
}

void RecordingGfxDevice::DisableLights(int startLight) { Record("DisableLights", startLight); }

void RecordingGfxDevice::SetLight(int light, const GfxVertexLight& data)
{
    // Of the light's data only the type and colour are logged, so a change in another field does
    // not show in the log.
    Record("SetLight", light, data.type, Vector4(data.color));
}

void RecordingGfxDevice::SetAmbient(const float ambient[4]) { Record("SetAmbient", Vector4(ambient)); }

void RecordingGfxDevice::EnableFog(const FogParams& fog)
{
    // The start, end and density are logged whatever the mode, so an entry has the same eight
    // values for each kind of fog.
    Record("EnableFog", fog.mode, fog.start, fog.end, fog.density, Vector4(fog.color));
}

void RecordingGfxDevice::DisableFog() { Record("DisableFog"); }

VBO* RecordingGfxDevice::CreateVBO()
{
    Record("CreateVBO");
    VBO* vbo = ORREX_NEW(RecordingVBO, kMemRenderer)(*this);
    // Linked to the device for as long as it lives. The caller must release it through DeleteVBO,
    // because a plain delete would skip the unlinking.
    LinkVBO(*vbo);
    return vbo;
}

void RecordingGfxDevice::DeleteVBO(VBO* vbo)
{
    Record("DeleteVBO");
    if (vbo == nullptr)
        return;
    // Unlinked while the object is still alive; after the delete the device would be left with a
    // dangling link.
    UnlinkVBO(*vbo);
    ORREX_DELETE(vbo, kMemRenderer);
}

// Made on first use and then reused, so callers share one buffer and its last chunk. Getting it is
// not logged; what is done with it is.
DynamicVBO& RecordingGfxDevice::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ORREX_NEW(RecordingDynamicVBO, kMemRenderer)(*this);
    return *m_DynamicVBO;
}

void RecordingGfxDevice::BeginSkinning(int jobCount) { Record("BeginSkinning", jobCount); }

// The target buffer is not touched. False tells the caller that no skinned vertices were produced
// here.
bool RecordingGfxDevice::SkinMesh(const SkinMeshRecord& record, VBO*)
{
    Record("SkinMesh");
    // Refused, so the matrices are released as a refused record's are.
    SkinMeshRecord copy = record;
    ReleaseSkinMatrices(copy);
    return false;
}

void RecordingGfxDevice::EndSkinning() { Record("EndSkinning"); }

void RecordingGfxDevice::BeginStaticBatching(const ChannelAssigns&, bool strips)
{
    Record("BeginStaticBatching", Flag(strips));
}

// Logs the vertex range and index count without reading the indices or the submesh, so no batch is
// built.
void RecordingGfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const SubMesh&, const uint8_t*,
                                         int indexCount)
{
    Record("StaticBatchMesh", firstVertex, vertexCount, indexCount);
}

void RecordingGfxDevice::EndStaticBatching(VBO&, const Matrix4x4f&, int transformType, int triangleCount,
                                           int missingChannels)
{
    Record("EndStaticBatching", transformType, triangleCount, missingChannels);
}

void RecordingGfxDevice::BeginDynamicBatching(const ChannelAssigns&, uint32_t channelMask, uint32_t maxVertices,
                                              uint32_t maxIndices, bool strips)
{
    Record("BeginDynamicBatching", channelMask, maxVertices, maxIndices, Flag(strips));
}

uint32_t RecordingGfxDevice::DynamicBatchMesh(const Matrix4x4f&, const VertexBufferData&, uint32_t firstVertex,
                                              uint32_t vertexCount, const IndexBufferData&, uint32_t firstIndexByte,
                                              uint32_t indexCount)
{
    Record("DynamicBatchMesh", firstVertex, vertexCount, firstIndexByte, indexCount);
    // Reports the full vertex count, as if the mesh had been added whole, so the caller's running
    // totals advance although no vertices were transformed.
    return vertexCount;
}

void RecordingGfxDevice::EndDynamicBatching(int transformType)
{
    Record("EndDynamicBatching", transformType);
}

// Render surfaces need render textures, which this device cannot back.
RenderSurfaceBase* RecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int format,
                                                                uint32_t flags)
{
    Record("CreateRenderColorSurface", texture, width, height, format, flags);
    // Null is the normal answer here, so callers must be ready for it. The request is logged with
    // its size and format first.
    return nullptr;
}

RenderSurfaceBase* RecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                                DepthBufferFormat format)
{
    Record("CreateRenderDepthSurface", texture, width, height, int32_t(format));
    return nullptr;
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    Record("DestroyRenderSurface");
    // Nothing to free, since the create calls above return null. The caller's pointer is cleared
    // in any case.
    surface = nullptr;
}

// Reports success but stores no targets, so the active surface getters below return null even
// after a successful call. Of the arguments, the count, mip level and face are logged.
bool RecordingGfxDevice::SetRenderTargets(int count, RenderSurfaceBase**, RenderSurfaceBase*, int mipLevel, int face)
{
    Record("SetRenderTargets", count, mipLevel, face);
    return true;
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderColorSurface(int) { return nullptr; }
RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderDepthSurface() { return nullptr; }

// The pixel pointer is not read. The entry describes the upload by its sizes and settings, so two
// images of the same shape give the same entry.
void RecordingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t*, int dataSize,
                                         int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                         int masterTextureLimit, int lightmapFormat, int colorSpace)
{
    Record("UploadTexture2D", texture, int32_t(dim), dataSize, width, height, format, mipCount, uploadFlags,
           masterTextureLimit, lightmapFormat, colorSpace);
}

void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t*, int mipLevel, int x, int y,
                                                int width, int height, int format)
{
    Record("UploadTextureSubData2D", texture, mipLevel, x, y, width, height, format);
}

void RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t*, int faceDataSize, int size, int format,
                                           int mipCount)
{
    Record("UploadTextureCube", texture, faceDataSize, size, format, mipCount);
}

void RecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t*, int width, int height, int depth,
                                         int format, int mipCount)
{
    Record("UploadTexture3D", texture, width, height, depth, format, mipCount);
}

void RecordingGfxDevice::DeleteTexture(TextureID texture) { Record("DeleteTexture", texture); }

void RecordingGfxDevice::BeginFrame(bool flag)
{
    Record("BeginFrame", Flag(flag));
    // A flag, not a counter: a single EndFrame clears it however many times BeginFrame ran before.
    m_InsideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    Record("EndFrame");
    m_InsideFrame = false;
}

void RecordingGfxDevice::PresentFrame() { Record("PresentFrame"); }
void RecordingGfxDevice::FinishRendering() { Record("FinishRendering"); }

// Each immediate call is an entry of its own, with no batching. A quad drawn with Begin, four
// vertices and End makes six entries.
void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    Record("ImmediateVertex", x, y, z);
}

void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Record("ImmediateNormal", x, y, z);
}

void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Record("ImmediateColor", r, g, b, a);
}

void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Record("ImmediateTexCoordAll", x, y, z);
}

// The unit comes first in the entry, before the three coordinates; ImmediateTexCoordAll has no
// unit to log.
void RecordingGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Record("ImmediateTexCoord", unit, x, y, z);
}

void RecordingGfxDevice::ImmediateBegin(GfxPrimitiveType type) { Record("ImmediateBegin", int32_t(type)); }
void RecordingGfxDevice::ImmediateEnd() { Record("ImmediateEnd"); }

bool RecordingGfxDevice::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    Record("CaptureScreenshot", left, bottom, width, height);
    // Fills the image with zeros so that the result does not depend on what was in the buffer: 4
    // by 2 pixels clear 4 * 2 * 4 = 32 bytes. The casts come before the multiplication to avoid
    // int overflow. With a zero or negative size the buffer is left alone, yet the call still
    // returns true.
    if (width > 0 && height > 0)
        std::memset(rgba32, 0, size_t(width) * size_t(height) * 4);
    return true;
}

bool RecordingGfxDevice::ReadbackImage(ImageView&, int left, int bottom, int width, int height, int destX, int destY)
{
    Record("ReadbackImage", left, bottom, width, height, destX, destY);
    // The image is left unwritten, and false tells the caller not to use it as a result.
    return false;
}

void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int x, int y, int width,
                                               int height)
{
    Record("GrabIntoRenderTexture", x, y, width, height);
}

void RecordingGfxDevice::BeforeDrawCall(bool immediateMode) { Record("BeforeDrawCall", Flag(immediateMode)); }

void RecordingGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats");
    // The base class holds the statistics and resets them; the log of calls is not cleared by
    // this.
    GfxDevice::ResetFrameStats();
}

// The entry comes first, so calls that the two steps make on this device are logged after it.
// Vertex buffers are recreated before the other owned resources.
void RecordingGfxDevice::RecreateResources()
{
    Record("RecreateResources");
    RecreateVBOs();
    RecreateOwnedGfxResources();
}
