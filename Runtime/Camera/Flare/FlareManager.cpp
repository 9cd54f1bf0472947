/*
 * Keeps lens flares in a slot table and, for each added camera, a parallel list of fades; a
 * flare's handle is its index in both. Owners push their state in with UpdateFlare. RenderFlares
 * takes the current camera, moves its fades towards what the viewport and ray tests report, and
 * draws the flares whose fade is above 0. A camera must have been passed to AddCamera, or neither
 * step does anything for it. Slots are marked free rather than erased, so the handles of other
 * flares do not shift.
 */
#include "Runtime/Camera/Flare/FlareManager.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/HideFlags.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare/Flare.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <algorithm>

namespace
{
const float kDirectionalRayLength = 10000.0f;

FastPropertyName FlareTextureProperty()
{
    static const FastPropertyName name("_FlareTexture");
    return name;
}

Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}

bool InsideViewport(const Vector3f& viewport)
{
    return viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f;
}
} // namespace

FlareManager::FlareManager() : m_MaterialInstanceID(0)
{
}

FlareManager& GetFlareManager()
{
    static FlareManager manager;
    return manager;
}

int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        if (m_Records[i].inUse)
            continue;
        // The other fields keep the former flare's values until UpdateFlare is called, so callers
        // should send right after adding.
        m_Records[i].inUse = 1;
        // Without this the new flare would start at the fade the slot's former owner had reached.
        for (auto& camera : m_Fades)
            camera.second[i] = 0.0f;
        return int(i);
    }
    FlareRecord record = {};
    record.layerMask = 0xFFFFFFFFu;
    // With all layers ignored, UpdateFades skips the record, so it stays dark until its first
    // UpdateFlare.
    record.ignoreMask = 0xFFFFFFFFu;
    record.inUse = 1;
    m_Records.push_back(record);
    for (auto& camera : m_Fades)
        camera.second.push_back(0.0f);
    return int(m_Records.size() - 1);
}

void FlareManager::UpdateFlare(int handle, const Flare* flare, const Vector3f& position, bool directional,
                               float brightness, const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreMask)
{
    if (handle < 0 || size_t(handle) >= m_Records.size())
        return;
    FlareRecord& record = m_Records[handle];
    // The ID is kept instead of the pointer, so a flare destroyed later just fails to resolve in
    // RenderFlares.
    record.flareInstanceID = flare != nullptr ? flare->GetInstanceID() : 0;
    record.position = position;
    record.directional = directional ? 1 : 0;
    record.brightness = brightness;
    record.color = color;
    record.layerMask = layerMask;
    record.ignoreMask = ignoreMask;
}

void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Records.size())
        m_Records[handle].inUse = 0;
}

void FlareManager::AddCamera(const Camera& camera)
{
    m_Fades[camera.GetInstanceID()].assign(m_Records.size(), 0.0f);
}

void FlareManager::RemoveCamera(int cameraInstanceID)
{
    m_Fades.erase(cameraInstanceID);
}

const std::vector<float>* FlareManager::GetFades(const Camera& camera) const
{
    const auto it = m_Fades.find(camera.GetInstanceID());
    return it != m_Fades.end() ? &it->second : nullptr;
}

Orrex::Material* FlareManager::GetMaterial()
{
    // An ID whose material has been destroyed resolves to null, and a new material is made below.
    if (Orrex::Material* material = PPtr<Orrex::Material>(m_MaterialInstanceID).Dereference())
        return material;
    Shader* shader = GetBuiltinResource<Shader>("Internal-Flare.shader");
    if (shader == nullptr)
        return nullptr;
    Orrex::Material* material = Orrex::Material::CreateMaterial(*shader, kHideAndDontSave);
    m_MaterialInstanceID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Gives the fade its goal, 0 or 1 and nothing between.
float FlareManager::TargetVisibility(const Camera& camera, const FlareRecord& record) const
{
    const Vector3f origin = camera.GetPosition();
    Vector3f direction;
    float distance;
    if (record.directional)
    {
        if (!InsideViewport(camera.WorldToViewportPoint(origin + record.position)))
            return 0.0f;
        // The stored vector is the way the light travels, so the ray runs against it, towards the
        // source.
        direction = -record.position;
        distance = kDirectionalRayLength;
    }
    else
    {
        const Vector3f viewport = camera.WorldToViewportPoint(record.position);
        if (!(viewport.z < camera.GetFar()) || !InsideViewport(viewport))
            return 0.0f;
        direction = record.position - origin;
        distance = Magnitude(direction);
        // Nothing lies between a camera and a flare at its own position.
        if (!(distance > 0.0f))
            return 1.0f;
    }
    // Direction and ray length are separate: a directional vector of length 2 still gives a unit
    // direction and a distance of 10000. A zero vector cannot be normalized and counts as hidden.
    const float length = Magnitude(direction);
    if (!(length > 0.0f))
        return 0.0f;
    // Without a physics manager there is nothing to block the view.
    GameManager* physics = DynamicObjectCast<GameManager>(GetManagerFromTable(kPhysicsManagerIndex));
    if (physics == nullptr)
        return 1.0f;
    // The mask is inverted, so an ignoreMask of 6 (bits 1 and 2) lets the ray pass those two
    // layers and hit the others.
    return physics->RaycastTest(Ray(origin, direction / length), distance, ~record.ignoreMask) ? 0.0f : 1.0f;
}

void FlareManager::UpdateFades(const Camera& camera, std::vector<float>& fades)
{
    const TimeManager* time = GetTimeManagerPtr();
    // While playing, a delta of 0.02 s gives a step of 0.06: a flare fades in over 17 frames,
    // about a third of a second, and out at half that rate. Outside play mode the step of 3
    // finishes either direction in one call, as even half of it exceeds 1.
    const float step = IsPlaying() ? 3.0f * (time != nullptr ? time->GetDeltaTime() : 0.0f) : 3.0f;
    fades.resize(m_Records.size(), 0.0f);
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        // A flare on one of its own ignored layers keeps its fade.
        if (!record.inUse || (record.layerMask & ~record.ignoreMask) == 0)
            continue;
        const float target = TargetVisibility(camera, record);
        float& fade = fades[i];
        if (target > fade)
            fade = std::min(fade + step, 1.0f);
        else if (target < fade)
            fade = std::max(fade - 0.5f * step, 0.0f);
    }
}

void FlareManager::Update()
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return;
    const auto it = m_Fades.find(camera->GetInstanceID());
    if (it != m_Fades.end())
        UpdateFades(*camera, it->second);
}

void FlareManager::RenderFlares()
{
    Orrex::Material* material = GetMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Camera* camera = CurrentCamera();
    if (shader == nullptr || camera == nullptr)
        return;
    const float nearTwice = 2.0f * camera->GetNear();
    // Steps the fades itself, so a separate Update for the same camera in the same frame would
    // advance them twice.
    Update();
    const auto it = m_Fades.find(camera->GetInstanceID());
    if (it == m_Fades.end())
        return;
    const std::vector<float>& fades = it->second;

    GfxDevice& device = GetGfxDevice();
    // Both matrices are put back after the loop, so no return may come in between.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    // The flares are written in view space.
    device.SetViewMatrix(Matrix4x4f::identity);
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    // Flares in a row with the same texture share one pass set-up. If the set-up gives null, they
    // are skipped until the texture changes.
    const Texture* lastTexture = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Records.size() && i < fades.size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        if (!record.inUse || !(fades[i] > 0.0f))
            continue;
        Flare* flare = PPtr<Flare>(record.flareInstanceID).Dereference();
        if (flare == nullptr)
            continue;
        // Directional flares sit just beyond the near plane.
        const Vector3f p = record.directional ? worldToCamera.MultiplyVector3(record.position * -nearTwice)
                                              : worldToCamera.MultiplyPoint3(record.position);
        Texture* texture = flare->GetTexture();
        if (texture == nullptr)
            continue;
        if (texture != lastTexture)
        {
            material->GetProperties().SetTexture(FlareTextureProperty(), texture);
            channels = material->SetPassWithShader(0, shader, 0);
            lastTexture = texture;
        }
        if (channels != nullptr)
            flare->Draw(p, fades[i] * record.brightness, record.color, *channels);
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
