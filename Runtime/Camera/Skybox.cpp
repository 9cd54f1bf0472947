/*
 * Picks the sky material for a camera and draws it as a huge cube centred on that camera.
 * GetCameraSkyboxMaterial makes the choice, and RenderSkybox takes any material, so the two meet
 * only through the caller. Drawing replaces the device's world and projection matrices and puts
 * the saved ones back at the end, which means that code added between those points must not return
 * early.
 */
#include "Runtime/Camera/Skybox.h"

#include "External/shaderlang/IntShader.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <cstring>

IMPLEMENT_CLASS(Skybox)
IMPLEMENT_OBJECT_SERIALIZE(Skybox)

namespace
{
// Six faces (+z, -z, +x, -x, +y, -y) of four vertices (x, y, z, u, v).
const float kSkyboxFaces[6][4][5] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
};
} // namespace

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Skybox::~Skybox() {}

Orrex::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox;
}

// Null is allowed: GetCameraSkyboxMaterial then goes on to the render settings.
void Skybox::SetMaterial(Orrex::Material* material)
{
    m_CustomSkybox = material;
}

Orrex::Material* GetCameraSkyboxMaterial(const Camera& camera)
{
    if (const Orrex::GameObject* gameObject = camera.GetGameObjectPtr())
    {
        const Skybox* skybox = static_cast<const Skybox*>(gameObject->QueryComponent(ClassID::Skybox));
        // A disabled component, or an enabled one without a material, does not hide the sky; both
        // fall through to the render settings.
        if (skybox != nullptr && skybox->GetEnabled())
            if (Orrex::Material* material = skybox->GetMaterial())
                return material;
    }
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void RenderSkybox(Orrex::Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    ShaderLang::IntShader* intShader = shader != nullptr ? shader->GetIntShader() : nullptr;
    // These checks come before any device state is changed, so returning here leaves nothing to
    // restore.
    if (intShader == nullptr || intShader->GetSubShaderCount() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    // Both sizes follow the camera's clip range: near 0.3 and far 1000 give a near plane at 0.003
    // and a cube reaching 10000 to each side.
    const float n = 0.01f * camera.GetNear();
    const float s = 10.0f * camera.GetFar();
    Matrix4x4f projection;
    // For an orthographic camera the identity leaves x and y scales of 1. With the perspective
    // terms written below, the sky appears as through a square view of about 90 degrees, whatever
    // the camera's size or aspect.
    if (camera.GetOrthographic())
        projection = Matrix4x4f::identity;
    else
        projection.SetPerspective(camera.GetFov(), camera.GetAspect(), n, camera.GetFar());
    // An infinite far plane, so the cube is never clipped.
    projection.Get(2, 2) = -0.999999f;
    // This term makes clip w grow with view depth d. For a perspective camera the depth after
    // division is 0.999999 - 1.999999 * n / d, which is -1 at d = n and stays just below 1 however
    // large d gets.
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.999999f * n;

    Matrix4x4f world;
    world.SetScale(Vector3f(s, s, s));
    // Centring the cube on the camera cancels the camera's movement, so only its rotation changes
    // what part of the sky is seen.
    world.SetPosition(camera.GetPosition());
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);

    ShaderLang::SubShader& subShader = intShader->GetSubShader(0);
    const int passCount = subShader.GetTotalPassCount();
    // The pass index is also the face index, so the order of kSkyboxFaces decides which pass draws
    // which side: pass 0 draws +z and pass 5 draws -y.
    if (passCount == 6)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        for (int face = 0; face < 6; ++face)
        {
            void* vertices = nullptr;
            // A failed lock drops only this face; the others are still tried.
            if (!vbo.LockChunk(channels, 4, 0, kChunkQuads, &vertices, nullptr))
                continue;
            // Copies four vertices of five floats, 80 bytes. The row order of position, then u and
            // v, has to match the two channels requested in the lock.
            std::memcpy(vertices, kSkyboxFaces[face], sizeof(kSkyboxFaces[face]));
            vbo.UnlockChunk(4, 0);
            const ChannelAssigns* assigns = material->SetPassWithShader(face, shader, 0);
            // Without channel assignments the filled chunk is left undrawn. The 2 counts the
            // quad's triangles.
            if (assigns != nullptr)
                vbo.DrawChunk(*assigns, 2);
        }
    }
    else
    {
        for (int pass = 0; pass < passCount; ++pass)
        {
            material->SetPassWithShader(pass, shader, 0);
            device.ImmediateBegin(kPrimitiveQuads);
            for (const auto& face : kSkyboxFaces)
                for (const float* v : face)
                {
                    // The cube corner itself serves as the texture coordinate, a direction from
                    // the centre, and the table's u and v go unused. It is set before the vertex,
                    // which takes the current coordinate with it.
                    device.ImmediateTexCoordAll(v[0], v[1], v[2]);
                    device.ImmediateVertex(v[0], v[1], v[2]);
                }
            device.ImmediateEnd();
        }
    }
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}
