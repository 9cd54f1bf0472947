#pragma once
// Which uniform locations of a GPU program receive which shader properties:
// value parameters (vectors and floats, matrices), texture parameters, and
// the table of GL-state matrices the device computes and uploads itself.
// Filled once when a program is built; read before every draw.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        FastPropertyName name;
        int32_t location;
        int32_t arraySize; // always 1
        uint8_t rows;      // 1 for vectors and floats
        uint8_t cols;      // components of a vector, columns of a matrix
    };
    struct LookupEntry
    {
        FastPropertyName name;
        int32_t index; // into the value parameters
    };
    struct TextureParameter
    {
        FastPropertyName name;
        int32_t unit; // texture unit, or sampler location
        int32_t dimension;
    };
    typedef dynamic_array<ValueParameter> ValueParameters;
    typedef dynamic_array<LookupEntry> Lookup;
    typedef dynamic_array<TextureParameter> TextureParameters;

    enum State
    {
        kStateEmpty = 0,
        kStateDirty = 1,     // value parameters added since the last sort
        kStateFinalized = 2,
    };

    GpuProgramParameters();

    // A float or vector of 1 to 4 components.
    void AddVectorParam(int location, int components, const char* name);
    // A GL-state matrix name only fills its entry of the GL-state table and
    // returns 1; any other matrix is appended and its name ID returned.
    int AddMatrixParam(int location, const char* name, int rows, int cols);
    void AddTextureParam(int unit, const char* name, int dimension);

    // Sorts the value parameters by name ID and rebuilds both lookups when
    // parameters were added since the last call.
    void Finalize();
    const ValueParameter* FindVectorParam(FastPropertyName name);
    const ValueParameter* FindMatrixParam(FastPropertyName name);

    const ValueParameters& GetValueParams() const { return m_ValueParams; }
    const TextureParameters& GetTextureParams() const { return m_TextureParams; }
    const BuiltinMatrixParamIndices& GetBuiltinMatrixParams() const { return m_BuiltinMatrixParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    State GetState() const { return m_State; }

private:
    static const ValueParameter* Find(const Lookup& lookup, const ValueParameters& values, FastPropertyName name);

    ValueParameters m_ValueParams;
    Lookup m_VectorLookup;
    Lookup m_MatrixLookup;
    TextureParameters m_TextureParams;
    BuiltinMatrixParamIndices m_BuiltinMatrixParams;
    int32_t m_ValuesSize;
    State m_State;
};
