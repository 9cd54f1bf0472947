#include "Runtime/Shaders/GlobalProperties.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"

#include <new>

namespace ShaderLang
{
namespace
{
PropertySheet* g_GlobalProperties = nullptr;
TexEnv* g_BlankTexEnvs = nullptr;
const int kBlankTexEnvCount = kTexDimAny + 1;

// Blank environments made on demand when drawing runs before set-up, so a
// lookup never fails.
TexEnv* MakeBlankTexEnvs()
{
    TexEnv* envs = (TexEnv*)ORREX_MALLOC(kMemRenderer, sizeof(TexEnv) * kBlankTexEnvCount);
    for (int i = 0; i < kBlankTexEnvCount; ++i)
        new (&envs[i]) TexEnv(nullptr, nullptr, i, 0);
    return envs;
}
} // namespace

PropertySheet* GetGlobalProperties()
{
    return g_GlobalProperties;
}

TexEnv& GetBlankTexEnv(int dimension)
{
    if (g_BlankTexEnvs == nullptr)
        g_BlankTexEnvs = MakeBlankTexEnvs();
    if (dimension < 0 || dimension >= kBlankTexEnvCount)
        dimension = kTexDimAny;
    return g_BlankTexEnvs[dimension];
}

void CreateGlobalShaderProperties()
{
    if (g_GlobalProperties == nullptr)
        g_GlobalProperties = ORREX_NEW(PropertySheet, kMemRenderer)();
    if (g_BlankTexEnvs == nullptr)
        g_BlankTexEnvs = MakeBlankTexEnvs();
}

void DestroyGlobalShaderProperties()
{
    PropertySheet* sheet = g_GlobalProperties;
    g_GlobalProperties = nullptr;
    if (sheet != nullptr)
        sheet->Release();
    if (g_BlankTexEnvs != nullptr)
    {
        for (int i = 0; i < kBlankTexEnvCount; ++i)
            g_BlankTexEnvs[i].~TexEnv();
        ORREX_FREE(kMemRenderer, g_BlankTexEnvs);
        g_BlankTexEnvs = nullptr;
    }
}
} // namespace ShaderLang
