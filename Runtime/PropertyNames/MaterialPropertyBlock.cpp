/*
 * Packs property overrides back to back into one float array, with a record for each that tells
 * where its floats begin.
 */
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"

MaterialPropertyBlock::MaterialPropertyBlock() : m_Properties(kMemDynamicArray), m_Values(kMemDynamicArray) {}

void MaterialPropertyBlock::AddProperty(FastPropertyName name, const float* values, int rows, int cols, int count)
{
    Property property;
    property.name = name;
    property.rows = (uint8_t)rows;
    property.cols = (uint8_t)cols;
    property.count = count;
    // Taken before the floats are appended: after a single AddFloat, a matrix gets offset 1 and
    // fills 1 to 16.
    property.offset = (int32_t)m_Values.size();
    m_Properties.push_back(property);
    int floats = rows * cols * count;
    for (int i = 0; i < floats; ++i)
        m_Values.push_back(values[i]);
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.clear();
    m_Values.clear();
}

void MaterialPropertyBlock::CopyFrom(const MaterialPropertyBlock& other)
{
    m_Properties = other.m_Properties;
    m_Values = other.m_Values;
}
