/*
 * RunShaderParser sets up the shared parser globals, runs Parse between BeginScan and EndScan, and
 * then clears what belonged to that run. The current shader name is kept apart from the globals
 * and outlives the parse, so the build that follows can still read it.
 */
#include "External/shaderlang/ShaderParser.h"

#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderParserGlobals.h"
#include "External/shaderlang/ShaderScanner.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

namespace ShaderLang
{
namespace
{
std::string& CurrentShaderName()
{
    static std::string name;
    return name;
}
} // namespace

ShaderParserGlobals& GetShaderParserGlobals()
{
    static ShaderParserGlobals globals;
    return globals;
}

const std::string& GetCurrentShaderName()
{
    return CurrentShaderName();
}

void SetCurrentShaderName(const std::string& name)
{
    CurrentShaderName() = name;
}

bool IsSubProgramSkipped(int platform, const std::string& platforms)
{
    const char* word = nullptr;
    switch (platform)
    {
    case kShaderPlatformOpenGL: word = "opengl"; break;
    case kShaderPlatformD3D9: word = "d3d9"; break;
    case kShaderPlatformD3D11: word = "d3d11"; break;
    case kShaderPlatformPS3: word = "ps3"; break;
    case kShaderPlatformNone: return true;
    case kShaderPlatformXbox360: word = "xbox360"; break;
    // The trailing spaces keep "gles " from matching "glesdesktop ".
    case kShaderPlatformGLES: word = "gles "; break;
    case kShaderPlatformFlash: word = "flash"; break;
    case kShaderPlatformGLESDesktop: word = "glesdesktop "; break;
    default: return false;
    }
    // A plain, case-sensitive substring search: for GLES, "glesdesktop " does not contain "gles ",
    // so that sub-program is skipped.
    return platforms.find(word) == std::string::npos;
}

ParserShader* RunShaderParser(const char* text, size_t length, int platform, ShaderErrors& errors)
{
    ShaderParserGlobals& globals = GetShaderParserGlobals();
    globals.platform = platform;
    globals.states.clear();
    globals.states.push_back(ParserState::Root());
    globals.errors = &errors;
    globals.skipSubProgram = false;
    // Keeps the previous shader's name from lingering if this text fails before its own name is
    // read.
    SetCurrentShaderName(std::string());
    ParserShader* shader = ORREX_NEW(ParserShader, kMemRenderer)();
    globals.shader = shader;

    BeginScan(text, length);
    int result = Parse();
    EndScan();

    // Both pointers are valid for this run only: the tree goes to the caller or is deleted, and
    // the list is the caller's.
    globals.shader = nullptr;
    globals.errors = nullptr;
    // A failed parse leaves the states of its open blocks, and the programs
    // of a pass it did not finish.
    globals.states.clear();
    // The loop takes each slot by reference so that the null reaches the globals; otherwise the
    // next parse would find pointers to deleted lists.
    for (ParserSubProgramList*& slot : globals.programSlots)
    {
        ORREX_DELETE(slot, kMemRenderer);
        slot = nullptr;
    }
    globals.skipSubProgram = false;

    if (result != 0)
    {
        ORREX_DELETE(shader, kMemRenderer);
        return nullptr;
    }
    return shader;
}
} // namespace ShaderLang
