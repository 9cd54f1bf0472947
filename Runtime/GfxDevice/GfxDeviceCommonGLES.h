#pragma once
// What the OpenGL ES 1.1 and 2.0 devices do alike, written once: starting and
// recovering from a context loss, presenting and finishing the frame,
// reading pixels back, the render state both keep the same way (viewport,
// scissor, culling and depth offset, front face, depth and stencil state,
// colour and depth writes, the active texture unit and the
// texture-generation masks), vertex buffers and the dynamic buffer, texture
// combiner sets, 2D uploads and the bookkeeping of render-target switches.
// Each version derives from it and keeps only what differs between them;
// the GL calls here exist in both versions.

#include "Platform/gles/GLESFence.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderStateCache.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <initializer_list>

enum
{
    // Texture stages a combiner set keeps, on either version.
    kMaxTextureStagesGLES = 8,
};

struct TextureCombinersGLES : TextureCombiners
{
    int count;
    TextureCombinerStage stages[kMaxTextureStagesGLES];
};

// Marks each colour unknown (every component -1), so its next set reaches GL.
void ForgetColorsGLES(std::initializer_list<float*> colors);

// What both versions keep of a texture unit.
struct TextureUnitCommonGLES
{
    int texture;            // texture ID bound on the unit
    uint32_t colorCombiner; // packed combine words
    uint32_t alphaCombiner;
    int texGen; // TexGenMode; -1 not yet set
    Matrix4x4f textureMatrix;
    float mipBias;
    bool identityMatrix;
    bool needsPosition; // object or eye-linear generation
    bool needsNormal;   // a generation from the normal

    // Nothing known: the next bind and combine reach GL.
    void ResetCommon();
    // The generation mode; fromNormal as the version reads the mode.
    void SetTexGen(int mode, bool fromNormal);
};

struct DeviceDepthStateGLES : DeviceDepthState
{
    uint32_t depthFunc; // GL enum
    bool depthTest;     // false: the test is turned off, whatever depthFunc says
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    // GL enums; the back ones are used where the caps have two-sided stencil.
    uint32_t stencilFuncFront, stencilFailOpFront, depthFailOpFront, depthPassOpFront;
    uint32_t stencilFuncBack, stencilFailOpBack, depthFailOpBack, depthPassOpBack;
};

// The shadow copy of the GL state both versions keep alike. Every value reads
// "invalid" (-1 or -1000.0) after ResetSharedState, so the next set call
// always reaches GL.
struct SharedStateGLES
{
    int depthFunc; // GL enum, 0 with the test off
    int depthWrite;
    int colorWriteMask;
    int culling; // CullMode
    bool userBackface;
    bool mirroredWinding; // the transform mirrors
    float offsetFactor, offsetUnits;
    bool scissorEnabled;
    int viewport[4];
    int scissorRect[4];
    int activeTextureUnit;
    uint32_t positionTexGen; // bit per unit whose generation needs the position
    uint32_t normalTexGen;   // bit per unit whose generation needs the normal
};

class GfxDeviceCommonGLES : public GfxDevice
{
public:
    GfxDeviceCommonGLES();
    ~GfxDeviceCommonGLES() override;

    // Through the host's present when it has one, else the context's; waits
    // first until the GL has drawn the frame presented before, so at most one
    // frame is queued behind the one being built.
    void PresentFrame() override;
    // Inspection for tests: the fence after the last frame presented.
    const GLESFence& GetFrameFence() const { return m_FrameFence; }
    bool IsValidState() override;
    void FinishRendering() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    // The device's default format; there is no separate HDR one.
    int GetDefaultHDRRTFormat() const override;

    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    // Neither version flips the projection nor writes sRGB.
    void SetInvertProjection(bool invert) override;
    bool GetInvertProjection() const override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;

    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;

    void SetUserBackfaceMode(bool enable) override;

    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int values[4]) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(int values[4]) const override;

    // 2D chains through the upload both versions share.
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int masterTextureLimit,
                         int lightmapFormat, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                int height, int format) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth, int format,
                         int mipCount) override;
    // A unit generating from the position or normal; none while a GPU
    // program draws.
    bool IsPositionRequiredForAnyTexGen() const override;
    bool IsNormalRequiredForAnyTexGen() const override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    // Made on first use, after a context loss made anew.
    DynamicVBO& GetDynamicVBO() override;
    void BeginFrame(bool flag) override;
    void EndFrame() override;

protected:
    // The start both versions make in their constructor: the message, fresh
    // render-target state and counters, all state invalid, the renderer named.
    void StartDevice(const char* message, int renderer);
    // After a context loss: the host's framebuffer read anew, the buffers and
    // the resources the device owns made again in the new context, the state
    // cache invalid (textures bind through it while they upload again).
    void RecreateContextResources();
    // Forgets the shared shadow values and the state objects last applied.
    void ResetSharedState();
    void ActivateTextureUnit(int unit);
    // Sends the winding that counts as front: clockwise unless exactly one of
    // the user's backface mode and a mirroring transform flips it.
    virtual void ApplyFrontFace();
    // Records whether the transform mirrors; the winding is sent on change.
    void SetMirroredWinding(bool mirrored);
    void SetTexGenMaskBits(int unit, bool position, bool normal);
    // The GL functions and operations of a stencil descriptor; the version
    // gives its table of operations. Out-of-range values compare always and
    // keep.
    static DeviceStencilStateGLES MakeStencilState(const GfxStencilState& desc,
                                                   const uint32_t stencilOps[kStencilOpCount]);
    // Skipped when the mask is already the one set.
    void ApplyColorWriteMask(int mask);
    // A set holding the first count stages; DeleteCombinerSet frees it.
    static TextureCombinersGLES* NewCombinerSet(int count, const TextureCombinerStage* stages);
    static void DeleteCombinerSet(TextureCombiners*& combiners);
    // The version's buffers, unlinked.
    virtual VBO* NewVBO() const = 0;
    virtual DynamicVBO* NewDynamicVBO() const = 0;
    // The next GetDynamicVBO makes a new one.
    void DropDynamicVBO();
    // The colour surface of a SetRenderTargets call, null for the back buffer.
    static RenderSurfaceBase* FirstColorSurface(int count, RenderSurfaceBase** colorSurfaces);
    // Whether these are the targets set already: nothing to switch then.
    static bool IsRenderTargetSet(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, int mipLevel);
    // After the framebuffer switch: counted, a mip-chained target just left
    // gets its levels made, the new targets are recorded, and the next blend
    // state sends the colour mask again (none for depth-only targets).
    void RecordRenderTargetSwitch(RenderSurfaceBase* color, RenderSurfaceBase* depth, int mipLevel);
    // The mip levels of the texture bound to GL_TEXTURE_2D, from its first.
    virtual void GenerateMipmap2D() = 0;
    // Called before a surface is destroyed: when it is being rendered to, the
    // back buffer is made the target again.
    void LeaveSurfaceBeforeDestroy(RenderSurfaceBase* surface);

    SharedStateGLES m_Shared;
    DynamicVBO* m_DynamicVBO;
    RenderStateCache<GfxDepthState, DeviceDepthStateGLES> m_DepthStates;
    RenderStateCache<GfxStencilState, DeviceStencilStateGLES> m_StencilStates;
    RenderStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    const DeviceBlendState* m_CurrBlendState;
    const DeviceDepthState* m_CurrDepthState;
    const DeviceStencilState* m_CurrStencilState;
    int m_CurrStencilRef;
    const DeviceRasterState* m_CurrRasterState;

private:
    GLESFence m_FrameFence; // after the last frame presented
};
