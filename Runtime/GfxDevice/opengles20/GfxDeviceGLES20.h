#pragma once
// The graphics device for OpenGL ES 2.0. It keeps a shadow copy of the GL
// state and skips every GL call that would change nothing, emulates the
// fixed-function pipeline with generated GLSL programs, and feeds programs
// their built-in uniforms (matrices, lights, material, fog, texture
// matrices) right before each draw. Main thread only.
//
// Skinning and draw batching are the device base's. Render targets:
// RenderSurfaceGLES20.cpp.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceCommonGLES.h"
#include "Runtime/GfxDevice/GpuProgramValues.h"
#include "Runtime/GfxDevice/RenderStateCache.h"
#include "Runtime/GfxDevice/opengles20/DeviceStateGLES20.h"
#include "Runtime/GfxDevice/opengles20/ImmediateModeGLES20.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"

#include <GLES2/gl2.h>

#include <map>
#include <utility>

class GpuProgramParameters;

static_assert(int(kMaxTextureStagesGLES) == int(kMaxTextureUnitsGLES20), "a combiner set covers every unit");

class GfxDeviceGLES20 : public GfxDeviceCommonGLES
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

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

    GpuProgram* CreateGlslProgram(ShaderLang::SubProgram& owner, const std::string& text) override;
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

    // Texture upload and read-back: TextureUploadGLES20.cpp.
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
    const DeviceStateGLES20& GetState() const { return m_State; }
    const ImmediateModeGLES20& GetImmediate() const { return m_Immediate; }
    ShaderLang::SubProgram* GetActiveSubProgram() const { return m_SubProgram; }

private:
    VBO* NewVBO() const override;
    DynamicVBO* NewDynamicVBO() const override;
    void GenerateMipmap2D() override;
    void UpdateTexGenMasks(int unit);
    void UploadBuiltinMatrices(const BuiltinMatrixParamIndices& indices);
    bool ComputeTextureMatrix(int unit, Matrix4x4f& out);
    void ApplyPropertyBlock(GpuProgramParameters& params);
    void DrawImmediate();
    void ReportUnavailable(const char* operation);
    // The framebuffer render targets of this size are attached to, made on
    // first need.
    GLuint GetRenderTargetFramebuffer(int width, int height);
    // A grab of part of a multisampled back buffer: the whole frame is
    // resolved into screen-sized temporaries and the rectangle copied from them.
    void GrabThroughResolvedCopy(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer, int x, int y,
                                 int width, int height, int screenWidth, int screenHeight);

    DeviceStateGLES20 m_State;
    ShaderLang::SubProgram* m_SubProgram;
    GpuProgramValues m_ProgramValues;

    RenderStateCache<GfxBlendState, DeviceBlendState> m_BlendStates;

    MaterialPropertyBlock m_MaterialProperties;
    ImmediateModeGLES20 m_Immediate;
    // Keyed by (width, height); forgotten, not deleted, with the context.
    std::map<std::pair<int, int>, GLuint, std::less<std::pair<int, int>>,
             STLAllocator<std::pair<const std::pair<int, int>, GLuint>, kMemRenderer>>
        m_RenderTargetFramebuffers;
    // Operations already reported as unavailable, each logged once.
    vector_labeled<const char*, kMemRenderer> m_ReportedUnavailable;
};

// Probes the capabilities of the current context, then makes the device.
GfxDevice* CreateGfxDeviceGLES20();
