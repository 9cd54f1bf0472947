/*
 * Keeps a material's values in two forms: saved properties, with colours as they were set, and the
 * property sheet that is handed to the shader. BuildProperties lays the saved values over the
 * sheet the shader makes, takes over the shader's queue and joins the shader's list of materials;
 * GetProperties calls it when no sheet exists. Setters for floats, colours and textures write both
 * forms, while matrices and Lerp results live in the sheet alone. Changes raise m_Changed, and the
 * next SetPass then releases the caches derived from the old values.
 */
#include "Runtime/ShaderAssets/Material.h"

#include "External/shaderlang/IntShader.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/ProceduralMaterial.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>

using Orrex::Material;
IMPLEMENT_CLASS(Material)
IMPLEMENT_OBJECT_SERIALIZE(Material)

float MaterialGammaToLinear(float value)
{
    // The sRGB curve, straight near zero and a power above it: 0.5 gives (0.555 / 1.055)^2.4,
    // about 0.214.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    // From 1 upwards a plain power is used. Both formulas give 1 at 1, so the curve has no jump
    // there; 2 gives about 5.28.
    return std::pow(value, 2.4f);
}

float MaterialLinearToGamma(float value)
{
    // Negative input is cut to 0 here, whereas MaterialGammaToLinear lets it through its straight
    // part.
    if (value <= 0.0f)
        return 0.0f;
    // This limit is the other function's seen from the linear side: 0.04045 / 12.92 is about
    // 0.0031308.
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value <= 1.0f)
        return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    return std::pow(value, 1.0f / 2.4f);
}

namespace
{
Material* g_SharedPlainMaterial = nullptr;

// Runs update on the saved entry of the name; setters never add one.
template<class Map, class Update>
void UpdateSaved(Map& map, FastPropertyName name, Update update)
{
    typename Map::iterator it = map.find(name);
    // A name without an entry is passed over. A setter's value for it then lives in the sheet
    // alone and is gone when the sheet is rebuilt.
    if (it != map.end())
        update(it->second);
}

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Whether a vector of the sheet is the "_ST" or "_TexelSize" companion of
// one of its texture properties.
bool IsTextureCompanion(const ShaderLang::PropertySheet& sheet, FastPropertyName name)
{
    // Compares by text, so with a texture "_MainTex" the vector "_MainTex_ST" counts as a
    // companion and "_Color" does not.
    for (const auto& texture : sheet.GetTextures())
    {
        const std::string base = texture.first.GetName();
        const std::string text = name.GetName();
        if (text == base + "_ST" || text == base + "_TexelSize")
            return true;
    }
    return false;
}
} // namespace

namespace Orrex
{
Material::Material(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Properties(nullptr), m_Changed(false), m_DerivedCache(nullptr), m_RenderQueue(2000),
      m_OwnerRenderer(0), m_ShaderUser(this)
{
}

Material::~Material()
{
    DropProperties();
    ClearDerivedCaches();
    // The list entry refers back to this object, so it must be out of the shader's list before the
    // object is gone.
    LeaveShaderList();
    // Without this, GetSharedPlainMaterial would go on returning the deleted object; with it, the
    // next call makes a new one.
    if (g_SharedPlainMaterial == this)
        g_SharedPlainMaterial = nullptr;
}

void Material::PostLoad(int mode)
{
    NamedObject::PostLoad(mode);
    // Loading may have brought another shader or other values, so the sheet is dropped and the
    // shader's list left. The next GetProperties builds a fresh sheet and joins the list again.
    DropProperties();
    m_Changed = true;
    LeaveShaderList();
}

void Material::Reset()
{
    NamedObject::Reset();
    DropProperties();
    // FillSavedPropertiesFromShader inserts missing names and leaves existing ones, so the old
    // values must go first for the defaults to take their place.
    m_SavedProperties.Clear();
    FillSavedPropertiesFromShader(*GetShader());
    BuildProperties();
}

int Material::GetObjectMemorySize() const
{
    int size = (int)sizeof(Material);
    if (m_Properties != nullptr)
        size += m_Properties->GetMemorySize();
    return size;
}

void Material::DropProperties()
{
    if (m_Properties != nullptr)
        m_Properties->Release();
    // A null field is what tells GetProperties to build a new sheet, and it keeps a second drop
    // from releasing the same reference twice.
    m_Properties = nullptr;
}

// --- Creation ----------------------------------------------------------------

Material* Material::NewMaterial(int hideFlags)
{
    Material* material =
        static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    // With no shader set yet, Reset works from the default shader and builds a sheet. PostLoad
    // drops that sheet again, so the caller gets a material without one and can set the shader
    // before building.
    material->Reset();
    material->PostLoad(4);
    material->SetHideFlags(hideFlags);
    return material;
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = NewMaterial(hideFlags);
    material->SetName(shader.GetName());
    // The field can be set directly, without SetShader, because NewMaterial leaves the material in
    // no shader's list; BuildProperties joins the new one.
    material->m_Shader = &shader;
    material->FillSavedPropertiesFromShader(shader);
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = NewMaterial(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->AddSavedPropertiesFrom(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::CreateFromShaderText(const std::string& text, int hideFlags)
{
    // Each call makes a Shader object of its own. The material refers to it, but its destructor
    // does not destroy it.
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    shader->SetScript(text);
    shader->PostLoad(4);
    return CreateMaterial(*shader, hideFlags);
}

Material* Material::GetSharedPlainMaterial()
{
    if (g_SharedPlainMaterial == nullptr)
        g_SharedPlainMaterial = NewMaterial(13);
    return g_SharedPlainMaterial;
}

Material* Material::GetInstantiatedMaterial(Material* material, int renderer, bool quiet)
{
    if (material == nullptr)
    {
        material = GetBuiltinResource<Material>("Default-Diffuse.mat");
        if (material == nullptr)
            return nullptr;
    }
    // The owner's ID makes repeated calls cheap: the first call for a renderer makes the instance,
    // and passing that instance in again returns it. An instance owned by another renderer is
    // copied like a shared material.
    if (material->m_OwnerRenderer == renderer)
        return material;
    if (!quiet && !IsPlaying())
        ErrorStringWithInstanceID("Instantiating material due to calling renderer.material during edit mode. This "
                                  "will leak materials into the scene. You most likely want to use "
                                  "renderer.sharedMaterial instead.",
                                  renderer);
    // A procedural source keeps its generator fields in the instance.
    Material* instance =
        material->GetClassID() == ClassID::ProceduralMaterial
            ? ProceduralMaterial::Clone(static_cast<const ProceduralMaterial&>(*material))
            : static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    // The suffix is added to whatever name the source has, so copying "Rock (Instance)" for a
    // second renderer gives "Rock (Instance) (Instance)".
    instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_OwnerRenderer = renderer;
    // Copying the sheet carries over what the saved properties lack, such as matrices. If the
    // source has no sheet, the instance builds its own on first use.
    if (material->m_Properties != nullptr)
    {
        instance->m_Properties = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)(*material->m_Properties);
        instance->m_Properties->SetOwner(instance);
    }
    // Copied whole, with the custom bit, so a queue chosen for the source stays fixed in the
    // instance too.
    instance->m_RenderQueue = material->m_RenderQueue;
    instance->m_SavedProperties = material->m_SavedProperties;
    // BuildProperties normally joins the list, but a copied sheet never goes through it, so it is
    // done here.
    instance->JoinShaderList();
    return instance;
}

// --- Shader and passes ---------------------------------------------------------

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader.Dereference();
    return shader != nullptr ? shader : Shader::GetDefault();
}

void Material::JoinShaderList()
{
    // Looks at the reference itself and not at GetShader, so a material that merely falls back to
    // the default shader is not entered in that shader's list.
    Shader* shader = m_Shader.Dereference();
    if (shader != nullptr)
        shader->GetMaterials().push_back(m_ShaderUser);
}

void Material::SetShader(Shader* shader)
{
    LeaveShaderList();
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        FollowShaderQueue(Shader::GetDefault()->GetRenderQueue());
        return;
    }
    m_Shader = shader;
    // Only names not saved yet take the new shader's defaults. A "_Color" set to red under the old
    // shader stays red if the new one has "_Color" too.
    FillSavedPropertiesFromShader(*shader);
    BuildProperties();
    // BuildProperties does not raise m_Changed, so what was derived under the old shader has to be
    // released here.
    ClearDerivedCaches();
}

int Material::GetPassCount() const
{
    return GetShader()->GetPassCount();
}

const ChannelAssigns* Material::SetPass(int pass, int subShader)
{
    // Setters just raise the flag. The caches are released once here, however many values changed
    // since the last pass.
    if (m_Changed)
    {
        ClearDerivedCaches();
        m_Changed = false;
    }
    return GetShader()->SetPass(subShader, pass, &GetProperties());
}

const ChannelAssigns* Material::SetPassWithShader(int pass, Shader* shader, int subShader)
{
    // Null or the material's own shader takes the usual path through SetPass. Another shader is
    // given this material's sheet, and m_Changed stays as it is for the next SetPass.
    if (shader == nullptr || shader == GetShader())
        return SetPass(pass, subShader);
    return shader->SetPass(subShader, pass, &GetProperties());
}

std::string Material::GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const
{
    ShaderLang::IntShader* shader = GetShader()->GetIntShader();
    if (shader == nullptr)
        return defaultValue;
    int value = shader->GetTag(GetShaderTagID(tag), currentSubShaderOnly);
    // A value of -1 means the shader has no such tag, so the caller's default is returned.
    return value != -1 ? GetShaderTagName(value) : defaultValue;
}

std::string Material::GetDependency(const std::string& name) const
{
    ShaderLang::IntShader* shader = GetShader()->GetIntShader();
    // An empty string covers both a shader without an IntShader and a dependency that is not
    // found.
    const std::string* found = shader != nullptr ? shader->FindDependency(name) : nullptr;
    return found != nullptr ? *found : std::string();
}

// --- Render queue ------------------------------------------------------------

int Material::GetRenderQueue()
{
    // Building the sheet is also what takes over the shader's queue. Without this call, a material
    // whose sheet is not built yet could still report the constructor's 2000.
    GetProperties();
    return m_RenderQueue & kQueueMask;
}

void Material::FollowShaderQueue(int queue)
{
    // A queue with the custom bit belongs to the material and survives a change of shader;
    // otherwise the shader's queue replaces it.
    if ((m_RenderQueue & kCustomQueueBit) == 0)
        m_RenderQueue = queue;
}

// --- The sheet -----------------------------------------------------------------

ShaderLang::PropertySheet& Material::GetProperties()
{
    // The returned reference lasts until the sheet is dropped or rebuilt, as in SetShader,
    // PostLoad, Reset or CopyPropertiesFromMaterial; fetch it again after those.
    if (m_Properties == nullptr)
        BuildProperties();
    return *m_Properties;
}

void Material::BuildProperties()
{
    DropProperties();
    Shader* shader = GetShader();
    FollowShaderQueue(shader->GetRenderQueue());
    // The field must be set before the vectors are filled: ToSheetColor asks m_Properties which
    // names are colours and, finding null, would pass every colour on unconverted.
    m_Properties = shader->MakePropertySheet();
    m_Properties->SetOwner(this);

    ShaderLang::PropertySheet& sheet = *m_Properties;
    // The sheet decides which names count. A saved value the shader has no property for is not
    // used here but stays saved, and applies again once a shader with that name is set.
    for (const auto& entry : sheet.GetFloats())
    {
        OrrexPropertySheet::Floats::const_iterator saved = m_SavedProperties.m_Floats.find(entry.first);
        if (saved != m_SavedProperties.m_Floats.end())
            sheet.SetFloat(entry.first, saved->second);
    }
    for (const auto& entry : sheet.GetVectors())
    {
        OrrexPropertySheet::Colors::const_iterator saved = m_SavedProperties.m_Colors.find(entry.first);
        if (saved == m_SavedProperties.m_Colors.end())
            continue;
        // Saved colours are kept unconverted, so each rebuild converts them afresh for the colour
        // space active at that moment.
        ColorRGBAf color = ToSheetColor(entry.first, saved->second);
        sheet.SetVector(entry.first, color.r, color.g, color.b, color.a);
    }
    // Collected first: setting a texture may add companion vectors.
    vector_labeled<FastPropertyName, kMemRenderer> textures;
    for (const auto& entry : sheet.GetTextures())
        textures.push_back(entry.first);
    for (FastPropertyName name : textures)
    {
        OrrexPropertySheet::TexEnvs::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
        // With no saved slot, the texture and placement that came with the shader's sheet stay.
        if (saved == m_SavedProperties.m_TexEnvs.end())
            continue;
        const OrrexTexEnv& slot = saved->second;
        sheet.SetTextureWithPlacement(name, slot.m_Texture.Dereference(), slot.m_Scale.x, slot.m_Scale.y,
                                      slot.m_Offset.x, slot.m_Offset.y, slot.m_Pivot.x, slot.m_Pivot.y,
                                      slot.m_Rotation);
    }
    JoinShaderList();
}

ColorRGBAf Material::ToSheetColor(FastPropertyName name, const ColorRGBAf& color) const
{
    // Only colour properties in linear space are converted; a plain vector keeps its numbers.
    // Alpha is never converted: (0.5, 0.5, 0.5, 0.5) becomes about (0.214, 0.214, 0.214, 0.5).
    if (!IsLinear() || m_Properties == nullptr || !m_Properties->IsColorProperty(name))
        return color;
    return ColorRGBAf(MaterialGammaToLinear(color.r), MaterialGammaToLinear(color.g), MaterialGammaToLinear(color.b),
                      color.a);
}

void Material::FillSavedPropertiesFromShader(Shader& shader)
{
    ShaderLang::PropertySheet* defaults = shader.GetIntShader() != nullptr ? shader.GetIntShader()->GetDefaultProperties()
                                                                           : nullptr;
    if (defaults == nullptr)
        return;
    // insert leaves an existing entry alone, so a value the material already has wins over the
    // shader's default.
    for (const auto& entry : defaults->GetFloats())
        m_SavedProperties.m_Floats.insert(std::make_pair(entry.first, entry.second));
    for (const auto& entry : defaults->GetVectors())
    {
        // A companion follows from its texture, whose scale and offset are saved in the texture
        // slot below; saving it as a colour as well would keep the same data twice.
        if (IsTextureCompanion(*defaults, entry.first))
            continue;
        const Vector4f& v = entry.second;
        m_SavedProperties.m_Colors.insert(std::make_pair(entry.first, ColorRGBAf(v.x, v.y, v.z, v.w)));
    }
    for (const auto& entry : defaults->GetTextures())
    {
        if (m_SavedProperties.m_TexEnvs.count(entry.first) != 0)
            continue;
        const Matrix4x4f& matrix = entry.second.texEnv->GetMatrix();
        OrrexTexEnv slot;
        // The scale stands on the matrix's diagonal and the offset in its fourth column. A default
        // tiled 2 by 3 and moved by 0.5 in x has 2 at (0, 0), 3 at (1, 1) and 0.5 at (0, 3).
        slot.m_Scale = Vector2f(matrix.Get(0, 0), matrix.Get(1, 1));
        slot.m_Offset = Vector2f(matrix.Get(0, 3), matrix.Get(1, 3));
        m_SavedProperties.m_TexEnvs.insert(std::make_pair(entry.first, slot));
    }
}

void Material::AddSavedPropertiesFrom(const OrrexPropertySheet& source)
{
    m_SavedProperties.m_TexEnvs.insert(source.m_TexEnvs.begin(), source.m_TexEnvs.end());
    m_SavedProperties.m_Floats.insert(source.m_Floats.begin(), source.m_Floats.end());
    m_SavedProperties.m_Colors.insert(source.m_Colors.begin(), source.m_Colors.end());
}

// --- Getters -------------------------------------------------------------------

bool Material::HasProperty(FastPropertyName name)
{
    return GetProperties().HasProperty(name);
}

float Material::GetFloat(FastPropertyName name)
{
    return GetProperties().GetFloat(name);
}

ColorRGBAf Material::GetColor(FastPropertyName name)
{
    ShaderLang::PropertySheet& sheet = GetProperties();
    // Colours are read from the sheet, so the result of a Lerp is seen here. An unknown name gives
    // zero in all four components.
    if (sheet.GetVectors().count(name) == 0)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4f v = sheet.GetVector(name);
    ColorRGBAf color(v.x, v.y, v.z, v.w);
    // Undoes ToSheetColor so that callers get back the colour they set, apart from rounding: a
    // stored 0.214 returns as about 0.5.
    if (IsLinear() && sheet.IsColorProperty(name))
        color = ColorRGBAf(MaterialLinearToGamma(color.r), MaterialLinearToGamma(color.g),
                           MaterialLinearToGamma(color.b), color.a);
    return color;
}

Matrix4x4f Material::GetMatrix(FastPropertyName name)
{
    const Matrix4x4f* matrix = GetProperties().GetMatrix(name);
    if (matrix != nullptr)
        return *matrix;
    Matrix4x4f identity;
    identity.SetIdentity();
    return identity;
}

Texture* Material::GetTexture(FastPropertyName name)
{
    GetProperties();
    // Unlike scale, offset and pivot, the texture is read from the saved slot, which refers to the
    // Texture object; a name without a slot gives null.
    OrrexPropertySheet::TexEnvs::const_iterator slot = m_SavedProperties.m_TexEnvs.find(name);
    return slot != m_SavedProperties.m_TexEnvs.end() ? slot->second.m_Texture.Dereference() : nullptr;
}

Vector2f Material::GetTextureScale(FastPropertyName name)
{
    // A name without a texture environment reads as neutral placement: scale 1 here, offset and
    // pivot 0 in the next two getters.
    const ShaderLang::TexEnv* env = GetProperties().GetTexEnv(name);
    return env != nullptr ? Vector2f(env->GetScaleX(), env->GetScaleY()) : Vector2f(1.0f, 1.0f);
}

Vector2f Material::GetTextureOffset(FastPropertyName name)
{
    const ShaderLang::TexEnv* env = GetProperties().GetTexEnv(name);
    return env != nullptr ? Vector2f(env->GetOffsetX(), env->GetOffsetY()) : Vector2f(0.0f, 0.0f);
}

Vector2f Material::GetTexturePivot(FastPropertyName name)
{
    const ShaderLang::TexEnv* env = GetProperties().GetTexEnv(name);
    return env != nullptr ? Vector2f(env->GetPivotX(), env->GetPivotY()) : Vector2f(0.0f, 0.0f);
}

// --- Setters -------------------------------------------------------------------

void Material::SetFloat(FastPropertyName name, float value)
{
    ShaderLang::PropertySheet& sheet = GetProperties();
    // The pattern of the setters: the saved value lets the change outlive a rebuild, and the
    // sheet's value makes it count without one.
    UpdateSaved(m_SavedProperties.m_Floats, name, [&](float& saved) { saved = value; });
    m_Changed = true;
    sheet.SetFloat(name, value);
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    ShaderLang::PropertySheet& sheet = GetProperties();
    // Saved as given, before any conversion. Saving the converted colour would make the next
    // BuildProperties convert it a second time.
    UpdateSaved(m_SavedProperties.m_Colors, name, [&](ColorRGBAf& saved) { saved = color; });
    m_Changed = true;
    // The common case passes the colour on as it is: a colour returned from
    // ToSheetColor comes back in two registers, and the vector built from
    // them is stored in two parts and read back whole, which stalls.
    if (!IsLinear() || !sheet.IsColorProperty(name))
    {
        sheet.SetVector(name, Vector4f(color.r, color.g, color.b, color.a));
        return;
    }
    ColorRGBAf value = ToSheetColor(name, color);
    sheet.SetVector(name, value.r, value.g, value.b, value.a);
}

void Material::SetColorComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    ShaderLang::PropertySheet& sheet = GetProperties();
    UpdateSaved(m_SavedProperties.m_Colors, name, [&](ColorRGBAf& saved) { saved[component] = value; });
    m_Changed = true;
    // Done after the saved entry has taken the unconverted value, since it overwrites the
    // parameter. Component 3 is alpha and stays as it is, as in ToSheetColor.
    if (component < 3 && IsLinear() && sheet.IsColorProperty(name))
        value = MaterialGammaToLinear(value);
    sheet.SetVectorComponent(name, component, value);
}

void Material::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    ShaderLang::PropertySheet& sheet = GetProperties();
    // The saved properties have no place for matrices, so this value is lost when the sheet is
    // rebuilt, for example by SetShader.
    m_Changed = true;
    sheet.SetMatrix(name, matrix);
}

void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    ShaderLang::PropertySheet& sheet = GetProperties();
    UpdateSaved(m_SavedProperties.m_TexEnvs, name, [&](OrrexTexEnv& saved) { saved.m_Texture = texture; });
    m_Changed = true;
    sheet.SetTexture(name, texture);
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    ShaderLang::PropertySheet& sheet = GetProperties();
    UpdateSaved(m_SavedProperties.m_TexEnvs, name, [&](OrrexTexEnv& saved) { saved.m_Scale = scale; });
    m_Changed = true;
    sheet.SetTextureScale(name, scale.x, scale.y);
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    ShaderLang::PropertySheet& sheet = GetProperties();
    UpdateSaved(m_SavedProperties.m_TexEnvs, name, [&](OrrexTexEnv& saved) { saved.m_Offset = offset; });
    m_Changed = true;
    sheet.SetTextureOffset(name, offset.x, offset.y);
}

void Material::SetTextureMatrixComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    ShaderLang::PropertySheet& sheet = GetProperties();
    UpdateSaved(m_SavedProperties.m_TexEnvs, name, [&](OrrexTexEnv& saved) {
        // Components 0 and 1 are the scale's x and y, 2 and 3 the offset's. For 3, the test picks
        // the offset and 3 & 1 gives 1, its y.
        Vector2f& target = component < 2 ? saved.m_Scale : saved.m_Offset;
        target[component & 1] = value;
    });
    m_Changed = true;
    sheet.SetTextureMatrixComponent(name, component, value);
}

void Material::SetTextureRotation(FastPropertyName name, float degrees)
{
    ShaderLang::PropertySheet& sheet = GetProperties();
    UpdateSaved(m_SavedProperties.m_TexEnvs, name, [&](OrrexTexEnv& saved) { saved.m_Rotation = degrees; });
    m_Changed = true;
    sheet.SetTextureRotation(name, degrees);
}

void Material::CopyPropertiesFromMaterial(Material& source)
{
    // A copy onto itself must stop here, because DropProperties below would release the very sheet
    // that sourceSheet refers to.
    if (&source == this)
        return;
    m_SavedProperties = source.m_SavedProperties;
    ShaderLang::PropertySheet& sourceSheet = source.GetProperties();
    DropProperties();
    // Copies the sheet instead of rebuilding it, which brings along matrices and other values that
    // were never saved. This material's own shader does not change.
    m_Properties = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)(sourceSheet);
    m_Properties->SetOwner(this);
    m_Changed = true;
    // The queue is normally taken over in BuildProperties, which this path skips; it follows this
    // material's shader, not the source's.
    FollowShaderQueue(GetShader()->GetRenderQueue());
}

void Material::Lerp(Material& start, Material& end, float t)
{
    ShaderLang::PropertySheet& sheet = GetProperties();
    // The blend goes into the sheet alone. The saved properties keep their values, so a rebuild
    // returns the material to them.
    ShaderLang::PropertySheet::LerpProperties(sheet, start.GetProperties(), end.GetProperties(), t);
    m_Changed = true;
}

// --- Derived caches ------------------------------------------------------------

void Material::AddDerivedCache(int list, ThreadSharedObject* object)
{
    if (list < 0)
        return;
    // The lists grow up to the index asked for: list 2 on an empty set makes three lists, the
    // first two empty.
    if ((int)m_DerivedCacheLists.size() <= list)
        m_DerivedCacheLists.resize(list + 1);
    // Stored without a Retain, yet ClearDerivedCaches releases it, so the caller hands over one
    // reference.
    m_DerivedCacheLists[list].push_back(object);
}

void Material::SetDerivedCache(ThreadSharedObject* object)
{
    // The new object's reference is taken over as well. Passing the object already held needs a
    // further reference, because the held one is released first.
    if (m_DerivedCache != nullptr)
        m_DerivedCache->Release();
    m_DerivedCache = object;
}

void Material::ClearDerivedCaches()
{
    for (auto& list : m_DerivedCacheLists)
    {
        for (ThreadSharedObject* object : list)
            object->Release();
        // The inner lists are emptied but the outer vector keeps its size, so indices used before
        // still have their list.
        list.clear();
    }
    SetDerivedCache(nullptr);
}

bool Material::HasDerivedCaches() const
{
    if (m_DerivedCache != nullptr)
        return true;
    // Cleared lists stay in the outer vector, so its size proves nothing and each list must be
    // looked at.
    for (const auto& list : m_DerivedCacheLists)
    {
        if (!list.empty())
            return true;
    }
    return false;
}
} // namespace Orrex
