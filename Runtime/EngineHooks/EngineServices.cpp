/*
 * Keeps the process-wide service table and the generator slots; both start zeroed, so subsystems
 * may register in any order and a reseed skips those that never did.
 */
#include "Runtime/EngineHooks/EngineServices.h"

#include "Runtime/Math/Rand.h"

namespace
{
Rand* g_LevelReseededGenerators[kLevelReseededGeneratorCount] = {};
} // namespace

EngineServices& GetEngineServices()
{
    static EngineServices services = {};
    return services;
}

void RegisterLevelReseededGenerator(LevelReseededGenerator which, Rand* generator)
{
    g_LevelReseededGenerators[which] = generator;
}

void ReseedLevelGenerators()
{
    for (int i = 0; i < kLevelReseededGeneratorCount; ++i)
        if (g_LevelReseededGenerators[i] != nullptr)
            g_LevelReseededGenerators[i]->SetSeed(uint32_t(i + 1));
}
