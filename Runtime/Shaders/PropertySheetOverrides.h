#pragma once
// Values written into a property sheet for a while: each write remembers
// what it replaced, and Restore puts the sheet back as it was, dropping the
// values that were absent. Renderers use it to draw a shared material with
// their own property block without changing the material. Main thread only.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

namespace ShaderLang
{
class PropertySheet;
}

class PropertySheetOverrides
{
public:
    PropertySheetOverrides() = default;
    PropertySheetOverrides(const PropertySheetOverrides&) = delete;
    PropertySheetOverrides& operator=(const PropertySheetOverrides&) = delete;
    // Restores whatever is still overridden.
    ~PropertySheetOverrides() { Restore(); }

    // Restores the previous sheet first; nothing when already on this one.
    void Begin(ShaderLang::PropertySheet& sheet);
    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, const Vector4f& value);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& value);
    // Later writes of one name are undone last first, so the oldest value
    // wins. Nothing without a Begin.
    void Restore();
    bool IsActive() const { return m_Sheet != nullptr; }

private:
    enum Kind : uint8_t
    {
        kFloat,
        kVector,
        kMatrix,
    };
    struct Saved
    {
        FastPropertyName name;
        Kind kind;
        bool existed;
        float values[16];
    };
    void Remember(FastPropertyName name, Kind kind);

    ShaderLang::PropertySheet* m_Sheet = nullptr;
    dynamic_array<Saved> m_Saved;
};
