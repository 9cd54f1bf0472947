// Writes the particle fuzzer's seeds with the engine's own writer: a
// default system with a default renderer, and the render check's cone with
// a stretched renderer sorted by distance, and the cone with every module
// on, with a small and with a huge texture sheet.
//   MakeParticleSystemSeeds SEED_DIR WORK_DIR
// Both folders are emptied first; WORK_DIR is where the fuzzer keeps the
// inputs it finds.

#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/VelocityModules.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "tests/Support/EngineStartup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace
{
// Sets up one particle system and one renderer and saves the pair as a seed after each stage of
// changes. WriteSeed joins the two serialized objects into one file with a length in front. The
// same two objects serve all four seeds, so each stage builds on the settings of the one before
// and the order of the stages decides what a seed holds. A failed write is remembered while the
// later seeds are still written.
bool WriteSeed(ParticleSystem& system, ParticleSystemRenderer& renderer, const std::string& path)
{
    dynamic_array<uint8_t> systemBytes(kMemDefault), rendererBytes(kMemDefault);
    WriteObjectToVector(system, &systemBytes, 0);
    WriteObjectToVector(renderer, &rendererBytes, 0);
    // The file starts with the length of the system's bytes, which tells a reader where the
    // renderer begins. If the system takes 1000 bytes, the renderer's data starts at offset 1004.
    const uint32_t split = uint32_t(systemBytes.size());
    std::ofstream out(path, std::ios::binary);
    // The length is written as it lies in memory, so its byte order is that of the machine that
    // makes the seeds.
    out.write(reinterpret_cast<const char*>(&split), 4);
    out.write(reinterpret_cast<const char*>(systemBytes.data()), std::streamsize(systemBytes.size()));
    out.write(reinterpret_cast<const char*>(rendererBytes.data()), std::streamsize(rendererBytes.size()));
    if (out)
        return true;
    std::fprintf(stderr, "MakeParticleSystemSeeds: cannot write %s\n", path.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeParticleSystemSeeds SEED_DIR WORK_DIR\n");
        return 2;
    }
    for (const char* folder : {argv[1], argv[2]})
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        // The call also returns false when the folder is still there, so a folder that could not
        // be removed ends the run here.
        if (!std::filesystem::create_directories(folder, error))
        {
            std::fprintf(stderr, "MakeParticleSystemSeeds: cannot make %s\n", folder);
            return 1;
        }
    }
    // The engine has to be started before objects can be created by class ID.
    StartEngineForTests();
    ParticleSystem& system = *static_cast<ParticleSystem*>(
        Object::CreateByClassID(ClassID::ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(
        Object::CreateByClassID(ClassID::ParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    // Both objects are reset before the first seed, which thus holds the state Reset leaves
    // behind.
    system.Reset();
    renderer.Reset();
    const std::string seeds = argv[1];
    bool ok = WriteSeed(system, renderer, seeds + "/default");
    system.GetSettings().randomSeed = 77;
    system.SetStartLifetime(2.0f);
    system.SetStartSpeed(3.0f);
    system.SetStartSize(0.25f);
    system.SetEmissionRate(100.0f);
    system.GetShapeModule().angle = 15.0f;
    system.GetShapeModule().radius = 0.1f;
    EmissionModule& emission = system.GetEmissionModule();
    // The count says how many entries of the burst arrays are in use, so it is set together with
    // entry 0, a burst of 40 particles.
    emission.m_BurstCount = 1;
    emission.burstCounts[0] = 40;
    renderer.SetRenderMode(kParticleRenderStretched);
    renderer.SetSortMode(kParticleSortByDistance);
    ok = WriteSeed(system, renderer, seeds + "/cone") && ok;
    // The list type is written out because the getters return different module types, and a plain
    // braced list of their pointers would have no common type to deduce. The shape and emission
    // modules are not in the list.
    for (ParticleSystemModule* module :
         std::initializer_list<ParticleSystemModule*>{&system.GetSizeModule(), &system.GetRotationModule(),
                                                       &system.GetColorModule(), &system.GetUVModule(),
                                                       &system.GetVelocityModule(), &system.GetForceModule(),
                                                       &system.GetClampVelocityModule(), &system.GetSizeBySpeedModule(),
                                                       &system.GetRotationBySpeedModule(), &system.GetColorBySpeedModule(),
                                                       &system.GetCollisionModule(), &system.GetSubModule()})
        module->enabled = true;
    // The small sheet has 4 x 4 = 16 tiles, in contrast to the last seed.
    system.GetUVModule().tilesX = 4;
    system.GetUVModule().tilesY = 4;
    system.GetForceModule().randomizePerFrame = true;
    system.GetClampVelocityModule().magnitude.SetScalar(2.0f);
    system.GetCollisionModule().dampen = 0.5f;
    system.GetSettings().prewarm = true;
    // This seed keeps the cone's lifetime, speed, burst and renderer settings, since nothing is
    // reset in between.
    ok = WriteSeed(system, renderer, seeds + "/modules") && ok;
    // Sheets too large for an int product of their tile counts.
    system.GetUVModule().tilesX = 1 << 20;
    // The product is 2^20 * 2^20 = 2^40, while a 32-bit int ends at 2^31 - 1. Each count fits an
    // int by itself.
    system.GetUVModule().tilesY = 1 << 20;
    system.GetUVModule().animationType = 1;
    ok = WriteSeed(system, renderer, seeds + "/huge-sheet") && ok;
    return ok ? 0 : 1;
}
