// A camera rendered into the six faces of a cube render texture, or of a
// Cubemap texture through a square temporary read back face by face; the
// camera's settings and the device state are put back afterwards.

#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/Cubemap.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
const char* const kCameraSourceFile = "Runtime/Camera/Camera";

// Rows of each face's rotation (camera x, y and z axes in world space; the
// camera looks down its negative z), faces +X, -X, +Y, -Y, +Z, -Z.
const float kCubeFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

Matrix4x4f FaceWorldToCamera(int face, const Vector3f& position)
{
    Matrix4x4f rotation;
    rotation.SetIdentity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = kCubeFaceRows[face][row][column];
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    Matrix4x4f result;
    MultiplyMatrices4x4(&rotation, &translation, &result);
    return result;
}

void CubeError(const char* message, int line)
{
    // The origin is the log line's own name, not this source file.
    LogMessageString(message, 0, kCameraSourceFile, line, kErrorMode);
}
} // namespace

struct Camera::CubeRenderSettings
{
    SavedRenderState state;
    PPtr<RenderTexture> targetTexture;
    int renderingPath;
    float fieldOfView;
    float aspect;
    bool implicitAspect;
};

void Camera::BeginCubeRender(CubeRenderSettings& saved, RenderTexture* target)
{
    SaveRenderState(saved.state);
    GetRenderManager().SetCurrentCamera(this);
    saved.targetTexture = m_TargetTexture;
    // Straight into the field: a cube render does not move the camera
    // between the render manager's lists.
    m_TargetTexture = target;
    saved.renderingPath = m_RenderingPath;
    saved.fieldOfView = m_FieldOfView;
    saved.aspect = m_Aspect;
    saved.implicitAspect = m_ImplicitAspect;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    m_FieldOfView = 90.0f;
    m_DirtyProjection = m_DirtyWorldToClip = true;
    if (GetActualRenderingPath() == kRenderPathPrePass)
        m_RenderingPath = kRenderPathForward;
}

void Camera::EndCubeRender(const CubeRenderSettings& saved)
{
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
    m_RenderingPath = saved.renderingPath;
    m_FieldOfView = saved.fieldOfView;
    m_Aspect = saved.aspect;
    m_ImplicitAspect = saved.implicitAspect;
    m_DirtyProjection = m_DirtyWorldToClip = true;
    m_TargetTexture = saved.targetTexture;
    RestoreRenderState(saved.state);
    GetGfxDevice().SetUserBackfaceMode(false);
}

bool Camera::RenderToCubemap(RenderTexture* cube, int faceMask)
{
    if (cube == nullptr || !cube->IsCubemap())
    {
        CubeError("Render texture must be a cubemap", 1041);
        return false;
    }
    if (!gGraphicsCaps.hasRenderToCubemap)
        return false;
    CubeRenderSettings saved;
    BeginCubeRender(saved, cube);
    const Vector3f position = GetPosition();
    GfxDevice& device = GetGfxDevice();
    for (int face = 0; face < 6; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        m_CubemapFace = face;
        RenderTexture::SetActive(cube, face);
        device.SetUserBackfaceMode(true);
        SetWorldToCameraMatrix(FaceWorldToCamera(face, position));
        CullForced();
        Render(kRenderFlagStandalone, nullptr, std::string());
    }
    EndCubeRender(saved);
    return true;
}

bool Camera::RenderToCubemap(Cubemap* cubemap, int faceMask)
{
    if (cubemap == nullptr)
    {
        CubeError("Cubemap is null", 1115);
        return false;
    }
    const TextureFormat format = cubemap->GetTextureFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatRGB24)
    {
        CubeError("Unsupported cubemap format - needs to be ARGB32 or RGB24", 1120);
        return false;
    }
    if (!RenderTexture::IsEnabled() || !gGraphicsCaps.hasCubeMapTextures)
        return false;
    Renderer::UpdateAllRenderers();
    const int size = cubemap->PixelWidth();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* temporary = pool != nullptr ? pool->GetTempBuffer(size, size, kDepthFormat24, kRTFormatDefault,
                                                                     false, false, kRTReadWriteDefault)
                                               : nullptr;
    if (temporary == nullptr)
    {
        CubeError("Error while rendering to cubemap - failed to get temporary render texture", 1136);
        return false;
    }
    CubeRenderSettings saved;
    BeginCubeRender(saved, temporary);
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(temporary);
    device.SetUserBackfaceMode(true);
    const Vector3f position = GetPosition();
    for (int face = 0; face < 6; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        SetWorldToCameraMatrix(FaceWorldToCamera(face, position));
        CullForced();
        Render(kRenderFlagStandalone, nullptr, std::string());
        // The devices read rows bottom-up, the image's own order.
        cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, false, false);
    }
    EndCubeRender(saved);
    pool->ReleaseTempBuffer(temporary);
    cubemap->SetStoredColorSpace(1);
    cubemap->Apply(false);
    return true;
}
