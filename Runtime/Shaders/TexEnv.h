#pragma once
// The state of one texture property (of a property sheet, the global sheet
// or one of the device's built-in textures): the assigned texture, the
// texture to bind when none is assigned, the declared and bound dimensions,
// the placement (scale, offset, pivot, rotation) as a texture matrix or a
// matrix property that replaces it, and the texture-coordinate generation.
// Main thread only.

#include "Runtime/GfxDevice/TextureStages.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/BindableTexture.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" for other values.
const char* GetTextureDimensionName(int dimension);

namespace ShaderLang
{
class PropertySheet;

class TexEnv
{
public:
    enum
    {
        kNoTexture = 0
    };

    TexEnv();
    // A parsed texture property: matrix property and default texture by
    // text (empty or null for none), dimension for both bound and declared.
    TexEnv(const char* matrixName, const char* defaultTextureName, int dimension, int texGen);
    // Everything but the owner and the "_ST" pointer; a copy of an
    // environment in a texture's user list joins that list just before it.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;

    // Assigns a texture (kNoTexture for none). texture may be null; with
    // one, UV scale and mip bias come from it and the environment joins its
    // user list. A declared dimension other than 5 that differs from the
    // texture's logs an error; the texture stays assigned.
    void SetTexture(TextureID id, int dimension, BindableTexture* texture, Vector4f* scaleOffset);
    // SetTexture with the texture's ID, dimension and object (null: none),
    // then its texel size (texel width, texel height, device width, device
    // height) into texelSize when given and into the device's built-in
    // vector builtinVector when not -1. Sets up the device's built-in
    // textures.
    void SetTextureFromTexture(BindableTexture* texture, Vector4f* texelSize, int builtinVector);
    // Assigns nothing and leaves any texture's list; the bound dimension
    // becomes the declared one (0 for "any").
    void ClearTexture(Vector4f* scaleOffset);
    // A temporary binding for one draw: texture to bind and UV scale only.
    void SetTextureForDrawing(TextureID id, float uvScaleX, float uvScaleY);
    // Binds another device copy of the assigned texture (its padded copy),
    // keeping the texture's placement, scale and user link.
    void BindTextureCopy(TextureID id);

    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    void SetPivot(float x, float y);
    void SetRotation(float degrees);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetMatrixComponent(int component, float value);
    void SetMatrix(const Matrix4x4f& matrix);
    void SetTexGen(int mode) { m_TexGen = mode; }
    // A texture stage's matrix property replaces the placement matrix.
    void SetMatrixProperty(FastPropertyName name)
    {
        m_MatrixProperty = name;
        m_Identity = false;
    }

    // From the assigned texture.
    void TextureUVScaleChanged(float x, float y);
    void TextureMipBiasChanged(float bias);

    // What the device binds on a unit for this environment (GfxDevice.h).
    void PrepareUnit(const PropertySheet* sheet, TextureUnitSetup& out) const;
    // The texture PrepareUnit binds when an environment has none: the
    // built-in default of the declared dimension. The texture code installs
    // it; without a source nothing (texture 0) is bound.
    typedef TextureID (*DefaultTextureSource)(int dimension);
    static void SetDefaultTextureSource(DefaultTextureSource source);

    int GetBoundDimension() const { return m_BoundDimension; }
    int GetDeclaredDimension() const { return m_DeclaredDimension; }
    TextureID GetAssignedTexture() const { return m_AssignedTexture; }
    bool HasAssignedTexture() const { return m_AssignedTexture != kNoTexture; }
    TextureID GetTextureToBind() const { return m_TextureToBind; }
    int GetTexGen() const { return m_TexGen; }
    FastPropertyName GetDefaultTexture() const { return m_DefaultTexture; }
    FastPropertyName GetMatrixProperty() const { return m_MatrixProperty; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    bool IsIdentity() const { return m_Identity; }
    float GetScaleX() const { return m_Scale[0]; }
    float GetScaleY() const { return m_Scale[1]; }
    float GetOffsetX() const { return m_Offset[0]; }
    float GetOffsetY() const { return m_Offset[1]; }
    float GetPivotX() const { return m_Pivot[0]; }
    float GetPivotY() const { return m_Pivot[1]; }
    float GetRotation() const { return m_Rotation; }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    float GetMipBias() const { return m_MipBias; }
    bool IsInTextureList() const { return m_TextureLink.IsInList(); }

    PropertySheet* GetOwner() const { return m_Owner; }
    void SetOwner(PropertySheet* owner) { m_Owner = owner; }
    void SetScaleOffsetVector(Vector4f* scaleOffset) { m_ScaleOffset = scaleOffset; }

private:
    void RebuildMatrix();
    TextureID DefaultTextureToBind() const;

    int m_BoundDimension;
    int m_DeclaredDimension;
    TextureID m_AssignedTexture;
    TextureID m_TextureToBind;
    ListNode<TexEnv> m_TextureLink;
    // The user list of the texture m_TextureLink is in; read only while linked.
    List<TexEnv>* m_LinkedUsers;
    PropertySheet* m_Owner;
    Vector4f* m_ScaleOffset;
    float m_UVScale[2];
    float m_MipBias;
    Matrix4x4f m_Matrix;
    FastPropertyName m_MatrixProperty;
    float m_Scale[2];
    float m_Offset[2];
    float m_Pivot[2];
    float m_Rotation;
    bool m_Identity;
    int m_TexGen;
    FastPropertyName m_DefaultTexture;
};
} // namespace ShaderLang
