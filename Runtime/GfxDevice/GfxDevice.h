#pragma once
// The one graphics device: an abstract interface in front of OpenGL ES 2.0 or
// 1.1, with a base part that holds the built-in shader parameter values, the
// fog parameters, the frame statistics and a few device-wide flags.
//
// Exactly one device exists per process, from InitializeGfxDevice to the end
// of the run, reached through GetGfxDevice. Every operation runs on the main
// thread (the GL context's thread) except CreateTextureID.
//
// The virtual operations are declared in their slot order. Operations with a
// body here are the base behaviour; the rest are the concrete device's.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TextureStages.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>
#include <string>

class VBO;
class DynamicVBO;
class ChannelAssigns;
class ImageView;
class MaterialPropertyBlock;
class GpuProgram;
class GpuProgramValues;
class RenderTexture;
class ShaderErrors;
struct IndexBufferData;
struct RenderSurfaceBase;
struct SkinMeshRecord;
struct SubMesh;
// A pass's prepared texture stages; each device extends it.
struct TextureCombiners
{
};
struct VertexBufferData;
struct RenderLoop;
namespace ShaderLang
{
class SubProgram;
} // namespace ShaderLang

// Renderer kinds the GPU program selection compares against.
enum GfxDeviceRenderer
{
    kGfxRendererOpenGLES = 7,
    kGfxRendererOpenGLES20 = 8,
};

class GfxDevice
{
public:
    // The base construction steps both devices run.
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // --- Render state -------------------------------------------------------
    virtual void InvalidateState() = 0;
    virtual void SetMaxBufferedFrames(int frames);
    virtual void OnRenderLoopBegin(RenderLoop* loop, bool flag) = 0;
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    virtual void SetInvertProjection(bool invert) = 0;
    virtual bool GetInvertProjection() const = 0;
    // Equal descriptors give the same state object for the device's life.
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;

    // --- Transforms ---------------------------------------------------------
    // SetWorldMatrix, then SetNormalizationBackface with (type & 6) and the
    // mirrored bit (8).
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    // Also resets the world matrix to identity.
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetWorldViewMatrix(Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    // Writes (0, 0, 0, scale) into the built-in vector orrex_Scale.
    virtual void SetInverseScale(float invScale);
    virtual void SetNormalizationBackface(NormalizationMode mode, bool backface) = 0;

    // --- Fixed-function lighting, material and colour -----------------------
    virtual void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) = 0;
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                             const float emission[4], float shininess) = 0;
    virtual void SetColor(const float color[4]) = 0;

    // --- Viewport and scissor -----------------------------------------------
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int values[4]) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int values[4]) const = 0;

    // --- Textures and texture stages ----------------------------------------
    // Null when the device cannot express the stages; the device keeps a
    // copy of them.
    virtual TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerStage* stages) = 0;
    // Frees the object and nulls the reference.
    virtual void DeleteTextureCombiners(TextureCombiners*& combiners) = 0;
    // values: one per stage up to kMaxTextureStageValues, resolved for the pass.
    virtual void SetTextureCombiners(TextureCombiners* combiners, const TextureStageValues* values) = 0;
    virtual void SetTexture(int unit, TextureID texture, TextureDimension dim) = 0;
    // SetTexture, SetTextureTransform (units 0 to 7) and SetTextureBias.
    void ApplyTextureUnit(int unit, const TextureUnitSetup& setup);
    virtual void SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter,
                                  TextureWrapMode wrap, int anisoLevel, bool hasMipMaps) = 0;
    virtual void SetTextureBias(int unit, float bias) = 0;
    virtual void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                     const float matrix[16]) = 0;
    // Overrides for the next draw only (copied).
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block) = 0;

    // --- GPU programs -------------------------------------------------------
    // A program for the owner's text when the renderer runs its kind, else
    // null (GpuProgram.h).
    virtual GpuProgram* CreateGpuProgram(ShaderLang::SubProgram& owner, const std::string& source,
                                         ShaderErrors& errors);
    // The program for GLES text (its prefix taken off) on a renderer that
    // runs it; null here, the devices that run GLSL make their own class.
    virtual GpuProgram* CreateGlslProgram(ShaderLang::SubProgram& owner, const std::string& text);
    // Null stages draw with the fixed-function pipeline. values: what the
    // vertex program takes besides the built-ins, resolved for the pass
    // (null for none); the device keeps a copy until the next call.
    virtual void SetShaders(ShaderLang::SubProgram* vertex, ShaderLang::SubProgram* fragment,
                            const GpuProgramValues* values) = 0;
    virtual bool IsShaderActive() const = 0;
    // Destroys and frees a sub-program; null is ignored.
    virtual void DestroySubProgram(ShaderLang::SubProgram* subProgram) = 0;

    // --- Lights and fog -----------------------------------------------------
    virtual void DisableLights(int startLight) = 0;
    // [Limit: light 0..3]
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;
    virtual void EnableFog(const FogParams& fog) = 0;
    // Fog mode 0 and density 0 when fog was on.
    virtual void DisableFog() = 0;

    // --- Vertex buffers -----------------------------------------------------
    // A new buffer linked into the device's ring (LinkVBO).
    virtual VBO* CreateVBO() = 0;
    // Unlinks and deletes it; null is ignored.
    virtual void DeleteVBO(VBO* vbo) = 0;
    // The device's one dynamic buffer, made on first use.
    virtual DynamicVBO& GetDynamicVBO() = 0;

    // --- Skinning and batching brackets -------------------------------------
    // Each bracket is Begin, any number of meshes, End, on the main thread,
    // never nested (GfxDeviceSkinning.cpp, GfxDeviceBatching.cpp; the index
    // and vertex helpers are in BatchGeometry.h).
    //
    // Skinning: one job group for jobCount records; each SkinMesh queues a
    // copy of its record as a job on the scheduler's workers (at once without
    // workers). With a buffer, the buffer is locked and the job writes into
    // it; false, with the record's matrices released, when it cannot be
    // locked or when more records come than BeginSkinning was given.
    // EndSkinning waits for the jobs, unlocks the buffers and releases every
    // record's skin matrices. Meshes, influences and matrices must not change
    // in between.
    virtual void BeginSkinning(int jobCount);
    virtual bool SkinMesh(const SkinMeshRecord& record, VBO* vbo);
    virtual void EndSkinning();
    // Static batching: meshes of one combined vertex buffer drawn with one
    // gathered index list (strips joined by degenerate triangles). A mesh
    // whose indices would pass GetStaticBatchIndexCapacity is left out with
    // an error. EndStaticBatching sets the matrix and draws from the buffer;
    // triangleCount and missingChannels go on to its DrawWithIndices.
    virtual void BeginStaticBatching(const ChannelAssigns& channels, bool strips);
    virtual void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const SubMesh& subMesh,
                                 const uint8_t* indexData, int indexCount);
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int triangleCount,
                                   int missingChannels);
    // Dynamic batching: meshes transformed to world space into one locked
    // chunk of the dynamic buffer (the channels of channelMask, packed),
    // their indices rebased, and drawn once with the identity matrix. A mesh
    // that would pass the chunk's maxima is left out with an error.
    virtual void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t maxVertices,
                                      uint32_t maxIndices, bool strips);
    // Returns the vertices written so far.
    virtual uint32_t DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                      uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                      uint32_t indexCount);
    virtual void EndDynamicBatching(int transformType);

    // --- Render targets -----------------------------------------------------
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int format,
                                                        uint32_t flags) = 0;
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                        DepthBufferFormat format) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface) = 0;
    // Only the first colour surface is used; null colour or depth means the
    // back buffer. mipLevel selects the face (0..5) of a cube-map colour
    // surface. True when the target changed.
    virtual bool SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                  int mipLevel, int face) = 0;
    // SetRenderTargets with the flags dropped.
    virtual bool SetRenderTargetsWithFlags(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                           int mipLevel, int face, uint32_t flags);
    virtual void DiscardContents(RenderSurfaceBase*& surface);
    virtual void SurfaceHook(RenderSurfaceBase* surface);
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() = 0;
    // True when both sides fit the maximum render texture size.
    virtual bool IsRenderTargetConfigSupported(int width, int height, int colorFormat, DepthBufferFormat depthFormat);
    virtual void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t mask);

    // --- Texture objects ----------------------------------------------------
    // Any thread. IDs start at 1, go up by one and are never reused.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);
    // A whole chain, mip count levels from the largest down; the first
    // masterTextureLimit levels are left out (each halves the resolution).
    virtual void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                                 int height, int format, int mipCount, uint32_t uploadFlags, int masterTextureLimit,
                                 int lightmapFormat, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                        int height, int format) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                                   int mipCount) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth, int format,
                                 int mipCount) = 0;
    // Deletes the GL texture and forgets it on every unit that had it bound.
    virtual void DeleteTexture(TextureID texture) = 0;

    // --- Frames -------------------------------------------------------------
    virtual void BeginFrame(bool flag) = 0;
    // BeginFrame.
    virtual void BeginFrameWithCamera(bool flag, int value);
    virtual void EndFrame() = 0;
    virtual bool IsInsideFrame() const = 0;
    // Asks the platform layer to present the colour buffer.
    virtual void PresentFrame() = 0;
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState();
    virtual void DeviceHookA(int value);
    virtual void FinishRendering() = 0;
    virtual uint32_t TokenQueryA();
    virtual uint32_t TokenQueryB();
    virtual void ReleaseToken(uint32_t token);
    virtual void DeviceHookB(int value);
    virtual void DeviceHookC(int value);

    // --- Immediate mode -----------------------------------------------------
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;

    // --- Read-back ----------------------------------------------------------
    // Reads the current colour buffer into an RGBA8 buffer.
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                       int height) = 0;

    // Last step before every draw.
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual void DeviceHookD(int value);

    // --- Texture-coordinate generation from object data ---------------------
    virtual bool IsPositionRequiredForTexGen(int unit) const = 0;
    virtual bool IsNormalRequiredForTexGen(int unit) const = 0;
    virtual bool IsPositionRequiredForAnyTexGen() const = 0;
    virtual bool IsNormalRequiredForAnyTexGen() const = 0;
    virtual void DeviceHookE(int value);

    // --- Statistics ---------------------------------------------------------
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    // Lets a caller draw without it being counted: Save, draw, Restore.
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void DeviceHookF(int value);

    // --- Context loss and defaults ------------------------------------------
    // After the platform recreated the GL context.
    virtual void RecreateResources() = 0;
    virtual int GetDefaultRTFormat() const;
    virtual int GetDefaultHDRRTFormat() const;
    virtual bool DeviceHookG();
    virtual void IssuePluginEvent(int eventID);

    // --- Base part ----------------------------------------------------------
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    void AddDrawCall(int triangles, int vertices, uint64_t ticks, int drawnPrimitives)
    {
        m_Stats.AddDrawCall(triangles, vertices, ticks, drawnPrimitives);
    }
    void AddBatch(int triangles, int vertices, int drawCalls, uint64_t ticks)
    {
        m_Stats.AddBatch(triangles, vertices, drawCalls, ticks);
    }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    const FogParams& GetFogParams() const { return m_FogParams; }

    int GetRenderer() const { return m_Renderer; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }

    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }

    // Index tables of the programs bound for the three stages; the default
    // table (no program bound) until a program says otherwise.
    const BuiltinMatrixParamIndices* GetBuiltinMatrixParamIndices(int stage) const { return m_BuiltinMatrixIndices[stage]; }
    void SetBuiltinMatrixParamIndices(int stage, const BuiltinMatrixParamIndices* indices);
    const BuiltinMatrixParamIndices& GetDefaultBuiltinMatrixParamIndices() const { return m_DefaultMatrixIndices; }

    // The ring of every buffer made by CreateVBO. Concrete devices link new
    // buffers in and unlink them before deleting.
    void LinkVBO(VBO& vbo);
    static void UnlinkVBO(VBO& vbo);
    int GetVBOCount() const;
    // Asks every buffer of the ring, then the dynamic buffer, to rebuild its
    // GL objects (the first step of RecreateResources).
    void RecreateVBOs();

    enum
    {
        kShaderStageCount = 3
    };

protected:
    // Drawing devices set these in their constructors.
    void SetRendererInfo(int renderer, bool openGLConventions, bool halfTexelOffset);
    FogParams& GetFogParamsForWrite() { return m_FogParams; }

private:
    BuiltinShaderParamValues m_BuiltinParamValues;
    FogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    int m_Renderer;
    RenderTexture* m_ActiveRenderTexture;
    const BuiltinMatrixParamIndices* m_BuiltinMatrixIndices[kShaderStageCount];
    BuiltinMatrixParamIndices m_DefaultMatrixIndices;
    bool m_UsesOpenGLTextureCoords;
    bool m_UsesHalfTexelOffset;
    int m_MaxBufferedFrames;
    List<VBO>* m_VBOList;
};

// What RecreateResources asks of the subsystems above the device that own
// GL objects, after the vertex buffers and in this order. Each subsystem
// fills its entry when it starts; an empty entry is skipped. Main thread.
struct GfxDeviceResourceOwners
{
    typedef void (*Step)();
    // Every live texture uploads itself again.
    Step reuploadTextures;
    // Every render texture releases its device surfaces.
    Step releaseRenderTextures;
};
GfxDeviceResourceOwners& GetGfxDeviceResourceOwners();
// Runs the filled entries in order.
void RecreateOwnedGfxResources();

namespace GfxDeviceDetail
{
// The installed device, read inline: every graphics binding starts by asking
// for it (DrawingBindingsBench GLVertex 1.96x -> 1.84x its empty calls).
extern GfxDevice* gDevice;
[[noreturn]] void StopWithoutGfxDevice();
} // namespace GfxDeviceDetail

// The one device. Callers never test for null after start-up; asked for
// before one is installed, it logs a fatal error and aborts.
inline GfxDevice& GetGfxDevice()
{
    GfxDevice* device = GfxDeviceDetail::gDevice;
    if (__builtin_expect(device == nullptr, 0))
        GfxDeviceDetail::StopWithoutGfxDevice();
    return *device;
}
GfxDevice& GetRealGfxDevice();
// Null while no device is installed (the host's surface code runs before the
// device exists and may outlive it).
GfxDevice* GetGfxDevicePtr();
// Stores the device (InitializeGfxDevice does, once; tests install their own).
void SetGfxDevice(GfxDevice* device);

// Has the platform layer make the GL context and the matching device; false
// when no context could be made. Start-up prints its failure line and exits.
bool InitializeGfxDevice();

// True while a render loop runs passes: render loops set it on entering
// their scope and clear it on leaving. The OpenGL ES 1.1 device then skips
// re-applying the texture stages it applied last. Main thread.
void SetInsideRenderLoop(bool inside);
bool IsInsideRenderLoop();

// The projection matrix as the GPU wants it: unchanged on devices with
// OpenGL conventions; otherwise the second row negated when rendering into a
// texture and the third row the average of the third and fourth.
Matrix4x4f GetGPUProjectionMatrix(const Matrix4x4f& matrix, bool renderIntoTexture);
