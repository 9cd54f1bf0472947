/*
 * Decides which parts of a parsed shader can run on the device, picks a subshader for each render
 * path and hands passes to the device for drawing. ResolveFallback appends subshaders that share
 * the fallback's passes, ResolveDependencies then drops unsupported subshaders and fills the
 * channel assignments, and ResolveSubShaders chooses among what is left. That order matters: the
 * path choices are indices into the subshader list, so adding or dropping entries afterwards makes
 * them stale. Passes are shared by reference count, so a change to one pass shows in every
 * subshader that holds it.
 */
#include "External/shaderlang/IntShader.h"

#include "External/shaderlang/GrabPass.h"
#include "External/shaderlang/ShaderLang.h"
#include "External/shaderlang/ShaderLookup.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/ProgramVariants.h"
#include "Runtime/Shaders/PropertyResolution.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace ShaderLang
{
namespace
{
// Indexed by PassLightMode, so the order must match the enum. Upper case, because GetPassType
// converts the tag text before comparing.
const char* const kLightModeNames[kPassLightModeCount] = {
    "ALWAYS",       "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",   "PREPASSBASE",  "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

struct QueueName
{
    const char* name;
    int queue;
};
// No name is a prefix of another, so at most one entry can match a text in ParseQueue.
const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

std::string ToUpper(std::string text)
{
    for (char& c : text)
        c = (char)std::toupper((unsigned char)c);
    return text;
}

// Returns -1 for a missing tag, which callers rely on to tell it from a value ID.
int FindTag(const ShaderTagMap& tags, int tagID)
{
    ShaderTagMap::const_iterator it = tags.find(tagID);
    return it != tags.end() ? it->second : -1;
}

// Queue text (upper case) to a queue: a name, or a name followed by a signed
// base-10 offset. False when neither.
bool ParseQueue(const std::string& text, int* queue)
{
    for (const QueueName& entry : kQueueNames)
    {
        size_t length = std::strlen(entry.name);
        if (text.compare(0, length, entry.name) != 0)
            continue;
        if (text.size() == length)
        {
            *queue = entry.queue;
            return true;
        }
        const char* rest = text.c_str() + length;
        char* end = nullptr;
        // strtol reports overflow only through errno and does not clear it on success, so an old
        // error has to be wiped first.
        errno = 0;
        long offset = std::strtol(rest, &end, 10);
        // The whole remainder must be a number: "GEOMETRY+10" gives 2010, while "GEOMETRY+" and
        // "GEOMETRY+1X" are refused. Keeping the offset within half the int range means that
        // adding the base queue cannot overflow.
        if (end != rest && *end == '\0' && errno == 0 && offset > INT_MIN / 2 && offset < INT_MAX / 2)
        {
            *queue = entry.queue + (int)offset;
            return true;
        }
    }
    return false;
}

// The channels a fixed-function stage of the given generation mode needs.
void BindStageChannels(ChannelAssigns& channels, int stage, int texGen)
{
    // Sphere and cube generation work from the normal. Object generation works from the position,
    // which BuildFixedFunctionChannels has already bound. Other modes read the mesh's first UV set
    // into the stage's own coordinate, and stages past the eighth get none.
    if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    else if (texGen == kTexGenObject)
        return;
    else if (kVertexCompTexCoord0 + stage <= kVertexCompTexCoord7)
        channels.Bind(kShaderChannelTexCoord0, (VertexComponent)(kVertexCompTexCoord0 + stage));
}
} // namespace

const char* GetPassLightModeName(int lightMode)
{
    // Any index outside the table gives an empty string rather than null.
    if (lightMode < 0 || lightMode >= kPassLightModeCount)
        return "";
    return kLightModeNames[lightMode];
}

// --- Pass --------------------------------------------------------------------

Pass::Pass(Kind kind)
    : m_RefCount(1), m_ExtraChannels(0), m_Kind(kind), m_Combiners(nullptr), m_PassTypeAndOptions(0)
{
}

Pass::~Pass()
{
    // Combiners belong to the device, so they can be deleted only while one exists.
    if (m_Combiners != nullptr && GetGfxDevicePtr() != nullptr)
        GetGfxDevice().DeleteTextureCombiners(m_Combiners);
}

void Pass::Release()
{
    // The constructor starts the count at 1 for the creator. The pass may be gone after this call,
    // so the caller must not touch it again.
    if (--m_RefCount == 0)
        ORREX_DELETE(this, kMemRenderer);
}

bool Pass::UsesProperty(FastPropertyName name) const
{
    return std::find(m_UsedProperties.begin(), m_UsedProperties.end(), name) != m_UsedProperties.end();
}

int Pass::GetTag(int tagID) const
{
    return FindTag(m_Tags, tagID);
}

int Pass::GetPassType()
{
    const int kLightModeTag = GetShaderTagID("LIGHTMODE");
    const int kRequireOptionsTag = GetShaderTagID("REQUIREOPTIONS");
    // Without a LightMode tag the lighting switch decides. With one the switch is ignored, and an
    // unknown name logs an error and counts as ALWAYS.
    int lightMode = m_State.lighting ? kPassVertex : kPassAlways;
    int value = GetTag(kLightModeTag);
    if (value != -1)
    {
        lightMode = kPassAlways;
        std::string text = GetShaderTagName(value);
        std::string upper = ToUpper(text);
        int found = -1;
        for (int i = 0; i < kPassLightModeCount; ++i)
        {
            if (upper == kLightModeNames[i])
            {
                found = i;
                break;
            }
        }
        if (found == -1)
            ErrorString("Invalid lightMode: " + text);
        else
            lightMode = found;
    }
    // Rebuilds the whole word, which also clears the option bit. FORWARDADD is 5 and gives
    // 0x50000, or 0x50001 with the soft vegetation option.
    m_PassTypeAndOptions = (uint32_t)lightMode << 16;
    int options = GetTag(kRequireOptionsTag);
    // A substring search, so the option is also found in a tag that lists several.
    if (options != -1 && ToUpper(GetShaderTagName(options)).find("SOFTVEGETATION") != std::string::npos)
        m_PassTypeAndOptions |= 1;
    return lightMode;
}

// Works out the mesh channels from the fixed-function state, for a pass that declares no bindings
// of its own.
void Pass::BuildFixedFunctionChannels(const PropertySheet* sheet)
{
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.lighting)
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.colorMaterial != 0)
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (size_t i = 0; i < m_Stages.size(); ++i)
        BindStageChannels(m_Channels, (int)i, GetTexEnvSetup(sheet, m_Stages[i].texture).texGen);

    Program* fragment = m_State.programs[PassState::kFragmentProgramSlot];
    // The texture stages above cover a pass without programs. A fragment program with no vertex
    // program still gets its coordinates from fixed-function vertex processing, so the textures
    // its variants sample need channels too.
    if (fragment == nullptr || m_State.programs[PassState::kVertexProgramSlot] != nullptr)
        return;
    // Binds for all variants together, since one channel assignment serves the whole pass.
    for (int v = 0; v < fragment->GetSubProgramCount(); ++v)
    {
        const GpuProgramParameters::TextureParameters& textures =
            fragment->GetSubProgram(v)->GetParams(0).GetTextureParams();
        for (size_t i = 0; i < textures.size(); ++i)
            BindStageChannels(m_Channels, (int)i, GetTexEnvSetup(sheet, textures[i].name).texGen);
    }
}

// Changes m_Channels as well as returning a mask, and ApplyPass hands that same assignment to the
// device. Call it before drawing, as ResolveDependencies does.
uint32_t Pass::GetChannels(const PropertySheet* sheet)
{
    bool hasVertexProgram = m_State.programs[PassState::kVertexProgramSlot] != nullptr;
    if (!m_Channels.IsEmpty())
    {
        if (hasVertexProgram)
        {
            // The generic texture coordinate target stands for all fixed-function stages and has
            // no use with a vertex program.
            m_Channels.Unbind(kVertexCompTexCoord);
        }
        else
        {
            // Spreads the generic binding over the single stages: with two plain stages the bound
            // source goes to coordinates 0 and 1, then the generic target is removed. Stages that
            // generate their coordinates, or whose environment is not found, are passed over.
            ShaderChannel allCoords = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
            if (allCoords != kShaderChannelNone && (m_Channels.GetTargetMap() & (1u << kVertexCompTexCoord)))
            {
                for (size_t i = 0; i < m_Stages.size(); ++i)
                {
                    const TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(m_Stages[i].texture) : nullptr;
                    if (env != nullptr && env->GetTexGen() == kTexGenDisabled &&
                        kVertexCompTexCoord0 + (int)i <= kVertexCompTexCoord7)
                        m_Channels.Bind(allCoords, (VertexComponent)(kVertexCompTexCoord0 + i));
                }
                m_Channels.Unbind(kVertexCompTexCoord);
            }
            // Fixed-function drawing needs positions even when the declared bindings leave them
            // out.
            m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        }
    }
    else
    {
        BuildFixedFunctionChannels(sheet);
    }
    // The extra channels are added to the returned mask only and do not enter the assignment.
    return m_ExtraChannels | m_Channels.GetSourceMap();
}

bool Pass::IsSupported(const PropertySheet* sheet)
{
    // A grab pass has no state or programs to test; it depends on render textures and
    // non-power-of-two texture support.
    if (m_Kind == kGrab)
        return AreRenderTexturesEnabled() && gGraphicsCaps.npot > 0;
    // A placeholder only stands in for a pass to be found elsewhere and cannot draw.
    if (m_Kind == kUsePlaceholder)
        return false;
    // Without fixed-function hardware both program slots must be filled, since nothing can replace
    // a missing stage.
    if (!gGraphicsCaps.hasFixedFunction && (m_State.programs[PassState::kVertexProgramSlot] == nullptr ||
                                            m_State.programs[PassState::kFragmentProgramSlot] == nullptr))
        return false;
    if (!IsPassStateSupported(m_State))
        return false;
    // The combiners are kept after the first success, so later calls skip their creation.
    if (m_Combiners != nullptr)
        return true;
    // Without a device (the data tools) nothing can be asked; the combiners
    // are then made at the first draw.
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return true;
    m_Combiners = CreatePassTextureCombiners(*device, m_Stages.data(), (int)m_Stages.size(), sheet);
    return m_Combiners != nullptr;
}

const ChannelAssigns* Pass::ApplyPass(const PropertySheet* sheet)
{
    if (m_Kind == kUsePlaceholder)
        return nullptr;
    if (m_Kind == kGrab)
    {
        ApplyGrabPass();
        return nullptr;
    }
    // Runs before the shader test below, because the state applied here decides whether a shader
    // is active. Combiners are set up only when none is.
    const ChannelAssigns* vertexChannels = ApplyPassState(m_State, sheet);
    GfxDevice& device = GetGfxDevice();
    if (!device.IsShaderActive())
    {
        // A pass drawn without its support test makes its combiners here.
        if (m_Combiners == nullptr)
            m_Combiners = CreatePassTextureCombiners(device, m_Stages.data(), (int)m_Stages.size(), sheet);
        SetPassTextureCombiners(device, m_Combiners, m_Stages.data(), (int)m_Stages.size(), sheet);
    }
    // Channels returned by the applied state win over the assignment that GetChannels filled.
    return vertexChannels != nullptr ? vertexChannels : &m_Channels;
}

void Pass::ApplyGrabPass()
{
    GrabIntoTexture(m_GrabTextureName);
}

// The stage index is not checked, so the caller must keep it below the stage count. The matrix is
// written into the resolved environment itself and stays there after the call.
TexEnv* Pass::ResolveStageTexEnv(int stage, const PropertySheet* sheet) const
{
    const TextureStage& textureStage = m_Stages[stage];
    TexEnv* env = ResolveTexEnv(sheet, textureStage.texture, kTexDimAny);
    if (textureStage.matrix.IsValid() && env != nullptr)
        env->SetMatrixProperty(textureStage.matrix);
    return env;
}

// --- SubShader ---------------------------------------------------------------

SubShader::SubShader(const SubShader& other)
    : m_Passes(other.m_Passes), m_ValidPassCount(other.m_ValidPassCount), m_Tags(other.m_Tags),
      m_ChannelMask(other.m_ChannelMask), m_LOD(other.m_LOD)
{
    // The destructor releases each pass, so every copied pointer needs a reference of its own. The
    // path mask stays zero until ResolvePathMask runs on the copy.
    for (Pass* pass : m_Passes)
        pass->AddRef();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::AddPass(Pass* pass)
{
    // Takes over the caller's reference and leaves the valid pass count alone, unlike the two
    // methods below; that count is set through SetValidPassCount.
    m_Passes.push_back(pass);
}

void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->AddRef();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_ValidPassCount;
}

int SubShader::CopyPassesNamed(const std::string& name, SubShader& target) const
{
    int copied = 0;
    for (Pass* pass : m_Passes)
    {
        if (pass->GetName() != name)
            continue;
        // The pass now sits in two lists and each releases it once. The target must be another
        // subshader, since appending to the list being walked would invalidate the loop.
        pass->AddRef();
        target.m_Passes.push_back(pass);
        ++target.m_ValidPassCount;
        ++copied;
    }
    return copied;
}

int SubShader::GetTag(int tagID) const
{
    return FindTag(m_Tags, tagID);
}

void SubShader::ResolvePathMask()
{
    // Starts from zero so that the method can be run again after the pass list changes.
    m_RenderPathMask = 0;
    m_HasForwardAdd = false;
    m_ForwardAddShadows = false;
    bool hasAlways = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->GetPassType())
        {
        // Each bit is 1 shifted by the RenderPath value, the form ResolveSubShaders tests.
        // Forward-add and shadow passes set no bit, so they alone do not make a subshader eligible
        // for a path.
        case kPassVertex: m_RenderPathMask |= 1; break;
        case kPassVertexLM:
        case kPassVertexLMRGBM: m_RenderPathMask |= 2; break;
        case kPassForwardBase: m_RenderPathMask |= 4; break;
        case kPassPrepassBase:
        case kPassPrepassFinal: m_RenderPathMask |= 8; break;
        case kPassForwardAdd:
            m_HasForwardAdd = true;
            m_ForwardAddShadows |= HasShadowProgram(pass->GetState());
            break;
        case kPassAlways: hasAlways = true; break;
        default: break;
        }
    }
    // A subshader of plain passes draws in the vertex-lit and forward paths.
    if (m_RenderPathMask == 0 && hasAlways)
        m_RenderPathMask = 5;
}

bool SubShader::IsSupported(const PropertySheet* sheet)
{
    const int kLightModeTag = GetShaderTagID("LIGHTMODE");
    const int kShadowCaster = GetShaderTagID("SHADOWCASTER");
    const int kShadowCollector = GetShaderTagID("SHADOWCOLLECTOR");
    const int kVertexLMRGBM = GetShaderTagID("VertexLMRGBM");

    bool someRemoved = false;
    // The index moves on only when a pass is kept, because erasing shifts the next pass into the
    // same place.
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        if (pass->IsSupported(sheet))
        {
            ++i;
            continue;
        }
        int lightMode = pass->GetTag(kLightModeTag);
        bool shadowPass = lightMode != -1 && (lightMode == kShadowCaster || lightMode == kShadowCollector);
        if (shadowPass)
        {
            // An unsupported shadow pass does not fail the subshader: it stays in the list and
            // only lowers the count.
            --m_ValidPassCount;
            ++i;
            continue;
        }
        // Without fixed function any other failing pass is dropped and the rest judged below. With
        // it, only a VertexLMRGBM pass may be dropped, and any other failure rejects the
        // subshader.
        if (!gGraphicsCaps.hasFixedFunction || lightMode == kVertexLMRGBM)
        {
            // Gives up this list's reference, and the pass survives if another subshader still
            // holds it.
            pass->Release();
            m_Passes.erase(m_Passes.begin() + i);
            --m_ValidPassCount;
            someRemoved = someRemoved || !gGraphicsCaps.hasFixedFunction;
            continue;
        }
        return false;
    }
    if (!someRemoved)
        return true;
    if (m_Passes.empty())
        return false;
    // After a removal the subshader is kept only for its shadows. A dropped FORWARDBASE beside a
    // working SHADOWCASTER passes, but one remaining colour pass rejects it, so that no object is
    // drawn with part of its passes.
    for (Pass* pass : m_Passes)
    {
        int lightMode = pass->GetTag(kLightModeTag);
        if (lightMode == -1 || (lightMode != kShadowCaster && lightMode != kShadowCollector))
            return false;
    }
    m_OnlyShadowPasses = true;
    return true;
}

// --- IntShader ---------------------------------------------------------------

IntShader::IntShader()
    : m_PathSubShader{-1, -1, -1, -1}, m_RenderQueue(2000), m_MaximumLOD(-1), m_IgnoreProjector(false),
      m_DefaultProperties(nullptr)
{
}

IntShader::~IntShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    // Subshaders are owned here and deleted outright, while their passes are only released.
    for (SubShader* subShader : m_SubShaders)
        ORREX_DELETE(subShader, kMemRenderer);
}

void IntShader::SetDefaultProperties(PropertySheet* sheet)
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

void IntShader::ResolveSubShaders()
{
    // The masks must be current before the search below tests them.
    for (SubShader* subShader : m_SubShaders)
        subShader->ResolvePathMask();

    // The global limit is read here and not followed afterwards, so a later change to it takes
    // effect only when this method runs again.
    int maximumLOD = m_MaximumLOD == -1 ? GetGlobalMaximumShaderLOD() : m_MaximumLOD;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        // The first match wins, so list order is priority; -1 means that the path has no
        // subshader.
        int chosen = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            if (m_SubShaders[i]->GetLOD() <= maximumLOD && (m_SubShaders[i]->GetRenderPathMask() & (1 << path)))
            {
                chosen = (int)i;
                break;
            }
        }
        // A path never uses a later subshader than an earlier path already
        // chose; the lightmapped path is exempt.
        if (path != kPathVertexLitLightmapped && chosen != -1)
        {
            // If subshader 0 serves only vertex-lit and subshader 1 only forward, vertex-lit takes
            // 0 and forward, finding 1, is set to -1. The lightmapped path is not limited itself,
            // but its choice still limits the forward and prepass paths.
            for (int earlier = 0; earlier < path; ++earlier)
            {
                if (m_PathSubShader[earlier] != -1 && m_PathSubShader[earlier] < chosen)
                {
                    chosen = -1;
                    break;
                }
            }
        }
        m_PathSubShader[path] = chosen;
    }
    ResolveRenderQueue();
}

void IntShader::ResolveRenderQueue()
{
    const int kQueueTag = GetShaderTagID("QUEUE");
    const int kIgnoreProjectorTag = GetShaderTagID("IGNOREPROJECTOR");
    const int kTrue = GetShaderTagID("true");
    // Back to the defaults first, so a repeated call keeps nothing from a subshader that is no
    // longer in front.
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    // Only the first subshader's tags count, even when a path has chosen a later one.
    const SubShader& first = *m_SubShaders[0];
    int queueValue = first.GetTag(kQueueTag);
    if (queueValue != -1)
    {
        std::string text = GetShaderTagName(queueValue);
        int queue = 2000;
        // An unknown queue name is logged and leaves the default of 2000.
        if (ParseQueue(ToUpper(text), &queue))
            m_RenderQueue = queue;
        else
            ErrorString("Undefined Queue: '" + text + "'");
    }
    int ignoreProjector = first.GetTag(kIgnoreProjectorTag);
    m_IgnoreProjector = ignoreProjector != -1 && ignoreProjector == kTrue;
}

void IntShader::SetMaximumLOD(int lod)
{
    // An unchanged value skips the work, so setting -1 again does not pick up a new global limit.
    if (lod == m_MaximumLOD)
        return;
    m_MaximumLOD = lod;
    ResolveSubShaders();
}

PropertySheet* IntShader::MakePropertySheet() const
{
    // A shader without defaults still yields an empty sheet, so the caller owns a new object
    // either way.
    if (m_DefaultProperties == nullptr)
        return ORREX_NEW(PropertySheet, kMemRenderer)();
    return ORREX_NEW(PropertySheet, kMemRenderer)(*m_DefaultProperties);
}

const std::string* IntShader::FindDependency(const std::string& name) const
{
    for (const Dependency& dependency : m_Dependencies)
    {
        if (dependency.first == name)
            return &dependency.second;
    }
    return nullptr;
}

void IntShader::ResolveFallback()
{
    if (m_FallbackName.empty())
        return;
    int instanceID = 0;
    // Kept as a copy and put back after the lookup, so that the messages and later work still name
    // this shader.
    const std::string ownName = GetCurrentShaderName();
    IntShader* fallback = FindShaderByName(m_FallbackName, &instanceID);
    SetCurrentShaderName(ownName);
    // Falling back to itself is refused, as the loop below would append to the list it is walking.
    if (fallback == nullptr || fallback == this)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", ownName.c_str(), m_FallbackName.c_str());
        return;
    }
    // Appended at the end, so the shader's own subshaders keep priority in ResolveSubShaders.
    for (const SubShader* subShader : fallback->m_SubShaders)
        m_SubShaders.push_back(ORREX_NEW(SubShader, kMemRenderer)(*subShader));
    // An ID of zero means there is no instance to record.
    if (instanceID != 0)
        m_UsedShaders.push_back(instanceID);
}

void IntShader::ResolveDependencies()
{
    const std::string ownName = GetCurrentShaderName();
    for (const Dependency& dependency : m_Dependencies)
    {
        int instanceID = 0;
        IntShader* found = FindShaderByName(dependency.second, &instanceID);
        SetCurrentShaderName(ownName);
        if (found != nullptr)
        {
            if (instanceID != 0)
                m_UsedShaders.push_back(instanceID);
        }
        else
        {
            // A missing dependency is only reported, and the shader goes on loading.
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", ownName.c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
        }
    }
    // Walks backwards so that erasing an entry does not shift those still to be tested.
    for (int i = (int)m_SubShaders.size() - 1; i >= 0; --i)
    {
        if (!m_SubShaders[i]->IsSupported(m_DefaultProperties))
        {
            ORREX_DELETE(m_SubShaders[i], kMemRenderer);
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
    }
    // Runs after the drop so that masks cover only the passes that remain. GetChannels also fills
    // each pass's channel assignment here, ready for ApplyPass.
    for (SubShader* subShader : m_SubShaders)
    {
        uint32_t mask = 0;
        for (int p = 0; p < subShader->GetTotalPassCount(); ++p)
            mask |= subShader->GetPass(p)->GetChannels(m_DefaultProperties);
        subShader->SetChannelMask(mask);
    }
}

int IntShader::GetTag(int tagID, bool currentOnly) const
{
    // The minimum keeps a shader without subshaders from being indexed.
    size_t count = currentOnly ? std::min<size_t>(1, m_SubShaders.size()) : m_SubShaders.size();
    for (size_t i = 0; i < count; ++i)
    {
        int value = m_SubShaders[i]->GetTag(tagID);
        if (value != -1)
            return value;
    }
    return -1;
}

int IntShader::FindSubShaderWithTag(int tagID, int valueID) const
{
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
    {
        // A missing tag reads as -1, so asking for -1 finds the first subshader without the tag.
        if (m_SubShaders[i]->GetTag(tagID) == valueID)
            return (int)i;
    }
    return -1;
}
} // namespace ShaderLang
