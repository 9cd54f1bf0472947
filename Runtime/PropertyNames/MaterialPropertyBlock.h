#pragma once
// Per-draw property overrides: records naming a property and its shape, and
// one array of their float values. Main thread only.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class MaterialPropertyBlock
{
public:
    struct Property
    {
        FastPropertyName name;
        uint8_t rows;
        uint8_t cols;
        int32_t count;
        int32_t offset; // index of the first float
    };

    MaterialPropertyBlock();

    // Appends rows x cols x count floats copied from values.
    void AddProperty(FastPropertyName name, const float* values, int rows, int cols, int count);
    void AddFloat(FastPropertyName name, float value) { AddProperty(name, &value, 1, 1, 1); }
    void AddVector(FastPropertyName name, const Vector4f& value) { AddProperty(name, &value.x, 1, 4, 1); }
    void AddMatrix(FastPropertyName name, const Matrix4x4f& value) { AddProperty(name, value.GetPtr(), 4, 4, 1); }
    void Clear();
    void CopyFrom(const MaterialPropertyBlock& other);

    bool IsEmpty() const { return m_Properties.empty(); }
    const dynamic_array<Property>& GetProperties() const { return m_Properties; }
    const float* GetValues(const Property& property) const { return m_Values.data() + property.offset; }
    size_t GetValueCount() const { return m_Values.size(); }

private:
    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Values;
};
