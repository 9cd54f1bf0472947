#pragma once
// Property values by ID: floats, vectors (colours are vectors), matrices and
// texture properties. Each texture property owns its environment and points
// at its two companion vectors, the property's name followed by "_ST" (scale
// and offset) and by "_TexelSize", which live in this sheet's vector map or,
// for built-in names, in the device's built-in vectors. Runtime shaders,
// materials and the shader runtime's global sheet each hold one.
//
// Main thread only; only the reference count is atomic.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Shaders/ThreadSharedObject.h"

namespace Orrex
{
class Material;
}

namespace ShaderLang
{
class BindableTexture;
class TexEnv;

struct TextureProperty
{
    TexEnv* texEnv;        // owned by the sheet
    Vector4f* scaleOffset; // "_ST"
    Vector4f* texelSize;   // "_TexelSize"
};

class PropertySheet : public ThreadSharedObject
{
public:
    typedef map_labeled<FastPropertyName, float, kMemRenderer> Floats;
    typedef map_labeled<FastPropertyName, Vector4f, kMemRenderer> Vectors;
    typedef map_labeled<FastPropertyName, Matrix4x4f, kMemRenderer> Matrices;
    typedef map_labeled<FastPropertyName, TextureProperty, kMemRenderer> Textures;
    typedef set_labeled<FastPropertyName, kMemRenderer> ColorProperties;

    PropertySheet();
    // A deep copy without an owner.
    PropertySheet(const PropertySheet& other);
    ~PropertySheet() override;
    PropertySheet& operator=(const PropertySheet&) = delete;

    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, const Vector4f& value);
    void SetVector(FastPropertyName name, float x, float y, float z, float w) { SetVector(name, Vector4f(x, y, z, w)); }
    // A missing vector is inserted as zero with that component set.
    void SetVectorComponent(FastPropertyName name, int component, float value);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& value);
    // Drop the value of that name. A texture's "_ST" and "_TexelSize"
    // companions must stay: its record points at them.
    void RemoveFloat(FastPropertyName name) { m_Floats.erase(name); }
    void RemoveVector(FastPropertyName name) { m_Vectors.erase(name); }
    void RemoveMatrix(FastPropertyName name) { m_Matrices.erase(name); }

    // 0, the zero vector or null when absent.
    float GetFloat(FastPropertyName name) const;
    Vector4f GetVector(FastPropertyName name) const;
    const Matrix4x4f* GetMatrix(FastPropertyName name) const;
    bool HasProperty(FastPropertyName name) const;

    void MarkColorProperty(FastPropertyName name) { m_ColorProperties.insert(name); }
    bool IsColorProperty(FastPropertyName name) const { return m_ColorProperties.count(name) != 0; }

    TexEnv* GetTexEnv(FastPropertyName name) const;
    // Creates the record (environment and companion vectors) when missing.
    TextureProperty& GetTextureProperty(FastPropertyName name);
    const TextureProperty* FindTextureProperty(FastPropertyName name) const;
    // Stores a declared texture property with the given environment (owned
    // from now on), replacing any earlier one of the name.
    TextureProperty& AddTextureProperty(FastPropertyName name, TexEnv* env);

    // Null texture: no texture, companions reset. A texture whose dimension
    // differs from the declared one (other than "any") is logged and kept.
    TexEnv* SetTexture(FastPropertyName name, BindableTexture* texture);
    TexEnv* SetTextureWithPlacement(FastPropertyName name, BindableTexture* texture, float scaleX,
                                    float scaleY, float offsetX, float offsetY, float pivotX, float pivotY,
                                    float rotationDegrees);
    void SetTextureScale(FastPropertyName name, float x, float y);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureMatrixComponent(FastPropertyName name, int component, float value);
    void SetTextureRotation(FastPropertyName name, float degrees);

    // result = t * b + (1 - t) * a for every float and vector of a; values
    // missing in b count as zero. Matrices and textures are left alone.
    static void LerpProperties(PropertySheet& result, const PropertySheet& a, const PropertySheet& b, float t);

    // Bytes: the sheet and the storage of its entries.
    int GetMemorySize() const;

    const Floats& GetFloats() const { return m_Floats; }
    const Vectors& GetVectors() const { return m_Vectors; }
    const Matrices& GetMatrices() const { return m_Matrices; }
    const Textures& GetTextures() const { return m_Textures; }

    Orrex::Material* GetOwner() const { return m_Owner; }
    void SetOwner(Orrex::Material* owner) { m_Owner = owner; }
    // Tells the owning material that a value its derived caches depend on
    // moved (a texture's UV scale or mip bias). The materials install the
    // notice; without one, or without an owner, nothing happens.
    typedef void (*OwnerChangedNotice)(Orrex::Material& owner);
    static void SetOwnerChangedNotice(OwnerChangedNotice notice);
    void NotifyOwnerChanged() const;

private:
    // Points the record's null companion pointers at their vectors: a
    // built-in vector of that name, else this sheet's (inserted with its
    // default when absent).
    void LinkTextureVectors(FastPropertyName name, TextureProperty& record);
    TexEnv* ApplyTexture(FastPropertyName name, BindableTexture* texture, const float* placement);

    Floats m_Floats;
    Vectors m_Vectors;
    Matrices m_Matrices;
    Textures m_Textures;
    ColorProperties m_ColorProperties;
    Orrex::Material* m_Owner;
};
} // namespace ShaderLang
