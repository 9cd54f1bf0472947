/*
 * Derives from a camera and the current quality level the planes, matrices and optional sphere
 * that shadow culling works with. SetupShadowCullData fills the whole record: it takes the shadow
 * distance first, then the view and clip matrices, builds the planes from those, and last asks
 * CalculateShadowCullSphere for a sphere. The sphere uses the same shadow distance, so planes and
 * sphere agree on how far shadows reach. The spot light corners and the keyword reset stand apart
 * from that path and share no state with it.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>

namespace
{
// Null when there are no settings or no levels. GetShadowDistance then falls back to the camera's
// far clip, and CalculateShadowCullSphere reports no sphere.
const QualitySetting* CurrentQuality()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && !settings->GetLevels().empty() ? &settings->GetCurrent() : nullptr;
}

// The clip cube's corners: near face 0..3, far face 4..7.
const Vector3f kClipCorners[8] = {
    Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
    Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1),
};
} // namespace

float GetShadowDistance(const Camera& camera)
{
    const QualitySetting* quality = CurrentQuality();
    const float distance = quality != nullptr ? quality->shadowDistance : camera.GetFar();
    return std::min(camera.GetFar(), distance);
}

float ShadowSphereOffsetFraction(const Camera& camera)
{
    // A field of view of 60 gives 0.4 * (1 - 60 / 180), about 0.267. The clamp keeps the result at
    // 0 for 180 degrees and beyond, and at 0.4 for zero or below.
    return 0.4f * std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f);
}

bool CalculateShadowCullSphere(const Camera& camera, Vector3f& center, float& radius)
{
    const QualitySetting* quality = CurrentQuality();
    if (quality == nullptr || quality->shadowProjection == 0)
        return false;
    const float d = GetShadowDistance(camera);
    const float f = ShadowSphereOffsetFraction(camera);
    // The camera looks down its negative z axis, so -f * d moves the centre forward. With d = 100
    // and f = 0.267 the centre lies 26.7 ahead and the radius is 73.3, so the sphere's farthest
    // point ahead is exactly at the shadow distance.
    center = camera.GetPosition() + camera.GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0.0f, 0.0f, -f * d));
    radius = d * (1.0f - f);
    return true;
}

void SetupShadowCullData(const Camera& camera, const Vector3f& eyePos, ShadowCullData& out)
{
    out.camera = &camera;
    out.eyePos = eyePos;
    out.shadowDistance = GetShadowDistance(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    out.viewDir = -cameraToWorld.GetAxisZ();
    const Rectf rect = camera.GetPixelRect();
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    // The shadow distance as a fraction of the projection's far distance: 50 against 1000 gives
    // 0.05.
    out.farPlaneScale = out.shadowDistance / out.projectionFar;

    out.worldToClip = camera.GetWorldToClipMatrix();
    Matrix4x4f::InvertFull(out.worldToClip, out.clipToWorld);

    // A projection whose far corners are not the near corners pushed out
    // from the eye (an oblique or otherwise custom one) is replaced by the
    // camera's standard projection for culling.
    Vector3f corners[8];
    // Takes the clip cube back to world space, so that each near corner i can be compared with its
    // far corner i + 4.
    for (int i = 0; i < 8; ++i)
        out.clipToWorld.ProjectPoint(kClipCorners[i], corners[i]);
    // In a plain perspective projection a far corner lies on the ray from the eye through its near
    // corner, far / near times as far out. Near 1 and far 100 put it at 100 times the offset.
    const float ratio = out.projectionFar / out.projectionNear;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        const Vector3f expected = eyePos + (n - eyePos) * ratio;
        // Both sides are squared, so 0.01 allows an error of a tenth of the edge from near to far
        // corner: an edge of 99 tolerates about 9.9.
        if (SqrMagnitude(expected - f) > 0.01f * SqrMagnitude(f - n))
        {
            Matrix4x4f projection;
            camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
            const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
            MultiplyMatrices4x4(&projection, &worldToCamera, &out.worldToClip);
            // The inverse must follow the replaced matrix, or the two would describe different
            // volumes. One failing corner settles the matter, and the remaining corners came from
            // the old matrix, so the loop ends here.
            Matrix4x4f::InvertFull(out.worldToClip, out.clipToWorld);
            break;
        }
    }

    FrustumPlanesFromMatrix(out.worldToClip, out.shadowCullPlanes);
    const Vector3f position = camera.GetPosition();
    // Planes 4 and 5 are rebuilt from the view direction instead of the matrix. Points in range
    // lie on their positive side: with near 0.3 and shadow distance 50, a point 20 ahead measures
    // 19.7 from the near plane and 30 from the far one.
    out.shadowCullPlanes[4].SetNormalAndPosition(out.viewDir, position);
    out.shadowCullPlanes[4].distance -= camera.GetNear();
    out.shadowCullPlanes[5].SetNormalAndPosition(-out.viewDir, position);
    // Kept before any reach is added, so that a far plane for another distance needs only one
    // addition, as the camera's own far plane does below.
    out.baseFarDistance = out.shadowCullPlanes[5].distance;
    out.shadowCullPlanes[5].distance += out.shadowDistance;
    for (int i = 0; i < 6; ++i)
        out.cameraCullPlanes[i] = out.shadowCullPlanes[i];
    // The two sets share planes 0 to 4 and differ only in this far plane.
    out.cameraCullPlanes[5].distance = out.baseFarDistance + camera.GetFar();

    // CalculateShadowCullSphere leaves its outputs alone when it returns false, so these defaults
    // then stand. The square of 1e15 is 1e30, which still fits a float.
    out.shadowCullCenter = Vector3f::zero;
    float radius = 1e15f;
    out.useSphereCulling = CalculateShadowCullSphere(camera, out.shadowCullCenter, radius);
    out.shadowCullRadius = radius;
    out.shadowCullSquareRadius = radius * radius;

    for (int i = 0; i < 32; ++i)
        out.layerCullDistances[i] = camera.GetLayerCullDistance(i);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
}

void CalculateSpotLightCorners(const Light& light, const Matrix4x4f& lightToWorld, Vector3f out[5])
{
    const float range = light.GetRange();
    // Half the side of the pyramid's base. A range of 10 and a cotangent of 2 give 5, so the
    // corners lie at (±5, ±5, 10) in light space, a square that encloses the cone's end circle.
    const float r = range / light.GetSpotCotangent();
    out[0] = lightToWorld.GetPosition();
    out[1] = lightToWorld.MultiplyPoint3(Vector3f(-r, -r, range));
    out[2] = lightToWorld.MultiplyPoint3(Vector3f(r, -r, range));
    out[3] = lightToWorld.MultiplyPoint3(Vector3f(r, r, range));
    out[4] = lightToWorld.MultiplyPoint3(Vector3f(-r, r, range));
}

void SetNoShadowsKeywords()
{
    // The keyword indices are looked up on the first call and kept for later ones.
    static const int kOff = GetShaderKeyword("SHADOWS_OFF");
    static const int kOthers[6] = {
        GetShaderKeyword("SHADOWS_DEPTH"),         GetShaderKeyword("SHADOWS_SCREEN"),
        GetShaderKeyword("SHADOWS_CUBE"),          GetShaderKeyword("SHADOWS_SOFT"),
        GetShaderKeyword("SHADOWS_SPLIT_SPHERES"), GetShaderKeyword("SHADOWS_NATIVE"),
    };
    EnableShaderKeyword(kOff);
    for (int index : kOthers)
        DisableShaderKeyword(index);
}
