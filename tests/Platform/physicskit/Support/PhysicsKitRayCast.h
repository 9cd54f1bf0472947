#pragma once
// Ray casts against a kit mesh's Bullet shape, for tests that check where a
// cooked mesh is solid.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <cmath>

// The y of the first hit of a ray from (x, 10, z) straight down to y -10, in
// a world holding the shape alone; NAN when it hits nothing.
inline float RayDown(btCollisionShape* shape, float x, float z)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btCollisionObject object;
    object.setCollisionShape(shape);
    world.addCollisionObject(&object);
    const btVector3 from(x, 10, z), to(x, -10, z);
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    world.rayTest(from, to, hit);
    world.removeCollisionObject(&object);
    return hit.hasHit() ? hit.m_hitPointWorld.y() : NAN;
}
