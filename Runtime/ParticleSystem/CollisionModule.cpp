/*
 * Captures collision planes from transforms, then bounces particles whose last move crossed one.
 * Prepare must run before Update, which reads only the packed planeData and no transforms. Update
 * works plane by plane over the particle range, so a later plane sees positions and velocities
 * already changed by earlier ones. A bounce can also queue a sub-emitter event, cost lifetime and
 * kill the particle.
 */
#include "Runtime/ParticleSystem/CollisionModule.h"

#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Reflect.h"
#include "Runtime/Math/ScalarMath.h"

#include <cmath>

void CollisionModule::CheckConsistency()
{
    dampen = Clamp(dampen, 0.0f, 2.0f);
    bounce = Clamp(bounce, 0.0f, 2.0f);
    energyLossOnCollision = Clamp01(energyLossOnCollision);
}

void CollisionModule::Prepare(bool localSimulation, const Matrix4x4f& localToWorld)
{
    for (Plane& plane : planeData)
        plane = Plane(0.0f, 0.0f, 0.0f, 0.0f);
    planeCount = 0;
    Matrix4x4f worldToLocal;
    Matrix4x4f::InvertAffine(localToWorld, worldToLocal);
    for (const PPtr<Transform>& reference : planes)
    {
        // Unset references are skipped without leaving a gap: with only plane0 and plane3 set,
        // they land in slots 0 and 1 and planeCount is 2.
        const Transform* transform = reference.Dereference();
        if (transform == nullptr)
            continue;
        Vector3f point = transform->GetPosition();
        // The plane faces along the transform's own y axis.
        Vector3f normal = RotateVector(transform->GetRotation(), Vector3f(0, 1, 0));
        if (localSimulation)
        {
            point = worldToLocal.MultiplyPoint3(point);
            normal = worldToLocal.MultiplyVector3(normal);
        }
        Plane plane;
        plane.SetNormalAndPosition(normal, point);
        // The inverse matrix can scale the normal, so normal and distance are multiplied by the
        // same factor to keep the plane in place. A normal of length 2 with distance 6 becomes
        // length 1 with distance 3.
        float invLength = 0.0f;
        plane.normal = NormalizeRobust(plane.normal, invLength);
        plane.distance *= invLength;
        planeData[planeCount++] = plane;
    }
}

void CollisionModule::Update(ParticleSystem& system, size_t first, size_t& end, float dt) const
{
    if (type != 0)
        return;
    ParticleArrays& p = system.GetParticles();
    const float killSpeedSquared = minKillSpeed * minKillSpeed;
    const float keep = 1.0f - dampen;
    const float normalLoss = 1.0f - bounce;
    const bool queueEvents = system.GetState().subEmitterPresent[kSubEmitterCollision];
    for (int k = 0; k < planeCount; ++k)
    {
        const Vector3f& n = planeData[k].normal;
        const float c = planeData[k].distance;
        size_t i = first;
        while (i < end)
        {
            const Vector3f position = p.position[i];
            const Vector3f velocity = p.velocity[i] + p.moduleVelocity[i];
            // The start of the move is not stored; it is rebuilt by stepping back along the total
            // velocity.
            const Vector3f previous = position - dt * velocity;
            const float d1 = Dot(n, position) + c;
            const float d0 = Dot(n, previous) + c;
            // Same side before and after means no crossing. The test has no preferred side, so
            // particles bounce off both faces.
            if ((d1 < 0.0f) == (d0 < 0.0f))
            {
                ++i;
                continue;
            }
            // Fraction of the move to go back from the end to the plane: d1 = -1 and d0 = 3 give
            // 0.25. The signs differ here, so one distance is below zero and the divisor cannot be
            // 0.
            const float f = std::fabs(d1) / (std::fabs(d1) + std::fabs(d0));
            const Vector3f hit = position * (1.0f - f) + previous * f;
            const Vector3f facing = d1 >= 0.0f ? n : -n;
            const Vector3f overshoot = keep * ReflectVector(position - hit, facing);
            const Vector3f reflected = keep * ReflectVector(velocity, facing);
            // dampen scales the whole reflected vector, bounce only the part along the normal.
            // With dampen 0.2 and bounce 0.5, a normal speed of 4 becomes 3.2 and then 1.6, while
            // sliding speed keeps 0.8.
            p.position[i] = hit + overshoot - normalLoss * Dot(overshoot, facing) * facing;
            // The bounce was worked out on the total velocity, so the module part is taken out
            // again to make the sum come out right.
            p.velocity[i] = reflected - normalLoss * Dot(reflected, facing) * facing - p.moduleVelocity[i];
            if (queueEvents && system.EventQueueHasRoom())
            {
                // A fresh accumulator for each hit, so no fraction carries over between
                // collisions. The event is queued before the kill test, so a fatal hit still
                // emits.
                EmissionAccumulator accumulator;
                system.QueueSubEmitterEvent(accumulator, kSubEmitterCollision, i, 0.0f, 1e-4f, 1.0f);
            }
            // The loss is a share of the initial lifetime: 0.25 of a 4 second life takes 1 second
            // per hit.
            p.remainingLifetime[i] -= energyLossOnCollision * p.initialLifetime[i];
            if (p.remainingLifetime[i] < 0.0f ||
                SqrMagnitude(p.velocity[i] + p.moduleVelocity[i]) < killSpeedSquared)
            {
                system.KillParticle(i);
                // The index stays put after a kill, so whatever particle now holds this slot is
                // tested as well, and end must not pass the shrunken array.
                end = std::min(end, p.array_size());
                continue;
            }
            ++i;
        }
    }
}
