/*
 * Stores the resolved values of a pass as one packed float array plus name entries holding offsets
 * into it, which stay valid when the arrays grow or are copied.
 */
#include "Runtime/GfxDevice/GpuProgramValues.h"

GpuProgramValues::GpuProgramValues() : m_Values(kMemRenderer), m_Floats(kMemRenderer), m_Textures(kMemRenderer) {}

void GpuProgramValues::Clear()
{
    m_Values.clear();
    m_Floats.clear();
    m_Textures.clear();
}

void GpuProgramValues::AddValue(FastPropertyName name, const float* values, int count)
{
    // The offset is taken before the floats are appended: a float, a vector and a matrix start at
    // 0, 1 and 5.
    Value value = {name, (int32_t)m_Floats.size()};
    m_Values.push_back(value);
    for (int i = 0; i < count; ++i)
        m_Floats.push_back(values[i]);
}

void GpuProgramValues::AddTexture(FastPropertyName name, int dimension, const TextureUnitSetup& setup)
{
    Texture texture;
    texture.name = name;
    texture.dimension = dimension;
    texture.setup = setup;
    m_Textures.push_back(texture);
}

void GpuProgramValues::CopyFrom(const GpuProgramValues& other)
{
    m_Values = other.m_Values;
    m_Floats = other.m_Floats;
    m_Textures = other.m_Textures;
}

const float* GpuProgramValues::FindValue(FastPropertyName name, size_t& cursor) const
{
    // The cursor stops at the first name not below the one asked, so a miss skips nothing; asking
    // for an earlier name afterwards gives null.
    while (cursor < m_Values.size() && m_Values[cursor].name < name)
        ++cursor;
    if (cursor < m_Values.size() && m_Values[cursor].name == name)
        return m_Floats.data() + m_Values[cursor].offset;
    return nullptr;
}

const TextureUnitSetup* GpuProgramValues::FindTexture(FastPropertyName name, int dimension) const
{
    for (const Texture& texture : m_Textures)
    {
        if (texture.name == name && texture.dimension == dimension)
            return &texture.setup;
    }
    return nullptr;
}
