#pragma once
// The runtime form of a parsed shader: an ordered list of subshaders, each an
// ordered list of passes, the declared property defaults, the render queue
// and the fallback. Passes are reference counted because fallback copies and
// UsePass share them between subshaders and shaders. Main thread only.

#include "Runtime/Shaders/ParserState.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/TextureStage.h"

#include <cstdint>
#include <string>
#include <utility>

struct TextureCombiners;

namespace ShaderLang
{
class PropertySheet;
class TexEnv;

// Light modes of a pass's LightMode tag, the high 16 bits of its pass type.
enum PassLightMode
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassPrepassBase = 6,
    kPassPrepassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kPassLightModeCount = 10,
};

// Render paths a subshader is chosen for.
enum RenderPath
{
    kPathVertexLit = 0,
    kPathVertexLitLightmapped = 1,
    kPathForward = 2,
    kPathPrepass = 3,
    kRenderPathCount = 4,
};

// "ALWAYS", "VERTEX", ... "SHADOWCOLLECTOR".
const char* GetPassLightModeName(int lightMode);

class Pass
{
public:
    enum Kind
    {
        kNormal = 0,
        kUsePlaceholder = 1,
        kGrab = 2,
    };

    explicit Pass(Kind kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // Only Release deletes a pass.
    ~Pass();

    void AddRef() { ++m_RefCount; }
    // Deletes the pass, its combiners and its state with the last reference.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // The light-mode index from the LightMode tag (or the lighting switch
    // without one); also stores it in the pass type and options word.
    int GetPassType();
    uint32_t GetPassTypeAndOptions() const { return m_PassTypeAndOptions; }
    // The mesh channels the pass needs when it has no vertex program; fills
    // the pass's channel assignment on the first call.
    uint32_t GetChannels(const PropertySheet* sheet);
    // Makes the device's texture combiners on the first call.
    bool IsSupported(const PropertySheet* sheet);
    // Hands the pass to the device; the channel assignment to draw with, or
    // null for grab passes and placeholders.
    const ChannelAssigns* ApplyPass(const PropertySheet* sheet);
    // The environment a texture stage shows, with the stage's matrix
    // property given to it when the stage names one.
    TexEnv* ResolveStageTexEnv(int stage, const PropertySheet* sheet) const;

    Kind GetKind() const { return m_Kind; }
    PassState& GetState() { return m_State; }
    const PassState& GetState() const { return m_State; }
    ChannelAssigns& GetChannelAssigns() { return m_Channels; }
    uint32_t& ExtraChannelMask() { return m_ExtraChannels; }
    vector_labeled<TextureStage, kMemRenderer>& GetStages() { return m_Stages; }
    const vector_labeled<TextureStage, kMemRenderer>& GetStages() const { return m_Stages; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    // The tag's value ID, -1 when the pass has no such tag.
    int GetTag(int tagID) const;
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    // -1 for the shared "_GrabTexture".
    FastPropertyName GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(FastPropertyName name) { m_GrabTextureName = name; }
    TextureCombiners* GetCombiners() const { return m_Combiners; }
    // The property IDs this pass reads: its render state's and stages'
    // parameters, then the uniforms and textures its program variants
    // recorded when they linked. Filled when the pass is built.
    UsedPropertyList& GetUsedProperties() { return m_UsedProperties; }
    const UsedPropertyList& GetUsedProperties() const { return m_UsedProperties; }
    bool UsesProperty(FastPropertyName name) const;

private:
    void BuildFixedFunctionChannels(const PropertySheet* sheet);
    void ApplyGrabPass();

    int m_RefCount;
    PassState m_State;
    ChannelAssigns m_Channels;
    uint32_t m_ExtraChannels;
    Kind m_Kind;
    vector_labeled<TextureStage, kMemRenderer> m_Stages;
    TextureCombiners* m_Combiners;
    uint32_t m_PassTypeAndOptions;
    ShaderTagMap m_Tags;
    std::string m_Name;
    FastPropertyName m_GrabTextureName;
    UsedPropertyList m_UsedProperties;
};

class SubShader
{
public:
    SubShader() = default;
    // For a fallback: the passes with a new reference each, the visible
    // count, the tags, the channel mask and the LOD; masks and flags clear.
    SubShader(const SubShader& other);
    SubShader& operator=(const SubShader&) = delete;
    // Releases the passes.
    ~SubShader();

    // Appends with the caller's reference.
    void AddPass(Pass* pass);
    // In front, with a new reference; counted.
    void InsertPassAtFront(Pass* pass);
    // Appends every pass whose name equals the name to target, each with a
    // new reference, counting them there; returns how many.
    int CopyPassesNamed(const std::string& name, SubShader& target) const;
    // Drops unsupported passes as the device requires; false when the
    // subshader cannot run.
    bool IsSupported(const PropertySheet* sheet);

    int GetTotalPassCount() const { return (int)m_Passes.size(); }
    Pass* GetPass(int index) const { return m_Passes[index]; }
    // The passes scripts see (failing shadow passes are not counted).
    int GetValidPassCount() const { return m_ValidPassCount; }
    void SetValidPassCount(int count) { m_ValidPassCount = count; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    int GetTag(int tagID) const;
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    void SetChannelMask(uint32_t mask) { m_ChannelMask = mask; }
    // Bits 1 vertex-lit, 2 lightmapped vertex-lit, 4 forward, 8 prepass.
    int GetRenderPathMask() const { return m_RenderPathMask; }
    bool HasForwardAddPass() const { return m_HasForwardAdd; }
    bool HasForwardAddShadows() const { return m_ForwardAddShadows; }
    bool HasOnlyShadowPasses() const { return m_OnlyShadowPasses; }
    UsedPropertyList& GetUsedProperties() { return m_UsedProperties; }

    // Recomputes the path mask and forward-add flags from the passes.
    void ResolvePathMask();

private:
    vector_labeled<Pass*, kMemRenderer> m_Passes;
    int m_ValidPassCount = 0;
    ShaderTagMap m_Tags;
    uint32_t m_ChannelMask = 0;
    int m_LOD = 0;
    int m_RenderPathMask = 0;
    bool m_HasForwardAdd = false;
    bool m_ForwardAddShadows = false;
    bool m_OnlyShadowPasses = false;
    UsedPropertyList m_UsedProperties;
};

class IntShader
{
public:
    typedef std::pair<std::string, std::string> Dependency; // (name, shader name)

    IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;
    // Releases the default sheet and deletes the subshaders.
    ~IntShader();

    // The subshader of each render path under the LOD limit, the render
    // queue from the Queue tag and the IgnoreProjector flag.
    void ResolveSubShaders();
    // -1 follows the global maximum LOD.
    void SetMaximumLOD(int lod);
    int GetMaximumLOD() const { return m_MaximumLOD; }
    // A copy of the declared defaults; the caller owns it.
    PropertySheet* MakePropertySheet() const;
    const std::string* FindDependency(const std::string& name) const;
    // Appends copies of the fallback shader's subshaders.
    void ResolveFallback();
    // Finds the dependency shaders, drops subshaders the device cannot run
    // and gathers each remaining subshader's channel mask.
    void ResolveDependencies();
    // The value ID of the tag in the first subshader (currentOnly) or the
    // first subshader that has it; -1 when none.
    int GetTag(int tagID, bool currentOnly) const;
    int FindSubShaderWithTag(int tagID, int valueID) const;

    int GetSubShaderCount() const { return (int)m_SubShaders.size(); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[index]; }
    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    int GetPathSubShader(int path) const { return m_PathSubShader[path]; }
    int GetRenderQueue() const { return m_RenderQueue; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    // Takes the caller's reference.
    void SetDefaultProperties(PropertySheet* sheet);
    const std::string& GetFallbackName() const { return m_FallbackName; }
    void SetFallbackName(const std::string& name) { m_FallbackName = name; }
    vector_labeled<Dependency, kMemRenderer>& GetDependencies() { return m_Dependencies; }
    // Instance IDs of the fallback and dependency shaders found.
    vector_labeled<int, kMemRenderer>& GetUsedShaders() { return m_UsedShaders; }
    const vector_labeled<int, kMemRenderer>& GetUsedShaders() const { return m_UsedShaders; }

private:
    void ResolveRenderQueue();

    vector_labeled<SubShader*, kMemRenderer> m_SubShaders;
    int m_PathSubShader[kRenderPathCount];
    int m_RenderQueue;
    int m_MaximumLOD;
    bool m_IgnoreProjector;
    PropertySheet* m_DefaultProperties;
    std::string m_FallbackName;
    vector_labeled<Dependency, kMemRenderer> m_Dependencies;
    vector_labeled<int, kMemRenderer> m_UsedShaders;
};
} // namespace ShaderLang
