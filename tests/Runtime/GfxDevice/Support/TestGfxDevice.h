/*
 * Stands in for a full device so that code drawing through GfxDevice can be tested by itself.
 * Matrices are stored and can be read back, a few calls leave counters or last values in public
 * fields, and most other setters do nothing. Getters without stored state give a fixed answer such
 * as zero, false or null, whatever was set before. Tests steer the texture generation queries by
 * writing the unit masks directly. ScopedTestGfxDevice makes such a device the global one for as
 * long as the scope lasts.
 */
#pragma once
// A device for tests: the base part of GfxDevice with the real vertex buffers
// of one GL ES version, render states from the real state cache, and every
// other operation recorded or ignored. It draws through whatever GL program
// or fixed-function state the test sets up itself.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderStateCache.h"

class TestGfxDevice : public GfxDevice
{
public:
    // Chooses the buffer classes for the whole life of the device; the constructor also derives
    // the reported renderer from it.
    enum VBOKind
    {
        kVBOsGLES20,
        kVBOsGLES,
    };
    explicit TestGfxDevice(VBOKind kind = kVBOsGLES20);
    ~TestGfxDevice() override;

    // Recorded calls.
    int beforeDrawCalls = 0;
    // Stays -1 until SetNormalizationBackface is called, then holds the last mode as an integer.
    int lastNormalization = -1;
    bool lastBackface = false;
    // Also counts the invalidation that RecreateResources does, not just direct calls.
    int invalidateCalls = 0;
    // Texture units that generate coordinates from position or normal.
    uint32_t texGenPositionUnits = 0;
    // Bit n stands for unit n: the value 4 makes unit 2 need normals and no other.
    uint32_t texGenNormalUnits = 0;

    using GfxDevice::SetRendererInfo;

    void InvalidateState() override { ++invalidateCalls; }
    void OnRenderLoopBegin(RenderLoop*, bool) override {}
    void Clear(uint32_t, const float*, float, int) override {}
    void SetInvertProjection(bool) override {}
    // Stays false even after SetInvertProjection(true), which is ignored.
    bool GetInvertProjection() const override { return false; }
    // The four Create functions return shared objects: equal descriptors give the same pointer, so
    // a state must not be changed through it.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState*, float) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool) override {}
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_World = matrix; }
    // Setting the view discards the world matrix, so callers set the view first and the world
    // after it. In the other order the world would be left as identity.
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        m_View = matrix;
        m_World.SetIdentity();
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; }
    // The view is the left factor, so the world matrix is applied to a vertex first. Straight
    // after SetViewMatrix the result is the view matrix itself.
    void GetWorldViewMatrix(Matrix4x4f& matrix) override { MultiplyMatrices4x4(&m_View, &m_World, &matrix); }
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    // The same matrix as GetProjectionMatrix, without any conversion for the device.
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override
    {
        lastNormalization = mode;
        lastBackface = backface;
    }
    void SetFFLighting(bool, bool, ColorMaterialMode) override {}
    void SetMaterial(const float*, const float*, const float*, const float*, float) override {}
    void SetColor(const float*) override {}
    void SetViewport(int, int, int, int) override {}
    // Writes all four values, so the caller's array is filled, but they are zero even after
    // SetViewport.
    void GetViewport(int values[4]) const override { values[0] = values[1] = values[2] = values[3] = 0; }
    void SetScissorRect(int, int, int, int) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(int values[4]) const override { values[0] = values[1] = values[2] = values[3] = 0; }
    // Combiners are never made here, so code under test gets null and has to cope with it.
    TextureCombiners* CreateTextureCombiners(int, const TextureCombinerStage*) override
    {
        return nullptr;
    }
    // There is nothing to free; clearing the caller's pointer is all that is left to do.
    void DeleteTextureCombiners(TextureCombiners*& combiners) override { combiners = nullptr; }
    void SetTextureCombiners(TextureCombiners*, const TextureStageValues*) override {}
    void SetTexture(int, TextureID, TextureDimension) override {}
    void SetTextureParams(TextureID, TextureDimension, TextureFilterMode, TextureWrapMode, int, bool) override {}
    void SetTextureBias(int, float) override {}
    void SetTextureTransform(int, TextureDimension, TexGenMode, bool, const float*) override {}
    void SetMaterialProperties(const MaterialPropertyBlock&) override {}
    GpuProgram* CreateGlslProgram(ShaderLang::SubProgram& owner, const std::string& text) override;
    void SetShaders(ShaderLang::SubProgram*, ShaderLang::SubProgram*, const GpuProgramValues*) override {}
    // False even after SetShaders, which is ignored. A test that draws with a GL program binds it
    // itself.
    bool IsShaderActive() const override { return false; }
    void DestroySubProgram(ShaderLang::SubProgram* subProgram) override;
    void DisableLights(int) override {}
    void SetLight(int, const GfxVertexLight&) override {}
    void SetAmbient(const float*) override {}
    void EnableFog(const FogParams&) override {}
    void DisableFog() override {}
    VBO* CreateVBO() override;
    // Accepts null and does nothing then.
    void DeleteVBO(VBO* vbo) override;
    // Created by the first call and owned by the device, so the reference must not be used after
    // the device is gone.
    DynamicVBO& GetDynamicVBO() override;
    // Surfaces are not supported: both Create functions give null and SetRenderTargets reports
    // failure. Tests that need surfaces to bind use another device.
    RenderSurfaceBase* CreateRenderColorSurface(TextureID, int, int, int, uint32_t) override { return nullptr; }
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID, int, int, DepthBufferFormat) override { return nullptr; }
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override { surface = nullptr; }
    bool SetRenderTargets(int, RenderSurfaceBase**, RenderSurfaceBase*, int, int) override { return false; }
    RenderSurfaceBase* GetActiveRenderColorSurface(int) override { return nullptr; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return nullptr; }
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, int, int, int, uint32_t, int, int, int) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int) override {}
    void DeleteTexture(TextureID) override {}
    void BeginFrame(bool) override {}
    void EndFrame() override {}
    // False between BeginFrame and EndFrame too, as neither of them keeps any state.
    bool IsInsideFrame() const override { return false; }
    void PresentFrame() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType) override {}
    void ImmediateEnd() override {}
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageView&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}
    // Counts the calls only. The argument is dropped.
    void BeforeDrawCall(bool) override { ++beforeDrawCalls; }
    // Shifts the bit of the unit down to the lowest place: with a mask of 5, units 0 and 2 give
    // true and unit 1 gives false. The unit must lie in 0 to 31, as the mask has 32 bits.
    bool IsPositionRequiredForTexGen(int unit) const override { return (texGenPositionUnits >> unit) & 1; }
    bool IsNormalRequiredForTexGen(int unit) const override { return (texGenNormalUnits >> unit) & 1; }
    // True as soon as one bit is set in the mask, whichever unit it stands for.
    bool IsPositionRequiredForAnyTexGen() const override { return texGenPositionUnits != 0; }
    bool IsNormalRequiredForAnyTexGen() const override { return texGenNormalUnits != 0; }
    // The buffers are recreated before the state is invalidated, and one call adds one to
    // invalidateCalls.
    void RecreateResources() override
    {
        RecreateVBOs();
        InvalidateState();
    }

    // Gives access to the cache itself and not a copy, so that a test can check how many different
    // states were made.
    RenderStateCache<GfxBlendState, DeviceBlendState>& GetBlendStates() { return m_BlendStates; }

private:
    VBOKind m_Kind;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    // Null until GetDynamicVBO is first called. The destructor deletes it.
    DynamicVBO* m_DynamicVBO;
    // One cache for each kind of descriptor. They are members, so two devices do not share state
    // objects.
    RenderStateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    RenderStateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    RenderStateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    RenderStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
};

// Installs a device as the global one for a scope and removes it after.
class ScopedTestGfxDevice
{
public:
    // The member is fully constructed before the body runs, so the global pointer never refers to
    // a half-built device.
    explicit ScopedTestGfxDevice(TestGfxDevice::VBOKind kind = TestGfxDevice::kVBOsGLES20) : device(kind)
    {
        SetGfxDevice(&device);
    }
    // The body runs before the member is destroyed, so the global pointer is cleared while the
    // device still exists. It is set to null and not to an earlier device, so after a nested scope
    // the outer one is no longer installed.
    ~ScopedTestGfxDevice() { SetGfxDevice(nullptr); }
    TestGfxDevice device;
};
