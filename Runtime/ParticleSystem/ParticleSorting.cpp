/*
 * Reorders a system's particles by giving each an integer key, sorting small index-and-key
 * entries, and then permuting the parallel arrays in place.
 */
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
int32_t SortKey(float value)
{
    const float key = std::trunc(value);
    // NaN is the one value unequal to itself; it gets key 0 because converting it to an integer is
    // undefined.
    if (!(key == key))
        return 0;
    // As a float the literal is 2147483648, so what passes is at most 2147483520 and fits.
    if (key >= 2147483647.0f)
        return INT_MAX;
    if (key <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int32_t>(key);
}
} // namespace

void SortParticles(const Matrix4x4f& matrix, ParticleArrays& particles, int mode)
{
    const size_t count = particles.array_size();
    if (count < 2)
        return;
    dynamic_array<ParticleSortEntry> entries(count, kMemGeometryTemp);
    const float* m = matrix.m_Data;
    for (size_t i = 0; i < count; ++i)
    {
        float value;
        if (mode == kParticleSortByDistance)
        {
            // The matrix's translation is left out: it would shift every distance alike.
            const Vector3f& p = particles.position[i];
            value = (m[2] * p.x + m[6] * p.y + m[10] * p.z) * 40000.0f;
        }
        else if (mode == kParticleSortYoungestFirst)
        {
            // Negated so that more time left sorts first: 1.5 gives -60000, 0.5 gives -20000.
            value = particles.remainingLifetime[i] * -40000.0f;
        }
        else
        {
            value = particles.remainingLifetime[i] * 40000.0f;
        }
        entries[i].index = static_cast<int32_t>(i);
        entries[i].key = SortKey(value);
    }
    std::sort(entries.begin(), entries.end(),
              [](const ParticleSortEntry& a, const ParticleSortEntry& b) { return a.key < b.key; });
    // Each particle's rank, then cycles of swaps put particle j in place.
    dynamic_array<int32_t> rank(count, kMemGeometryTemp);
    for (size_t k = 0; k < count; ++k)
        rank[entries[k].index] = static_cast<int32_t>(k);
    for (size_t j = 0; j < count; ++j)
        while (static_cast<size_t>(rank[j]) != j)
        {
            // Each swap settles the particle leaving j: ranks 1, 2, 0 take two swaps.
            const size_t target = static_cast<size_t>(rank[j]);
            particles.Swap(j, target);
            std::swap(rank[j], rank[target]);
        }
}
