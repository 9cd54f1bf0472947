#pragma once
// The record of the built-in shader parameter values the device holds, and
// where a bound program wants its GL-state matrices. The indices are those of
// the built-in property names (BuiltinPropertyNames.h).

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/PropertyNames/BuiltinPropertyNames.h"

#include <cstdint>

// Where a bound program wants one GL-state matrix: the uniform location (-1
// when unused) and its shape.
struct BuiltinMatrixParamIndex
{
    int32_t location;
    uint16_t rows;
    uint16_t cols;
};

struct BuiltinMatrixParamIndices
{
    BuiltinMatrixParamIndex entries[kGLStateMatrixCount];
};

// Values the device writes for shaders to read by name.
struct BuiltinShaderParamValues
{
    Vector4f vectorParams[kShaderVecCount];
    Matrix4x4f matrixParams[kShaderMatCount];

    // All vectors and matrices zero, then the x of the four light positions 1.
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(BuiltinVectorParam param) const { return vectorParams[param]; }
    void SetVectorParam(BuiltinVectorParam param, const Vector4f& value) { vectorParams[param] = value; }
    const Matrix4x4f& GetMatrixParam(BuiltinMatrixParam param) const { return matrixParams[param]; }
    void SetMatrixParam(BuiltinMatrixParam param, const Matrix4x4f& value) { matrixParams[param] = value; }
};
