#pragma once
// Shader (class 48): a text asset whose text is shader-language source,
// parsed into its runtime shader. A text that does not parse, or leaves no
// subshader the device can run, draws with the shared error shader
// (magenta, culling off). Main thread only, except the threaded post-load
// step.

#include "Runtime/TextAssets/TextAsset.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <string>

class ChannelAssigns;
namespace Orrex
{
class Material;
}
namespace ShaderLang
{
class IntShader;
class Pass;
class PropertySheet;
} // namespace ShaderLang

class Shader : public TextAsset
{
public:
    DECLARE_OBJECT_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE()

    // The first shader made starts the shader runtime and parses the shared
    // error shader.
    Shader(MemLabelId label, ObjectCreationMode mode);

    // Parses the text.
    void PostLoad(int mode) override;
    // Loading thread: a shader still on the error shader waits for its
    // parse on the main thread.
    void PostLoadThreaded() override;
    // Assigns and parses; false when the result is the error shader.
    bool SetScript(const std::string& text) override;
    // The name the text declares (Shader "Name"); both accessors give it.
    const std::string& GetDeclaredName() const override { return m_ShaderName; }
    const char* GetName() const override;

    // One object, made on first call (hide flags 13), drawing with the
    // error shader; materials without a shader use it.
    static Shader* GetDefault();
    // The runtime shader every unusable text falls back to.
    static ShaderLang::IntShader* GetErrorShader();

    // Builds the runtime shader from the text; callers run FindShadowPasses
    // after it.
    void Parse(const std::string& text);
    // Resolves the subshaders and finds the first shadow caster and
    // collector passes.
    void FindShadowPasses();
    // Parses now when the shader waits for its parse.
    void ParseIfNeeded();

    bool IsSupported() const;
    bool NeedsParse() const { return m_NeedsParse; }
    // Null only while the shader waits for its parse.
    ShaderLang::IntShader* GetIntShader() const { return m_Shader; }
    ShaderLang::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    ShaderLang::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }

    // Applies one pass with the sheet; the channels to draw with, or null.
    const ChannelAssigns* SetPass(int subShader, int pass, const ShaderLang::PropertySheet* sheet);
    // A copy of the declared defaults; the caller owns it.
    ShaderLang::PropertySheet* MakePropertySheet() const;
    int FindSubShaderWithTag(int tagID, int valueID) const;
    int GetRenderQueue() const;
    // Passes of the first subshader that scripts see.
    int GetPassCount() const;

    // -1 follows the global maximum.
    int GetMaximumLOD() const;
    void SetMaximumLOD(int lod);
    static int GetGlobalMaximumLOD();
    // Every loaded shader resolves its subshaders again; materials that
    // follow their shader's queue take the new one.
    static void SetGlobalMaximumLOD(int lod);

    // The materials whose m_Shader is this shader.
    List<Orrex::Material>& GetMaterials() { return m_Materials; }

    // Every loaded shader parses its text again; their materials drop their
    // derived caches.
    static void ReparseAll();
    // Engine shutdown: frees the error shader and the shader runtime.
    static void Cleanup();

protected:
    ~Shader() override;

private:
    void DeleteIntShader();
    void UpdateMaterialQueues();

    ShaderLang::IntShader* m_Shader;
    ShaderLang::Pass* m_ShadowCasterPass;
    ShaderLang::Pass* m_ShadowCollectorPass;
    List<Orrex::Material> m_Materials;
    std::string m_ShaderName;
    bool m_NeedsParse;
};

// CGProgram (class 109): a text asset with two unsaved strings; its name
// accessor gives the second.
class CGProgram : public TextAsset
{
public:
    DECLARE_OBJECT_CLASS(CGProgram, TextAsset)

    CGProgram(MemLabelId label, ObjectCreationMode mode);
    const std::string& GetDeclaredName() const override { return m_Name; }

protected:
    ~CGProgram() override;

private:
    std::string m_Source;
    std::string m_Name;
};

// The shader runtime's lookup of another shader (fallbacks, dependencies,
// UsePass): the shader the script mapper finds under the name, parsed first
// when it waits for its parse, with the parser's current shader name kept
// across that parse. Its runtime shader, and its instance ID (0 when none).
ShaderLang::IntShader* FindShaderForParser(const std::string& name, int* instanceID);
// Installs that lookup in the shader runtime, the notice that marks a
// material changed when a texture it shows changes its UV scale or mip bias,
// and the built-in default textures of unassigned texture properties. The
// first shader made runs it.
void InstallShaderRuntimeLinks();

// Stored as a text asset; the remap pass also visits the fallback and
// dependency shaders, so that they load with this one.
template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
