/*
 * Tracks what a texture property shows and turns it into the setup of a device unit. SetTexture
 * stores the IDs, copies UV scale and mip bias from the texture and links the environment into the
 * texture's user list, through which later changes arrive at the TextureUVScaleChanged and
 * TextureMipBiasChanged callbacks. The placement setters store their values and refresh m_Matrix.
 * PrepareUnit reads all this without changing it, resolving a matrix property at that moment. The
 * link, the owner and the scale-offset pointer are not owned values, so they need care when
 * copying or rebinding.
 */
#include "Runtime/Shaders/TexEnv.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertyResolution.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cmath>
#include <cstring>

namespace
{
// Placement values this close to neutral are treated as neutral.
const float kPlacementEpsilon = 1e-6f;
ShaderLang::TexEnv::DefaultTextureSource g_DefaultTextureSource = nullptr;
}

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    if (dimension < 0 || dimension > kTexDimAny)
        return "unknown";
    return kNames[dimension];
}

namespace ShaderLang
{
TexEnv::TexEnv()
    : m_BoundDimension(kTexDimNone), m_DeclaredDimension(kTexDimAny), m_AssignedTexture(kNoTexture),
      m_TextureToBind(kNoTexture), m_TextureLink(this), m_LinkedUsers(nullptr), m_Owner(nullptr),
      m_ScaleOffset(nullptr), m_UVScale{1.0f, 1.0f}, m_MipBias(0.0f), m_Scale{1.0f, 1.0f}, m_Offset{0.0f, 0.0f},
      m_Pivot{0.0f, 0.0f}, m_Rotation(0.0f), m_Identity(true), m_TexGen(kTexGenDisabled)
{
    m_Matrix.SetIdentity();
}

TexEnv::TexEnv(const char* matrixName, const char* defaultTextureName, int dimension, int texGen) : TexEnv()
{
    // Only the name is stored; m_TextureToBind stays at none until SetTexture or ClearTexture
    // looks the default up.
    m_DefaultTexture = FastPropertyName(defaultTextureName);
    bool hasMatrix = matrixName != nullptr && matrixName[0] != '\0';
    if (hasMatrix)
        m_MatrixProperty = FastPropertyName(matrixName);
    // A matrix property's value is not known until PrepareUnit, so it cannot count as identity.
    m_Identity = !hasMatrix;
    m_BoundDimension = dimension;
    m_DeclaredDimension = dimension;
    m_TexGen = texGen;
}

TexEnv::TexEnv(const TexEnv& other)
    : m_BoundDimension(other.m_BoundDimension), m_DeclaredDimension(other.m_DeclaredDimension),
      m_AssignedTexture(other.m_AssignedTexture), m_TextureToBind(other.m_TextureToBind), m_TextureLink(this),
      m_LinkedUsers(nullptr), m_Owner(nullptr), m_ScaleOffset(nullptr), m_UVScale{other.m_UVScale[0], other.m_UVScale[1]},
      m_MipBias(other.m_MipBias), m_Matrix(other.m_Matrix), m_MatrixProperty(other.m_MatrixProperty),
      m_Scale{other.m_Scale[0], other.m_Scale[1]}, m_Offset{other.m_Offset[0], other.m_Offset[1]},
      m_Pivot{other.m_Pivot[0], other.m_Pivot[1]}, m_Rotation(other.m_Rotation), m_Identity(other.m_Identity),
      m_TexGen(other.m_TexGen), m_DefaultTexture(other.m_DefaultTexture)
{
    // The copied UV scale and mip bias would go stale if the copy did not hear of the texture's
    // changes as well. The const_cast is needed because inserting beside the other node alters its
    // links.
    if (other.m_TextureLink.IsInList())
    {
        m_LinkedUsers = other.m_LinkedUsers;
        m_LinkedUsers->insert(List<TexEnv>::iterator(const_cast<ListNode<TexEnv>*>(&other.m_TextureLink)), m_TextureLink);
    }
}

// Finds the texture for an environment with none assigned: a built-in name reads the device's
// environment, another name the global sheet. The result is a snapshot that SetTexture stores, so
// a later change of the default shows only after the next assignment. An index past the built-ins,
// a missing sheet or an unknown name gives kNoTexture.
TextureID TexEnv::DefaultTextureToBind() const
{
    if (!m_DefaultTexture.IsValid())
        return kNoTexture;
    if (m_DefaultTexture.IsBuiltinTexEnv())
    {
        int index = m_DefaultTexture.BuiltinIndex();
        if (index >= kShaderTexEnvCount)
            return kNoTexture;
        return GetBuiltinTexEnv(index).GetTextureToBind();
    }
    PropertySheet* global = GetGlobalProperties();
    const TexEnv* env = global != nullptr ? global->GetTexEnv(m_DefaultTexture) : nullptr;
    return env != nullptr ? env->GetTextureToBind() : kNoTexture;
}

void TexEnv::SetTexture(TextureID id, int dimension, BindableTexture* texture, Vector4f* scaleOffset)
{
    m_AssignedTexture = id;
    m_ScaleOffset = scaleOffset;
    m_TextureToBind = id != kNoTexture ? id : DefaultTextureToBind();
    m_BoundDimension = dimension;
    // Neutral values first, so an ID without a texture object does not inherit the previous
    // texture's scale and bias.
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    if (texture == nullptr)
    {
        // A texture no longer shown must not keep telling us its changes.
        m_TextureLink.RemoveFromList();
        return;
    }
    TextureBinding binding;
    texture->GetTextureBinding(binding);
    m_UVScale[0] = binding.uvScale[0];
    m_UVScale[1] = binding.uvScale[1];
    m_MipBias = binding.mipBias;
    binding.users->push_back(m_TextureLink);
    // Kept together with the link, because the copy constructor needs the list to insert a copy
    // into it.
    m_LinkedUsers = binding.users;
    int textureDimension = binding.dimension;
    // This check comes last and only reports; the assignment above is already complete.
    if (m_DeclaredDimension != kTexDimAny && m_DeclaredDimension != textureDimension)
    {
        ErrorString(FormatString("Error assigning %s texture to %s texture property: Dimensions must match",
                                 GetTextureDimensionName(textureDimension),
                                 GetTextureDimensionName(m_DeclaredDimension)));
    }
}

void TexEnv::SetTextureFromTexture(BindableTexture* texture, Vector4f* texelSize, int builtinVector)
{
    if (texture == nullptr)
    {
        // Keeps the bound dimension, and returns before either texel size output is written.
        SetTexture(kNoTexture, m_BoundDimension, nullptr, nullptr);
        return;
    }
    TextureBinding binding;
    texture->GetTextureBinding(binding);
    SetTexture(binding.id, binding.dimension, texture, nullptr);
    const Vector4f size = binding.texelSize;
    if (texelSize != nullptr)
        *texelSize = size;
    if (builtinVector >= 0 && builtinVector < kShaderVecCount)
        GetGfxDevice().GetBuiltinParamValues().vectorParams[builtinVector] = size;
}

void TexEnv::ClearTexture(Vector4f* scaleOffset)
{
    // A declared "any" names no actual dimension to bind, so it becomes none.
    int dimension = m_DeclaredDimension == kTexDimAny ? kTexDimNone : m_DeclaredDimension;
    SetTexture(kNoTexture, dimension, nullptr, scaleOffset);
}

void TexEnv::SetTextureForDrawing(TextureID id, float uvScaleX, float uvScaleY)
{
    m_TextureToBind = id;
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
    m_MipBias = 0.0f;
    m_ScaleOffset = nullptr;
    // Unlinked so that a change of the formerly linked texture cannot overwrite the UV scale given
    // for this draw. The assigned texture and bound dimension stay as they were.
    m_TextureLink.RemoveFromList();
}

void TexEnv::BindTextureCopy(TextureID id)
{
    m_AssignedTexture = id;
    m_TextureToBind = id;
}

void TexEnv::SetScale(float x, float y)
{
    // Both axes must be near 1 to snap: (1, 2) is stored as given. Snapping leaves m_Identity
    // unchanged, since a rotation or offset may have cleared it.
    if (std::fabs(x - 1.0f) <= kPlacementEpsilon && std::fabs(y - 1.0f) <= kPlacementEpsilon)
    {
        m_Scale[0] = m_Scale[1] = 1.0f;
    }
    else
    {
        m_Scale[0] = x;
        m_Scale[1] = y;
        m_Identity = false;
    }
    RebuildMatrix();
}

void TexEnv::SetOffset(float x, float y)
{
    if (std::fabs(x) < kPlacementEpsilon && std::fabs(y) < kPlacementEpsilon)
    {
        m_Offset[0] = m_Offset[1] = 0.0f;
    }
    else
    {
        m_Offset[0] = x;
        m_Offset[1] = y;
        m_Identity = false;
    }
    RebuildMatrix();
}

void TexEnv::SetPivot(float x, float y)
{
    m_Pivot[0] = x;
    m_Pivot[1] = y;
    // m_Identity needs no update: with unit scale and no rotation the pivot terms cancel, px - px
    // = 0.
    RebuildMatrix();
}

void TexEnv::SetRotation(float degrees)
{
    m_Rotation = degrees;
    if (std::fabs(degrees) >= kPlacementEpsilon)
        m_Identity = false;
    RebuildMatrix();
}

void TexEnv::SetMatrixComponent(int component, float value)
{
    if (component < 0 || component > 3)
        return;
    m_Identity = false;
    float* targets[4] = {&m_Scale[0], &m_Scale[1], &m_Offset[0], &m_Offset[1]};
    *targets[component] = value;
    // Under rotation each scale is multiplied into both a sine and a cosine entry, so a single
    // entry cannot be patched.
    if (m_Rotation != 0.0f)
    {
        RebuildMatrix();
        return;
    }
    m_Matrix.Get(0, 0) = m_Scale[0];
    m_Matrix.Get(1, 1) = m_Scale[1];
    m_Matrix.Get(0, 3) = m_Offset[0];
    m_Matrix.Get(1, 3) = m_Offset[1];
}

void TexEnv::SetMatrix(const Matrix4x4f& matrix)
{
    m_Matrix = matrix;
    // PrepareUnit prefers a valid matrix property, which would hide the matrix just given.
    m_MatrixProperty = FastPropertyName();
    m_Identity = false;
}

// Builds the matrix as offset + pivot + RS * (uv - pivot), where RS scales and then rotates, so
// the pivot stays fixed apart from the offset. Scale 2 about pivot 0.5 without rotation gives
// translation 0.5 - 0.5 * 2 = -0.5, and u = 0.5 maps to 1 - 0.5 = 0.5. A matrix given through
// SetMatrix is overwritten.
void TexEnv::RebuildMatrix()
{
    float s = 0.0f, c = 1.0f;
    // Skipping the trigonometry leaves sine and cosine exactly 0 and 1.
    if (m_Rotation != 0.0f)
    {
        float a = DegreesToRadians(m_Rotation);
        s = std::sin(a);
        c = std::cos(a);
    }
    float sx = m_Scale[0], sy = m_Scale[1];
    float px = m_Pivot[0], py = m_Pivot[1];
    m_Matrix.SetZero();
    m_Matrix.Get(0, 0) = c * sx;
    m_Matrix.Get(1, 0) = -s * sx;
    m_Matrix.Get(0, 1) = s * sy;
    m_Matrix.Get(1, 1) = c * sy;
    m_Matrix.Get(0, 3) = m_Offset[0] + px - px * c * sx - s * sy * py;
    m_Matrix.Get(1, 3) = m_Offset[1] + py + px * s * sx - py * c * sy;
    m_Matrix.Get(2, 2) = 1.0f;
    m_Matrix.Get(3, 3) = 1.0f;
}

void TexEnv::TextureUVScaleChanged(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    if (m_ScaleOffset != nullptr)
        *m_ScaleOffset = Vector4f(m_Scale[0] * x, m_Scale[1] * y, m_Offset[0], m_Offset[1]);
    // Told last, so the owner finds the new values in place. A copy has no owner until SetOwner.
    if (m_Owner != nullptr)
        m_Owner->NotifyOwnerChanged();
}

void TexEnv::TextureMipBiasChanged(float bias)
{
    m_MipBias = bias;
    if (m_Owner != nullptr)
        m_Owner->NotifyOwnerChanged();
}

void TexEnv::PrepareUnit(const PropertySheet* sheet, TextureUnitSetup& out) const
{
    // Clears the entire struct, including any padding between its fields.
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    TextureID texture = m_TextureToBind;
    int dimension = m_BoundDimension;
    if (texture == kNoTexture)
    {
        // The source is asked for the declared dimension, which still says what the property
        // expects when nothing is bound.
        if (g_DefaultTextureSource != nullptr)
            texture = g_DefaultTextureSource(m_DeclaredDimension);
        if (dimension == kTexDimNone || dimension == kTexDimAny)
            dimension = kTexDim2D;
    }
    out.texture = texture;
    out.mipBias = m_MipBias;
    // Dimension goes in the low four bits and coordinate generation in the high four: 2 and 3 pack
    // to 2 | 48 = 50.
    out.dimensionAndTexGen = (uint8_t)((dimension & 15) | ((m_TexGen & 15) << 4));

    bool identity = m_Identity;
    if (m_MatrixProperty.IsValid())
    {
        out.matrix = ResolveMatrix(sheet, m_MatrixProperty);
        identity = false;
    }
    else
    {
        out.matrix = m_Matrix;
    }
    // Scaling the first two rows applies the UV scale after the placement: scale 2 and offset 0.5
    // with UV scale 0.5 become 1 and 0.25. It also applies to a matrix taken from a property.
    if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
    {
        for (int column = 0; column < 4; ++column)
        {
            out.matrix.Get(0, column) *= m_UVScale[0];
            out.matrix.Get(1, column) *= m_UVScale[1];
        }
        identity = false;
    }
    // Set to 1 only if the placement is identity, no matrix property is used and both UV scales
    // are exactly 1.
    out.flags = identity ? 1 : 0;
}

void TexEnv::SetDefaultTextureSource(DefaultTextureSource source)
{
    g_DefaultTextureSource = source;
}
} // namespace ShaderLang
