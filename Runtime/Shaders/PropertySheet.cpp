/*
 * Stores shader property values by ID and keeps each texture property's environment in step with
 * its two companion vectors. Texture setters go through GetTextureProperty, which creates a
 * missing record and links its vectors, then write the environment and whichever vectors the
 * change affects. The environment is given the scale as the caller passed it, while the scale in
 * the vector is multiplied by the texture's UV scale. Records hold raw pointers into m_Vectors, so
 * the code relies on map entries keeping their addresses while others are inserted.
 */
#include "Runtime/Shaders/PropertySheet.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/PropertyNames/BuiltinPropertyNames.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <string>

namespace ShaderLang
{
namespace
{
const Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
const Vector4f kDefaultTexelSize(1.0f, 1.0f, 1.0f, 1.0f);
} // namespace

PropertySheet::PropertySheet() : m_Owner(nullptr) {}

PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(), m_Floats(other.m_Floats), m_Vectors(other.m_Vectors), m_Matrices(other.m_Matrices),
      m_ColorProperties(other.m_ColorProperties), m_Owner(nullptr)
{
    // Textures are not copied with the other maps, since copied records would share the source's
    // environments and point at its vectors. m_Vectors is already filled here, so linking finds
    // the copied companion entries instead of adding defaults.
    for (Textures::const_iterator it = other.m_Textures.begin(); it != other.m_Textures.end(); ++it)
    {
        // The pointers must start as null, because LinkTextureVectors fills just those that are.
        TextureProperty record = {nullptr, nullptr, nullptr};
        record.texEnv = ORREX_NEW(TexEnv, kMemRenderer)(*it->second.texEnv);
        record.texEnv->SetOwner(this);
        LinkTextureVectors(it->first, record);
        *record.scaleOffset = *it->second.scaleOffset;
        *record.texelSize = *it->second.texelSize;
        m_Textures.insert(std::make_pair(it->first, record));
    }
}

PropertySheet::~PropertySheet()
{
    for (Textures::iterator it = m_Textures.begin(); it != m_Textures.end(); ++it)
        ORREX_DELETE(it->second.texEnv, kMemRenderer);
}

void PropertySheet::SetFloat(FastPropertyName name, float value)
{
    m_Floats[name] = value;
}

void PropertySheet::SetVector(FastPropertyName name, const Vector4f& value)
{
    // Assigns in place, so a texture record pointing at this entry stays valid and sees the new
    // value.
    m_Vectors[name] = value;
}

void PropertySheet::SetVectorComponent(FastPropertyName name, int component, float value)
{
    // Checked before operator[], so a bad component does not leave a new entry behind.
    if (component < 0 || component > 3)
        return;
    // operator[] inserts the zero vector for a missing name.
    m_Vectors[name][component] = value;
}

void PropertySheet::SetMatrix(FastPropertyName name, const Matrix4x4f& value)
{
    m_Matrices[name] = value;
}

float PropertySheet::GetFloat(FastPropertyName name) const
{
    Floats::const_iterator it = m_Floats.find(name);
    return it != m_Floats.end() ? it->second : 0.0f;
}

Vector4f PropertySheet::GetVector(FastPropertyName name) const
{
    Vectors::const_iterator it = m_Vectors.find(name);
    return it != m_Vectors.end() ? it->second : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

const Matrix4x4f* PropertySheet::GetMatrix(FastPropertyName name) const
{
    Matrices::const_iterator it = m_Matrices.find(name);
    return it != m_Matrices.end() ? &it->second : nullptr;
}

bool PropertySheet::HasProperty(FastPropertyName name) const
{
    // Companion vectors count too: creating a texture property "_MainTex" also makes "_MainTex_ST"
    // present, unless that is a built-in vector's name. A colour mark alone does not count.
    return m_Floats.count(name) != 0 || m_Vectors.count(name) != 0 || m_Matrices.count(name) != 0 ||
           m_Textures.count(name) != 0;
}

TexEnv* PropertySheet::GetTexEnv(FastPropertyName name) const
{
    const TextureProperty* record = FindTextureProperty(name);
    return record != nullptr ? record->texEnv : nullptr;
}

const TextureProperty* PropertySheet::FindTextureProperty(FastPropertyName name) const
{
    Textures::const_iterator it = m_Textures.find(name);
    return it != m_Textures.end() ? &it->second : nullptr;
}

void PropertySheet::LinkTextureVectors(FastPropertyName name, TextureProperty& record)
{
    struct Companion
    {
        const char* suffix;
        Vector4f* TextureProperty::*pointer;
        const Vector4f* initial;
    } companions[2] = {
        {"_ST", &TextureProperty::scaleOffset, &kDefaultScaleOffset},
        {"_TexelSize", &TextureProperty::texelSize, &kDefaultTexelSize},
    };
    for (const Companion& companion : companions)
    {
        if (record.*companion.pointer != nullptr)
            continue;
        std::string text = std::string(name.GetName()) + companion.suffix;
        int builtin = FindBuiltinVectorParam(text.c_str());
        if (builtin >= 0)
        {
            // Built-in vectors belong to the device, not to this sheet, so a later write through
            // this pointer is seen outside the sheet as well. No default is written here.
            record.*companion.pointer = &GetGfxDevice().GetBuiltinParamValues().vectorParams[builtin];
            continue;
        }
        FastPropertyName companionName(text.c_str());
        // An existing entry is left alone by insert, so a scale and offset set through SetVector
        // before the texture property existed is kept; the default applies just to a new entry.
        Vectors::iterator it = m_Vectors.insert(std::make_pair(companionName, *companion.initial)).first;
        record.*companion.pointer = &it->second;
    }
}

TextureProperty& PropertySheet::GetTextureProperty(FastPropertyName name)
{
    Textures::iterator it = m_Textures.find(name);
    if (it != m_Textures.end())
        return it->second;
    TextureProperty record = {nullptr, nullptr, nullptr};
    record.texEnv = ORREX_NEW(TexEnv, kMemRenderer)();
    record.texEnv->SetOwner(this);
    LinkTextureVectors(name, record);
    return m_Textures.insert(std::make_pair(name, record)).first->second;
}

namespace
{
// One notice serves all sheets; installing another replaces it, and null turns it off.
PropertySheet::OwnerChangedNotice g_OwnerChangedNotice = nullptr;
}

void PropertySheet::SetOwnerChangedNotice(OwnerChangedNotice notice)
{
    g_OwnerChangedNotice = notice;
}

void PropertySheet::NotifyOwnerChanged() const
{
    if (m_Owner != nullptr && g_OwnerChangedNotice != nullptr)
        g_OwnerChangedNotice(*m_Owner);
}

TextureProperty& PropertySheet::AddTextureProperty(FastPropertyName name, TexEnv* env)
{
    // The environment must not be null, as it is used before any check.
    env->SetOwner(this);
    Textures::iterator it = m_Textures.find(name);
    if (it != m_Textures.end())
    {
        // Frees the old environment, so pointers to it from GetTexEnv become invalid. The
        // companion pointers and their values are kept.
        ORREX_DELETE(it->second.texEnv, kMemRenderer);
        it->second.texEnv = env;
        return it->second;
    }
    TextureProperty record = {env, nullptr, nullptr};
    LinkTextureVectors(name, record);
    return m_Textures.insert(std::make_pair(name, record)).first->second;
}

TexEnv* PropertySheet::ApplyTexture(FastPropertyName name, BindableTexture* texture, const float* placement)
{
    TextureProperty& record = GetTextureProperty(name);
    TexEnv& env = *record.texEnv;
    if (texture == nullptr)
    {
        env.ClearTexture(record.scaleOffset);
        *record.scaleOffset = kDefaultScaleOffset;
        *record.texelSize = kDefaultTexelSize;
        return &env;
    }

    LinkTextureVectors(name, record);
    TextureBinding binding;
    texture->GetTextureBinding(binding);
    env.SetTexture(binding.id, binding.dimension, texture, record.scaleOffset);
    // Placement goes in before the companion vector is computed, since that reads the scale and
    // offset back from the environment. With a UV scale of 0.5 and a scale of 2, the vector's x
    // becomes 1. Pivot and rotation go to the environment alone.
    if (placement != nullptr)
    {
        env.SetOffset(placement[2], placement[3]);
        env.SetScale(placement[0], placement[1]);
        env.SetPivot(placement[4], placement[5]);
        env.SetRotation(placement[6]);
    }
    *record.scaleOffset = Vector4f(binding.uvScale[0] * env.GetScaleX(), binding.uvScale[1] * env.GetScaleY(),
                                   env.GetOffsetX(), env.GetOffsetY());
    *record.texelSize = binding.texelSize;

    int declared = env.GetDeclaredDimension();
    if (declared != kTexDimAny && declared != binding.dimension)
    {
        ErrorString(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                 GetTextureDimensionName(binding.dimension), GetTextureDimensionName(declared),
                                 name.GetName()));
    }
    return &env;
}

TexEnv* PropertySheet::SetTexture(FastPropertyName name, BindableTexture* texture)
{
    return ApplyTexture(name, texture, nullptr);
}

TexEnv* PropertySheet::SetTextureWithPlacement(FastPropertyName name, BindableTexture* texture, float scaleX,
                                               float scaleY, float offsetX, float offsetY, float pivotX, float pivotY,
                                               float rotationDegrees)
{
    // The order must match the indices ApplyTexture reads: 0-1 scale, 2-3 offset, 4-5 pivot, 6
    // rotation.
    const float placement[7] = {scaleX, scaleY, offsetX, offsetY, pivotX, pivotY, rotationDegrees};
    return ApplyTexture(name, texture, placement);
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TextureProperty& record = GetTextureProperty(name);
    // The environment gets the plain scale and the vector the product: 3 with a UV scale of 0.5 is
    // passed on as 3 but written to the vector as 1.5.
    record.texEnv->SetScale(x, y);
    record.scaleOffset->x = x * record.texEnv->GetUVScaleX();
    record.scaleOffset->y = y * record.texEnv->GetUVScaleY();
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TextureProperty& record = GetTextureProperty(name);
    record.texEnv->SetOffset(x, y);
    record.scaleOffset->z = x;
    record.scaleOffset->w = y;
}

void PropertySheet::SetTextureMatrixComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    TextureProperty& record = GetTextureProperty(name);
    record.texEnv->SetMatrixComponent(component, value);
    // Stays 1 for the offset components 2 and 3, which matches SetTextureOffset, where offsets are
    // not multiplied by the UV scale.
    float scale = 1.0f;
    if (component == 0)
        scale = record.texEnv->GetUVScaleX();
    else if (component == 1)
        scale = record.texEnv->GetUVScaleY();
    (*record.scaleOffset)[component] = value * scale;
}

void PropertySheet::SetTextureRotation(FastPropertyName name, float degrees)
{
    // The companion vectors carry no rotation, so just the environment changes; a missing property
    // is created first.
    GetTextureProperty(name).texEnv->SetRotation(degrees);
}

void PropertySheet::LerpProperties(PropertySheet& result, const PropertySheet& a, const PropertySheet& b, float t)
{
    // Entries found in b alone are not visited, and t is not clamped. With t = 0.25, a = 4 and b =
    // 8 the result is 2 + 3 = 5; if b lacks the value it is 3.
    for (Floats::const_iterator it = a.m_Floats.begin(); it != a.m_Floats.end(); ++it)
        result.m_Floats[it->first] = t * b.GetFloat(it->first) + (1.0f - t) * it->second;
    for (Vectors::const_iterator it = a.m_Vectors.begin(); it != a.m_Vectors.end(); ++it)
    {
        Vector4f to = b.GetVector(it->first);
        // Companion vectors in a's map are blended like the rest, so scale and offset follow t
        // while result's environments stay untouched.
        Vector4f& out = result.m_Vectors[it->first];
        for (int i = 0; i < 4; ++i)
            out[i] = t * to[i] + (1.0f - t) * it->second[i];
    }
}

int PropertySheet::GetMemorySize() const
{
    // An estimate from entry counts: map node overhead and the textures' own data are not
    // included.
    size_t bytes = sizeof(*this);
    bytes += m_Floats.size() * sizeof(Floats::value_type);
    bytes += m_ColorProperties.size() * sizeof(ColorProperties::value_type);
    bytes += m_Vectors.size() * sizeof(Vectors::value_type);
    bytes += m_Matrices.size() * sizeof(Matrices::value_type);
    bytes += m_Textures.size() * (sizeof(Textures::value_type) + sizeof(TexEnv));
    return (int)bytes;
}
} // namespace ShaderLang
