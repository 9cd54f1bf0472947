/*
 * Collects one entry per node and material slot that has a matching replacement subshader, sorts
 * the entries, then draws each with all passes of its subshader. MatchSubShader makes the choice,
 * so the drawing loop never looks at tags. The view comes from the render manager's current
 * camera, which must be set before the call; without one nothing is drawn. Entries point into the
 * caller's nodes and live only for the duration of the call.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include "External/shaderlang/IntShader.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ObjectPassSetup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
// One draw to be done. The material still supplies the properties, while shader and subShaderIndex
// say which passes draw them.
struct ReplacementEntry
{
    float depth; // camera-space z of the bounds centre, negative in front
    int32_t subShaderIndex;
    Orrex::Material* material;
    const VisibleNode* visibleNode;
    Shader* shader;
    int32_t materialIndex;
};

// The replacement subshader for a material, -1 when it has none.
int MatchSubShader(const ShaderLang::IntShader& replacement, Orrex::Material& material, int tagID)
{
    // A negative ID stands for an empty tag name, and the material's own shader is then not looked
    // at.
    if (tagID < 0)
        return 0;
    Shader* own = material.GetShader();
    const ShaderLang::IntShader* ownShader = own != nullptr ? own->GetIntShader() : nullptr;
    if (ownShader == nullptr)
        return -1;
    const int value = ownShader->GetTag(tagID, false);
    // The object's shader does not define the tag, so the object is left out rather than given a
    // default subshader.
    if (value == -1)
        return -1;
    // The match is on the tag's value, not just its presence: if the object's shader says
    // "Opaque", only a replacement subshader saying "Opaque" fits.
    return replacement.FindSubShaderWithTag(tagID, value);
}
} // namespace

void RenderWithReplacementShader(const VisibleNodes& nodes, Shader* replacement, const std::string& tag)
{
    if (replacement == nullptr)
        return;
    // Parsing has to come first, since the parsed form is fetched right after and is tested for
    // null below.
    replacement->ParseIfNeeded();
    const ShaderLang::IntShader* replacementShader = replacement->GetIntShader();
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (replacementShader == nullptr || camera == nullptr)
        return;
    const int tagID = tag.empty() ? -1 : GetShaderTagID(tag);
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    const Vector4f zRow = worldToCamera.GetRow(2);

    dynamic_array<ReplacementEntry> entries(kMemRendererTemp);
    // Just a starting capacity; the array grows when more than a quarter as many slots as nodes
    // match.
    entries.reserve(nodes.size() / 4);
    for (const VisibleNode& node : nodes)
    {
        const Vector3f& c = node.worldAABB.m_Center;
        const float depth = zRow.x * c.x + zRow.y * c.y + zRow.z * c.z + zRow.w;
        BaseRenderer& renderer = *node.renderer;
        const int materialCount = renderer.GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            Orrex::Material* material = renderer.GetMaterial(i);
            if (material == nullptr)
                material = Orrex::Material::GetSharedPlainMaterial();
            const int subShader = MatchSubShader(*replacementShader, *material, tagID);
            if (subShader < 0)
                continue;
            entries.push_back(ReplacementEntry{depth, subShader, material, &node, replacement, i});
        }
    }
    // Grouping by subshader comes first, so depth order holds only within a group. Camera z is
    // negative in front, so the larger value is nearer: -2 is drawn before -10. The stable sort
    // keeps node and slot order for equal depths, which stops ties from swapping between frames.
    std::stable_sort(entries.begin(), entries.end(), [](const ReplacementEntry& a, const ReplacementEntry& b) {
        if (a.subShaderIndex != b.subShaderIndex)
            return a.subShaderIndex < b.subShaderIndex;
        return a.depth > b.depth;
    });

    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera);
    for (const ReplacementEntry& entry : entries)
    {
        device.SetInverseScale(1.0f);
        const int passCount = replacementShader->GetSubShader(entry.subShaderIndex).GetTotalPassCount();
        BaseRenderer& renderer = *entry.visibleNode->renderer;
        for (int pass = 0; pass < passCount; ++pass)
        {
            const ChannelAssigns* channels = entry.material->SetPassWithShader(pass, entry.shader, entry.subShaderIndex);
            // A pass that yields no channels cannot be drawn; the remaining passes of the entry
            // are still tried.
            if (channels == nullptr)
                continue;
            SetWorldMatrixAndType(entry.visibleNode->worldMatrix, entry.visibleNode->transformType);
            // The slot number is translated to the renderer's subset here, since the two need not
            // be equal.
            renderer.Render(renderer.GetSubsetIndex(entry.materialIndex), *channels);
        }
    }
}
