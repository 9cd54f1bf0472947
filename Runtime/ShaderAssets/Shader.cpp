/*
 * Turns shader text into an IntShader, the parsed program that passes are applied from, and keeps
 * materials in step with it. m_Shader is either a program this Shader owns, the one error shader
 * that all of them share, or null while a parse is pending. Each Parse must be followed by
 * FindShadowPasses, because the shadow pass pointers lead into the parsed program. Parsing can
 * call back into FindShaderForParser, which may parse another shader in the middle of the first.
 * Materials using a shader hang in its m_Materials list, through which queue changes and cache
 * releases reach them.
 */
#include "Runtime/ShaderAssets/Shader.h"

#include "External/shaderlang/IntShader.h"
#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderBuilder.h"
#include "External/shaderlang/ShaderLang.h"
#include "External/shaderlang/ShaderLookup.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <vector>

IMPLEMENT_CLASS_WITH_CALLBACKS(Shader, nullptr, &Shader::Cleanup)
IMPLEMENT_CLASS(CGProgram)

namespace
{
// Draws everything magenta with culling off.
const char kErrorShaderText[] = "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull "
                                "Off SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}";

// Shared by pointer and owned here, not by the shaders that point to it; comparing m_Shader with
// it tells whether a parse failed.
ShaderLang::IntShader* g_ErrorShader = nullptr;
Shader* g_DefaultShader = nullptr;

// Without a device the OpenGL ES 2.0 kind is returned, so text can be parsed before a device
// exists.
int GetRendererKind()
{
    GfxDevice* device = GetGfxDevicePtr();
    return device != nullptr ? device->GetRenderer() : kGfxRendererOpenGLES20;
}

void DeleteParseTree(ShaderLang::ParserShader* tree)
{
    if (tree != nullptr)
        ORREX_DELETE(tree, kMemRenderer);
}

// Called by property sheets when they change, once InstallShaderRuntimeLinks has registered it.
void MarkMaterialChanged(Orrex::Material& material)
{
    material.SetChanged();
}

TextureID DefaultTextureForDimension(int dimension)
{
    Texture* texture = GetDefaultTextureForDimension(dimension);
    return texture != nullptr ? texture->GetTextureID() : ShaderLang::TexEnv::kNoTexture;
}

// Called by each Shader constructor, but only the first call builds anything. The language is
// initialised and the runtime links installed before the parse, which may already use both. The
// size passed leaves out the text's terminating zero.
void CreateErrorShader()
{
    if (g_ErrorShader != nullptr)
        return;
    InitShaderLang();
    InstallShaderRuntimeLinks();
    ShaderErrors errors;
    ShaderLang::ParserShader* tree = nullptr;
    g_ErrorShader = ShaderLang::ParseShaderSource(kErrorShaderText, sizeof(kErrorShaderText) - 1, &tree, errors,
                                                  GetRendererKind());
    DeleteParseTree(tree);
    if (errors.HasErrors())
        ErrorString("Default Shader has errors! Something is wrong.");
}

// The pointers are collected before the first visit, so a visit must not destroy other shaders.
// The visitor is a plain function pointer, so a lambda passed here cannot capture.
void ForEachLoadedShader(void (*visit)(Shader& shader))
{
    vector_labeled<Object*> shaders;
    Object::FindAllDerivedObjectPointers(ClassID::Shader, &shaders, true);
    for (Object* object : shaders)
        visit(*static_cast<Shader*>(object));
}

// Returns the first match, going through the subshaders in order and through all passes of each;
// null when none has the tag value.
ShaderLang::Pass* FindPassWithLightMode(ShaderLang::IntShader* shader, const char* lightMode)
{
    if (shader == nullptr)
        return nullptr;
    const int lightModeTag = GetShaderTagID("LIGHTMODE");
    const int value = GetShaderTagID(lightMode);
    for (int s = 0; s < shader->GetSubShaderCount(); ++s)
    {
        ShaderLang::SubShader& subShader = shader->GetSubShader(s);
        for (int p = 0; p < subShader.GetTotalPassCount(); ++p)
        {
            if (subShader.GetPass(p)->GetTag(lightModeTag) == value)
                return subShader.GetPass(p);
        }
    }
    return nullptr;
}
} // namespace

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_Shader(nullptr), m_ShadowCasterPass(nullptr), m_ShadowCollectorPass(nullptr),
      m_NeedsParse(false)
{
    // A new shader starts on the error shader, so it can be used before its text is parsed.
    CreateErrorShader();
    m_Shader = g_ErrorShader;
    // Off the main thread the lookup is left to PostLoad or to the first parse on demand.
    if (mode != kCreateObjectFromNonMainThread)
        FindShadowPasses();
}

Shader::~Shader()
{
    DeleteIntShader();
    if (!IsPersistent() && GetScriptMapperPtr() != nullptr)
        GetScriptMapperPtr()->RemoveShader(GetInstanceID());
    // The list nodes are members of the materials, so they are only unlinked here, not deleted.
    // Each removal changes the front, which ends the loop.
    while (!m_Materials.empty())
        m_Materials.front().RemoveFromList();
    if (g_DefaultShader == this)
        g_DefaultShader = nullptr;
}

void Shader::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Shader::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Shader::TransferTypeTree(TypeTreeTransfer& transfer)
{
    Transfer(transfer);
}

// Besides the stored fields, this shows the transfer the shaders that the parsed program refers
// to, which are known only after a parse. While a parse is pending only the stored fields are
// visited.
void Shader::TransferRemap(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
    if (m_Shader == nullptr)
        return;
    vector_labeled<int, kMemRenderer>& used = m_Shader->GetUsedShaders();
    std::vector<PPtr<Shader>> usedShaders;
    for (int instanceID : used)
        usedShaders.push_back(PPtr<Shader>(instanceID));
    transfer.Transfer(usedShaders, "usedScriptsPPtrHack");
    // IDs that the transfer changed go back into the parsed program's own list, index by index.
    for (size_t i = 0; i < usedShaders.size(); ++i)
        used[i] = usedShaders[i].GetInstanceID();
    if (!m_Shader->GetFallbackName().empty() && GetScriptMapperPtr() != nullptr)
    {
        // The fallback is looked up by name each time, so the pointer is a temporary and a change
        // to it is not stored.
        PPtr<Shader> fallback(DynamicObjectCast<Shader>(GetScriptMapperPtr()->FindShader(m_Shader->GetFallbackName())));
        transfer.Transfer(fallback, "m_Fallback");
    }
}

void Shader::PostLoad(int mode)
{
    TextAsset::PostLoad(mode);
    Parse(GetScript());
    FindShadowPasses();
}

// Puts off the parse: the null program and the flag make SetPass or a lookup by name parse on
// first use. Until then the getters give their answers for null, such as queue 2000 and pass count
// 0.
void Shader::PostLoadThreaded()
{
    if (m_Shader == g_ErrorShader)
    {
        m_Shader = nullptr;
        m_NeedsParse = true;
    }
}

bool Shader::SetScript(const std::string& text)
{
    SetScriptText(text, false);
    Parse(GetScript());
    FindShadowPasses();
    return m_Shader != g_ErrorShader;
}

// The error shader is shared and must survive, so only an owned program is deleted. The shadow
// pass pointers are not cleared here; callers that keep the object alive have to do it.
void Shader::DeleteIntShader()
{
    if (m_Shader != nullptr && m_Shader != g_ErrorShader)
        ORREX_DELETE(m_Shader, kMemRenderer);
    m_Shader = nullptr;
}

void Shader::Parse(const std::string& text)
{
    // Cleared before parsing, so a shader that refers to itself does not start its own parse
    // again.
    m_NeedsParse = false;
    DeleteIntShader();
    // A fallback or UsePass lookup of this shader during the parse finds
    // the error shader, never the one just deleted.
    m_Shader = g_ErrorShader;
    // These pointed into the program just deleted.
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;

    ShaderErrors errors;
    ShaderLang::ParserShader* tree = nullptr;
    ShaderLang::IntShader* result =
        ShaderLang::ParseShaderSource(text.data(), text.size(), &tree, errors, GetRendererKind());
    DeleteParseTree(tree);
    // The parser keeps the name in a global that the next parse overwrites, so it is copied at
    // once, even when the parse gave no result.
    m_ShaderName = ShaderLang::GetCurrentShaderName();

    if (result == nullptr)
    {
        ConsolePrintf("Unsupported: %s\n", m_ShaderName.c_str());
        m_Shader = g_ErrorShader;
        return;
    }
    // Without fixed-function hardware, a first subshader with nothing but shadow passes would draw
    // nothing visible. The error shader's magenta pass is put in front so that the object shows
    // up.
    if (!gGraphicsCaps.hasFixedFunction && result->GetSubShaderCount() > 0 &&
        result->GetSubShader(0).HasOnlyShadowPasses() && g_ErrorShader != nullptr &&
        g_ErrorShader->GetSubShaderCount() > 0)
    {
        ConsolePrintf("Unsupported: %s\n", m_ShaderName.c_str());
        result->GetSubShader(0).InsertPassAtFront(g_ErrorShader->GetSubShader(0).GetPass(0));
    }
    // A program without subshaders is reported, deleted and replaced by the error shader, so
    // m_Shader is not left on something that cannot draw.
    if (result->GetSubShaderCount() == 0)
    {
        std::string message = FormatString("No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        if (message.size() > 255)
            message.resize(255);
        ErrorStringWithInstanceID(message, GetInstanceID());
        ORREX_DELETE(result, kMemRenderer);
        result = g_ErrorShader;
    }
    m_Shader = result;
}

void Shader::ParseIfNeeded()
{
    if (!m_NeedsParse)
        return;
    Parse(GetScript());
    FindShadowPasses();
}

void Shader::FindShadowPasses()
{
    if (m_Shader == nullptr)
        return;
    // Subshaders are resolved first because the two searches below walk them.
    m_Shader->ResolveSubShaders();
    m_ShadowCasterPass = FindPassWithLightMode(m_Shader, "SHADOWCASTER");
    m_ShadowCollectorPass = FindPassWithLightMode(m_Shader, "SHADOWCOLLECTOR");
}

// The pointer is valid only until the next parse assigns the name or the shader is destroyed.
const char* Shader::GetName() const
{
    return m_ShaderName.c_str();
}

bool Shader::IsSupported() const
{
    return m_Shader != g_ErrorShader;
}

// Created on first use and again after the old one was destroyed, since the destructor clears the
// global. The error shader is assigned after Reset, so the default shader ends up on it whatever
// Reset does.
Shader* Shader::GetDefault()
{
    if (g_DefaultShader == nullptr)
    {
        g_DefaultShader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        g_DefaultShader->Reset();
        g_DefaultShader->m_Shader = g_ErrorShader;
        g_DefaultShader->SetHideFlags(13);
    }
    return g_DefaultShader;
}

ShaderLang::IntShader* Shader::GetErrorShader()
{
    return g_ErrorShader;
}

// Takes the subshader before the pass, the reverse of Material::SetPass. An index outside the
// program gives null and applies nothing.
const ChannelAssigns* Shader::SetPass(int subShader, int pass, const ShaderLang::PropertySheet* sheet)
{
    ParseIfNeeded();
    if (m_Shader == nullptr || subShader < 0 || subShader >= m_Shader->GetSubShaderCount())
        return nullptr;
    ShaderLang::SubShader& target = m_Shader->GetSubShader(subShader);
    if (pass < 0 || pass >= target.GetTotalPassCount())
        return nullptr;
    return target.GetPass(pass)->ApplyPass(sheet);
}

ShaderLang::PropertySheet* Shader::MakePropertySheet() const
{
    // Does not start a pending parse; until that has run, the sheet is made from the error shader.
    ShaderLang::IntShader* shader = m_Shader != nullptr ? m_Shader : g_ErrorShader;
    return shader->MakePropertySheet();
}

int Shader::FindSubShaderWithTag(int tagID, int valueID) const
{
    return m_Shader != nullptr ? m_Shader->FindSubShaderWithTag(tagID, valueID) : -1;
}

int Shader::GetRenderQueue() const
{
    return m_Shader != nullptr ? m_Shader->GetRenderQueue() : 2000;
}

int Shader::GetPassCount() const
{
    // Only the first subshader is counted, and only its valid passes, while SetPass checks its
    // index against the total count.
    if (m_Shader == nullptr || m_Shader->GetSubShaderCount() == 0)
        return 0;
    return m_Shader->GetSubShader(0).GetValidPassCount();
}

int Shader::GetMaximumLOD() const
{
    return m_Shader != nullptr ? m_Shader->GetMaximumLOD() : -1;
}

void Shader::SetMaximumLOD(int lod)
{
    if (m_Shader == nullptr || m_Shader->GetMaximumLOD() == lod)
        return;
    m_Shader->SetMaximumLOD(lod);
    // Another LOD can bring another render queue, so the materials are told right away.
    UpdateMaterialQueues();
}

// Needs a non-null m_Shader, which both callers check first. Materials whose queue was set by
// script keep it.
void Shader::UpdateMaterialQueues()
{
    for (List<Orrex::Material>::iterator it = m_Materials.begin(); it != m_Materials.end(); ++it)
        it->GetData()->FollowShaderQueue(m_Shader->GetRenderQueue());
}

int Shader::GetGlobalMaximumLOD()
{
    return GetGlobalMaximumShaderLOD();
}

void Shader::SetGlobalMaximumLOD(int lod)
{
    if (lod == GetGlobalMaximumShaderLOD())
        return;
    SetGlobalMaximumShaderLOD(lod);
    ForEachLoadedShader([](Shader& shader) {
        if (shader.m_Shader == nullptr)
            return;
        shader.m_Shader->ResolveSubShaders();
        shader.UpdateMaterialQueues();
    });
}

// Works in two rounds. The first releases the materials' derived caches and deletes every owned
// program; the second parses. With all old programs gone and flagged, a parse that looks up
// another shader by name gets that one parsed anew instead of an outdated program.
void Shader::ReparseAll()
{
    ForEachLoadedShader([](Shader& shader) {
        for (List<Orrex::Material>::iterator it = shader.m_Materials.begin(); it != shader.m_Materials.end(); ++it)
            it->GetData()->ClearDerivedCaches();
        if (shader.m_Shader != g_ErrorShader)
        {
            shader.DeleteIntShader();
            shader.m_ShadowCasterPass = nullptr;
            shader.m_ShadowCollectorPass = nullptr;
            shader.m_NeedsParse = true;
        }
    });
    ForEachLoadedShader([](Shader& shader) {
        // The default shader has no text to parse and stays on the error shader.
        if (&shader == g_DefaultShader)
            return;
        shader.Parse(shader.GetScript());
        shader.FindShadowPasses();
    });
}

void Shader::Cleanup()
{
    // Shaders still alive must not keep the error shader after it is gone.
    ForEachLoadedShader([](Shader& shader) {
        if (shader.m_Shader == g_ErrorShader)
            shader.m_Shader = nullptr;
    });
    if (g_ErrorShader != nullptr)
        ORREX_DELETE(g_ErrorShader, kMemRenderer);
    g_ErrorShader = nullptr;
    // The lookup is removed before the language shuts down, so the parser can no longer call back
    // into the shaders.
    ShaderLang::SetShaderByNameLookup(nullptr);
    CleanupShaderLang();
}

// Hands the shader language three callbacks: finding shaders by name, marking a sheet's material
// as changed, and supplying default textures. It has to run before the first parse.
void InstallShaderRuntimeLinks()
{
    ShaderLang::SetShaderByNameLookup(&FindShaderForParser);
    ShaderLang::PropertySheet::SetOwnerChangedNotice(&MarkMaterialChanged);
    ShaderLang::TexEnv::SetDefaultTextureSource(&DefaultTextureForDimension);
}

// Resolves a name met during a parse. The ID is optional and is 0 when no shader is found. The
// program returned still belongs to its Shader and can be the error shader, for instance when that
// shader is itself being parsed.
ShaderLang::IntShader* FindShaderForParser(const std::string& name, int* instanceID)
{
    if (instanceID != nullptr)
        *instanceID = 0;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? DynamicObjectCast<Shader>(mapper->FindShader(name)) : nullptr;
    if (shader == nullptr)
        return nullptr;
    if (shader->NeedsParse())
    {
        // A nested parse overwrites the global current name, which the outer Parse reads
        // afterwards. If A falls back to B, A would otherwise end up with B's name.
        const std::string current = ShaderLang::GetCurrentShaderName();
        shader->ParseIfNeeded();
        ShaderLang::SetCurrentShaderName(current);
    }
    if (instanceID != nullptr)
        *instanceID = shader->GetInstanceID();
    return shader->GetIntShader();
}

// Adds nothing to TextAsset in its constructor or destructor; it just holds text under a class of
// its own.
CGProgram::CGProgram(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode)
{
}

CGProgram::~CGProgram()
{
}
