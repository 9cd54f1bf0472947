/*
 * Converts points between world and screen, and loads viewports and orthographic matrices that
 * line up with pixels. SetGLViewport rounds a rect, flips it if needed and hands it to the device;
 * SetupPixelCorrectCoordinates adds a pixel matrix over the same window rect. The flip and the
 * half-texel offsets depend on the active render texture, so the target has to be set before these
 * calls. SavedDeviceMatrices brackets code that replaces the device's matrices.
 */
#include "Runtime/Camera/CameraUtil.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Settings/ScreenManager.h"

#include <algorithm>
#include <cmath>

bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const IntViewport& viewport, Vector3f& out)
{
    Vector3f clip;
    if (!worldToClip.ProjectPoint(p, clip))
    {
        out = Vector3f::zero;
        return false;
    }
    // Clip coordinates run from -1 to 1 across the viewport: with x = 100, width = 800 and clip.x
    // = 0.5 the result is 100 + 1.5 * 400 = 700.
    out.x = viewport.x + (1.0f + clip.x) * viewport.width * 0.5f;
    out.y = viewport.y + (1.0f + clip.y) * viewport.height * 0.5f;
    // The camera looks along its negative Z axis, so the negated dot product is positive for
    // points in front.
    out.z = -Dot(cameraToWorld.GetAxisZ(), p - cameraToWorld.GetPosition());
    return true;
}

bool CameraUnProject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const IntViewport& viewport, Vector3f& out)
{
    // Any depth inside the clip volume gives a point on the ray; 0.95 keeps
    // it away from the far plane's precision loss.
    const Vector3f ndc((screen.x - viewport.x) * 2.0f / viewport.width - 1.0f,
                       (screen.y - viewport.y) * 2.0f / viewport.height - 1.0f, 0.95f);
    Vector3f q;
    if (!clipToWorld.ProjectPoint(ndc, q))
    {
        out = Vector3f::zero;
        return false;
    }
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f axisZ = cameraToWorld.GetAxisZ();
    // The distance of q in front of the camera, measured like out.z in CameraProject.
    const float t = -Dot(axisZ, q - position);
    // The perspective branch divides by t, so a point in the camera plane is refused first.
    if (std::fabs(t) < 1.0e-6f)
    {
        out = Vector3f::zero;
        return false;
    }
    // A last row of 0, 0, 0, 1 leaves w at 1, which marks an orthographic matrix; any other row
    // means perspective.
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    // Perspective rays all start at the camera position, so the offset is scaled: t = 5 and
    // screen.z = 10 double it. Orthographic rays run parallel to the Z axis, so q slides along it
    // instead: t = 95 and screen.z = 10 move it 85 back towards the camera.
    if (perspective)
        out = position + (q - position) * (screen.z / t);
    else
        out = q + axisZ * (t - screen.z);
    return true;
}

IntViewport RectfToViewport(const Rectf& rect)
{
    IntViewport viewport;
    // floor rather than a plain cast, which would round towards 0: -1.7 becomes -2 here, while
    // casting -1.2 would give -1.
    viewport.x = static_cast<int32_t>(std::floor(rect.x + 0.5f));
    viewport.y = static_cast<int32_t>(std::floor(rect.y + 0.5f));
    viewport.width = static_cast<int32_t>(rect.width + 0.5f);
    viewport.height = static_cast<int32_t>(rect.height + 0.5f);
    return viewport;
}

void FlipScreenRectIfNeeded(const GfxDevice& device, IntViewport& viewport)
{
    if (device.UsesOpenGLTextureCoords() && !device.GetInvertProjection())
        return;
    if (device.GetActiveRenderTexture() != nullptr)
        return;
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    const int32_t height = screen->GetHeight();
    // a and b are the rect's two horizontal edges after the flip. For a screen 600 high, y = 100
    // and height = 200 give 500 and 300, so the new y is 300 and the height stays 200. An edge
    // below 0 is cut off: y = 500 and height = 200 give y = 0 and height 100.
    const int32_t a = height - viewport.y;
    const int32_t b = height - viewport.y - viewport.height;
    const int32_t y = std::max<int32_t>(0, std::min(a, b));
    viewport.height = std::max(a, b) - y;
    viewport.y = y;
}

void SetGLViewport(const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    IntViewport viewport = RectfToViewport(rect);
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void GetHalfTexelOffset(float& x, float& y)
{
    const GfxDevice& device = GetGfxDevice();
    if (!device.UsesHalfTexelOffset())
    {
        x = y = 0.0f;
        return;
    }
    x = 0.5f;
    y = device.GetActiveRenderTexture() != nullptr ? 0.5f : -0.5f;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity, bool flipped)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    float x, y;
    GetHalfTexelOffset(x, y);
    // Elements 12 and 13 hold the translation, 0 and 5 the scale from pixels to clip units, so the
    // product turns a pixel offset into clip units. For a rect 800 wide, half a pixel is 0.5 *
    // 0.0025 = 0.00125.
    matrix.GetPtr()[12] -= matrix.GetPtr()[0] * x;
    matrix.GetPtr()[13] -= matrix.GetPtr()[5] * (flipped ? -y : y);
    device.SetProjectionMatrix(matrix);
    if (setViewToIdentity)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noOffset)
{
    GfxDevice& device = GetGfxDevice();
    float dx = 0.0f, dy = 0.0f;
    if (device.UsesHalfTexelOffset() && !noOffset)
    {
        int viewport[4];
        device.GetViewport(viewport);
        // Half a pixel in the 0..1 range: 0.000625 for a width of 800. An empty viewport gets no
        // offset instead of a division by zero.
        dx = viewport[2] != 0 ? 0.5f / viewport[2] : 0.0f;
        dy = viewport[3] != 0 ? 0.5f / viewport[3] : 0.0f;
        if (device.GetActiveRenderTexture() == nullptr)
            dy = -dy;
    }
    Matrix4x4f matrix;
    matrix.SetOrtho(dx, dx + 1.0f, dy, dy + 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void SetupPixelCorrectCoordinates()
{
    const Rectf window = GetRenderManager().GetWindowRect();
    SetGLViewport(window);
    LoadPixelMatrix(window, GetGfxDevice(), true, false);
}

// Copies the matrices on construction; the destructor writes them back on every way out of the
// scope, so an instance should live exactly as long as the code that changes them.
SavedDeviceMatrices::SavedDeviceMatrices()
{
    const GfxDevice& device = GetGfxDevice();
    m_World = device.GetWorldMatrix();
    m_View = device.GetViewMatrix();
    m_Projection = device.GetProjectionMatrix();
}

SavedDeviceMatrices::~SavedDeviceMatrices()
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View);
    device.SetWorldMatrix(m_World);
    device.SetProjectionMatrix(m_Projection);
}
