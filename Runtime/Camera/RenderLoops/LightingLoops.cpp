/*
 * Draws a list of render objects with per-object lights, in two variants of one scheme. Run first
 * builds: an object gets a data slot, a subshader, a light block and an entry for each pass that
 * PassIsUsed accepts. Sorting then brings entries of equal state together, and the draw loop
 * compares each entry with the DrawState that opened the current batch, to decide whether it joins
 * or needs a flush and fresh set-up. Draw states point into the light blocks, so these must not
 * change until the loop ends.
 */
#include "Runtime/Camera/RenderLoops/LightingLoops.h"

#include "External/shaderlang/IntShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightShaderSetup.h"
#include "Runtime/Camera/LightmapAccess.h"
#include "Runtime/Camera/ObjectPassSetup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneLightList.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using ShaderLang::IntShader;
using ShaderLang::Pass;
using ShaderLang::SubShader;

namespace
{
IntShader* IntShaderOf(const RenderObjectData& object)
{
    return object.shader != nullptr ? object.shader->GetIntShader() : nullptr;
}

// Falls back to 4 when there are no quality settings or their level list is empty, as GetCurrent
// needs a level to return.
int PixelLightCount()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && !settings->GetLevels().empty() ? settings->GetCurrent().pixelLightCount : 4;
}

// The render manager's renderables from it up to (not including) limit,
// skipping those below queueStart.
struct RenderableIterator
{
    // Taken once and only moved forward, so successive DrawUpTo calls carry on where the last one
    // stopped and draw a renderable at most once. The container must not change in a way that
    // invalidates them during a run.
    RenderManager::Renderables::const_iterator it, end;
    bool valid;
    explicit RenderableIterator()
    {
        RenderManager* manager = GetRenderManagerPtr();
        valid = manager != nullptr;
        if (valid)
        {
            it = manager->GetRenderables().begin();
            end = manager->GetRenderables().end();
        }
    }
    void DrawUpTo(int queueStart, int limit, const Camera& camera, bool inclusive)
    {
        if (!valid)
            return;
        // Stops at the first key past the limit, which relies on the renderables being ordered by
        // queue. With queueStart 2000, limit 2450 and inclusive set, keys 1000, 2000, 2450 and
        // 3000 are skipped, drawn, drawn and left for a later call.
        for (; it != end && (inclusive ? it->first <= limit : it->first < limit); ++it)
            if (it->first >= queueStart)
                it->second->RenderRenderable(camera);
    }
};

struct PassInfo
{
    int lightMode;
    uint32_t requirements;
};

PassInfo GetPassInfo(const SubShader& subShader, int index)
{
    Pass& pass = *subShader.GetPass(index);
    const int mode = pass.GetPassType();
    // The low 16 bits are the requirement mask. The quality options have only 8 bits, so a pass
    // that requires any of bits 8 to 15 is not drawn.
    return PassInfo{mode, pass.GetPassTypeAndOptions() & 0xFFFFu};
}

// Objects of a static batch share scale 1 and offset 0, so a per-renderer tiling/offset does not
// make their draw states differ.
Vector4f LightmapST(const RenderObjectData& object)
{
    const BaseRenderer& renderer = *object.visibleNode->renderer;
    return object.staticBatchIndex != 0 ? Vector4f(1, 1, 0, 0) : renderer.GetLightmapTilingOffset();
}

void ApplyObjectCommon(const LightingObjectData& data)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    SetLODFade(GetGfxDevice(), data.lodFade, data.invScale);
}

// Whether the renderer's property block was applied (which breaks batching).
bool ApplyCustomProperties(const RenderObjectData& object, int subShader, int pass, PropertySheetOverrides& overrides)
{
    return object.visibleNode->renderer->ApplyCustomProperties(*object.material, object.shader, subShader, pass,
                                                               overrides);
}

// The defaults match no real entry, as the material is null, so the first entry of a run counts as
// a new state.
struct DrawState
{
    int rendererType = -1;
    int transformType = -1;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    const Orrex::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int lightMode = 10;
    int pass = -1;
    const void* lights = nullptr;
    int lightmapIndex = -1;
    Vector4f lightmapST = Vector4f(0, 0, 0, 0);
};

// Compares by content, since objects lit by the same lights still have blocks of their own. Pixel
// and vertex lights lie in one array, so one loop covers both; the same lights in another order
// count as different. The sh values must match bit for bit, while the fades get a small tolerance.
bool SameForwardBlocks(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || a->pixelCount != b->pixelCount || a->vertexCount != b->vertexCount)
        return false;
    const int count = a->pixelCount + a->vertexCount;
    for (int i = 0; i < count; ++i)
        if (a->GetLights()[i] != b->GetLights()[i])
            return false;
    if (std::memcmp(a->sh, b->sh, sizeof(a->sh)) != 0)
        return false;
    return std::fabs(a->lastPixelLightFade - b->lastPixelLightFade) <= 0.000001f &&
           std::fabs(a->lastVertexLightFade - b->lastVertexLightFade) <= 0.000001f;
}

bool SameVertexBlocks(const VertexLightsBlock* a, const VertexLightsBlock* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->count != b->count)
        return false;
    for (int i = 0; i < a->count; ++i)
        if (a->GetLights()[i] != b->GetLights()[i])
            return false;
    return true;
}

// Lights are left out because the two loops keep different block types behind that pointer. The
// callers pass the state that opened the batch, so tolerances do not add up: with LOD fades 0.50,
// 0.55 and 0.60 the second joins the first (0.05 apart), but the third does not (0.10 is above
// 0.0625).
bool SameStateExceptLights(const DrawState& a, const DrawState& b)
{
    return a.rendererType == b.rendererType && a.transformType == b.transformType &&
           std::fabs(a.invScale - b.invScale) <= 0.000001f && std::fabs(a.lodFade - b.lodFade) <= 0.0625f &&
           a.material == b.material && a.shader == b.shader && a.subShader == b.subShader &&
           a.lightMode == b.lightMode && a.pass == b.pass && a.lightmapIndex == b.lightmapIndex &&
           a.lightmapST.x == b.lightmapST.x && a.lightmapST.y == b.lightmapST.y && a.lightmapST.z == b.lightmapST.z &&
           a.lightmapST.w == b.lightmapST.w;
}

int CompareIDs(int a, int b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Steps shared by the comparators: first-pass bit, lightmap, static batch,
// material index, shader and material IDs. < 0 when a goes first.
int CompareCommon(const RenderObjectData& ra, const RenderObjectData& rb, bool firstA, bool firstB,
                  bool batchDescending, bool compareShaders)
{
    // In an opaque list this comes right after the queue check, so the first passes of a queue all
    // draw before any later pass. Otherwise sortDistance has been compared already and only
    // objects at equal distance get here.
    if (firstA != firstB)
        return firstA ? -1 : 1;
    if (ra.lightmapIndex != rb.lightmapIndex)
        return ra.lightmapIndex < rb.lightmapIndex ? -1 : 1;
    // With batchDescending set, index 5 goes before index 0, so objects outside a static batch
    // follow the batched ones; without it, 0 goes first.
    if (ra.staticBatchIndex != rb.staticBatchIndex)
        return (ra.staticBatchIndex > rb.staticBatchIndex) == batchDescending ? -1 : 1;
    if (ra.staticBatchIndex == 0 && ra.materialIndex != rb.materialIndex)
        return ra.materialIndex < rb.materialIndex ? -1 : 1;
    if (compareShaders && ra.shader != rb.shader)
        return CompareIDs(ra.shader != nullptr ? ra.shader->GetInstanceID() : 0,
                          rb.shader != nullptr ? rb.shader->GetInstanceID() : 0);
    if (ra.material != rb.material)
        return CompareIDs(ra.material->GetInstanceID(), rb.material->GetInstanceID());
    return 0;
}

void SortPasses(dynamic_array<LightingPassEntry>& passes, const RenderObjects& objects, bool opaque,
                uint32_t firstBit, bool batchDescending, bool compareShaders)
{
    // std::sort is not stable, so both branches end on objectIndex. Two entries of one object
    // differ in pass, which leaves no ties and makes the order repeatable.
    std::sort(passes.begin(), passes.end(), [&](const LightingPassEntry& a, const LightingPassEntry& b) {
        const RenderObjectData& ra = objects[a.objectIndex];
        const RenderObjectData& rb = objects[b.objectIndex];
        if (ra.queue != rb.queue)
            return ra.queue < rb.queue;
        // When not opaque, distance outranks state, because blending depends on draw order. The
        // opaque branch below looks at distance only after state and pass, and in the opposite
        // direction.
        if (!opaque && ra.sortDistance != rb.sortDistance)
            return ra.sortDistance < rb.sortDistance;
        const int common = CompareCommon(ra, rb, (a.key & firstBit) != 0, (b.key & firstBit) != 0, batchDescending,
                                         compareShaders);
        if (common != 0)
            return common < 0;
        const int passA = a.key & 0xFF, passB = b.key & 0xFF;
        if (opaque)
        {
            if (passA != passB)
                return passA < passB;
            if (ra.sortDistance != rb.sortDistance)
                return ra.sortDistance > rb.sortDistance;
            return a.objectIndex < b.objectIndex;
        }
        if (passA == passB)
            return a.objectIndex < b.objectIndex;
        return passA < passB;
    });
}

// Appends one entry per used pass of the subshader (in pass order), the
// first flagged, all flagged as multi-pass when two or more are used.
template<class IsUsed>
void AppendPassEntries(dynamic_array<LightingPassEntry>& passes, int objectIndex, const SubShader& subShader,
                       IsUsed isUsed, uint32_t firstBit, uint32_t multiBit, bool lightModeInKey)
{
    const int passCount = subShader.GetTotalPassCount();
    int used = 0;
    // Stops at two, as multiBit only needs to tell one used pass from several.
    for (int k = 0; k < passCount && used < 2; ++k)
        if (isUsed(GetPassInfo(subShader, k)))
            ++used;
    bool first = true;
    for (int k = 0; k < passCount; ++k)
    {
        const PassInfo info = GetPassInfo(subShader, k);
        if (!isUsed(info))
            continue;
        // The pass index takes bits 0 to 7 and the light mode, if wanted, starts at bit 8. Pass 2
        // with light mode 4, as the first of several forward passes, gives 0x03000402. The draw
        // loops mask with 0xFF, so both values have to stay below 256.
        uint32_t key = static_cast<uint32_t>(k);
        if (lightModeInKey)
            key |= static_cast<uint32_t>(info.lightMode) << 8;
        if (first)
            key |= firstBit;
        if (used >= 2)
            key |= multiBit;
        first = false;
        passes.push_back(LightingPassEntry{objectIndex, key});
    }
}

// The state an entry draws with; lights is the object's light block.
DrawState MakeDrawState(const RenderObjectData& object, const LightingObjectData& data, int lightMode, int pass,
                        const void* lights)
{
    DrawState state;
    state.rendererType = object.visibleNode->renderer->GetRendererType();
    state.transformType = object.visibleNode->transformType;
    state.invScale = data.invScale;
    state.lodFade = data.lodFade;
    state.material = object.material;
    state.shader = object.shader;
    state.subShader = data.subShaderIndex;
    state.lightMode = lightMode;
    state.pass = pass;
    state.lights = lights;
    state.lightmapIndex = object.lightmapIndex;
    state.lightmapST = LightmapST(object);
    return state;
}

// A fresh per-object slot; the subshader stays -1 until one is chosen.
LightingObjectData& AppendObjectData(dynamic_array<LightingObjectData>& data, const RenderObjectData& object)
{
    LightingObjectData& slot = data.push_back();
    slot.subShaderIndex = -1;
    slot.lightBlockOffset = -1;
    slot.invScale = object.visibleNode->invScale;
    slot.lodFade = object.visibleNode->lodFade;
    return slot;
}
} // namespace

bool UseRGBMLightmapPasses()
{
    return gGraphicsCaps.maxTexUnits > 2 && gGraphicsCaps.hasRenderLoopUnitFlag;
}

bool PassIsUsed(uint8_t options, uint32_t requirementMask, int lightMode, bool lightmapped, bool rgbm,
                bool vertexLitSubShader, bool hasPixelLights)
{
    // Applies to all light modes, kPassAlways included: mask 0 is met by any options, mask 1 only
    // when bit 0 is on.
    if (!PassRequirementsMet(requirementMask, options))
        return false;
    switch (lightMode)
    {
    case ShaderLang::kPassAlways:
        return true;
    case ShaderLang::kPassVertex:
        // The three vertex modes exclude each other: without a lightmap an object uses
        // kPassVertex, with one it uses kPassVertexLM or, when rgbm is set, kPassVertexLMRGBM.
        return vertexLitSubShader && !lightmapped;
    case ShaderLang::kPassVertexLM:
        return vertexLitSubShader && lightmapped && !rgbm;
    case ShaderLang::kPassVertexLMRGBM:
        return vertexLitSubShader && lightmapped && rgbm;
    case ShaderLang::kPassForwardBase:
        return !vertexLitSubShader;
    case ShaderLang::kPassForwardAdd:
        return !vertexLitSubShader && hasPixelLights;
    default:
        return false;
    }
}

bool VertexPassIsUsed(uint8_t options, uint32_t requirementMask, int lightMode, bool lightmapped, bool rgbm)
{
    return PassIsUsed(options, requirementMask, lightMode, lightmapped, rgbm, true, false);
}

// --- Forward loop -------------------------------------------------------------

LightingLoopBase::LightingLoopBase()
    : m_Context(nullptr)
    , m_Objects(nullptr)
    , m_ObjectData(kMemRenderer)
    , m_LightBlocks(8192)
    , m_ScratchBlock(8192)
    , m_Passes(kMemRenderer)
{
}

void LightingLoopBase::BeginRun(RenderLoop& context, const RenderObjects& objects)
{
    m_Context = &context;
    m_Objects = &objects;
    m_ObjectData.clear();
    m_Passes.clear();
    m_LightBlocks.SetSize(0);
    m_ScratchBlock.SetSize(0);
}

void LightingLoopBase::RestoreCustomProperties()
{
    if (!m_CustomOverrides.IsActive())
        return;
    m_Batch.Flush();
    m_CustomOverrides.Restore();
}

void ForwardLightingLoop::Run(RenderLoop& context, const RenderObjects& objects, bool opaquePass, bool linear)
{
    BeginRun(context, objects);
    const bool rgbm = UseRGBMLightmapPasses();
    const uint8_t options = GetQualityPassOptions();
    RenderSettings* settings = GetRenderSettingsPtr();
    SceneLightList* lights = settings != nullptr ? &settings->GetLightList() : nullptr;
    const int maxPixelLights = PixelLightCount();
    const bool lightmapsDual = GetLightmapsMode() == 1;
    ColorRGBAf ambientColor = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 1);
    if (linear)
        ambientColor = GammaToLinearSpace(ambientColor);
    const float ambient[3] = {ambientColor.r, ambientColor.g, ambientColor.b};

    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RenderObjectData& object = objects[i];
        // Appended before any continue, so slot i belongs to object i even when that object is not
        // drawn; the draw loop relies on this when it indexes m_ObjectData by objectIndex. The
        // reference is good only until the next append.
        LightingObjectData& data = AppendObjectData(m_ObjectData, object);
        IntShader* intShader = IntShaderOf(object);
        if (intShader == nullptr)
            continue;
        const bool lightmapped = object.lightmapIndex < kLightmapIndexScaleByte;
        // Prefers the forward subshader. Failing that, it takes a vertex-lit one that fits the
        // object's lightmap state and sets vertexLit, which switches PassIsUsed from the forward
        // modes to the vertex modes. With neither, the object adds no entries.
        int subShaderIndex = intShader->GetPathSubShader(ShaderLang::kPathForward);
        bool vertexLit = false;
        bool noAddPass = false;
        if (subShaderIndex != -1)
            noAddPass = !intShader->GetSubShader(subShaderIndex).HasForwardAddPass();
        else
        {
            subShaderIndex = intShader->GetPathSubShader(lightmapped ? ShaderLang::kPathVertexLitLightmapped
                                                                     : ShaderLang::kPathVertexLit);
            if (subShaderIndex == -1)
                continue;
            vertexLit = true;
        }
        data.subShaderIndex = subShaderIndex;
        bool hasPixelLights = false;
        if (lights != nullptr)
        {
            const LightSelectionObject selection{object.visibleNode, object.visibleNode->renderer};
            const size_t offset = lights->SelectForwardLights(selection, lightmapped, lightmapsDual, vertexLit,
                                                              maxPixelLights, noAddPass, ambient, m_LightBlocks,
                                                              m_ScratchBlock);
            data.lightBlockOffset = static_cast<int32_t>(offset);
            // Without pixel lights the add passes get no entries, which can also turn a multi-pass
            // object into a single-pass one that may join a batch.
            hasPixelLights = m_LightBlocks.At<ForwardLightsBlock>(offset)->pixelCount != 0;
        }
        AppendPassEntries(
            m_Passes, static_cast<int32_t>(i), intShader->GetSubShader(subShaderIndex),
            [&](const PassInfo& info) {
                return PassIsUsed(options, info.requirements, info.lightMode, lightmapped, rgbm, vertexLit,
                                  hasPixelLights);
            },
            kForwardKeyFirstPass, kForwardKeyMultiPass, true);
    }
    SortPasses(m_Passes, objects, opaquePass, kForwardKeyFirstPass, true, true);

    // Draw.
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(linear);
    SetNoShadowsKeywords();
    device.SetViewMatrix(context.worldToCameraMatrix);
    RenderableIterator renderables;
    int currentQueue = context.queueStart;
    int sameStateCount = 0;
    DrawState previous;
    const ChannelAssigns* channels = nullptr;
    static ForwardLightsBlock emptyBlock = {};
    // Zero counts mean no lights, but zero initialisation would also leave the fades at 0, so they
    // are set to 1. One static block serves all entries without a selection, so SameForwardBlocks
    // accepts them by address.
    emptyBlock.lastPixelLightFade = emptyBlock.lastVertexLightFade = 1.0f;

    for (const LightingPassEntry& entry : m_Passes)
    {
        const RenderObjectData& object = objects[entry.objectIndex];
        const LightingObjectData& data = m_ObjectData[entry.objectIndex];
        const ForwardLightsBlock& block =
            data.lightBlockOffset >= 0 ? *m_LightBlocks.At<ForwardLightsBlock>(data.lightBlockOffset) : emptyBlock;
        BaseRenderer& renderer = *object.visibleNode->renderer;
        // Entries arrive in queue order. Before the first entry of a higher queue, renderables up
        // to and including that queue draw, so they precede objects of their own queue. At
        // queueStart itself they follow the objects, as this step is not triggered.
        if (object.queue > currentQueue)
        {
            m_Batch.Flush();
            renderables.DrawUpTo(context.queueStart, object.queue, *context.camera, true);
            currentQueue = object.queue;
            sameStateCount = 0;
        }
        const DrawState state = MakeDrawState(object, data, (entry.key >> 8) & 0xFF, entry.key & 0xFF, &block);
        // Add passes draw at once below, so they never join a batch, and neither does a multi-pass
        // object outside a static batch. Any other entry joins when both its state and its lights
        // match those of the entry that opened the batch.
        const bool isNew = state.lightMode == ShaderLang::kPassForwardAdd ||
                           (object.staticBatchIndex == 0 && (entry.key & kForwardKeyMultiPass) != 0) ||
                           !SameStateExceptLights(state, previous) ||
                           !SameForwardBlocks(&block, static_cast<const ForwardLightsBlock*>(previous.lights));
        if (isNew)
        {
            m_Batch.Flush();
            previous = state;
            sameStateCount = 0;
        }
        else
            ++sameStateCount;
        ApplyObjectCommon(data);
        if (ApplyCustomProperties(object, state.subShader, state.pass, m_CustomOverrides))
        {
            m_Batch.Flush();
            // The sheet now holds this renderer's values. The zero count gives this entry its own
            // set-up, and the null material makes the next entry differ from previous, so that it
            // sets up again without them.
            previous.material = nullptr;
            sameStateCount = 0;
        }
        const Matrix4x4f& world = object.visibleNode->worldMatrix;
        // Draws once per pixel light. The light set-up changes between draws, so these bypass
        // m_Batch and set the pass again after each light. previous keeps the add light mode, so
        // the entry that follows counts as new.
        if (state.lightMode == ShaderLang::kPassForwardAdd)
        {
            for (int j = 0; j < block.pixelCount; ++j)
            {
                // Only the last pixel light fades: with 3 lights and a fade of 0.4 the draws use
                // 1, 1 and 0.4.
                const float fade = j == block.pixelCount - 1 ? block.lastPixelLightFade : 1.0f;
                SetupForwardAddLight(*block.GetPixelLights()[j], fade);
                const ChannelAssigns* assigns =
                    object.material->SetPassWithShader(state.pass, object.shader, state.subShader);
                if (assigns != nullptr)
                {
                    SetWorldMatrixAndType(world, state.transformType);
                    renderer.Render(object.subsetIndex, *assigns);
                }
            }
            // The continue skips the restore at the end of the loop body, so it is done here.
            RestoreCustomProperties();
            continue;
        }
        if (sameStateCount == 0)
        {
            switch (state.lightMode)
            {
            case ShaderLang::kPassAlways:
            {
                device.DisableLights(0);
                const float zero[27] = {};
                SetSHShaderConstants(zero, device.GetBuiltinParamValues());
                SetupObjectLightmaps(object.lightmapIndex, state.lightmapST, false);
                break;
            }
            case ShaderLang::kPassVertex:
            case ShaderLang::kPassVertexLM:
            case ShaderLang::kPassVertexLMRGBM:
                // An earlier add pass may have left its object's matrix on the device; the lights
                // are set up with identity instead.
                device.SetWorldMatrix(Matrix4x4f::identity);
                SetupObjectLightmaps(object.lightmapIndex, state.lightmapST, true);
                SetupDeviceVertexLights(block.vertexCount, block.GetVertexLights());
                break;
            case ShaderLang::kPassForwardBase:
                device.SetWorldMatrix(Matrix4x4f::identity);
                SetupForwardBaseLights(block);
                SetupObjectLightmaps(object.lightmapIndex, state.lightmapST, false);
                break;
            default:
                break;
            }
            // Follows the light and lightmap steps, since the keywords and constants they set have
            // to be in place when the pass is applied. Entries that join the batch reuse channels;
            // if it is null, they are skipped too.
            channels = object.material->SetPassWithShader(state.pass, object.shader, state.subShader);
        }
        if (channels != nullptr)
            m_Batch.Add(renderer, object.subsetIndex, *channels, world, state.transformType);
        RestoreCustomProperties();
    }
    // The last batch goes out before the remaining renderables. The limit is exclusive this time:
    // a renderable just below queueEnd draws, one at queueEnd does not.
    m_Batch.Flush();
    SetNoShadowsKeywords();
    renderables.DrawUpTo(context.queueStart, context.queueEnd, *context.camera, false);
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.worldToCameraMatrix);
}

// --- Vertex-lit loop ----------------------------------------------------------

VertexLightingLoop::VertexLightingLoop()
{
    m_ObjectData.reserve(256);
}

void VertexLightingLoop::Run(RenderLoop& context, const RenderObjects& objects, bool opaquePass, bool linear)
{
    BeginRun(context, objects);
    GfxDevice& device = GetGfxDevice();
    const uint8_t options = GetQualityPassOptions();
    RenderSettings* settings = GetRenderSettingsPtr();
    SceneLightList* lights = settings != nullptr ? &settings->GetLightList() : nullptr;
    const bool rgbm = UseRGBMLightmapPasses();

    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RenderObjectData& object = objects[i];
        LightingObjectData& data = AppendObjectData(m_ObjectData, object);
        IntShader* intShader = IntShaderOf(object);
        if (intShader == nullptr)
            continue;
        TextureID lightmaps[3];
        // Asks for the actual textures, so an object whose first lightmap texture is missing
        // counts as not lightmapped. The forward loop goes by the index range alone.
        const bool lightmapped = GetLightmapTextures(object.lightmapIndex, lightmaps) && lightmaps[0] != 0;
        const int subShaderIndex = intShader->GetPathSubShader(lightmapped ? ShaderLang::kPathVertexLitLightmapped
                                                                           : ShaderLang::kPathVertexLit);
        if (subShaderIndex == -1)
            continue;
        data.subShaderIndex = subShaderIndex;
        if (lights != nullptr)
        {
            const LightSelectionObject selection{object.visibleNode, object.visibleNode->renderer};
            data.lightBlockOffset =
                static_cast<int32_t>(lights->SelectVertexLights(selection, lightmapped, m_LightBlocks, m_ScratchBlock));
        }
        AppendPassEntries(
            m_Passes, static_cast<int32_t>(i), intShader->GetSubShader(subShaderIndex),
            [&](const PassInfo& info) {
                return VertexPassIsUsed(options, info.requirements, info.lightMode, lightmapped, rgbm);
            },
            kVertexKeyFirstPass, kVertexKeyMultiPass, false);
    }
    // Both flags are the opposite of the forward loop's: objects outside a static batch come
    // before batched ones, and shaders are not compared, so the material ID decides directly.
    SortPasses(m_Passes, objects, opaquePass, kVertexKeyFirstPass, false, false);

    device.SetViewMatrix(context.worldToCameraMatrix);
    device.SetSRGBWrite(linear);
    // On only while this loop's own batches draw. Before renderables run, the batch has to be
    // flushed first and the flag cleared after, or queued entries would draw with it off.
    SetRenderingInVertexLitLoop(true);
    RenderableIterator renderables;
    int currentQueue = context.queueStart;
    int sameStateCount = 0;
    DrawState previous;
    const ChannelAssigns* channels = nullptr;
    static const VertexLightsBlock emptyBlock = {};

    for (const LightingPassEntry& entry : m_Passes)
    {
        const RenderObjectData& object = objects[entry.objectIndex];
        const LightingObjectData& data = m_ObjectData[entry.objectIndex];
        const VertexLightsBlock& block =
            data.lightBlockOffset >= 0 ? *m_LightBlocks.At<VertexLightsBlock>(data.lightBlockOffset) : emptyBlock;
        BaseRenderer& renderer = *object.visibleNode->renderer;
        if (object.queue > currentQueue)
        {
            m_Batch.Flush();
            SetRenderingInVertexLitLoop(false);
            renderables.DrawUpTo(context.queueStart, object.queue, *context.camera, true);
            SetRenderingInVertexLitLoop(true);
            currentQueue = object.queue;
            sameStateCount = 0;
        }
        // The key carries no light mode here, so 0 stands in for it; subshader and pass index
        // already identify the pass.
        const DrawState state = MakeDrawState(object, data, 0, entry.key & 0xFF, &block);
        const bool isNew = (object.staticBatchIndex == 0 && (entry.key & kVertexKeyMultiPass) != 0) ||
                           !SameStateExceptLights(state, previous) ||
                           !SameVertexBlocks(&block, static_cast<const VertexLightsBlock*>(previous.lights));
        if (isNew)
        {
            m_Batch.Flush();
            previous = state;
            sameStateCount = 0;
        }
        else
            ++sameStateCount;
        device.SetWorldMatrix(Matrix4x4f::identity);
        ApplyObjectCommon(data);
        if (ApplyCustomProperties(object, state.subShader, state.pass, m_CustomOverrides))
        {
            m_Batch.Flush();
            previous.material = nullptr;
            sameStateCount = 0;
        }
        if (sameStateCount == 0)
        {
            // There is no switch on light mode as in the forward loop: kPassAlways entries also
            // get the block's vertex lights and the lightmap matrix.
            SetupObjectLightmaps(object.lightmapIndex, state.lightmapST, true);
            SetupDeviceVertexLights(block.count, block.GetLights());
            channels = object.material->SetPassWithShader(state.pass, object.shader, state.subShader);
        }
        if (channels != nullptr)
            m_Batch.Add(renderer, object.subsetIndex, *channels, object.visibleNode->worldMatrix, state.transformType);
        RestoreCustomProperties();
    }
    m_Batch.Flush();
    SetRenderingInVertexLitLoop(false);
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.worldToCameraMatrix);
    // Continues after the last renderable drawn; with no entries at all, it covers the whole range
    // from queueStart up to, but not including, queueEnd.
    renderables.DrawUpTo(context.queueStart, context.queueEnd, *context.camera, false);
}
