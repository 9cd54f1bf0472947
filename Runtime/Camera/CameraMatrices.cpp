// The camera's cached matrices and the conversions between world, screen
// and viewport points.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
// Null when the camera has no game object; callers then fall back to an identity matrix or the
// origin.
const Transform* GetCameraTransform(const Camera& camera)
{
    const Orrex::GameObject* gameObject = camera.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
}
} // namespace

// The matrix is rebuilt on demand. One given through SetWorldToCameraMatrix is returned as it
// stands, because the implicit flag is then off and the transform is no longer consulted.
const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
    {
        // Camera space looks down its negative z axis.
        Matrix4x4f flipZ;
        // A point 5 units ahead of the transform has local z 5 and so gets camera z -5.
        flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Transform* transform = GetCameraTransform(*this);
        // Leaving the scale out keeps a scaled game object from stretching the view.
        const Matrix4x4f worldToLocal =
            transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        MultiplyMatrices4x4(&flipZ, &worldToLocal, &m_WorldToCameraMatrix);
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCameraMatrix;
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    if (m_Orthographic)
    {
        // The orthographic size is half the view's height: size 5 with aspect 1.6 spans -8 to 8
        // across and -5 to 5 up.
        const float halfWidth = m_OrthographicSize * m_Aspect;
        out.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, nearPlane, farPlane);
    }
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // This flag stands apart from those of the two factors, and their getters don't raise it.
    // Whatever makes the view or the projection stale must raise this one too, or the old product
    // is returned.
    if (m_DirtyWorldToClip)
    {
        const Matrix4x4f projection = GetProjectionMatrix();
        const Matrix4x4f worldToCamera = GetWorldToCameraMatrix();
        MultiplyMatrices4x4(&projection, &worldToCamera, &m_WorldToClipMatrix);
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    // Nothing is cached here: each call inverts the matrix again, so a caller that needs the
    // result several times should keep it.
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(GetWorldToCameraMatrix(), inverse);
    return inverse;
}

Matrix4x4f Camera::GetClipToWorldMatrix() const
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(GetWorldToClipMatrix(), inverse);
    return inverse;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    // The cache may still hold an explicit matrix, so turning the implicit flag back on is not
    // enough; the dirty flag forces a rebuild from the transform.
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    // As with the view matrix, the cached projection has to be marked stale or the explicit one
    // would live on.
    m_DirtyProjection = m_DirtyWorldToClip = true;
}

namespace
{
// An explicit projection is read back only when it is centred (nothing off
// the diagonal of its upper 3x3 block); an off-centre one keeps the fields.
bool IsCentredProjection(const Matrix4x4f& m)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m.Get(row, column) != 0.0f)
                return false;
    return true;
}
} // namespace

float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjection || !IsCentredProjection(m_ProjectionMatrix))
        return m_NearClip;
    // The near plane is the sum of rows 2 and 3, and dividing by the length of its normal gives a
    // distance. With row 2 as (0, 0, -2, -3) and row 3 as (0, 0, -1, 0) the sum is (0, 0, -3, -3),
    // and 3 / 3 gives a near distance of 1.
    const Vector4f r2 = m_ProjectionMatrix.GetRow(2);
    const Vector4f r3 = m_ProjectionMatrix.GetRow(3);
    const Vector3f sum(r2.x + r3.x, r2.y + r3.y, r2.z + r3.z);
    return -(r2.w + r3.w) / Magnitude(sum);
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjection || !IsCentredProjection(m_ProjectionMatrix))
        return m_FarClip;
    // The far plane is row 3 minus row 2. The same two rows as in the near example give (0, 0, 1,
    // 3), hence a far distance of 3.
    const Vector4f r2 = m_ProjectionMatrix.GetRow(2);
    const Vector4f r3 = m_ProjectionMatrix.GetRow(3);
    const Vector3f difference(r3.x - r2.x, r3.y - r2.y, r3.z - r2.z);
    return (r3.w - r2.w) / Magnitude(difference);
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = GetCameraTransform(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

IntViewport Camera::GetScreenViewport() const
{
    return RectfToViewport(GetPixelRect());
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& p) const
{
    const Rectf r = GetPixelRect();
    // With a rectangle at x 100 and 400 wide, viewport x 0.5 becomes screen x 300. The z value is
    // a depth and passes through unscaled.
    return Vector3f(p.x * r.width + r.x, p.y * r.height + r.y, p.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf r = GetPixelRect();
    return Vector3f((p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok) const
{
    Vector3f out;
    const bool projected = CameraProject(p, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), GetScreenViewport(), out);
    // A caller that passes null, as WorldToViewportPoint does by default, gets no word of a failed
    // projection.
    if (ok != nullptr)
        *ok = projected;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(p));
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& p) const
{
    Vector3f out;
    CameraUnProject(p, GetCameraToWorldMatrix(), GetClipToWorldMatrix(), GetScreenViewport(), out);
    return out;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(p));
}

Ray Camera::ScreenPointToRay(const Vector3f& p) const
{
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Matrix4x4f clipToWorld = GetClipToWorldMatrix();
    const IntViewport viewport = GetScreenViewport();
    // Read from the projection in use, since an explicit matrix need not agree with m_NearClip.
    const float nearPlane = GetProjectionNear();
    Vector3f start, end;
    // The same pixel is unprojected at the near plane and one unit beyond it. The ray starts at
    // the first point, not at the camera's position, and runs towards the second. That also suits
    // an orthographic camera, whose rays start at different points but run parallel. If either
    // step fails, the ray leaves the camera's position along world z.
    if (!CameraUnProject(Vector3f(p.x, p.y, nearPlane), cameraToWorld, clipToWorld, viewport, start) ||
        !CameraUnProject(Vector3f(p.x, p.y, nearPlane + 1.0f), cameraToWorld, clipToWorld, viewport, end))
        return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    return Ray(start, Normalize(end - start));
}

Ray Camera::ViewportPointToRay(const Vector3f& p) const
{
    // The caller's z is dropped, because ScreenPointToRay picks its own two depths.
    return ScreenPointToRay(ViewportToScreenPoint(Vector3f(p.x, p.y, 0.0f)));
}

float Camera::GetFarPlaneWidth() const
{
    const Rectf r = GetPixelRect();
    const float farPlane = GetProjectionFar();
    // The two corners share the rectangle's lower edge at the far distance, so the length between
    // them is the width of the view there.
    const Vector3f left = ScreenToWorldPoint(Vector3f(r.x, r.y, farPlane));
    const Vector3f right = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, farPlane));
    return Magnitude(right - left);
}
