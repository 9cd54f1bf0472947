#pragma once
// The per-camera shadow culling record that the active-light search culls
// the scene's lights with, the shadow distance rule, the corners of a spot
// light's volume and the shadow keywords. Main thread only.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Light;

struct ShadowCullData
{
    const Camera* camera;
    Matrix4x4f clipToWorld;
    Matrix4x4f worldToClip;
    Vector3f eyePos;
    Vector3f viewDir;
    float viewWidth;
    float viewHeight;
    float layerCullDistances[32];
    bool layerCullSpherical;
    float baseFarDistance;
    Plane cameraCullPlanes[6]; // far plane at the camera's far clip distance
    Plane shadowCullPlanes[6]; // far plane at the shadow distance
    Vector3f shadowCullCenter;
    float shadowCullRadius;
    float shadowCullSquareRadius;
    bool useSphereCulling;
    float shadowDistance;
    float projectionNear;
    float projectionFar;
    float farPlaneScale;
};

// min(far clip, the quality level's shadow distance).
float GetShadowDistance(const Camera& camera);
// 0.4 * clamp(1 - fov / 180, 0, 1).
float ShadowSphereOffsetFraction(const Camera& camera);
// False (nothing written) when the quality level's shadow projection is 0.
bool CalculateShadowCullSphere(const Camera& camera, Vector3f& center, float& radius);
void SetupShadowCullData(const Camera& camera, const Vector3f& eyePos, ShadowCullData& out);
// Apex, then the four far corners of the cone's pyramid.
void CalculateSpotLightCorners(const Light& light, const Matrix4x4f& lightToWorld, Vector3f out[5]);
// "SHADOWS_OFF" on, the other shadow keywords off.
void SetNoShadowsKeywords();
