#pragma once
// One picture of every tree prototype of a terrain, side by side in the
// shared render texture "Tree Imposter Texture", drawn by a private
// orthographic camera "Imposter Camera" from the pitch and yaw of the camera
// being rendered. The far-tree billboards are textured from it. The pictures
// are redrawn only when that camera turns by 0.1 degree or more (or after
// InvalidateImposters, or when the texture is lost). Without render-texture
// support the object is inert. Main thread only.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <vector>

class Camera;
class RenderTexture;
class TreeDatabase;

class ImposterRenderTexture
{
public:
    static constexpr int kTextureHeight = 256;
    static constexpr int kMaximumWidth = 2048;

    explicit ImposterRenderTexture(TreeDatabase& database);
    // Destroys the camera's game object at once and the render texture.
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    // Redraws every prototype when the camera turned; the render manager's
    // current camera is current again afterwards.
    void UpdateImposters(const Camera& camera);
    // (1 - cos(pitch), squash factor) for the tree renderer.
    Vector2f GetBillboardParams() const;
    void InvalidateImposters();

    bool IsSupported() const { return m_Supported; }
    // [Units: fractions of the texture] One area per prototype.
    const std::vector<Rectf>& GetAreas() const { return m_Areas; }
    RenderTexture* GetTexture() const { return m_Texture; }
    Camera* GetCamera() const { return m_Camera; }
    // The imposter camera's camera-to-world matrix at the last redraw.
    const Matrix4x4f& GetCameraMatrix() const { return m_CameraMatrix; }
    // [Units: radians; +infinity until the first redraw]
    float GetAngleX() const { return m_AngleX; }
    float GetAngleY() const { return m_AngleY; }
    // Redraws so far; for tests.
    int GetRedrawCount() const { return m_RedrawCount; }

    // The texture width for the prototypes' aspect ratios: the power of two
    // nearest their summed width, at most kMaximumWidth; the areas go into areas.
    static int LayoutAreas(const std::vector<float>& aspectRatios, std::vector<Rectf>& areas);

private:
    void DrawPrototype(int index, const Rectf& area);

    TreeDatabase* m_Database;
    std::vector<Rectf> m_Areas;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Texture = nullptr;
    bool m_Supported = false;
    float m_AngleX;
    float m_AngleY;
    Matrix4x4f m_CameraMatrix;
    int m_RedrawCount = 0;
};

// (b - a) wrapped into [0, 2pi), then lowered by 2pi above pi. Radians.
float DeltaAngleRad(float a, float b);
// The billboards' squash factor for a pitch in degrees (above 90 taken as
// pitch - 360): 0.1 below 40 degrees, rising smoothly to 1 at 90.
float ImposterSquashFactor(float pitchDegrees);
