/*
 * Decides from the opening characters of a shader program text whether the renderer can run it and
 * whether the device builds an object for it. ClassifyProgramText is the shared step:
 * IsGpuProgramSupported turns its answer into yes or no, CreateGpuProgramForText into a program or
 * null. GLES text on an OpenGL ES 2.0 renderer is the one combination that reaches
 * CreateGlslProgram. The constructors give program objects their state before anything is built.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Renderer kinds the program selection recognises besides the two devices.
const int kRendererAcceptsAll = 4;
const int kRendererGLES20Desktop = 10;

const char* const kRefusedDesktopPrefixes[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0",
                                               "!!GLSL"};
const char* const kRefusedPlatformPrefixes[] = {"vs_1_1",  "vs_2_0",  "vs_3_0",     "ps_2_0",     "ps_3_0",
                                                "vs_dx11", "ps_dx11", "vs_360",     "ps_360",     "sce_vp_rsx",
                                                "sce_fp_rsx", "agal_vs", "agal_ps"};
const char kGLESPrefix[] = "!!GLES";
const char kATIPrefix[] = "!!ATIfs1.0";

bool HasPrefix(const std::string& text, const char* prefix)
{
    // compare stops at the end of the text, so a text shorter than the prefix is unequal rather
    // than an error: "!!GL" does not match "!!GLES".
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

template<size_t N>
bool HasAnyPrefix(const std::string& text, const char* const (&prefixes)[N])
{
    for (const char* prefix : prefixes)
    {
        if (HasPrefix(text, prefix))
            return true;
    }
    return false;
}

bool IsGLES20Renderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kRendererGLES20Desktop;
}

void PrintATIRefusal()
{
    ConsolePrintf("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
}

enum ProgramTextKind
{
    kProgramTextRefused, // another platform's kind
    kProgramTextGLES,
    kProgramTextATI,
    kProgramTextOther,
};

// The marks in the lists and the two single prefixes exclude one another ("!!GLSL" and "!!GLES"
// part at the fifth character), so the order of the tests does not change the result.
ProgramTextKind ClassifyProgramText(const std::string& source)
{
    if (HasAnyPrefix(source, kRefusedDesktopPrefixes))
        return kProgramTextRefused;
    if (HasPrefix(source, kGLESPrefix))
        return kProgramTextGLES;
    if (HasPrefix(source, kATIPrefix))
        return kProgramTextATI;
    if (HasAnyPrefix(source, kRefusedPlatformPrefixes))
        return kProgramTextRefused;
    return kProgramTextOther;
}
} // namespace

GpuProgram::GpuProgram() : m_Kind(kGpuProgramUnknown), m_NotSupported(false) {}

GpuProgram::~GpuProgram() {}

// The kind stays kGpuProgramUnknown here, so a derived class has to set it. The zeros matter
// because GetGLProgram hands out the array entry unchecked.
GpuProgramGL::GpuProgramGL()
{
    for (uint32_t& program : m_Programs)
        program = 0;
}

bool IsGpuProgramSupported(const std::string& source)
{
    int renderer = GetRealGfxDevice().GetRenderer();
    // Decided before the text is looked at, so this renderer accepts even the refused kinds and
    // prints no ATI line.
    if (renderer == kRendererAcceptsAll)
        return true;
    switch (ClassifyProgramText(source))
    {
    case kProgramTextRefused: return false;
    case kProgramTextGLES: return IsGLES20Renderer(renderer);
    case kProgramTextATI:
        PrintATIRefusal();
        return false;
    // Empty, "!!error" and unrecognised texts count as supported here; they are reported when
    // creation is tried.
    case kProgramTextOther: break;
    }
    return true;
}

GpuProgram* CreateGpuProgramForText(ShaderLang::SubProgram& owner, const std::string& source, ShaderErrors& errors)
{
    switch (ClassifyProgramText(source))
    {
    case kProgramTextRefused: return nullptr;
    case kProgramTextGLES:
        if (!IsGLES20Renderer(GetRealGfxDevice().GetRenderer()))
            return nullptr;
        // sizeof counts the terminating zero, so 7 - 1 = 6 characters are cut and the GLSL
        // compiler does not see the mark.
        return GetRealGfxDevice().CreateGlslProgram(owner, source.substr(sizeof(kGLESPrefix) - 1));
    case kProgramTextATI:
        PrintATIRefusal();
        return nullptr;
    case kProgramTextOther: break;
    }

    // Matches the whole text only; "!!error" followed by anything else is reported as
    // unrecognised, quoting its first 10 characters.
    if (source == "!!error")
        ConsolePrintf("Shader had programs with errors, disabling subshader\n");
    else if (source.empty())
        errors.AddShaderError("Empty program string", -1, false);
    else
        errors.AddShaderError("Unrecognized program string: " + source.substr(0, 10) + " ...", -1, false);
    return nullptr;
}

GpuProgram* GfxDevice::CreateGpuProgram(ShaderLang::SubProgram& owner, const std::string& source, ShaderErrors& errors)
{
    return CreateGpuProgramForText(owner, source, errors);
}

GpuProgram* GfxDevice::CreateGlslProgram(ShaderLang::SubProgram&, const std::string&)
{
    return nullptr;
}
