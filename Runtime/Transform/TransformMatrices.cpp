// The matrix side of Transform: the cached local-to-world matrix with its
// transform type, and the matrices derived from it.
#include "Runtime/Transform/Transform.h"

namespace
{
// The result is built in a separate matrix, so callers can write matrix = Multiply(x, matrix)
// without overwriting an operand halfway. The right-hand transform applies to a point first.
Matrix4x4f Multiply(const Matrix4x4f& lhs, const Matrix4x4f& rhs)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(&lhs, &rhs, &result);
    return result;
}

// Elements 12 to 14 of the flat array hold the x, y and z of the translation.
void ZeroTranslation(Matrix4x4f& matrix)
{
    matrix[12] = 0.0f;
    matrix[13] = 0.0f;
    matrix[14] = 0.0f;
}

int CountNegative(const Vector3f& v)
{
    return (v.x < 0.0f ? 1 : 0) + (v.y < 0.0f ? 1 : 0) + (v.z < 0.0f ? 1 : 0);
}
} // namespace

// The stored type, not the scale itself, decides whether scale is applied. UpdateTransformType
// therefore has to run after a change of m_LocalScale, or the matrix would be built from an
// outdated choice.
Matrix4x4f Transform::GetLocalMatrix() const
{
    Matrix4x4f local;
    if (m_InternalTransformType == kNoScaleTransform)
        local.SetTR(m_LocalPosition, m_LocalRotation);
    else
        local.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return local;
}

// Turns the OR of the types along a chain into the type of the whole. A uniform father with a
// non-uniform child sets both scale bits, and just the non-uniform one remains. Two unrotated
// levels scaled (-1, 1, 1) give a world scale of (1, 1, 1) with 0 negative axes, so the mirror bit
// is cleared. The world scale is computed only when that bit is set.
int Transform::FinishTransformType(int type) const
{
    if ((type & kNonUniformScaleTransform) != 0)
        type &= ~kUniformScaleTransform;
    // Two mirrored axes make a rotation, not a mirror.
    if ((type & kOddNegativeScaleTransform) != 0 && CountNegative(GetWorldScaleLossy()) % 2 == 0)
        type &= ~kOddNegativeScaleTransform;
    return type;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    int type;
    return GetLocalToWorldMatrixAndType(type);
}

Matrix4x4f Transform::GetLocalToWorldMatrixAndType(int& type) const
{
    if (m_HasCachedMatrix == 0)
    {
        // This transform and up to 30 uncached ancestors, nearest first; no allocation.
        const Transform* uncached[kMatrixCacheDepth];
        int count = 0;
        const Transform* base = this;
        // The walk stops at the first cached ancestor, past the root, or when the array is full.
        // With A cached above B above C, a call on C collects C and B and leaves base at A.
        while (base != nullptr && base->m_HasCachedMatrix == 0 && count < kMatrixCacheDepth)
        {
            uncached[count++] = base;
            base = base->GetParent();
        }
        int runningType = 0;
        // A chain deeper than the stack: its next ancestor is computed without caching above it.
        if (base != nullptr && base->m_HasCachedMatrix == 0)
        {
            // The matrix is not needed here because the call also stores it in base's own cache,
            // where the loop below reads it. In an uncached chain of 40, the 32nd transform is
            // cached this way and the 8 above it stay uncached.
            Matrix4x4f ignored;
            runningType = base->CalculateLocalToWorldMatrix(ignored);
        }
        // Going from the top down lets each level use the matrix just finished above it. The raw
        // bits stay in runningType and finishing affects only the stored copy, so each level
        // judges mirroring from its own world scale.
        for (int i = count - 1; i >= 0; --i)
        {
            const Transform& entry = *uncached[i];
            const Matrix4x4f local = entry.GetLocalMatrix();
            if (base != nullptr)
            {
                MultiplyMatrices4x4(&base->m_CachedLocalToWorld, &local, &entry.m_CachedLocalToWorld);
                runningType |= base->m_CachedWorldTransformType | entry.m_InternalTransformType;
            }
            else
            {
                entry.m_CachedLocalToWorld = local;
                runningType |= entry.m_InternalTransformType;
            }
            entry.m_CachedWorldTransformType = uint8_t(entry.FinishTransformType(runningType));
            entry.m_HasCachedMatrix = 1;
            base = &entry;
        }
    }
    type = m_CachedWorldTransformType;
    return m_CachedLocalToWorld;
}

int Transform::CalculateLocalToWorldMatrix(Matrix4x4f& matrix) const
{
    if (m_HasCachedMatrix != 0)
    {
        matrix = m_CachedLocalToWorld;
        return m_CachedWorldTransformType;
    }
    // Built from the bottom up: for C under B under A the matrix becomes C, then B * C, then A * B
    // * C.
    matrix = GetLocalMatrix();
    int type = m_InternalTransformType;
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        // A cached ancestor already contains everything above it, so the walk must stop here;
        // going on would apply those fathers twice.
        if (ancestor->m_HasCachedMatrix != 0)
        {
            matrix = Multiply(ancestor->m_CachedLocalToWorld, matrix);
            type |= ancestor->m_CachedWorldTransformType;
            break;
        }
        matrix = Multiply(ancestor->GetLocalMatrix(), matrix);
        type |= ancestor->m_InternalTransformType;
    }
    m_CachedLocalToWorld = matrix;
    m_CachedWorldTransformType = uint8_t(FinishTransformType(type));
    m_HasCachedMatrix = 1;
    return type;
}

int Transform::GetLocalToWorldMatrixSeparateScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix,
                                                  float& uniformScale) const
{
    // Walks the whole chain without using the cache, because the product of the scales is not
    // stored there. Reading x alone is enough, as the product is used only when no level is
    // non-uniform: 2 under 3 gives 6.
    int type = m_InternalTransformType;
    float scale = m_LocalScale.x;
    matrix = GetLocalMatrix();
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        matrix = Multiply(ancestor->GetLocalMatrix(), matrix);
        scale *= ancestor->m_LocalScale.x;
        type |= ancestor->m_InternalTransformType;
    }
    if ((type & kNonUniformScaleTransform) == 0)
    {
        // Any uniform scale stays in the matrix.
        scaleMatrix.SetIdentity();
        uniformScale = scale;
        return type;
    }
    type = FinishTransformType(type);
    // Multiplying by the inverse of the unscaled pose leaves the scale part, so matrix *
    // scaleMatrix gives the full transform again. This must happen before matrix is replaced
    // below. The translation cancels except for rounding, which is then cleared.
    scaleMatrix = Multiply(GetWorldToLocalMatrixNoScale(), matrix);
    ZeroTranslation(scaleMatrix);
    matrix = GetLocalToWorldMatrixNoScale();
    uniformScale = 1.0f;
    return type;
}

// Only the axes are free of scale. The position still includes the scale of the fathers: a child
// at local (1, 0, 0) under an unrotated father at the origin with scale 2 is placed at x = 2.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f result;
    result.SetTR(position, rotation);
    return result;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f result;
    result.SetTRInverse(position, rotation);
    return result;
}

// Inverts each level and multiplies in reverse order, recursing once per father and using no
// cache. An axis with a scale near 0 gets the factor 0, so (2, 1, 0) gives (0.5, 1, 0): points are
// flattened on that axis instead of becoming infinite.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f result;
    result.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_InternalTransformType != kNoScaleTransform)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(InverseScaleSafe(m_LocalScale));
        result = Multiply(inverseScale, result);
    }
    if (const Transform* father = GetParent())
        result = Multiply(result, father->GetWorldToLocalMatrix());
    return result;
}

Matrix4x4f Transform::GetWorldScaleMatrix() const
{
    int type;
    const Matrix4x4f localToWorld = GetLocalToWorldMatrixAndType(type);
    Matrix4x4f result;
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0)
        return result.SetIdentity();
    // The result can have values off the diagonal when a rotated child sits below a non-uniformly
    // scaled father.
    result = Multiply(GetWorldToLocalMatrixNoScale(), localToWorld);
    ZeroTranslation(result);
    return result;
}

int Transform::GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const
{
    return FinishTransformType(AccumulateWorldPose(position, rotation));
}
