/*
 * Stores the scene's halos and draws them per camera as one triangle strip. Halo components add,
 * update and delete records by handle; PostLoad registers the manager as a renderable, and
 * RenderRenderable does the drawing. It locks vertex memory for the largest possible count, lets
 * WriteHalos cull, fade and write the halos in view space, then draws them with an identity view
 * matrix. Records stay in ascending handle order, which AddHalo relies on.
 */
#include "Runtime/Camera/HaloManager/HaloManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/HideFlags.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(HaloManager)
IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

namespace
{
// Shared by every scene's manager for the whole run.
PPtr<Orrex::Material> g_HaloMaterial;

// The shift divides by 256: 200 with k = 128 gives 100, and 255 with k = 255 gives 254.
uint8_t Scaled(uint8_t channel, int k)
{
    return uint8_t((int(channel) * k) >> 8);
}
} // namespace

HaloManager* GetHaloManagerPtr()
{
    return DynamicObjectCast<HaloManager>(GetManagerPtrFromTable(kHaloManagerIndex));
}

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

HaloManager::~HaloManager()
{
    // The render manager was given this pointer in PostLoad and must not keep it.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveRenderable(this);
}

Orrex::Material* HaloManager::GetHaloMaterial()
{
    if (Orrex::Material* material = g_HaloMaterial.Dereference())
        return material;
    Shader* shader = GetBuiltinResource<Shader>("Internal-Halo.shader");
    if (shader == nullptr)
        return nullptr;
    g_HaloMaterial = Orrex::Material::CreateMaterial(*shader, kHideAndDontSave);
    return g_HaloMaterial.Dereference();
}

void HaloManager::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // Removed first so that a repeated PostLoad does not list the manager twice.
        manager->RemoveRenderable(this);
        manager->AddRenderable(kRenderQueue, this);
    }
    // The material is made at the first draw with halos: a level without
    // any needs no built-in resources file.
}

int HaloManager::AddHalo()
{
    HaloRecord record;
    record.position = Vector3f(0.0f, 0.0f, 0.0f);
    record.color = ColorRGBA32(0, 0, 0, 255);
    record.size = 1.0f;
    // One above the last handle: after 1, 2, 3 with 2 deleted the next is 4, but with 3 deleted it
    // is 3 again. Handles are thus unique among live halos, not over time, and 0 is left to mean
    // none.
    record.handle = m_Records.empty() ? 1 : m_Records.back().handle + 1;
    record.layerMask = 1;
    m_Records.push_back(record);
    return record.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask)
{
    for (HaloRecord& record : m_Records)
        if (record.handle == handle)
        {
            record.position = position;
            record.color = color;
            record.size = size;
            record.layerMask = layerMask;
            return;
        }
}

void HaloManager::DeleteHalo(int handle)
{
    const auto it = std::find_if(m_Records.begin(), m_Records.end(),
                                 [handle](const HaloRecord& record) { return record.handle == handle; });
    // Erasing keeps the order; moving the last record into the gap could make AddHalo repeat a
    // live handle.
    if (it != m_Records.end())
        m_Records.erase(it);
}

int HaloManager::WriteHalos(const Matrix4x4f& worldToCamera, uint32_t cullingMask, SpriteVertex* out) const
{
    // The cap counts records before culling, so a halo past the first kMaxHalos is not drawn even
    // if earlier ones are culled.
    const size_t n = std::min(m_Records.size(), size_t(kMaxHalos));
    int written = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const HaloRecord& record = m_Records[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(record.position);
        const float r = record.size;
        // Inside the halo or behind the camera.
        if (!(p.z <= -r) || (record.layerMask & cullingMask) == 0)
            continue;
        ColorRGBA32 color = record.color;
        // Fades in between r and 2r in front of the camera.
        if (p.z > -2.0f * r)
        {
            // For r = 5 and p.z = -7.5 this is floor(382.5 - 255 + 0.5) = 128, about half; it is 0
            // at p.z = -5 and nears 255 towards -10. A size of 0 does not get here, so there is no
            // division by zero.
            const int k = int(std::floor(-255.0f * p.z / r - 255.0f + 0.5f));
            color = ColorRGBA32(Scaled(color.r, k), Scaled(color.g, k), Scaled(color.b, k), Scaled(color.a, k));
        }
        // Lifted a third of the size towards the camera, which makes the fan a shallow pyramid
        // instead of a flat square.
        const SpriteVertex centre{Vector3f(p.x, p.y, p.z + 0.333f * r), color, Vector2f(0.5f, 0.5f)};
        const SpriteVertex rim[8] = {
            {Vector3f(p.x - r, p.y, p.z), color, Vector2f(0.0f, 0.5f)},
            {Vector3f(p.x - r, p.y - r, p.z), color, Vector2f(0.0f, 0.0f)},
            {Vector3f(p.x, p.y - r, p.z), color, Vector2f(0.5f, 0.0f)},
            {Vector3f(p.x + r, p.y - r, p.z), color, Vector2f(1.0f, 0.0f)},
            {Vector3f(p.x + r, p.y, p.z), color, Vector2f(1.0f, 0.5f)},
            {Vector3f(p.x + r, p.y + r, p.z), color, Vector2f(1.0f, 1.0f)},
            {Vector3f(p.x, p.y + r, p.z), color, Vector2f(0.5f, 1.0f)},
            {Vector3f(p.x - r, p.y + r, p.z), color, Vector2f(0.0f, 1.0f)},
        };
        // C, C, then each rim point followed by C, back to L: a fan of eight
        // triangles between degenerate ones; the doubled centres join the
        // halos in one strip.
        *out++ = centre;
        *out++ = centre;
        // Nine steps over eight points: j = 8 repeats the left point and closes the fan. Together
        // with the extra centres a halo takes 2 + 18 + 1 = 21 vertices.
        for (int j = 0; j < 9; ++j)
        {
            *out++ = rim[j % 8];
            *out++ = centre;
        }
        *out++ = centre;
        ++written;
    }
    return written;
}

void HaloManager::RenderRenderable(const Camera& camera)
{
    if (m_Records.empty())
        return;
    Orrex::Material* material = GetHaloMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr)
        return;
    const uint32_t n = uint32_t(std::min(m_Records.size(), size_t(kMaxHalos)));
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    if (!vbo.LockChunk(kSpriteVertexChannels, kVerticesPerHalo * n, 0, kChunkTriangleStrip, &vertices, nullptr))
        return;
    const int written =
        WriteHalos(camera.GetWorldToCameraMatrix(), camera.GetCullingMask(), static_cast<SpriteVertex*>(vertices));
    vbo.UnlockChunk(uint32_t(kVerticesPerHalo * written), 0);
    if (written == 0)
        return;

    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    // The vertices are already in view space; the camera's view would transform them a second
    // time.
    device.SetViewMatrix(Matrix4x4f::identity);
    if (const ChannelAssigns* channels = material->SetPassWithShader(0, shader, 0))
        vbo.DrawChunk(*channels, uint32_t(19 * written));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
