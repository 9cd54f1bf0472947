#pragma once
// Where drawing finds a parameter's value, in order: the device's built-in
// value for built-in IDs, the given sheet, the global sheet, a default.
// Sheets may be null. Main thread only.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/PropertyNames/FastPropertyName.h"

namespace ShaderLang
{
class PropertySheet;
class TexEnv;

enum PropertySource
{
    kPropertyFromSheet = 0,
    kPropertyFromGlobal = 1,
    kPropertyFromBuiltin = 2,
    kPropertyNoName = 3,
    kPropertyNotFound = 4,
};

float ResolveFloat(const PropertySheet* sheet, FastPropertyName name, PropertySource* source = nullptr);
// The references stay valid until the sheet or the value changes.
const Vector4f& ResolveVector(const PropertySheet* sheet, FastPropertyName name, PropertySource* source = nullptr);
const Matrix4x4f& ResolveMatrix(const PropertySheet* sheet, FastPropertyName name, PropertySource* source = nullptr);

// An environment with an assigned texture of the dimension (5 takes any),
// or the blank environment of that dimension; never null.
TexEnv* ResolveTexEnv(const PropertySheet* sheet, FastPropertyName name, int dimension,
                      PropertySource* source = nullptr);

struct TexEnvSetup
{
    int dimension; // bound dimension, -1 without an environment
    int texGen;    // generation mode, -1 without an environment
};
TexEnvSetup GetTexEnvSetup(const PropertySheet* sheet, FastPropertyName name);
} // namespace ShaderLang
