// The built-in shader values that depend on the camera and on time, set
// before the camera draws.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"

#include <cmath>

// Gathers the camera's transform, projection and pixel rect and the current time into the device's
// built-in parameters; only the reflection matrix goes to the global property sheet. The values
// are copies taken at the time of the call, so moving the camera or changing its rect or planes
// afterwards needs another call before drawing.
void Camera::SetupShaderConstants()
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();

    const Vector3f position = GetPosition();
    params.SetVectorParam(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    // Without a game object or transform both matrices stay the identity. The no-scale variants
    // keep an object's scale out of the camera matrices.
    const Matrix4x4f worldToCamera = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    const Matrix4x4f cameraToWorld = transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
    params.SetMatrixParam(kShaderMatWorldToCamera, worldToCamera);
    params.SetMatrixParam(kShaderMatCameraToWorld, cameraToWorld);

    Matrix4x4f flipY, reflection;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    // Combines camera-to-world with a mirror of the Y axis.
    MultiplyMatrices4x4(&cameraToWorld, &flipY, &reflection);
    if (ShaderLang::PropertySheet* globals = ShaderLang::GetGlobalProperties())
        globals->SetMatrix(FastPropertyName("_Reflection"), reflection);

    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
    const float pi = 3.14159265358979323846f;
    // At t = 10 this is (0.5, 10, 20, 30).
    params.SetVectorParam(kShaderVecTime, Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f));
    params.SetVectorParam(kShaderVecSinTime,
                          Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    params.SetVectorParam(kShaderVecCosTime,
                          Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // The remainders stay below pi however long the time runs: t = 4 gives about 0.86, 1.72, 2.58
    // and 0.29.
    params.SetVectorParam(kShaderVecPiTime, Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi),
                                                     std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    const float flip = device.GetInvertProjection() ? -1.0f : 1.0f;
    params.SetVectorParam(kShaderVecProjectionParams, Vector4f(flip, nearPlane, farPlane, 1.0f / farPlane));

    const Rectf rect = GetPixelRect();
    // z and w are one plus the size of a pixel: 800 by 600 gives 1.00125 and about 1.00167.
    params.SetVectorParam(kShaderVecScreenParams,
                          Vector4f(rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height));

    // far / near in single precision, the rest from it in double.
    const float ratio = farPlane / nearPlane;
    const double r = ratio;
    // With near 0.5 and far 100 this is (-199, 200, -1.99, 2). For a depth d from 0 to 1, 1 / (z *
    // d + w) then gives the eye distance: 0.5 at d = 0 and 100 at d = 1. 1 / (x * d + y) gives the
    // same distance as a fraction of far.
    params.SetVectorParam(kShaderVecZBufferParams,
                          Vector4f(static_cast<float>(1.0 - r), ratio, static_cast<float>((1.0 - r) / farPlane),
                                   static_cast<float>(r / farPlane)));

    // Mid grey is 0.5 in gamma space, so linear rendering needs it converted; alpha stays 0.5 in
    // both.
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(0.5f) : 0.5f;
    params.SetVectorParam(kShaderVecColorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
}
