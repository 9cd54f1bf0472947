#pragma once
// Fixed-function state parameters of a pass: a constant or a property
// reference, resolved against a property sheet when the pass is applied.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/PropertyNames/FastPropertyName.h"

namespace ShaderLang
{
class PropertySheet;
}

// A constant when name is -1; otherwise a float property and value is unused.
struct ShaderFloatParam
{
    float value;
    FastPropertyName name;

    ShaderFloatParam() : value(0.0f) {}
    explicit ShaderFloatParam(float constant) : value(constant) {}
};

// Component-wise parameters when name is -1; otherwise a whole vector
// property.
struct ShaderVectorParam
{
    ShaderFloatParam components[4];
    FastPropertyName name;

    ShaderVectorParam() {}
    ShaderVectorParam(float x, float y, float z, float w)
    {
        components[0].value = x;
        components[1].value = y;
        components[2].value = z;
        components[3].value = w;
    }
};

// Sixteen floats (column-major) when name is -1; otherwise a matrix property.
struct ShaderMatrixParam
{
    float values[16];
    FastPropertyName name;

    ShaderMatrixParam() : values{} {}
};

float ResolveShaderFloat(const ShaderFloatParam& param, const ShaderLang::PropertySheet* sheet);
Vector4f ResolveShaderVector(const ShaderVectorParam& param, const ShaderLang::PropertySheet* sheet);
Matrix4x4f ResolveShaderMatrix(const ShaderMatrixParam& param, const ShaderLang::PropertySheet* sheet);
