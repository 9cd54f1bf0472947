/*
 * Draws the cloth found on the same game object, using vertices that are already in world space.
 * New results pass through RefreshClothData, which updates the cloth's render data and the bounds,
 * and then through UpdateVertexData, which uploads them to the renderer's own buffer. Both Render
 * and UpdateTransformInfo can start that refresh, and it clears the cloth's new-results mark. The
 * visibility callbacks separately keep at most one pause request outstanding on the cloth, tracked
 * by m_PausedByRenderer.
 */
#include "Runtime/ClothRenderer/ClothRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/ClothRenderer/RenderedCloth.h"
#include "Runtime/Geometry/BoundsMinMax.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstring>

IMPLEMENT_CLASS(ClothRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)

ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererCloth, label, mode), m_VBO(nullptr), m_BufferChannels(0), m_MissingChannels(0),
      m_ClothBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_PauseWhenNotVisible(true), m_PausedByRenderer(false),
      m_ClothBoundsDirty(true), m_LoggedMissingCloth(false)
{
}

// The buffer is created in PostLoad, so an object that never got that far has none to delete.
ClothRenderer::~ClothRenderer()
{
    if (m_VBO != nullptr)
        GetGfxDevice().DeleteVBO(m_VBO);
}

// Restores only the setting. The buffer and any outstanding pause request are left as they are.
void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // PostLoad can run again on a live object, so an existing buffer is reused instead of leaked.
    if (m_VBO == nullptr)
    {
        m_VBO = GetGfxDevice().CreateVBO();
        m_VBO->SetStreamMode(kStreamModeDynamic);
    }
    // With no channels recorded, the next Render that asks for any channel uploads again, even if
    // UpdateTransformInfo has already consumed the cloth's new results.
    m_BufferChannels = 0;
    m_MissingChannels = 0;
}

RenderedCloth* ClothRenderer::FindCloth()
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Orrex::Component* component = gameObject != nullptr ? gameObject->QueryComponent(ClassID::Cloth) : nullptr;
    // A null component passes through the cast as null, and so does a component that is not a
    // RenderedCloth; both count as a missing cloth.
    RenderedCloth* cloth = dynamic_cast<RenderedCloth*>(component);
    if (cloth == nullptr && !m_LoggedMissingCloth)
    {
        // Render and UpdateTransformInfo both come through here repeatedly, so the flag keeps the
        // error from being logged each time.
        m_LoggedMissingCloth = true;
        ErrorStringWithInstanceID("ClothRenderer requires a Cloth component on its game object.", GetInstanceID());
    }
    return cloth;
}

void ClothRenderer::RefreshClothData(RenderedCloth& cloth)
{
    // The render data must be updated first, because UpdateBounds reads the positions it produces.
    cloth.UpdateRenderData();
    cloth.ClearNewResults();
    UpdateBounds(&cloth);
}

// Encloses the draw positions in a box. A null cloth or one without vertices gives the zero box at
// the origin, since the loop would have nothing to enclose.
void ClothRenderer::UpdateBounds(const RenderedCloth* cloth)
{
    const uint32_t count = cloth != nullptr ? cloth->GetRenderVertexCount() : 0;
    if (count > 0)
    {
        const Vector3f* positions = cloth->GetDrawPositions();
        BoundsMinMax bounds;
        for (uint32_t i = 0; i < count; ++i)
            bounds.Encapsulate(positions[i]);
        m_ClothBounds = bounds.ToAABB();
    }
    else
    {
        m_ClothBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    MarkBoundsChanged();
    m_ClothBoundsDirty = false;
}

// Points the vertex channels at the cloth's own arrays and uploads them with the indices. The
// arrays are borrowed, so they must stay valid until SetVertexData returns. On return, missing has
// a bit set for each requested mesh channel that could not be supplied.
void ClothRenderer::UpdateVertexData(RenderedCloth& cloth, uint32_t channels, uint32_t& missing)
{
    missing = 0;
    const uint32_t count = cloth.GetRenderVertexCount();
    VertexBufferData vertices;
    // Zeroing leaves channels that are not requested with a null pointer and zero stride.
    std::memset(&vertices, 0, sizeof(vertices));
    VertexStreams::ResetStreams(vertices);
    vertices.channelFormats[kShaderChannelColor] = kChannelFormatColor;
    vertices.vertexCount = (int32_t)count;
    auto use = [&](ShaderChannel channel, const void* data, int stride) {
        vertices.channelData[channel] = const_cast<void*>(data);
        vertices.channelStrides[channel] = stride;
    };
    if (channels & kShaderChannelMaskVertex)
        use(kShaderChannelVertex, cloth.GetDrawPositions(), sizeof(Vector3f));
    if (channels & kShaderChannelMaskNormal)
        use(kShaderChannelNormal, cloth.GetDrawNormals(), sizeof(Vector3f));
    // The source mesh's channels only when they match the cloth vertex for
    // vertex; a mesh without them leaves the draw's inputs switched off.
    struct MeshChannel
    {
        ShaderChannel channel;
        const void* data;
        size_t size;
        int stride;
    };
    const MeshChannel meshChannels[] = {
        {kShaderChannelTexCoord0, cloth.GetRenderUV0().data(), cloth.GetRenderUV0().size(), sizeof(Vector2f)},
        {kShaderChannelTexCoord1, cloth.GetRenderUV1().data(), cloth.GetRenderUV1().size(), sizeof(Vector2f)},
        {kShaderChannelTangent, cloth.GetRenderTangents().data(), cloth.GetRenderTangents().size(), sizeof(Vector4f)},
    };
    for (const MeshChannel& c : meshChannels)
    {
        if (!(channels & (1u << c.channel)))
            continue;
        // For 400 cloth vertices, 400 UVs are used, while an empty or 380-entry array sets the
        // channel's bit in missing. Reading a shorter array for every vertex would run past its
        // end.
        if (c.size == count)
            use(c.channel, c.data, c.stride);
        else
            missing |= 1u << c.channel;
    }
    if (channels & kShaderChannelMaskColor)
    {
        dynamic_array<ColorRGBA32>& colors = cloth.GetRenderColors();
        // Colours are never reported as missing: an array of the wrong size is resized with opaque
        // white as the fill.
        if (colors.size() != count)
            colors.resize_filled(count, ColorRGBA32(255, 255, 255, 255));
        use(kShaderChannelColor, colors.data(), sizeof(ColorRGBA32));
    }
    // Records what was asked for, including channels found missing. Otherwise Render would see a
    // missing channel as new and upload again on each pass that wants it.
    m_BufferChannels = channels;
    m_VBO->SetVertexData(vertices);
    IndexBufferData indices = {const_cast<uint16_t*>(cloth.GetDrawIndices()), 2,
                               (int32_t)cloth.GetRenderIndexCount()};
    m_VBO->SetIndexData(indices);
}

// The unnamed first argument is not used, so each call draws the cloth's whole index list.
void ClothRenderer::Render(int, const ChannelAssigns& channels)
{
    RenderedCloth* cloth = FindCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    const bool newResults = cloth->HasNewResults();
    // An empty cloth with new results goes on, because the refresh may give it vertices.
    if (cloth->GetRenderVertexCount() == 0 && !newResults)
        return;
    const uint32_t wanted = channels.GetSourceMap();
    // Refreshing comes before the upload, which reads the refreshed positions and normals.
    if (newResults)
        RefreshClothData(*cloth);
    // The buffer keeps every channel asked for so far, so that passes
    // asking for different channels do not upload in turn.
    if ((wanted & ~m_BufferChannels) != 0 || newResults || m_VBO->NeedsVertexData())
        UpdateVertexData(*cloth, wanted | m_BufferChannels, m_MissingChannels);

    // Read after the refresh, which may have changed the counts, and tested again so that an empty
    // cloth issues no draw.
    const uint32_t vertexCount = cloth->GetRenderVertexCount();
    const uint32_t indexCount = cloth->GetRenderIndexCount();
    if (vertexCount == 0 || indexCount == 0)
        return;
    if (const MaterialPropertyBlock* properties = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*properties);
    // Three indices make a triangle, so 600 indices draw 200. The missing mask goes along so that
    // the draw knows which requested inputs have no data.
    m_VBO->DrawIndexed(channels, 0, indexCount, kVBOTopologyTriangles, indexCount / 3, 0, vertexCount,
                       m_MissingChannels);
}

void ClothRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    // The cloth's positions are already in world space, so an identity matrix keeps the object's
    // transform from being applied twice.
    info.worldMatrix = Matrix4x4f::identity;
    info.transformType = kNoScaleTransform;
    info.invScale = 1.0f;
    // Without a cloth the bounds are the zero box, kept dirty for a cloth
    // that comes later.
    RenderedCloth* cloth = FindCloth();
    if (cloth == nullptr)
        m_ClothBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else if (m_ClothBoundsDirty)
        RefreshClothData(*cloth);
    info.worldAABB = m_ClothBounds;
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    // The local box is derived from the world box, the reverse of the usual direction, with the
    // transform's scale left out. Without a transform the two boxes are the same.
    if (transform != nullptr)
        TransformAABB(m_ClothBounds, transform->GetWorldToLocalMatrixNoScale(), info.localAABB);
    else
        info.localAABB = m_ClothBounds;
}

void ClothRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    // One request at most: a second would never be withdrawn.
    if (!m_PauseWhenNotVisible || m_PausedByRenderer)
        return;
    if (RenderedCloth* cloth = FindCloth())
    {
        // Set only once a cloth has been found, so a renderer without one has no request to
        // withdraw later.
        m_PausedByRenderer = true;
        cloth->SetRendererVisible(true);
    }
}

// Withdraws an outstanding request, since the cloth component may outlive this renderer and
// nothing else here would then release it.
void ClothRenderer::WillDestroyComponent()
{
    Super::WillDestroyComponent();
    if (!m_PausedByRenderer)
        return;
    m_PausedByRenderer = false;
    if (RenderedCloth* cloth = FindCloth())
        cloth->SetRendererVisible(false);
}

void ClothRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // Tests the outstanding request and not m_PauseWhenNotVisible, so a request is still withdrawn
    // if that setting was switched off while the renderer was invisible.
    if (!m_PausedByRenderer)
        return;
    // Cleared before the lookup, so the flag does not linger when the cloth has gone, and the next
    // change to invisible can make a new request.
    m_PausedByRenderer = false;
    if (RenderedCloth* cloth = FindCloth())
        cloth->SetRendererVisible(false);
}
