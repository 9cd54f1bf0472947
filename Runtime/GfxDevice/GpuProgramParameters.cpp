/*
 * Collects the uniform locations of a program and finds them again by property name. Adding a
 * value parameter appends it and marks the object dirty; the next Find call runs Finalize, which
 * sorts the array and rebuilds the vector and matrix lookups. GL-state matrices and textures stay
 * outside this cycle, in a fixed table and an unsorted list.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/PropertyNames/BuiltinPropertyNames.h"

#include <algorithm>

GpuProgramParameters::GpuProgramParameters()
    : m_ValueParams(kMemRenderer), m_VectorLookup(kMemRenderer), m_MatrixLookup(kMemRenderer),
      m_TextureParams(kMemRenderer), m_ValuesSize(0), m_State(kStateEmpty)
{
    for (BuiltinMatrixParamIndex& entry : m_BuiltinMatrixParams.entries)
    {
        // -1 marks a matrix the program does not use; 0 would be a valid uniform location.
        entry.location = -1;
        entry.rows = 0;
        entry.cols = 0;
    }
}

void GpuProgramParameters::AddVectorParam(int location, int components, const char* name)
{
    ValueParameter param;
    param.name = FastPropertyName(name);
    param.location = location;
    param.arraySize = 1;
    // One row is what makes Finalize file the entry under vectors.
    param.rows = 1;
    param.cols = (uint8_t)components;
    m_ValueParams.push_back(param);
    // The size grows by 16 whatever the component count, so a single float adds as much as a full
    // vector.
    m_ValuesSize += 16;
    m_State = kStateDirty;
}

int GpuProgramParameters::AddMatrixParam(int location, const char* name, int rows, int cols)
{
    int glState = FindGLStateMatrixParam(name);
    // The table is indexed by GL-state number and is not sorted, so the state stays as it was; a
    // second add of the same matrix overwrites the first.
    if (glState >= 0)
    {
        BuiltinMatrixParamIndex& entry = m_BuiltinMatrixParams.entries[glState];
        entry.location = location;
        entry.rows = (uint16_t)rows;
        entry.cols = (uint16_t)cols;
        return 1;
    }
    ValueParameter param;
    param.name = FastPropertyName(name);
    param.location = location;
    param.arraySize = 1;
    param.rows = (uint8_t)rows;
    param.cols = (uint8_t)cols;
    m_ValueParams.push_back(param);
    m_ValuesSize += 64;
    m_State = kStateDirty;
    return param.name.index;
}

void GpuProgramParameters::AddTextureParam(int unit, const char* name, int dimension)
{
    TextureParameter param;
    param.name = FastPropertyName(name);
    param.unit = unit;
    param.dimension = dimension;
    m_TextureParams.push_back(param);
    // No dirty mark is needed, since Finalize does not touch textures and they keep the order they
    // were added in.
    m_ValuesSize += 80;
}

void GpuProgramParameters::Finalize()
{
    if (m_State != kStateDirty)
        return;
    // Stable, so parameters with equal names keep their order of adding and Find returns the first
    // one added.
    std::stable_sort(m_ValueParams.begin(), m_ValueParams.end(),
                     [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; });
    m_VectorLookup.clear();
    m_MatrixLookup.clear();
    for (size_t i = 0; i < m_ValueParams.size(); ++i)
    {
        // The index is the position after sorting. Vectors with IDs 7 and 3 and a matrix with ID 5
        // sort to 3, 5, 7: the vector lookup holds 3 at 0 and 7 at 2, the matrix lookup 5 at 1.
        LookupEntry entry = {m_ValueParams[i].name, (int32_t)i};
        if (m_ValueParams[i].rows == 1)
            m_VectorLookup.push_back(entry);
        else
            m_MatrixLookup.push_back(entry);
    }
    // Built from the sorted array, so both lookups are already in name order.
    m_State = kStateFinalized;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::Find(const Lookup& lookup,
                                                                       const ValueParameters& values,
                                                                       FastPropertyName name)
{
    for (const LookupEntry& entry : lookup)
    {
        if (entry.name == name)
            return &values[entry.index];
    }
    return nullptr;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindVectorParam(FastPropertyName name)
{
    Finalize();
    return Find(m_VectorLookup, m_ValueParams, name);
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindMatrixParam(FastPropertyName name)
{
    Finalize();
    return Find(m_MatrixLookup, m_ValueParams, name);
}
