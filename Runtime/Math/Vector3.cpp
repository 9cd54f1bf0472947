/*
 * Normalizes, orthogonalizes, steps and blends vectors, with a chosen fallback where an input is
 * too short to have a direction. Slerp and RotateTowards share one scheme: split off the lengths,
 * find an axis and an angle, turn the unit direction with a Matrix3x3f, then apply a length worked
 * out separately. Nearly parallel inputs go to the linear versions and nearly opposite ones take
 * their axis from OrthoNormalVectorFast, because the cross product is close to zero in both cases.
 */
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/ScalarMath.h"

#include <cmath>
#include <limits>

const float Vector3f::epsilon = 0.00001f;
const float Vector3f::kInfinity = std::numeric_limits<float>::infinity();
const Vector3f Vector3f::infinity(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::infinity());
const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);

namespace
{
const float kOrthoNormalThreshold = 0.70710677f;
// About 0.0045 radians, or a quarter of a degree, away from parallel or opposite.
const float kParallelCosine = 0.99999f;
}

Vector3f NormalizeRobust(const Vector3f& v, float& invLength)
{
    float abs[3];
    for (int i = 0; i < 3; ++i)
    {
        abs[i] = std::fabs(v[i]);
        // Tiny components count as zero, which lets the tests below compare with 0 exactly.
        if (abs[i] < Vector3f::epsilon)
            abs[i] = 0.0f;
    }

    // Ties go to the earlier axis.
    int largest = 0;
    if (abs[1] > abs[0])
        largest = 1;
    if (abs[2] > abs[largest])
        largest = 2;

    float m = abs[largest];
    if (m == 0.0f)
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    int other1 = (largest + 1) % 3;
    int other2 = (largest + 2) % 3;
    // Dividing by the largest component keeps p and q within [-1, 1], so their squares cannot
    // overflow. For (3, 0, 4), m = 4, p = 0.75 and k = 0.8, giving (0.6, 0, 0.8) and invLength
    // 0.2.
    float p = (abs[other1] == 0.0f ? 0.0f : v[other1]) / m;
    float q = (abs[other2] == 0.0f ? 0.0f : v[other2]) / m;
    float k = 1.0f / std::sqrt(p * p + q * q + 1.0f);

    Vector3f result;
    result[other1] = p * k;
    result[other2] = q * k;
    // m is an absolute value, so the sign of the largest component is restored here; p and q kept
    // theirs.
    result[largest] = v[largest] < 0.0f ? -k : k;
    invLength = k / m;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float invLength;
    return NormalizeRobust(v, invLength);
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    // For a unit n, either y^2 + z^2 exceeds 0.5 or x^2 + y^2 is at least about 0.5, so the chosen
    // root is never near zero. (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(n.z) > kOrthoNormalThreshold)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

// Gram-Schmidt: a keeps its direction and b loses its part along a, so a must be unit before the
// projection. (2, 0, 0) and (1, 1, 0) become the x and y axes. The pointers must refer to
// different vectors.
void OrthoNormalize(Vector3f* a, Vector3f* b)
{
    float lengthA = Magnitude(*a);
    if (lengthA > Vector3f::epsilon)
        *a /= lengthA;
    else
        *a = Vector3f(1.0f, 0.0f, 0.0f);

    *b -= *a * Dot(*a, *b);
    float lengthB = Magnitude(*b);
    if (lengthB < Vector3f::epsilon)
        *b = OrthoNormalVectorFast(*a);
    else
        *b /= lengthB;
}

void OrthoNormalize(Vector3f* a, Vector3f* b, Vector3f* c)
{
    float lengthA = Magnitude(*a);
    if (lengthA > Vector3f::epsilon)
        *a /= lengthA;
    else
        *a = Vector3f(1.0f, 0.0f, 0.0f);

    *b -= *a * Dot(*a, *b);
    float lengthB = Magnitude(*b);
    if (lengthB > Vector3f::epsilon)
        *b /= lengthB;
    else
        *b = OrthoNormalVectorFast(*a);

    *c -= *a * Dot(*a, *c) + *b * Dot(*b, *c);
    // By now a and b are unit and orthogonal, so c has lost its part along both. If nothing is
    // left of it, the cross product completes the basis; otherwise c keeps its own side, which may
    // make the basis left-handed.
    float lengthC = Magnitude(*c);
    if (lengthC > Vector3f::epsilon)
        *c /= lengthC;
    else
        *c = Cross(*a, *b);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta)
{
    Vector3f delta = target - current;
    float sqrDistance = SqrMagnitude(delta);
    // Returning target itself makes the arrival exact, free of rounding. From the origin to (3, 4,
    // 0) with maxDelta 2, the distance is 5 and the step gives (1.2, 1.6, 0).
    if (sqrDistance <= maxDelta * maxDelta)
        return target;
    float distance = std::sqrt(sqrDistance);
    if (distance <= Vector3f::epsilon)
        return current;
    return current + delta / distance * maxDelta;
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    float lengthA = Magnitude(a);
    float lengthB = Magnitude(b);
    if (lengthA < Vector3f::epsilon || lengthB < Vector3f::epsilon)
        return Lerp(a, b, t);

    float cosine = Dot(a, b) / (lengthA * lengthB);
    if (cosine > kParallelCosine)
        return Lerp(a, b, t);

    Vector3f unitA = a / lengthA;
    Vector3f axis;
    float angle;
    // Opposite vectors fix no plane of rotation, so any perpendicular axis serves, and the full
    // angle is taken as pi.
    if (cosine < -kParallelCosine)
    {
        axis = OrthoNormalVectorFast(unitA);
        angle = t * kPI;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = t * std::acos(cosine);
    }

    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    // Only the direction is rotated. Lengths 2 and 4 at t = 0.25 blend to 0.25 * 4 + 2 * 0.75 =
    // 2.5.
    return rotation.MultiplyVector3(unitA) * (t * lengthB + lengthA * (1.0f - t));
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude)
{
    float currentLength = Magnitude(current);
    float targetLength = Magnitude(target);
    // Without a direction there is no angle to limit, so only maxMagnitude applies, as a
    // straight-line step.
    if (currentLength <= Vector3f::epsilon || targetLength <= Vector3f::epsilon)
        return MoveTowards(current, target, maxMagnitude);

    Vector3f from = current / currentLength;
    Vector3f to = target / targetLength;
    float cosine = Dot(from, to);
    if (cosine > kParallelCosine)
        return MoveTowards(current, target, maxMagnitude);

    Vector3f axis;
    float angle;
    if (cosine < -kParallelCosine)
    {
        axis = OrthoNormalVectorFast(from);
        angle = maxRadians;
    }
    else
    {
        axis = Normalize(Cross(from, to));
        float between = std::acos(cosine);
        // Taking the smaller angle stops the turn at the target direction.
        angle = between < maxRadians ? between : maxRadians;
    }

    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    // This is the scalar MoveTowards, limiting the length change apart from the turn: 2 towards 5
    // with maxMagnitude 1 gives 3.
    return rotation.MultiplyVector3(from) * MoveTowards(currentLength, targetLength, maxMagnitude);
}
