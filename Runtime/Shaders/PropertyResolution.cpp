/*
 * Looks up the value a draw should use for a property ID and reports where it came from. The
 * float, vector and matrix resolvers share one path: an invalid name yields the default, a
 * built-in ID is answered from the device alone, and other names go to the given sheet and then
 * the global one. Texture environments follow a similar path, but a candidate must also hold a
 * texture of the wanted dimension, and a declared default texture is tried between the two sheets.
 */
#include "Runtime/Shaders/PropertyResolution.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"

namespace ShaderLang
{
namespace
{
// Has static storage because ResolveVector returns a reference to it.
const Vector4f kZeroVector(0.0f, 0.0f, 0.0f, 0.0f);

void SetSource(PropertySource* out, PropertySource source)
{
    if (out != nullptr)
        *out = source;
}

// The result points into the sheet's own map; null means absent, so a stored zero vector is still
// a hit.
const Vector4f* FindVector(const PropertySheet* sheet, FastPropertyName name)
{
    if (sheet == nullptr)
        return nullptr;
    PropertySheet::Vectors::const_iterator it = sheet->GetVectors().find(name);
    return it != sheet->GetVectors().end() ? &it->second : nullptr;
}

const float* FindFloat(const PropertySheet* sheet, FastPropertyName name)
{
    if (sheet == nullptr)
        return nullptr;
    PropertySheet::Floats::const_iterator it = sheet->GetFloats().find(name);
    return it != sheet->GetFloats().end() ? &it->second : nullptr;
}

// An environment without a texture does not fit even for kTexDimAny, which lifts just the
// dimension test.
bool Fits(const TexEnv* env, int dimension)
{
    return env != nullptr && env->HasAssignedTexture() &&
           (dimension == kTexDimAny || env->GetBoundDimension() == dimension);
}

// Null both for IDs that are not texture environments and for an index at or beyond
// kShaderTexEnvCount; Fits accepts that null.
TexEnv* BuiltinTexEnv(FastPropertyName name)
{
    int index = name.BuiltinIndex();
    if (!name.IsBuiltinTexEnv() || index >= kShaderTexEnvCount)
        return nullptr;
    return &GetBuiltinTexEnv(index);
}
} // namespace

float ResolveFloat(const PropertySheet* sheet, FastPropertyName name, PropertySource* source)
{
    if (!name.IsValid())
    {
        SetSource(source, kPropertyNoName);
        return 0.0f;
    }
    if (name.IsBuiltin())
    {
        // Built-in floats are read from the x component of a built-in vector. Any other built-in
        // ID ends as not found without a look at the sheets, so a sheet value stored under it has
        // no effect here.
        if (name.IsBuiltinVector() && name.BuiltinIndex() < kShaderVecCount)
        {
            SetSource(source, kPropertyFromBuiltin);
            return GetGfxDevice().GetBuiltinParamValues().vectorParams[name.BuiltinIndex()].x;
        }
        SetSource(source, kPropertyNotFound);
        return 0.0f;
    }
    if (const float* value = FindFloat(sheet, name))
    {
        SetSource(source, kPropertyFromSheet);
        return *value;
    }
    if (const float* value = FindFloat(GetGlobalProperties(), name))
    {
        SetSource(source, kPropertyFromGlobal);
        return *value;
    }
    SetSource(source, kPropertyNotFound);
    return 0.0f;
}

const Vector4f& ResolveVector(const PropertySheet* sheet, FastPropertyName name, PropertySource* source)
{
    if (!name.IsValid())
    {
        SetSource(source, kPropertyNoName);
        return kZeroVector;
    }
    if (name.IsBuiltin())
    {
        if (name.IsBuiltinVector() && name.BuiltinIndex() < kShaderVecCount)
        {
            SetSource(source, kPropertyFromBuiltin);
            // Refers to the device's own value, not a copy, so later changes to it show through
            // the reference.
            return GetGfxDevice().GetBuiltinParamValues().vectorParams[name.BuiltinIndex()];
        }
        SetSource(source, kPropertyNotFound);
        return kZeroVector;
    }
    if (const Vector4f* value = FindVector(sheet, name))
    {
        SetSource(source, kPropertyFromSheet);
        return *value;
    }
    if (const Vector4f* value = FindVector(GetGlobalProperties(), name))
    {
        SetSource(source, kPropertyFromGlobal);
        return *value;
    }
    SetSource(source, kPropertyNotFound);
    return kZeroVector;
}

const Matrix4x4f& ResolveMatrix(const PropertySheet* sheet, FastPropertyName name, PropertySource* source)
{
    if (!name.IsValid())
    {
        SetSource(source, kPropertyNoName);
        return Matrix4x4f::identity;
    }
    if (name.IsBuiltin())
    {
        if (name.IsBuiltinMatrix() && name.BuiltinIndex() < kShaderMatCount)
        {
            SetSource(source, kPropertyFromBuiltin);
            return GetGfxDevice().GetBuiltinParamValues().matrixParams[name.BuiltinIndex()];
        }
        SetSource(source, kPropertyNotFound);
        return Matrix4x4f::identity;
    }
    if (const Matrix4x4f* value = sheet != nullptr ? sheet->GetMatrix(name) : nullptr)
    {
        SetSource(source, kPropertyFromSheet);
        return *value;
    }
    const PropertySheet* global = GetGlobalProperties();
    if (const Matrix4x4f* value = global != nullptr ? global->GetMatrix(name) : nullptr)
    {
        SetSource(source, kPropertyFromGlobal);
        return *value;
    }
    SetSource(source, kPropertyNotFound);
    return Matrix4x4f::identity;
}

TexEnv* ResolveTexEnv(const PropertySheet* sheet, FastPropertyName name, int dimension, PropertySource* source)
{
    // A built-in environment that does not fit goes straight to the blank one, without a look at
    // the sheets. A name that is neither built-in nor valid also ends there and reports
    // kPropertyNotFound, not kPropertyNoName.
    if (name.IsBuiltin())
    {
        TexEnv* env = BuiltinTexEnv(name);
        if (Fits(env, dimension))
        {
            SetSource(source, kPropertyFromBuiltin);
            return env;
        }
    }
    else if (name.IsValid())
    {
        TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr;
        if (Fits(env, dimension))
        {
            SetSource(source, kPropertyFromSheet);
            return env;
        }
        // Reached when the sheet knows the property but its texture is absent or of another
        // dimension. The environment's default names a second property, which is looked up as a
        // built-in or in the global sheet, not in the given sheet.
        if (env != nullptr && env->GetDefaultTexture().IsValid())
        {
            FastPropertyName fallbackName = env->GetDefaultTexture();
            PropertySheet* global = GetGlobalProperties();
            TexEnv* fallback = fallbackName.IsBuiltin() ? BuiltinTexEnv(fallbackName)
                                                        : (global != nullptr ? global->GetTexEnv(fallbackName) : nullptr);
            if (Fits(fallback, dimension))
            {
                SetSource(source, fallbackName.IsBuiltin() ? kPropertyFromBuiltin : kPropertyFromGlobal);
                return fallback;
            }
        }
        // The property's own name in the global sheet comes after the default texture, so a
        // fitting default hides a global texture of the same name.
        PropertySheet* global = GetGlobalProperties();
        TexEnv* globalEnv = global != nullptr ? global->GetTexEnv(name) : nullptr;
        if (Fits(globalEnv, dimension))
        {
            SetSource(source, kPropertyFromGlobal);
            return globalEnv;
        }
    }
    SetSource(source, kPropertyNotFound);
    return &GetBlankTexEnv(dimension);
}

TexEnvSetup GetTexEnvSetup(const PropertySheet* sheet, FastPropertyName name)
{
    const TexEnv* env = nullptr;
    if (name.IsBuiltin())
    {
        env = BuiltinTexEnv(name);
    }
    else if (name.IsValid())
    {
        // Unlike in ResolveTexEnv, no texture is required: an environment without one still
        // supplies its setup and hides the global environment of that name.
        env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr;
        if (env == nullptr && GetGlobalProperties() != nullptr)
            env = GetGlobalProperties()->GetTexEnv(name);
    }
    if (env == nullptr)
        return {-1, -1};
    return {env->GetBoundDimension(), env->GetTexGen()};
}
} // namespace ShaderLang
