/*
 * Gives the engine a device whose effects are a text log and a small set of remembered values.
 * Calls enter the log through Record, while the inline getters answer from members and add no
 * entry. The Create methods for blend, depth, stencil and raster state pair with one descriptor
 * cache each, and the pointers they give come back through the matching Set methods. A test can
 * also arm a refusal of the next dynamic chunk and ask for chunk contents to be kept;
 * TakeChunkRefusal, GetKeepChunks and KeepChunk are the other side of those two switches.
 */
#pragma once
// A graphics device that draws nothing and records every call it receives,
// with its arguments, in order; the log is read as text (RecordedGfxCalls.h).
// Tests check what the engine asked of the device; a headless player can run
// on it when no GL context is wanted.
// Render states come from the real state cache; buffers hand out client
// memory and record their calls on the device. Main thread.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordedGfxCalls.h"
#include "Runtime/GfxDevice/RenderStateCache.h"
#include "Runtime/GfxDevice/VBO.h"

#include <string>
#include <utility>
#include <vector>

// What it holds has three lifetimes: the log lasts until ClearCalls, the kept chunks until
// ClearChunks, and the cached state objects as long as the device itself.
class RecordingGfxDevice : public GfxDevice
{
public:
    RecordingGfxDevice();
    ~RecordingGfxDevice() override;

    // The calls in text form; valid until ClearCalls.
    const std::vector<RecordedGfxCall>& GetCalls() const { return m_Calls.Texts(); }
    // How many calls of the operation were recorded.
    int CountCalls(const char* name) const { return m_Calls.Count(name); }
    // The operation names in order, one per line.
    std::string GetCallNames() const { return m_Calls.Names(); }
    // Empties the log only. Kept chunks, cached states and current values stay, so a test can
    // clear after its setup and count just the calls that follow.
    void ClearCalls() { m_Calls.Clear(); }
    // name: a literal. Each value is an int32_t, uint32_t, float,
    // RecordedFloats or a string; the text joins them with spaces.
    template<class... Values>
    void Record(const char* name, const Values&... values)
    {
        // The pack passes each argument on with its own type, so the text form is chosen per type.
        // A bool or an enum is not in the list above; convert it first.
        m_Calls.Add(name, values...);
    }

    void InvalidateState() override;
    void SetMaxBufferedFrames(int frames) override;
    void OnRenderLoopBegin(RenderLoop* loop, bool flag) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjection(bool invert) override;
    bool GetInvertProjection() const override { return m_InvertProjection; }
    // The returned object belongs to the cache, so callers must not delete it. Lookup compares the
    // descriptor's raw bytes: fill in every field first, and note that 0.0f and -0.0f count as
    // different.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    // The reference value is an argument of the call, here and in SetStencilState, so one cached
    // state object can be set with different references.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    // Written into the caller's matrix, because no member holds a combined world-view matrix to
    // return by reference.
    void GetWorldViewMatrix(Matrix4x4f& matrix) override;
    // The matrix getters return references to the members. A reference held across a later Set
    // call shows the new matrix, so copy the value if it is to be restored afterwards.
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    // Same member as GetProjectionMatrix: this device has no clip-space convention of its own, so
    // the two getters cannot differ.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;

    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4],
                     float shininess) override;
    void SetColor(const float color[4]) override;

    void SetViewport(int x, int y, int width, int height) override;
    // The array parameter is really a pointer and its length is not checked; the caller must
    // supply room for four ints. GetScissorRect has the same requirement.
    void GetViewport(int values[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    // The flag is stored apart from the rectangle, so GetScissorRect alone does not tell whether
    // scissoring is on.
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(int values[4]) const override;

    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerStage* stages) override;
    // Takes the pointer by reference, so the device can change the caller's own variable and not
    // just a copy of it.
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    // No count comes with the values; the array has to agree with the stages given to
    // CreateTextureCombiners.
    void SetTextureCombiners(TextureCombiners* combiners, const TextureStageValues* values) override;
    void SetTexture(int unit, TextureID texture, TextureDimension dim) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisoLevel, bool hasMipMaps) override;
    void SetTextureBias(int unit, float bias) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float matrix[16]) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;

    // SubProgram frees its program with ORREX_DELETE under kMemRenderer, so a program that ends up
    // there must be allocated under the same label.
    GpuProgram* CreateGlslProgram(ShaderLang::SubProgram& owner, const std::string& text) override;
    void SetShaders(ShaderLang::SubProgram* vertex, ShaderLang::SubProgram* fragment,
                    const GpuProgramValues* values) override;
    bool IsShaderActive() const override { return m_ShaderActive; }
    void DestroySubProgram(ShaderLang::SubProgram* subProgram) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const FogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    // With SetKeepChunks(true), what the dynamic buffer's chunks held when
    // released: the vertices written (at the chunk's channel stride) and the
    // indices, in order since the last ClearChunks. Off by default, so that
    // a long headless run keeps nothing.
    struct RecordedChunk
    {
        // Raw bytes without their stride, which the reader has to know: 3 vertices at a stride of
        // 24 bytes make 72 bytes here.
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
    };
    // A reference to the live list: KeepChunk may reallocate it and ClearChunks empties it, so do
    // not hold on to elements across either call.
    const std::vector<RecordedChunk>& GetChunks() const { return m_Chunks; }
    void ClearChunks() { m_Chunks.clear(); }
    // Affects later releases only; chunks already in the list stay there when this is turned off.
    void SetKeepChunks(bool keep) { m_KeepChunks = keep; }
    bool GetKeepChunks() const { return m_KeepChunks; }
    // Appends without looking at m_KeepChunks, so the caller has to test GetKeepChunks first or a
    // long run would grow the list. The chunk is taken by value and moved, so a caller that moves
    // it in copies no vertex data.
    void KeepChunk(RecordedChunk chunk) { m_Chunks.push_back(std::move(chunk)); }
    // The next LockChunk is refused (and still recorded).
    void RefuseNextChunk() { m_RefuseNextChunk = true; }
    // Reads and disarms in one step. After one RefuseNextChunk the first call gives true and the
    // second false. It is a flag and not a counter, so arming twice before a lock still refuses
    // one chunk.
    bool TakeChunkRefusal()
    {
        const bool refuse = m_RefuseNextChunk;
        // Without this reset all later chunks would be refused too.
        m_RefuseNextChunk = false;
        return refuse;
    }

    void BeginSkinning(int jobCount) override;
    bool SkinMesh(const SkinMeshRecord& record, VBO* vbo) override;
    void EndSkinning() override;
    void BeginStaticBatching(const ChannelAssigns& channels, bool strips) override;
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const SubMesh& subMesh, const uint8_t* indexData,
                         int indexCount) override;
    // One matrix arrives here for the whole static batch, whereas DynamicBatchMesh receives a
    // matrix with each mesh.
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int triangleCount,
                           int missingChannels) override;
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t maxVertices,
                              uint32_t maxIndices, bool strips) override;
    // The start of the indices is given in bytes, not in indices: with 16-bit indices, index 6
    // starts at byte 12.
    uint32_t DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                              uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                              uint32_t indexCount) override;
    void EndDynamicBatching(int transformType) override;

    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int format,
                                                uint32_t flags) override;
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                DepthBufferFormat format) override;
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    bool SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface, int mipLevel,
                          int face) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;

    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int masterTextureLimit,
                         int lightmapFormat, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                int height, int format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                           int mipCount) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth, int format,
                         int mipCount) override;
    void DeleteTexture(TextureID texture) override;

    void BeginFrame(bool flag) override;
    void EndFrame() override;
    bool IsInsideFrame() const override { return m_InsideFrame; }
    void PresentFrame() override;
    // Constant, because nothing is drawn and there is no context that could be lost.
    bool IsValidState() override { return true; }
    void FinishRendering() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    // Read-backs give black pixels.
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;

    void BeforeDrawCall(bool immediateMode) override;
    // The four texture-generation queries are constant, so no generation mode makes this device
    // ask for positions or normals; the unit argument is left unnamed because it is not used.
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForAnyTexGen() const override { return false; }
    bool IsNormalRequiredForAnyTexGen() const override { return false; }

    void ResetFrameStats() override;
    void RecreateResources() override;

private:
    RecordedGfxCalls m_Calls;
    // The Create methods hand out pointers into these maps. Adding entries does not move existing
    // ones, but emptying a map during the device's life would leave callers with dangling
    // pointers.
    RenderStateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    RenderStateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    RenderStateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    RenderStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    int m_Viewport[4];
    int m_Scissor[4];
    // GetDynamicVBO returns a reference, so this must point to a buffer by the time that call
    // returns.
    DynamicVBO* m_DynamicVBO;
    std::vector<RecordedChunk> m_Chunks;
    bool m_RefuseNextChunk = false;
    bool m_KeepChunks = false;
    // Unlike the two chunk flags, these have no initialiser here; the constructor must set them
    // before a getter reads them.
    bool m_InvertProjection;
    bool m_SRGBWrite;
    bool m_ScissorEnabled;
    bool m_ShaderActive;
    bool m_InsideFrame;
};
