/*
 * Turns pass parameters into plain values: a valid name is looked up through the sheet, otherwise
 * the stored constant is returned. Vectors without a name go through the float resolver.
 */
#include "Runtime/Shaders/ShaderParams.h"

#include "Runtime/Shaders/PropertyResolution.h"

float ResolveShaderFloat(const ShaderFloatParam& param, const ShaderLang::PropertySheet* sheet)
{
    if (!param.name.IsValid())
        return param.value;
    return ShaderLang::ResolveFloat(sheet, param.name);
}

Vector4f ResolveShaderVector(const ShaderVectorParam& param, const ShaderLang::PropertySheet* sheet)
{
    if (param.name.IsValid())
        return ShaderLang::ResolveVector(sheet, param.name);
    // Each component decides for itself, so one vector can mix constants with float properties.
    return Vector4f(ResolveShaderFloat(param.components[0], sheet), ResolveShaderFloat(param.components[1], sheet),
                    ResolveShaderFloat(param.components[2], sheet), ResolveShaderFloat(param.components[3], sheet));
}

Matrix4x4f ResolveShaderMatrix(const ShaderMatrixParam& param, const ShaderLang::PropertySheet* sheet)
{
    if (param.name.IsValid())
        return ShaderLang::ResolveMatrix(sheet, param.name);
    Matrix4x4f matrix;
    // Copied in storage order with no transpose, so values must already be laid out like m_Data.
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = param.values[i];
    return matrix;
}
