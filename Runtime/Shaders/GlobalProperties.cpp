/*
 * Owns the global property sheet and two arrays of texture environments through file-level
 * pointers. Set-up makes the sheet and the blank array, while the built-in array waits for its
 * first lookup. Tear-down frees what exists and nulls the pointers, so set-up can run again.
 */
#include "Runtime/Shaders/GlobalProperties.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/PropertyNames/BuiltinPropertyNames.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"

#include <new>

namespace ShaderLang
{
namespace
{
PropertySheet* g_GlobalProperties = nullptr;
TexEnv* g_BlankTexEnvs = nullptr;
TexEnv* g_BuiltinTexEnvs = nullptr;
const int kBlankTexEnvCount = kTexDimAny + 1;

// Blank environments made on demand when drawing runs before set-up, so a
// lookup never fails.
TexEnv* MakeBlankTexEnvs()
{
    // Raw storage with placement new lets each element take its own index as a constructor
    // argument.
    TexEnv* envs = (TexEnv*)ORREX_MALLOC(kMemRenderer, sizeof(TexEnv) * kBlankTexEnvCount);
    for (int i = 0; i < kBlankTexEnvCount; ++i)
        new (&envs[i]) TexEnv(nullptr, nullptr, i, 0);
    return envs;
}

TexEnv* MakeBuiltinTexEnvs()
{
    TexEnv* envs = (TexEnv*)ORREX_MALLOC(kMemRenderer, sizeof(TexEnv) * kShaderTexEnvCount);
    for (int i = 0; i < kShaderTexEnvCount; ++i)
        new (&envs[i]) TexEnv();
    return envs;
}

void DestroyTexEnvs(TexEnv*& envs, int count)
{
    if (envs == nullptr)
        return;
    // The elements were built in place, so their destructors run by hand before the block is
    // freed; count must equal the allocated one.
    for (int i = 0; i < count; ++i)
        envs[i].~TexEnv();
    ORREX_FREE(kMemRenderer, envs);
    envs = nullptr;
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
    // The "any" entry is the last one, so -1 lands there.
    if (dimension < 0 || dimension >= kBlankTexEnvCount)
        dimension = kTexDimAny;
    return g_BlankTexEnvs[dimension];
}

TexEnv& GetBuiltinTexEnv(int index)
{
    if (g_BuiltinTexEnvs == nullptr)
        g_BuiltinTexEnvs = MakeBuiltinTexEnvs();
    return g_BuiltinTexEnvs[index];
}

void CreateGlobalShaderProperties()
{
    // The null tests keep a blank array that an earlier lookup made, so references to it stay
    // valid.
    if (g_GlobalProperties == nullptr)
        g_GlobalProperties = ORREX_NEW(PropertySheet, kMemRenderer)();
    if (g_BlankTexEnvs == nullptr)
        g_BlankTexEnvs = MakeBlankTexEnvs();
}

void DestroyGlobalShaderProperties()
{
    // Cleared before the release, so code running during it finds no global sheet.
    PropertySheet* sheet = g_GlobalProperties;
    g_GlobalProperties = nullptr;
    if (sheet != nullptr)
        sheet->Release();
    DestroyTexEnvs(g_BlankTexEnvs, kBlankTexEnvCount);
    DestroyTexEnvs(g_BuiltinTexEnvs, kShaderTexEnvCount);
}
} // namespace ShaderLang
