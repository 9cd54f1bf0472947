#pragma once
// What a pass's program takes besides the device's built-in values, resolved
// once when the pass is set (Runtime/Shaders/PassState.cpp): the floats of
// each value parameter, in name order, and the unit setup of each texture
// parameter. The device reads them in every draw of the pass and the
// built-ins, which change per object, from its own values. Main thread only.

#include "Runtime/GfxDevice/TextureStages.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GpuProgramValues
{
public:
    GpuProgramValues();

    void Clear();
    // count: 1 (a float), 4 (a vector) or 16 (a matrix). Names must come in
    // increasing order, as a finalized parameter list holds them.
    void AddValue(FastPropertyName name, const float* values, int count);
    void AddTexture(FastPropertyName name, int dimension, const TextureUnitSetup& setup);
    void CopyFrom(const GpuProgramValues& other);

    // The floats of the name, or null. Walks forward from cursor (start at
    // 0), so a list read in name order is read in one pass.
    const float* FindValue(FastPropertyName name, size_t& cursor) const;
    // The setup of a texture parameter of that name and dimension, or null.
    const TextureUnitSetup* FindTexture(FastPropertyName name, int dimension) const;

    size_t GetValueCount() const { return m_Values.size(); }
    size_t GetTextureCount() const { return m_Textures.size(); }

private:
    struct Value
    {
        FastPropertyName name;
        int32_t offset; // index of the first float
    };
    struct Texture
    {
        FastPropertyName name;
        int32_t dimension;
        TextureUnitSetup setup;
    };
    dynamic_array<Value> m_Values;
    dynamic_array<float> m_Floats;
    dynamic_array<Texture> m_Textures;
};
