/*
 * Ties a shader variant's parameter lists to the GPU program it owns.
 */
#include "Runtime/GfxDevice/SubProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace ShaderLang
{
SubProgram::SubProgram(const std::string& source, ShaderErrors& errors) : m_Params(1), m_Program(nullptr)
{
    // Must precede program creation, which receives this object and may use its parameter lists.
    SetFogVariants(false);
    m_Program = GetGfxDevice().CreateGpuProgram(*this, source, errors);
}

SubProgram::~SubProgram()
{
    ORREX_DELETE(m_Program, kMemRenderer);
}

void SubProgram::SetFogVariants(bool on)
{
    m_Params.resize(on ? kFogModeCount : 1);
    // Resizing can move the lists, so all four pointers are set again.
    for (int i = 0; i < kFogModeCount; ++i)
        m_FogParams[i] = &m_Params[on ? i : 0];
}
} // namespace ShaderLang
