/*
 * Draws tree prototypes side by side into one texture, as seen from the viewer's pitch and yaw, to
 * serve as billboards. The constructor assigns each prototype a strip through LayoutAreas and sets
 * up a private camera that targets the texture. UpdateImposters does nothing while both angles
 * stay close to those of the last drawing; otherwise it clears the texture, has DrawPrototype fill
 * the strips and hands rendering back to the camera that was current. InvalidateImposters forces
 * the next redraw by storing infinite angles.
 */
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ObjectPassSetup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kRedrawAngle = 0.0017453292f; // 0.1 degree
const float kTwoPi = 6.2831855f;
const float kPi = 3.14159265f;
} // namespace

// Signed shortest turn from a to b, between -pi and pi. From 6.2 to 0.1 the raw difference is
// -6.1, and adding a full turn gives about 0.18.
float DeltaAngleRad(float a, float b)
{
    float delta = std::fmod(b - a, kTwoPi);
    if (delta < 0.0f)
        delta += kTwoPi;
    if (delta > kPi)
        delta -= kTwoPi;
    return delta;
}

float ImposterSquashFactor(float pitchDegrees)
{
    // Pitch may come as 0 to 360, so 350 counts as 10 degrees.
    const float q = std::fabs(pitchDegrees > 90.0f ? pitchDegrees - 360.0f : pitchDegrees);
    if (q < 40.0f)
        return 0.1f;
    // The curve restarts at 0 at 40 degrees, so the floor holds the result at 0.1 there: 45
    // degrees would give 0.028, while 65 gives 0.5.
    return std::max(0.1f, SmoothStep(0.0f, 1.0f, (q - 40.0f) / 50.0f));
}

int ImposterRenderTexture::LayoutAreas(const std::vector<float>& aspectRatios, std::vector<Rectf>& areas)
{
    float sum = 0.0f;
    for (float aspect : aspectRatios)
        sum += kTextureHeight * std::min(aspect, 1.0f) + 1.0f;
    // The sum is the wished width in pixels, one spare pixel per tree included. The final width
    // may be smaller or larger, which is why the areas are stored as fractions.
    const uint32_t c = (uint32_t)(sum + 0.5f);
    const int width = std::min<int>((int)ClosestPowerOfTwo(c), kMaximumWidth);
    areas.clear();
    float total = 0.0f;
    for (float aspect : aspectRatios)
    {
        // Taking a height of 256 as an example, aspects 0.5 and 2 sum to 129 + 257 = 386, and the
        // shares are 128/386 and 256/386. An empty list never reaches this division.
        const float share = kTextureHeight * std::min(aspect, 1.0f) / sum;
        // Inset by one pixel on both sides, so that filtering at a strip's edge does not pick up
        // the neighbouring tree.
        areas.push_back(Rectf(total + 1.0f / width, 0.0f, share - 2.0f / width, 1.0f));
        total += share;
    }
    return width;
}

ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& database)
    : m_Database(&database), m_AngleX(kInfinity), m_AngleY(kInfinity)
{
    m_CameraMatrix.SetIdentity();
    if (!RenderTexture::IsEnabled())
        return;
    m_Supported = true;

    std::vector<float> aspects;
    // Areas keep the order of the prototypes; UpdateImposters pairs the two by index.
    for (const TreeDatabase::Prototype* prototype : database.GetPrototypes())
        aspects.push_back(prototype->treeAspectRatio);
    const int width = LayoutAreas(aspects, m_Areas);

    m_Texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
    m_Texture->Reset();
    m_Texture->SetHideFlags(4);
    m_Texture->SetWidth(std::max(width, 1));
    m_Texture->SetHeight(kTextureHeight);
    m_Texture->SetColorFormat(0);
    m_Texture->SetDepthFormat(1);
    m_Texture->SetCubemap(false);
    m_Texture->SetName("Tree Imposter Texture");
    m_Texture->SetMipMap(true);
    m_Texture->SetMipMapBias(-1.0f);
    m_Texture->PostLoad(4);

    const char* const components[] = {"Camera", nullptr};
    Orrex::GameObject& gameObject = CreateGameObjectWithHideFlags("Imposter Camera", true, 13, components);
    m_Camera = static_cast<Camera*>(gameObject.QueryComponent(ClassID::Camera));
    m_Camera->SetTargetTexture(m_Texture);
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    m_Camera->SetOrthographic(true);
    // With an empty mask the camera draws no scene objects. Its requests just set up target,
    // viewport and matrices and clear, and the trees are drawn by hand in DrawPrototype.
    m_Camera->SetCullingMask(0);
    m_Camera->SetEnabled(false);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    // The camera targets the texture, so its game object is destroyed first.
    if (m_Camera != nullptr)
        if (Orrex::GameObject* gameObject = m_Camera->GetGameObjectPtr())
            DestroyObjectImmediateChecked(gameObject, true);
    Object::DestroyLocked(m_Texture);
}

void ImposterRenderTexture::InvalidateImposters()
{
    m_AngleX = m_AngleY = kInfinity;
}

Vector2f ImposterRenderTexture::GetBillboardParams() const
{
    // Needs angles stored by UpdateImposters; the infinite start value gives no usable cosine. A
    // pitch of 60 degrees yields 0.5 and a squash factor of about 0.35.
    float pitch = m_AngleX * 57.29578f;
    if (pitch > 90.0f)
        pitch -= 360.0f;
    return Vector2f(1.0f - std::cos(pitch * 0.017453292f), ImposterSquashFactor(pitch));
}

void ImposterRenderTexture::UpdateImposters(const Camera& camera)
{
    if (!m_Supported || m_Camera == nullptr)
        return;
    const Orrex::GameObject* viewer = camera.GetGameObjectPtr();
    const Transform* transform = viewer != nullptr ? viewer->GetTransformComponent() : nullptr;
    const Vector3f euler = transform != nullptr ? QuaternionToEuler(transform->GetRotation()) : Vector3f(0.0f, 0.0f, 0.0f);
    // A texture that is not created is redrawn even if the angles match. The finite checks catch
    // the invalidated state before any difference is taken.
    if (m_Texture->IsCreated() && std::isfinite(m_AngleX) && std::fabs(DeltaAngleRad(m_AngleX, euler.x)) < kRedrawAngle &&
        std::isfinite(m_AngleY) && std::fabs(DeltaAngleRad(m_AngleY, euler.y)) < kRedrawAngle)
        return;
    m_AngleX = euler.x;
    m_AngleY = euler.y;
    ++m_RedrawCount;
    Transform& own = *m_Camera->GetGameObjectPtr()->GetTransformComponent();
    // The viewer's roll is left out, so rolling alone neither tilts the trees nor causes a redraw.
    own.SetLocalEulerAngles(Vector3f(euler.x * 57.295776f, euler.y * 57.295776f, 0.0f));
    // Read once the rotation is set and before DrawPrototype moves the camera from tree to tree.
    m_CameraMatrix = m_Camera->GetCameraToWorldMatrix();

    Camera* current = GetRenderManager().GetCurrentCameraPtr();
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    // This request covers the full viewport and clears all strips at once. DrawPrototype then
    // requests without clearing, so it cannot wipe trees already drawn.
    m_Camera->RenderOnRequest(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr, std::string());
    const std::vector<TreeDatabase::Prototype*>& prototypes = m_Database->GetPrototypes();
    // Strips are laid out once, in the constructor, so a prototype added later has none and is
    // passed over.
    for (size_t i = 0; i < prototypes.size() && i < m_Areas.size(); ++i)
        DrawPrototype((int)i, m_Areas[i]);
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    if (current != nullptr)
        current->PrepareOnRequest();
    else
    {
        // Nothing was current: the frame goes on into the back buffer.
        GetRenderManager().SetCurrentCamera(nullptr);
        RenderTexture::SetActive(nullptr);
    }
}

void ImposterRenderTexture::DrawPrototype(int index, const Rectf& area)
{
    const TreeDatabase::Prototype& prototype = *m_Database->GetPrototypes()[index];
    Mesh* mesh = prototype.mesh.Dereference();
    if (prototype.imposterMaterials.empty() || mesh == nullptr)
        return;
    Transform& own = *m_Camera->GetGameObjectPtr()->GetTransformComponent();
    // Aims at the middle of the tree: a visible height of 8 and a height of 10 give 3, so a level
    // view 10 units tall spans -2 to 8.
    own.SetPosition(Vector3f(0.0f, prototype.treeVisibleHeight - 0.5f * prototype.treeHeight, 0.0f));
    const Vector3f back = own.TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    // Backs off along the view direction to get the tree in front of the camera; under
    // orthographic projection the distance does not change its size.
    own.SetPosition(own.GetPosition() + back * (2.0f * (prototype.treeWidth + prototype.treeHeight)));

    m_Camera->SetClearFlags(kCameraClearNothing);
    m_Camera->SetNormalizedViewportRect(area);
    m_Camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    // Half the larger extent, so wide trees fit too: width 20 and height 10 give 10, a view 20
    // units tall and, at the capped aspect of 1, 20 wide.
    m_Camera->SetOrthographicSize(std::max(prototype.treeHeight, prototype.treeWidth) * 0.5f);
    m_Camera->RenderOnRequest(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr, std::string());

    const FastPropertyName color("_Color"), halfOverCutoff("_HalfOverCutoff"), bend("_TerrainEngineBendTree");
    for (size_t i = 0; i < prototype.imposterMaterials.size(); ++i)
    {
        Material* material = prototype.imposterMaterials[i];
        if (material == nullptr)
            continue;
        // The colour and cutoff lists run parallel to the materials and must be at least as long.
        material->SetColor(color, prototype.originalMaterialColors[i]);
        material->SetFloat(halfOverCutoff, prototype.inverseAlphaCutoff[i]);
        // An identity matrix leaves the tree unbent in its imposter.
        material->SetMatrix(bend, Matrix4x4f::identity);
        const int passes = material->GetPassCount();
        for (int pass = 0; pass < passes; ++pass)
        {
            if (!PassRequirementsMet(pass, *material))
                continue;
            if (const ChannelAssigns* channels = material->SetPass(pass))
                MeshDrawing::DrawAtPositionRotation(*channels, *mesh, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity,
                                                    (int)i);
        }
    }
}
