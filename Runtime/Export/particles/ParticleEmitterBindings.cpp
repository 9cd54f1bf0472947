// The bindings of OrrexEngine.ParticleEmitter that do more than forward (the
// forwards are rows of InternalCalls.tsv): the particle list out as a new
// array, and the counted burst.
#include "Runtime/Particles/Particle.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/MonoManager.h"

// Filled from particle 0; each read allocates, as scripts expect a copy.
MonoArray* OrrexEngine_ParticleEmitter_get_particles(MonoObject* self)
{
    const ParticleEmitter& emitter = ResolveInstance<ParticleEmitter>(self);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* particleClass = manager != nullptr ? manager->GetCommonClasses().particle : nullptr;
    if (particleClass == nullptr)
        return nullptr;
    const int count = emitter.GetParticleCount();
    MonoArray* particles = NewValueArray(particleClass, nullptr, size_t(count), sizeof(ScriptParticle));
    if (count > 0)
        emitter.GetParticles(ArrayElements<ScriptParticle>(particles), 0, count);
    return particles;
}

// A negative count would become a huge unsigned one: it emits nothing.
void OrrexEngine_ParticleEmitter_Emit2(MonoObject* self, int count)
{
    ParticleEmitter& emitter = ResolveInstance<ParticleEmitter>(self);
    if (count <= 0)
        return;
    emitter.EmitNow(unsigned(count));
}
