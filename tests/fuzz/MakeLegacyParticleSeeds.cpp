// Writes the legacy particle fuzzer's seeds with the engine's own writer:
// default components of either emitter kind, and a busy set (one-shot,
// local space, random velocities, collider messages, a sorted renderer with
// a sheet, a trailing stretch), each followed by a lens-flare asset (the
// default one, then three elements on a 2 x 2 layout).
//   MakeLegacyParticleSeeds SEED_DIR WORK_DIR
// Both folders are emptied first; WORK_DIR is where the fuzzer keeps the
// inputs it finds.

#include "Runtime/Camera/Flare/Flare.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "tests/Support/EngineStartup.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The cast is unchecked, so classID must be the ID of T itself. The object is reset before it is
// handed out, as the fuzzer's own reader does before reading into one. Nothing here destroys it;
// it lives until the process ends.
template<class T>
T& New(int classID)
{
    T& object = *static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object.Reset();
    return object;
}

// Lays out an input the way the fuzzer splits it: one kind byte, four 32-bit ends, then the
// objects' bytes back to back. The objects must come as emitter, animator, collider, renderer,
// flare, with at least the first four present, since each of them fills one end. meshKind must
// match the emitter passed first.
bool WriteSeed(bool meshKind, std::vector<Object*> objects, const std::string& path)
{
    std::vector<uint8_t> body;
    uint32_t ends[4];
    for (size_t i = 0; i < objects.size(); ++i)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToVector(*objects[i], &bytes, 0);
        body.insert(body.end(), bytes.begin(), bytes.end());
        // Ends are running totals counted from the start of the body, not sizes. Objects of 100,
        // 40, 30, 60 and 20 bytes give 100, 140, 170 and 230; the flare needs no end because it
        // takes the rest, up to 250, and the file is 17 bytes longer.
        if (i < 4)
            ends[i] = uint32_t(body.size());
    }
    std::ofstream out(path, std::ios::binary);
    const char kind = meshKind ? 1 : 0;
    out.write(&kind, 1);
    out.write(reinterpret_cast<const char*>(ends), sizeof(ends));
    out.write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));
    if (out)
        return true;
    std::fprintf(stderr, "MakeLegacyParticleSeeds: cannot write %s\n", path.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MakeLegacyParticleSeeds SEED_DIR WORK_DIR\n");
        return 2;
    }
    for (const char* folder : {argv[1], argv[2]})
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        // False also when the folder already exists, so a failed removal, whose error is not
        // looked at, still ends up here.
        if (!std::filesystem::create_directories(folder, error))
        {
            std::fprintf(stderr, "MakeLegacyParticleSeeds: cannot make %s\n", folder);
            return 1;
        }
    }
    StartEngineForTests();
    auto& ellipsoid = New<EllipsoidParticleEmitter>(ClassID::EllipsoidParticleEmitter);
    auto& mesh = New<MeshParticleEmitter>(ClassID::MeshParticleEmitter);
    auto& animator = New<ParticleAnimator>(ClassID::ParticleAnimator);
    auto& collider = New<WorldParticleCollider>(ClassID::WorldParticleCollider);
    auto& renderer = New<ParticleRenderer>(ClassID::ParticleRenderer);
    auto& flare = New<Flare>(ClassID::Flare);
    const std::string seeds = argv[1];
    // The default seeds have to be written before the setters below, which change these same
    // objects.
    bool ok = WriteSeed(false, {&ellipsoid, &animator, &collider, &renderer, &flare}, seeds + "/ellipsoid");
    // The write stands left of && so that an earlier failure doesn't skip it, yet still reaches
    // the exit code.
    ok = WriteSeed(true, {&mesh, &animator, &collider, &renderer, &flare}, seeds + "/mesh") && ok;

    // The casts give both list entries one pointer type, which the braced list needs to deduce its
    // own.
    for (ParticleEmitter* emitter : {static_cast<ParticleEmitter*>(&ellipsoid), static_cast<ParticleEmitter*>(&mesh)})
    {
        emitter->SetMinEmission(200.0f);
        emitter->SetMaxEmission(400.0f);
        emitter->SetRndVelocity(Vector3f(1, 2, 1));
        emitter->SetWorldVelocity(Vector3f(0, -20, 0));
        emitter->SetRndRotation(true);
        emitter->SetRndAngularVelocity(45.0f);
    }
    ellipsoid.SetOneShot(true);
    ellipsoid.SetTangentVelocity(Vector3f(1, 1, 1));
    mesh.SetUseWorldSpace(false);
    mesh.SetInterpolateTriangles(true);
    mesh.SetNormalVelocity(1.0f, 2.0f);
    animator.SetAutodestruct(true);
    animator.SetSizeGrow(0.5f);
    animator.SetRndForce(Vector3f(1, 1, 1));
    animator.SetLocalRotationAxis(Vector3f(0, 1, 0));
    collider.SetSendCollisionMessage(true);
    collider.SetMinKillVelocity(0.5f);
    collider.SetCollisionEnergyLoss(0.1f);
    flare.SetTextureLayout(3);
    // Makes indices 1 and 2 valid for the lines below; element 0 is left as it is.
    flare.GetElements().resize(3);
    flare.GetElements()[1].m_ImageIndex = 3;
    flare.GetElements()[2].m_Rotate = true;
    renderer.SetStretchParticles(kLegacySortedBillboard);
    renderer.SetUVAnimationXTile(4);
    renderer.SetUVAnimationYTile(2);
    ok = WriteSeed(false, {&ellipsoid, &animator, &collider, &renderer, &flare}, seeds + "/busy-ellipsoid") && ok;
    // Only the stretch mode and velocity scale change for the second busy seed; the 4 by 2 tiles
    // and the animator, collider and flare settings carry over.
    renderer.SetStretchParticles(kLegacyStretchedTrailing);
    renderer.SetVelocityScale(0.5f);
    ok = WriteSeed(true, {&mesh, &animator, &collider, &renderer, &flare}, seeds + "/busy-mesh") && ok;
    return ok ? 0 : 1;
}
