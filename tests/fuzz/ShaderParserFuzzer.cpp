// libFuzzer target of the shader-language parser: every input is parsed for
// OpenGL ES 2.0 and, parsed or not, printed as "orrex-data shader" prints
// it. The name, tag and keyword tables are emptied after each input so that
// runs do not depend on each other.
#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderLang.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "tools/data-builder/ShaderParseJSON.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShaderErrors errors;
    ShaderLang::ParserShader* shader =
        ShaderLang::RunShaderParser((const char*)data, size, ShaderLang::kShaderPlatformGLES, errors);
    std::string printed = ShaderParseToJSON(shader, errors).dump(2, ' ', false, DataJSON::error_handler_t::replace);
    if (printed.empty())
        __builtin_trap();
    ORREX_DELETE(shader, kMemRenderer);
    CleanupShaderLang();
    return 0;
}
