// The bindings of OrrexEngine.ParticleSystem that do more than forward (the
// forwards are rows of InternalCalls.tsv): copying particle records out and
// in, and simulating a time a script may have got wrong.
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"

#include <algorithm>
#include <cmath>

// A NaN, infinite or negative time would poison the play state; it
// simulates nothing instead.
void OrrexEngine_ParticleSystem_Internal_Simulate(MonoObject* self, float t)
{
    ParticleSystem& system = ResolveInstance<ParticleSystem>(self);
    system.Simulate(std::isfinite(t) && t > 0.0f ? t : 0.0f);
}

// The system is resolved before the array is looked at; elements past the
// living particles keep their contents.
int OrrexEngine_ParticleSystem_GetParticles(MonoObject* self, MonoArray* particles)
{
    ParticleSystem& system = ResolveInstance<ParticleSystem>(self);
    const int length = ArrayLength(particles);
    const int count = std::min(length, system.GetParticleCount());
    if (count <= 0)
        return 0;
    system.GetParticles(ArrayElements<ParticleRecord>(particles), count);
    return count;
}

// The length is taken first; a size outside [0, length] means the whole
// array.
void OrrexEngine_ParticleSystem_SetParticles(MonoObject* self, MonoArray* particles, int size)
{
    const int length = ArrayLength(particles);
    if (size < 0 || size > length)
        size = length;
    ParticleSystem& system = ResolveInstance<ParticleSystem>(self);
    system.SetParticles(size > 0 ? ArrayElements<ParticleRecord>(particles) : nullptr, size);
}
