// Per-object light selection of the scene light list: the forward loop's
// main, per-pixel, vertex and SH lights, the vertex-lit loop's device
// lights, and the SH projection of one light.

#include "Runtime/Camera/SceneLightList.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapAccess.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#include <algorithm>

namespace
{
constexpr int kMaxVertexLights = 4;

// Caps the list at eight lights even if the device reports more; both the vertex-lit branch of
// SelectForwardLights and SelectVertexLights use it.
int MaxDeviceLights()
{
    return std::min(gGraphicsCaps.maxLights, 8);
}

// Hands back an offset instead of a pointer, so callers look the header up again with At once
// further pointers have been appended behind it.
size_t AppendAligned(MemoryBlock& block, size_t bytes)
{
    block.AlignSize(8);
    const size_t offset = block.GetSize();
    block.Append(bytes);
    return offset;
}

// Pointers follow the block header without gaps, in call order. SelectForwardLights relies on this
// when it reads the last one back from the end of output.
void AppendLightPointer(MemoryBlock& block, Light* light)
{
    *static_cast<Light**>(block.Append(sizeof(Light*))) = light;
}
} // namespace

// Treats the light as one direction seen from the object's centre and adds it to what sh already
// holds, so the caller must initialise the array. Coefficient k of a channel sits at 3 * k +
// channel: the green part of k = 2 is sh[7].
void AddLightToSH(const LightSelectionObject& object, const Light& light, float sh[27], float weight)
{
    const TransformInfo& info = *object.transformInfo;
    Vector3f direction;
    float intensity = light.GetIntensity();
    if (light.GetType() == kLightKindDirectional)
    {
        // The vector points towards the light, hence the local -Z axis. A light without a game
        // object or transform gets the world -Z axis.
        const Orrex::GameObject* gameObject = light.GetGameObjectPtr();
        const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
        direction = transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f))
                                         : Vector3f(0.0f, 0.0f, -1.0f);
    }
    else
    {
        direction = NormalizeSafe(light.GetWorldPosition() - info.worldAABB.m_Center);
        // r2 is the squared half diagonal of the object in world units. An object larger than the
        // light's range is only partly lit, so the intensity drops by the ratio: range 5 and r2 =
        // 100 give 25 / 100 = 0.25.
        const float r2 = SqrMagnitude(info.localAABB.m_Extent / info.invScale);
        const float range2 = light.GetRange() * light.GetRange();
        if (r2 > range2)
            intensity *= range2 / r2;
        // Attenuation uses the larger of the object's size and its centre distance, so a light
        // inside the bounds isn't evaluated at a distance near zero.
        intensity *= light.AttenuateDistanceSqr(
            std::max(r2, SqrMagnitude(info.worldAABB.m_Center - light.GetWorldPosition())));
    }
    const ColorRGBAf color = ColorToActiveColorSpace(light.GetColor());
    const float c[3] = {color.r * intensity, color.g * intensity, color.b * intensity};
    const float x = direction.x, y = direction.y, z = direction.z;
    // The order and signs of these nine terms are a contract with SetSHShaderConstants, which
    // picks coefficients by index and undoes the minus signs. Change both together.
    const float basis[9] = {
        0.28209481f,         -0.48860252f * y,     0.48860252f * z,
        -0.48860252f * x,    1.0925485f * x * y,   -1.0925485f * y * z,
        0.9461747f * (z * z - 1.0f / 3.0f), -1.0925485f * x * z, 0.54627424f * (x * x - y * y),
    };
    const float scale = 2.0f * weight * 2.956793f;
    for (int k = 0; k < 9; ++k)
        for (int channel = 0; channel < 3; ++channel)
            sh[3 * k + channel] += basis[k] * c[channel] * scale;
}

// Appends a ForwardLightsBlock and its light pointers to output and returns the block's offset.
// Lights are handled in the order CullLightsForObject left them: one may become the main light,
// others go per pixel, up to four become vertex lights, and further ones are folded into SH.
size_t SceneLightList::SelectForwardLights(const LightSelectionObject& object, bool lightmapped,
                                           bool lightmapsModeDual, bool vertexLitOnly, int maxPixelLights,
                                           bool noAddPass, const float ambient[3], MemoryBlock& output,
                                           MemoryBlock& scratch)
{
    BaseRenderer& renderer = *object.renderer;
    const TransformInfo& info = *object.transformInfo;
    const uint32_t layerMask = 1u << renderer.GetLayer();
    const bool probesUsed = renderer.GetRendererType() != kRendererIntermediate && renderer.GetUseLightProbes() &&
                            HasUsableLightProbes();
    // Lights with automatic lightmapping are left out for objects lit by probes, except in dual
    // lightmaps mode. Lightmapped objects leave them out in either mode.
    const bool probesSkipAuto = probesUsed && !lightmapsModeDual;
    const bool skipAuto = lightmapped || probesSkipAuto;

    // Everything this call adds to scratch lies past this mark. Both returns cut scratch back to
    // it, so entries must not be used after that.
    const size_t scratchStart = scratch.GetSize();
    const int n = CullLightsForObject(info.worldAABB, info.localAABB, info.worldMatrix, info.invScale, layerMask,
                                      scratch, skipAuto);
    // The header space is reserved before any pointer is appended. The values are gathered in a
    // local block and copied in at the end, when the counts and SH sums are final.
    const size_t blockOffset = AppendAligned(output, sizeof(ForwardLightsBlock));
    ForwardLightsBlock block;
    std::fill(block.sh, block.sh + 27, 0.0f);
    block.mainLight = nullptr;
    block.pixelCount = 0;
    block.vertexCount = 0;
    block.lastPixelLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;
    const ObjectLightEntry* entries = scratch.At<ObjectLightEntry>(scratchStart);

    // The vertex-lit case takes the first lights in list order and leaves the main light null and
    // SH at zero, so ambient isn't used here.
    if (vertexLitOnly)
    {
        const int v = std::min(n, MaxDeviceLights());
        for (int i = 0; i < v; ++i)
            AppendLightPointer(output, entries[i].light);
        block.vertexCount = v;
        *output.At<ForwardLightsBlock>(blockOffset) = block;
        scratch.SetSize(scratchStart);
        return blockOffset;
    }

    // The scene's main light doesn't come from the culled entries, so the layer mask and the probe
    // rule are tested again here. A light with a cookie is not accepted.
    if (Light* main = m_MainLight)
    {
        if ((main->GetCullingMask() & layerMask) != 0 && main->GetCookie() == nullptr &&
            (!probesSkipAuto || main->GetLightmappingForRender() != kLightmappingAuto))
            block.mainLight = main;
    }
    // The factor cancels the constant SetSHShaderConstants applies to this coefficient: 3.5449078
    // * 0.28209478 is 1, so an ambient of 0.2 reaches the shader as 0.2.
    block.sh[0] = ambient[0] * 3.5449078f;
    block.sh[1] = ambient[1] * 3.5449078f;
    block.sh[2] = ambient[2] * 3.5449078f;

    // The extra slot gives the fading per-pixel light room to be inserted in front of four lights
    // already chosen.
    Light* vertexLights[kMaxVertexLights + 1];
    int v = 0;
    int p = 0;
    int lastPixelIndex = -1;
    for (int j = 0; j < n; ++j)
    {
        Light* light = entries[j].light;
        const int mode = light->GetRenderMode();
        const bool realtimeOnLightmapped = lightmapped && light->GetLightmappingForRender() == kLightmappingRealtimeOnly;
        // The main light stays out of the other lists, except a realtime-only one on a lightmapped
        // object, which still goes through the rules below.
        if (light == block.mainLight && !realtimeOnLightmapped)
            continue;
        bool perPixel = false;
        bool decided = false;
        // With no main light yet, the first directional light that has no cookie and isn't forced
        // to vertex takes the role. A forced-vertex one skips the per-pixel rules and ends in SH,
        // or is dropped on a lightmapped object.
        if (block.mainLight == nullptr && light->GetType() == kLightKindDirectional)
        {
            if (mode == kLightRenderForceVertex)
                decided = true; // vertex or SH
            else if (light->GetCookie() == nullptr && !realtimeOnLightmapped)
            {
                block.mainLight = light;
                continue;
            }
        }
        if (!decided)
        {
            if (mode == kLightRenderForcePixel)
                perPixel = true;
            else if (mode != kLightRenderForceVertex && p != maxPixelLights)
                perPixel = true;
        }
        // With noAddPass set, per-pixel candidates fall through to the vertex and SH handling
        // instead of being lost.
        if (perPixel && !noAddPass)
        {
            // A per-pixel light that isn't visible is dropped without using up a per-pixel slot or
            // moving to the vertex lights.
            if (!entries[j].visible)
                continue;
            AppendLightPointer(output, light);
            ++p;
            // Remembers the light that fills the per-pixel budget, as it is the one to fade. A
            // force-pixel light is not recorded, so the index can stay -1.
            if (p == maxPixelLights && mode != kLightRenderForcePixel)
                lastPixelIndex = j;
            continue;
        }
        if (lightmapped)
            continue;
        // Vertex slots need a position, so directional lights go to SH, as do positional ones once
        // four slots are taken: of six point lights left over, two end in SH.
        if (light->GetType() == kLightKindDirectional || v == kMaxVertexLights)
            AddLightToSH(object, *light, block.sh, 1.0f);
        else
            vertexLights[v++] = light;
    }

    int idx = p + v - 1;
    // What the last per-pixel light loses by fading is given back elsewhere, to avoid a visible
    // jump. A directional light with fade 0.7 adds its remaining 0.3 to SH; a positional one
    // becomes the first vertex light.
    if (ComputeLightFade(entries, n, lastPixelIndex, block.lastPixelLightFade) && !lightmapped)
    {
        // Vertex pointers haven't been appended yet, so the end of output still holds a per-pixel
        // light. Appending them earlier would break this read.
        Light* last = *output.At<Light*>(output.GetSize() - sizeof(Light*));
        if (last->GetType() == kLightKindDirectional)
            AddLightToSH(object, *last, block.sh, 1.0f - block.lastPixelLightFade);
        else
        {
            // Shifts from the back so that no pointer is overwritten before it is copied. If all
            // four slots were taken, the light pushed into the fifth is left out.
            for (int i = v; i > 0; --i)
                vertexLights[i] = vertexLights[i - 1];
            vertexLights[0] = last;
            ++v;
            if (v == kMaxVertexLights + 1)
            {
                v = kMaxVertexLights;
                --idx;
            }
        }
    }
    if (v > 0)
    {
        block.lastVertexLightFade = 1.0f;
        ComputeLightFade(entries, n, idx, block.lastVertexLightFade);
    }
    // Vertex pointers come after the per-pixel ones: with p = 2 and v = 3, pointers 0 and 1 are
    // per pixel and 2 to 4 are vertex lights.
    for (int i = 0; i < v; ++i)
        AppendLightPointer(output, vertexLights[i]);
    block.pixelCount = p;
    block.vertexCount = v;

    if (probesUsed)
    {
        // Probe light is added on top of ambient and the SH lights, so the probes must deliver the
        // same 3 * k + channel layout.
        float coefficients[27];
        GetLightmapAccess().getLightProbeCoefficients(renderer, info, coefficients);
        for (int i = 0; i < 27; ++i)
            block.sh[i] += coefficients[i];
    }
    *output.At<ForwardLightsBlock>(blockOffset) = block;
    scratch.SetSize(scratchStart);
    return blockOffset;
}

// Takes the first culled lights up to the device limit and writes them behind a small count
// header. There is no fading and no SH: lights past the limit are dropped.
size_t SceneLightList::SelectVertexLights(const LightSelectionObject& object, bool lightmapped, MemoryBlock& output,
                                          MemoryBlock& scratch)
{
    const TransformInfo& info = *object.transformInfo;
    const size_t scratchStart = scratch.GetSize();
    const int n = CullLightsForObject(info.worldAABB, info.localAABB, info.worldMatrix, info.invScale,
                                      1u << object.renderer->GetLayer(), scratch, lightmapped);
    const int count = std::min(n, MaxDeviceLights());
    const size_t blockOffset = AppendAligned(output, sizeof(VertexLightsBlock));
    const ObjectLightEntry* entries = scratch.At<ObjectLightEntry>(scratchStart);
    for (int i = 0; i < count; ++i)
        AppendLightPointer(output, entries[i].light);
    // The header is looked up only after the last append, so the pointer can't be outdated by
    // output growing.
    VertexLightsBlock* block = output.At<VertexLightsBlock>(blockOffset);
    block->count = count;
    block->padding = 0;
    scratch.SetSize(scratchStart);
    return blockOffset;
}
