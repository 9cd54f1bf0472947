/*
 * Draws a material onto the renderers inside a projector's frustum, as an extra pass over geometry
 * the camera already sees. The render manager holds the projector under a queue taken from its
 * material. RenderRenderable computes three projector matrices, walks the scene with the
 * projector's own frustum planes, and has DrawProjectedRenderer test each found renderer against
 * the camera before drawing it with the projector's material. The clip planes from
 * GetEffectiveClipPlanes feed both the projection and the depth matrices, so these agree on the
 * range.
 */
#include "Runtime/Projector/Projector.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "External/shaderlang/IntShader.h"

#include <algorithm>

IMPLEMENT_CLASS(Projector)
IMPLEMENT_OBJECT_SERIALIZE(Projector)

namespace
{
// What the scene walk hands each renderer's draw.
struct ProjectorDraw
{
    Material* material;
    Shader* shader;
    int passCount;
    // The camera's culling, kept apart from the projector's planes that the scene walk uses.
    CullingParameters cameraParameters;
    // Projector, distance and clip, in that order; they start from world space, and each
    // renderer's world matrix is multiplied in when it is drawn.
    Matrix4x4f matrices[3];
};

// A slot without a material, shader or parsed shader does not count as ignoring, so it still
// receives the projection.
bool IgnoresProjectors(const BaseRenderer& renderer, int slot)
{
    const Material* material = renderer.GetMaterial(slot).Dereference();
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    return shader != nullptr && shader->GetIntShader() != nullptr && shader->GetIntShader()->GetIgnoreProjector();
}

bool DrawProjectedRenderer(void* userData, const SceneNode& node, const AABB& bounds)
{
    const ProjectorDraw& draw = *static_cast<const ProjectorDraw*>(userData);
    BaseRenderer* renderer = node.renderer;
    // Only what the camera itself sees receives the projection.
    if (renderer == nullptr || !IntersectAABBFrustum(bounds, draw.cameraParameters.cullingPlanes) ||
        IsLayerDistanceCulled(node.layer, bounds, draw.cameraParameters))
        return false;
    const TransformInfo& info = renderer->GetTransformInfo();
    GfxDevice& device = GetGfxDevice();
    // The order must match the matrices array as ComputeMatrices fills it.
    const BuiltinMatrixParam params[3] = {kShaderMatProjector, kShaderMatProjectorDistance, kShaderMatProjectorClip};
    for (int k = 0; k < 3; ++k)
    {
        Matrix4x4f objectMatrix;
        MultiplyMatrices4x4(&draw.matrices[k], &info.worldMatrix, &objectMatrix);
        device.GetBuiltinParamValues().SetMatrixParam(params[k], objectMatrix);
    }
    device.SetWorldMatrixAndType(info.worldMatrix, info.transformType);
    for (int pass = 0; pass < draw.passCount; ++pass)
    {
        const ChannelAssigns* channels = draw.material->SetPassWithShader(pass, draw.shader, 0);
        if (channels == nullptr)
            continue;
        // Each subset is drawn with the projector's pass; the renderer's own material only decides
        // whether its subset is left out.
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            if (!IgnoresProjectors(*renderer, slot))
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
    }
    // Drawing for a projector does not make a renderer visible.
    return false;
}

Matrix4x4f Scaled(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translated(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Multiplies left to right, so the last factor listed is the first to act on a point.
Matrix4x4f Product(std::initializer_list<Matrix4x4f> factors)
{
    Matrix4x4f result = Matrix4x4f::identity;
    for (const Matrix4x4f& factor : factors)
    {
        Matrix4x4f next;
        MultiplyMatrices4x4(&result, &factor, &next);
        result = next;
    }
    return result;
}

// The identity with its first row (0, 0, 1, 0): x takes the scaled z.
Matrix4x4f DepthToX()
{
    Matrix4x4f z = Matrix4x4f::identity;
    z.Get(0, 0) = 0.0f;
    z.Get(0, 2) = 1.0f;
    return z;
}
} // namespace

Projector::Projector(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_NearClipPlane(0.1f), m_FarClipPlane(100.0f), m_FieldOfView(60.0f), m_AspectRatio(1.0f),
      m_Orthographic(false), m_OrthographicSize(10.0f)
{
}

Projector::~Projector()
{
    // The manager holds a plain pointer to this object, which must not outlive it.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveRenderable(this);
}

void Projector::Reset()
{
    Super::Reset();
    // These defaults repeat the constructor's and have to change together with them.
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = BitField(0);
}

int Projector::ComputeRenderQueue() const
{
    Material* material = m_Material.Dereference();
    if (material == nullptr)
        return 2501;
    const int queue = material->GetRenderQueue();
    // Exactly 2000 is moved to 2501, the same value used without a material; another queue, such
    // as 1999 or 3000, is kept.
    return queue == 2000 ? 2501 : queue;
}

void Projector::AddToManager()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Removing first prevents a double entry and lets a repeated call move the projector to its
    // material's current queue.
    manager->RemoveRenderable(this);
    manager->AddRenderable(ComputeRenderQueue(), this);
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveRenderable(this);
}

void Projector::GetEffectiveClipPlanes(float& nearPlane, float& farPlane) const
{
    nearPlane = m_NearClipPlane;
    farPlane = m_FarClipPlane;
    if (m_Orthographic)
        return;
    // In perspective the near plane is at least 0.01 and the far plane at least 0.01 beyond it, so
    // 0 and 0 become 0.01 and 0.02. This keeps the divisions in ComputeMatrices away from zero.
    // Orthographic planes are used as stored, so a near plane behind the projector is possible.
    nearPlane = std::max(nearPlane, 0.01f);
    farPlane = std::max(farPlane, nearPlane + 0.01f);
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    float nearPlane, farPlane;
    GetEffectiveClipPlanes(nearPlane, farPlane);
    Matrix4x4f projection;
    if (m_Orthographic)
        projection.SetOrtho(-m_OrthographicSize * m_AspectRatio, m_OrthographicSize * m_AspectRatio,
                            -m_OrthographicSize, m_OrthographicSize, nearPlane, farPlane);
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, nearPlane, farPlane);
    return projection;
}

void Projector::ComputeMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip) const
{
    float nearPlane, farPlane;
    GetEffectiveClipPlanes(nearPlane, farPlane);
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale()
                                                         : Matrix4x4f::identity;
    // The projector faces its local +z, so z is negated before the projection is applied.
    const Matrix4x4f flip = Scaled(1.0f, 1.0f, -1.0f);
    // Halving x and y and then adding 0.5 turns the projected range -1 to 1 into texture
    // coordinates 0 to 1 after the divide by w. An edge at -1 lands on 0 and the centre on 0.5.
    projector = Product({Translated(0.5f, 0.5f, 0.0f), GetProjectionMatrix(), flip, Scaled(0.5f, 0.5f, 1.0f),
                         worldToLocal});
    // Puts depth divided by the far plane into x: with a far plane of 100, a point 25 ahead gives
    // 0.25.
    const float toFar = 1.0f / farPlane;
    distance = Product({DepthToX(), Scaled(toFar, toFar, toFar), worldToLocal});
    // Puts the position between the planes into x, 0 at the near plane and 1 at the far one. With
    // planes at 10 and 110, depth 60 gives (60 - 10) / 100 = 0.5.
    const float toRange = 1.0f / (farPlane - nearPlane);
    clip = Product({DepthToX(), Scaled(toRange, toRange, toRange), Translated(-nearPlane, -nearPlane, -nearPlane),
                    worldToLocal});
}

void Projector::RenderRenderable(const Camera& camera)
{
    Material* material = m_Material.Dereference();
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (material == nullptr || gameObject == nullptr)
        return;
    // The projector is skipped when the camera does not show its layer; layer 3 tests mask bit 8.
    // The & 31 keeps the shift within the mask's 32 bits.
    if ((camera.GetCullingMask() & (1u << (gameObject->GetLayer() & 31))) == 0)
        return;
    Orrex::Scene* scene = Orrex::GetScenePtr();
    Shader* shader = material->GetShader();
    if (scene == nullptr || shader == nullptr)
        return;

    ProjectorDraw draw;
    draw.material = material;
    draw.shader = shader;
    draw.passCount = shader->GetPassCount();
    ComputeMatrices(draw.matrices[0], draw.matrices[1], draw.matrices[2]);

    GfxDevice& device = GetGfxDevice();
    // Saved because drawing the renderers replaces the world matrix; both matrices are put back
    // after the walk.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    camera.CalculateCullingParameters(draw.cameraParameters, false);
    // A copy, so that replacing the planes below leaves the camera's own in draw for the callback.
    CullingParameters parameters = draw.cameraParameters;
    const Transform* transform = gameObject->GetTransformComponent();
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale()
                                                         : Matrix4x4f::identity;
    // Leaves out the halving and offset of the texture matrix, since the planes have to come from
    // the plain projection.
    const Matrix4x4f frustum = Product({GetProjectionMatrix(), Scaled(1.0f, 1.0f, -1.0f), worldToLocal});
    FrustumPlanesFromMatrix(frustum, parameters.cullingPlanes);
    parameters.cullingPlaneCount = kPlaneFrustumNum;
    // Set bits are layers to leave out: with only bit 2 set, the walk visits every layer but 2.
    parameters.cullingMask = ~m_IgnoreLayers.m_Bits;
    // Layer distances are measured for the camera, so the callback applies them with the camera's
    // parameters instead.
    parameters.layerCullMode = kLayerCullNone;
    parameters.useOcclusionCulling = false;
    scene->CullScene(parameters, &DrawProjectedRenderer, &draw);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
