/*
 * Builds the objects that TestGfxDevice does not fake: vertex buffers, render states and GLSL
 * programs. The kind given to the constructor decides which GL ES version's buffer classes are
 * used, for the static and the dynamic ones alike. Objects are deleted with the memory label they
 * were allocated with.
 */
#include "Support/TestGfxDevice.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES.h"
#include "Runtime/GfxDevice/opengles/VBOGLES.h"
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"

// The matrices start as identity, and the reported renderer has to agree with the kind of buffers
// made later.
TestGfxDevice::TestGfxDevice(VBOKind kind) : m_Kind(kind), m_DynamicVBO(nullptr)
{
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    SetRendererInfo(kind == kVBOsGLES20 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES, true, false);
}

TestGfxDevice::~TestGfxDevice()
{
    ORREX_DELETE(m_DynamicVBO, kMemRenderer);
}

DeviceBlendState* TestGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    // The function builds the object for a new descriptor; an equal one gets the object made
    // before.
    return m_BlendStates.FindOrCreate(state, [](const GfxBlendState& d) { return DeviceBlendState{d}; });
}

DeviceDepthState* TestGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    return m_DepthStates.FindOrCreate(state, [](const GfxDepthState& d) { return DeviceDepthState{d}; });
}

DeviceStencilState* TestGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    return m_StencilStates.FindOrCreate(state, [](const GfxStencilState& d) { return DeviceStencilState{d}; });
}

DeviceRasterState* TestGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    return m_RasterStates.FindOrCreate(state, [](const GfxRasterState& d) { return DeviceRasterState{d}; });
}

VBO* TestGfxDevice::CreateVBO()
{
    VBO* vbo;
    if (m_Kind == kVBOsGLES20)
        vbo = ORREX_NEW(GLES2VBO, kMemVertexData)();
    else
        vbo = ORREX_NEW(GLESVBO, kMemVertexData)();
    // Each buffer linked here is unlinked again in DeleteVBO, before it is freed.
    LinkVBO(*vbo);
    return vbo;
}

void TestGfxDevice::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    UnlinkVBO(*vbo);
    ORREX_DELETE(vbo, kMemVertexData);
}

DynamicVBO& TestGfxDevice::GetDynamicVBO()
{
    // Made on the first request and then kept, so each later call returns the same buffer until
    // the device is destroyed.
    if (m_DynamicVBO == nullptr)
    {
        if (m_Kind == kVBOsGLES20)
            m_DynamicVBO = ORREX_NEW(DynamicGLES2VBO, kMemRenderer)();
        else
            m_DynamicVBO = ORREX_NEW(DynamicGLESVBO, kMemRenderer)();
    }
    return *m_DynamicVBO;
}

void TestGfxDevice::DestroySubProgram(ShaderLang::SubProgram* subProgram)
{
    // The subprogram must have been allocated under kMemRenderer as well.
    ORREX_DELETE(subProgram, kMemRenderer);
}

GpuProgram* TestGfxDevice::CreateGlslProgram(ShaderLang::SubProgram& owner, const std::string& text)
{
    return ORREX_NEW(GlslGpuProgramGLES20, kMemRenderer)(owner, text);
}
