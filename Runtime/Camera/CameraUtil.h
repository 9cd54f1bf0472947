#pragma once
// Shared camera math: projecting and unprojecting through a camera's
// matrices, rounding a pixel rect to an integer viewport and flipping it for
// the screen, pixel-exact orthographic matrices, and saving the device's
// matrices around a draw. Main thread (the device calls).

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class GfxDevice;

// [Units: pixels of the target, origin bottom-left]
struct IntViewport
{
    int32_t x, y, width, height;
    bool operator==(const IntViewport& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// Through worldToClip into the viewport; out.z is the distance in front of
// the camera along its viewing direction. False, with out zero, when p lies
// in the camera plane.
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const IntViewport& viewport, Vector3f& out);
// The screen point (x, y) taken back into the world at distance screen.z in
// front of the camera. False, with out zero, when the matrix cannot take
// the point back or the point lies in the camera plane.
bool CameraUnProject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const IntViewport& viewport, Vector3f& out);

// x and y rounded half up (also below 0); width and height + 0.5 truncated.
IntViewport RectfToViewport(const Rectf& rect);
// Flips the rect against the screen height when the device draws to the
// screen with its origin at the top; GL ES devices keep it as it is.
void FlipScreenRectIfNeeded(const GfxDevice& device, IntViewport& viewport);
// Rounds, flips and sets the rect as the device viewport.
void SetGLViewport(const Rectf& rect);

// Offsets that map texel centres to pixel centres; 0 on GL ES.
void GetHalfTexelOffset(float& x, float& y);
// An orthographic projection in pixels of rect (near -1, far 100).
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity, bool flipped);
// An orthographic projection of 0..1 on both axes; the view becomes the identity.
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noOffset);
// Viewport and pixel matrix of the render manager's window rectangle.
void SetupPixelCorrectCoordinates();

// The device's world, view and projection matrices, put back (view, world,
// then projection) when the scope ends.
class SavedDeviceMatrices
{
public:
    SavedDeviceMatrices();
    ~SavedDeviceMatrices();
    SavedDeviceMatrices(const SavedDeviceMatrices&) = delete;
    SavedDeviceMatrices& operator=(const SavedDeviceMatrices&) = delete;

private:
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
