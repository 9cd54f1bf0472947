#pragma once
// The graphics device for OpenGL ES 1.1: everything is drawn with the fixed
// pipeline. Texture stages become GL_COMBINE texture environments,
// coordinate generation is emulated with texture matrices over bound vertex
// arrays, and GPU programs are refused. Almost every setter compares with a
// shadow copy of the GL state and calls GL only on change. Main thread only.
//
// Render state, lighting and fog: GfxDeviceGLESRenderState.cpp. Textures,
// combiners and generation: GfxDeviceGLESTextures.cpp. Immediate mode:
// GfxDeviceGLESImmediate.cpp. Upload and read-back:
// GfxDeviceGLESTextureUpload.cpp. Render targets: RenderSurfaceGLES11.cpp.

#include "Runtime/GfxDevice/GfxDeviceCommonGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <GLES/gl.h>

struct DeviceBlendStateGLES : DeviceBlendState
{
    GLenum alphaFunc;
};

static_assert(int(kMaxTextureStagesGLES) == int(kMaxTextureUnitsGLES), "a combiner set covers every unit");

// The layout the client arrays read: position, normal, colour (red first),
// then two coordinates for each of the eight units.
struct ImmediateVertexGLES
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[8][2];
};
static_assert(sizeof(ImmediateVertexGLES) == 92, "immediate vertices are 92 bytes");

class GfxDeviceGLES : public GfxDeviceCommonGLES
{
public:
    enum
    {
        kImmediateQuads = 256,
        // More queued vertices than this, and a whole number of primitives,
        // are drawn before the next vertex is taken.
        kImmediateFlushVertices = 251,
    };

    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    void InvalidateState() override;
    void OnRenderLoopBegin(RenderLoop* loop, bool flag) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;

    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4],
                     float shininess) override;
    void SetColor(const float color[4]) override;

    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerStage* stages) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    void SetTextureCombiners(TextureCombiners* combiners, const TextureStageValues* values) override;
    void SetTexture(int unit, TextureID texture, TextureDimension dim) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisoLevel, bool hasMipMaps) override;
    void SetTextureBias(int unit, float bias) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float matrix[16]) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;

    void SetShaders(ShaderLang::SubProgram* vertex, ShaderLang::SubProgram* fragment,
                    const GpuProgramValues* values) override;
    bool IsShaderActive() const override;
    void DestroySubProgram(ShaderLang::SubProgram* subProgram) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const FogParams& fog) override;
    void DisableFog() override;

    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int format,
                                                uint32_t flags) override;
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                DepthBufferFormat format) override;
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    bool SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface, int mipLevel,
                          int face) override;

    void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                           int mipCount) override;
    void DeleteTexture(TextureID texture) override;

    bool IsInsideFrame() const override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;

    void BeforeDrawCall(bool immediateMode) override;

    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;

    void RecreateResources() override;
    int GetDefaultRTFormat() const override;

    // Inspection for tests and tools.
    const DeviceStateGLES& GetState() const { return m_State; }
    size_t GetQueuedImmediateVertices() const { return m_ImmediateVertices.size(); }
    // The texture matrix BeforeDrawCall loads for an enabled unit.
    Matrix4x4f ComputeTextureMatrix(int unit) const;

private:
    VBO* NewVBO() const override;
    DynamicVBO* NewDynamicVBO() const override;
    void GenerateMipmap2D() override;
    void ResetStateCache();
    void UpdateTexGenMasks(int unit);
    void ApplyFrontFace() override;
    void ApplyCombinerWords(int unit, uint32_t colorWord, uint32_t alphaWord);
    void LoadWorldView();
    GLuint GetScratchFramebuffer();

    DeviceStateGLES m_State;

    RenderStateCache<GfxBlendState, DeviceBlendStateGLES> m_BlendStates;

    float m_CurrAlphaRef;

    // The pair last applied, skipped while a render loop runs passes.
    const TextureCombiners* m_CurrCombiners;
    // The values the current combiners were last set with.
    TextureStageValues m_CurrCombinerValues[kMaxTextureUnitsGLES];

    GfxPrimitiveType m_ImmediateMode;
    dynamic_array<ImmediateVertexGLES> m_ImmediateVertices;
    ImmediateVertexGLES m_ImmediateCurrent;
    uint16_t* m_QuadIndices;

    GLuint m_ScratchFramebuffer;
};

// Probes the capabilities of the current 1.1 context, then makes the device.
GfxDevice* CreateGfxDeviceGLES();
