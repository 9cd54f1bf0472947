/*
 * Gives new particles a start offset and a direction drawn from a shape. CheckConsistency brings
 * the stored settings into range, Prepare seeds the module's generator, and Start draws from it
 * particle by particle. The draws form one sequence, so adding, dropping or reordering one changes
 * the later particles for the same seed. Start builds on the velocity and position a particle
 * already has, so those must be set before it runs.
 */
#include "Runtime/Graphics/ParticleSystem/ShapeModule.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/ParticleSystem/ParticleArrays.h"
#include "Runtime/Math/RandomSampling.h"

#include <algorithm>
#include <cmath>

uint32_t& ShapeModuleSeedCounter()
{
    static uint32_t counter = 4919;
    return counter;
}

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), type(kShapeCone), radius(1.0f), angle(25.0f), boxX(1.0f), boxY(1.0f), boxZ(1.0f),
      placementMode(0), randomDirection(false), m_Random(0)
{
}

void ShapeModule::CheckConsistency()
{
    // The type is settled first because the checks below choose by it; a stored 9 becomes
    // kShapeMesh.
    type = std::min(std::max(type, int32_t(kShapeSphere)), int32_t(kShapeMesh));
    if (type == kShapeMesh)
        placementMode = std::min(std::max(placementMode, 0), 2);
    // Covers the four sphere shapes through their enum order. Written as a comparison, the choice
    // also turns a NaN radius into 0.01.
    if (type <= kShapeHemisphereShell)
        radius = radius > 0.01f ? radius : 0.01f;
    if (type == kShapeCone)
    {
        angle = std::min(std::max(angle, 0.0f), 90.0f);
        radius = radius > 0.0f ? radius : 0.0f;
    }
    if (type == kShapeBox)
    {
        boxX = boxX > 0.0f ? boxX : 0.0f;
        boxY = boxY > 0.0f ? boxY : 0.0f;
        boxZ = boxZ > 0.0f ? boxZ : 0.0f;
    }
}

void ShapeModule::Prepare(int32_t randomSeed)
{
    uint32_t seed = static_cast<uint32_t>(randomSeed);
    if (randomSeed == 0)
        seed = ++ShapeModuleSeedCounter();
    m_Random.SetSeed(seed);
}

void ShapeModule::Start(ParticleArrays& particles, const Matrix4x4f& matrix, size_t first)
{
    // Mesh points need the mesh's triangle table, which is not kept yet: the
    // particles keep the initial module's position and direction.
    if (type == kShapeMesh)
        return;
    const float radians = angle * 0.017453292f;
    const float sinAngle = std::sin(radians);
    const float cosAngle = std::cos(radians);
    const size_t count = particles.array_size();
    for (size_t i = first; i < count; ++i)
    {
        Vector3f p, d;
        switch (type)
        {
        case kShapeSphere:
        case kShapeHemisphere:
            p = radius * RandomPointInsideUnitSphere(m_Random);
            // Mirroring to z >= 0 gives the half ball without further draws.
            if (type == kShapeHemisphere)
                p.z = std::fabs(p.z);
            d = p;
            break;
        case kShapeSphereShell:
        case kShapeHemisphereShell:
            p = radius * RandomPointOnUnitSphere(m_Random);
            if (type == kShapeHemisphereShell)
                p.z = std::fabs(p.z);
            d = p;
            break;
        case kShapeCone:
        {
            const Vector2f c = RandomPointInsideUnitCircle(m_Random);
            // c places the particle on the base disc and e tilts it independently: e on the
            // circle's rim gives the full angle, e at the centre goes straight along z.
            const Vector2f e = RandomPointInsideUnitCircle(m_Random);
            p = Vector3f(radius * c.x, radius * c.y, 0.0f);
            d = Vector3f(sinAngle * e.x, sinAngle * e.y, cosAngle);
            break;
        }
        default:
            p = RandomVectorInRange(m_Random, Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f));
            d = Vector3f(0, 0, 1);
            break;
        }
        // Replaces the direction alone; the position drawn from the shape stays.
        if (randomDirection)
            d = RandomPointOnUnitSphere(m_Random);
        d = NormalizeSafe(d);
        // Must be read before the next line overwrites the velocity: the old one gives the length,
        // d the direction.
        const float speed = Magnitude(particles.velocity[i]);
        particles.velocity[i] = matrix.MultiplyVector3(d * speed);
        const Vector3f placed = matrix.MultiplyVector3(p);
        particles.position[i] += placed;
        if (particles.usesRotationAxis)
        {
            // For a unit d the squared length is the squared sine of its angle to z, so at most
            // 0.01 means within about 6 degrees, as for a box without random directions. The
            // offset is tried next and then plain y, so that Normalize is not given a vector close
            // to zero.
            Vector3f axis = Cross(-d, Vector3f(0, 0, 1));
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Cross(-placed, Vector3f(0, 0, 1));
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(0, 1, 0);
            particles.rotationAxis[i] = Normalize(axis);
        }
    }
}
