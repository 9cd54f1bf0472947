// Every managed math member that crosses to native, called through the
// runtime as a script calls it, against the engine function it stands for,
// bit for bit, on tables of inputs that include degenerate ones.
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace
{
// NaN in the tables checks that both sides take the same branch when a comparison is false. The
// results can still be compared, because SameBits looks at bytes and not at values.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();
// The managed side's single-precision unit conversions.
const float kDeg2Rad = 0.0174532924f;
const float kRad2Deg = 57.2957802f;

std::string Floats(const void* data, size_t size)
{
    std::string text = "(";
    for (size_t i = 0; i < size / sizeof(float); ++i)
    {
        float value;
        uint32_t bits;
        // Copying through memcpy reads the value and its bits without breaking the aliasing or
        // alignment rules, whatever type data points to.
        std::memcpy(&value, static_cast<const char*>(data) + i * sizeof(float), sizeof(float));
        std::memcpy(&bits, &value, sizeof(bits));
        // The longest finite entry takes 28 characters, a separator, 15 for a value such as
        // -1.23456789e-38 and 11 for the bits, so 48 leaves room to spare.
        char buffer[48];
        std::snprintf(buffer, sizeof(buffer), "%s%.9g [%08x]", i == 0 ? "" : ", ", value, bits);
        text += buffer;
    }
    return text + ")";
}

// Compares memory, which is stricter than == in one way and looser in another: 0 and -0 differ,
// while two NaNs with the same bits are equal. A managed result must therefore come from the same
// operations in the same order as the expected one; being close is not enough.
template<class T>
testing::AssertionResult SameBits(const T& expected, const T& actual)
{
    // Floats drops a trailing partial float, so a type of another size could differ in bytes that
    // the message does not show.
    static_assert(sizeof(T) % sizeof(float) == 0, "records of floats");
    if (std::memcmp(&expected, &actual, sizeof(T)) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\n  expected " << Floats(&expected, sizeof(T)) << "\n  managed  "
                                       << Floats(&actual, sizeof(T));
}

// Used for table entries written with easy numbers that are not of unit length: the squares of
// 0.1, 0.7, -0.3 and 0.6 add up to 0.95.
Quaternionf Unit(float x, float y, float z, float w)
{
    return Normalize(Quaternionf(x, y, z, w));
}

// Fills the matrix by its linear index, so the list runs down the first column, then the second,
// and so on. Pass all sixteen values; a shorter list leaves the remaining elements as the
// constructor left them.
Matrix4x4f FromElements(std::initializer_list<float> columnMajor)
{
    Matrix4x4f m;
    int i = 0;
    for (float value : columnMajor)
        m[i++] = value;
    return m;
}

// Serves as a list of single inputs and, in the interpolation test, as both ends of every pair. An
// entry and its negation stand for the same rotation but have opposite signs in every component,
// which exercises the choice of the shorter way round.
const Quaternionf kRotations[] = {
    Quaternionf::identity,
    Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f), // 90 degrees about z
    Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f), // 90 degrees about x: the Euler pole
    Unit(0.1f, 0.7f, -0.3f, 0.6f),
    -Unit(0.1f, 0.7f, -0.3f, 0.6f),
    Unit(0.1f, 0.7f, -0.3f, 0.62f), // nearly the one before: Slerp blends linearly
    Quaternionf(0.0f, 0.0f, 0.0f, 0.0f),
    Quaternionf(2.0f, 0.0f, 0.0f, 0.0f), // not normalised
    Quaternionf(kNaN, 0.0f, 0.0f, 1.0f),
};

// The same twelve vectors are used as directions, rotation axes and Euler angles, and most
// two-vector tests run all 144 ordered pairs, so an added entry multiplies the work. The 1e20
// entry is there for overflow: its square, 1e40, is beyond the largest float, about 3.4e38.
const Vector3f kVectors[] = {
    Vector3f(0.0f, 0.0f, 0.0f),
    Vector3f(1.0f, 0.0f, 0.0f),
    Vector3f(0.0f, 1.0f, 0.0f),
    Vector3f(0.0f, 0.0f, 1.0f),
    Vector3f(0.0f, 0.0f, -1.0f),
    Vector3f(1.0f, 2.0f, 3.0f),
    Vector3f(-4.0f, 0.5f, 2.0f),
    Vector3f(0.0f, 3.0f, 0.0f),
    Vector3f(0.000001f, 0.0f, 0.0f), // below every length threshold
    Vector3f(-1.0f, -2.0f, -3.00001f), // nearly opposite (1, 2, 3)
    Vector3f(1e20f, 0.0f, 1e20f),
    Vector3f(kNaN, 0.0f, 0.0f),
};

// Covers both ends, a point between them, a value outside on each side, and NaN. Only the outside
// values and NaN can tell a clamping call from one that does not clamp.
const float kInterpolationTimes[] = {-0.5f, 0.0f, 0.3f, 1.0f, 2.0f, kNaN};

// Shared plumbing for the comparisons. A test gets its managed members from Method, runs them with
// Call and copies the boxed result out with Returned, then compares it with the native function
// called directly on the same input. Failures in these helpers are recorded without stopping the
// test, so one bad entry does not hide the rest of a table.
class MathBindingsTest : public testing::Test
{
protected:
    // The fatal assertion keeps the test body from running when the assemblies did not load, since
    // every lookup in it needs the engine image.
    void SetUp() override { ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded); }

    // A public member of an OrrexEngine math type, by name and parameter count.
    static MonoMethod* Method(const char* className, const char* name, int parameterCount)
    {
        MonoClass* klass = mono_class_from_name(MonoTestContext::Manager().GetEngineImage(), "OrrexEngine", className);
        EXPECT_NE(klass, nullptr) << className;
        // The parameter count picks the overload, as with LookRotation, which the tests call with
        // one and with two arguments. A missing class skips this lookup and gives null, already
        // reported above.
        MonoMethod* method = klass ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
        EXPECT_NE(method, nullptr) << className << "." << name << "/" << parameterCount;
        return method;
    }

    // Invokes with each argument given by address (value types unboxed, ref
    // and out arguments by their storage); self is the address of a value type.
    static MonoObject* Call(MonoMethod* method, const void* self, std::initializer_list<const void*> arguments)
    {
        std::vector<void*> values;
        // The const is cast away only to fit the runtime's signature. The callee writes through
        // these pointers for ref and out parameters, so callers must pass non-const objects in
        // those positions.
        for (const void* argument : arguments)
            values.push_back(const_cast<void*>(argument));
        MonoObject* exception = nullptr;
        // Static members take a null self. For instance members of a value type the runtime
        // expects the address of the raw value, not of a boxed copy, so &q or &m can be passed
        // directly.
        MonoObject* result = mono_runtime_invoke(method, const_cast<void*>(self), values.data(), &exception);
        if (exception != nullptr)
            ADD_FAILURE() << "managed exception: " << ManagedStringToUtf8(mono_object_to_string(exception, nullptr));
        return result;
    }

    // Copies a boxed value type into its native counterpart. T must have the layout of the managed
    // type, because sizeof(T) bytes are copied without a check. A null result, as after a managed
    // exception, is recorded as a failure and read as zeros, so nothing is unboxed from null.
    template<class T>
    static T Returned(MonoObject* boxed)
    {
        T value;
        if (boxed == nullptr)
        {
            ADD_FAILURE() << "no result";
            std::memset(static_cast<void*>(&value), 0, sizeof(T));
            return value;
        }
        std::memcpy(static_cast<void*>(&value), mono_object_unbox(boxed), sizeof(T));
        return value;
    }

    // Read as a byte and then tested, because copying a byte other than 0 or 1 straight into a C++
    // bool would be undefined.
    static bool ReturnedBool(MonoObject* boxed) { return Returned<uint8_t>(boxed) != 0; }
};

TEST_F(MathBindingsTest, QuaternionEulerAndInverseMatchTheEngine)
{
    MonoMethod* inverse = Method("Quaternion", "Inverse", 1);
    MonoMethod* toEulerRadians = Method("Quaternion", "ToEulerRadians", 1);
    MonoMethod* getEulerAngles = Method("Quaternion", "get_eulerAngles", 0);
    for (const Quaternionf& q : kRotations)
    {
        SCOPED_TRACE(Floats(&q, sizeof(q)));
        EXPECT_TRUE(SameBits(Inverse(q), Returned<Quaternionf>(Call(inverse, nullptr, {&q}))));
        // The managed conversion normalises first, so the expected value does too. This is what
        // gives the zero and the (2, 0, 0, 0) entries a defined expectation.
        const Vector3f radians = QuaternionToEuler(NormalizeSafe(q));
        EXPECT_TRUE(SameBits(radians, Returned<Vector3f>(Call(toEulerRadians, nullptr, {&q}))));
        // An instance property, so q is passed as self with no arguments. Degrees are the radians
        // multiplied by the managed constant, component by component; dividing or using a more
        // exact constant could change the last bit.
        EXPECT_TRUE(SameBits(radians * kRad2Deg, Returned<Vector3f>(Call(getEulerAngles, &q, {}))));
    }

    MonoMethod* eulerRadians = Method("Quaternion", "EulerRadians", 1);
    MonoMethod* euler = Method("Quaternion", "Euler", 1);
    for (const Vector3f& angles : kVectors)
    {
        SCOPED_TRACE(Floats(&angles, sizeof(angles)));
        EXPECT_TRUE(SameBits(EulerToQuaternion(angles), Returned<Quaternionf>(Call(eulerRadians, nullptr, {&angles}))));
        // The angles are scaled to radians in single precision before the conversion, the same
        // order the managed Euler must use for the bits to agree.
        EXPECT_TRUE(SameBits(EulerToQuaternion(angles * kDeg2Rad), Returned<Quaternionf>(Call(euler, nullptr, {&angles}))));
    }
}

TEST_F(MathBindingsTest, QuaternionAxisAngleFormsFollowTheSafeConversion)
{
    MonoMethod* axisAngle = Method("Quaternion", "AxisAngle", 2);
    MonoMethod* angleAxis = Method("Quaternion", "AngleAxis", 2);
    const float angles[] = {0.0f, 1.5707964f, -2.5f, 7.0f, kNaN};
    for (const Vector3f& axis : kVectors)
        for (float angle : angles)
        {
            SCOPED_TRACE(Floats(&axis, sizeof(axis)) + " angle " + std::to_string(angle));
            // Unit and zero axes have exact expectations; others divide sin by the length.
            const float length = Magnitude(axis);
            // The identity stays the expectation for axes that are too short to give a direction.
            Quaternionf expectedRadians = Quaternionf::identity;
            Quaternionf expectedDegrees = Quaternionf::identity;
            // A NaN length fails this comparison as well, so the NaN axis also expects the
            // identity.
            if (length > 0.000001f)
            {
                // Dividing the sine by the length stands in for normalising the axis. For a unit z
                // axis and 1.5707964 the half angle is 0.7853982, whose sine and cosine are both
                // about 0.7071, giving (0, 0, 0.7071, 0.7071). The division comes before the
                // product with the axis, and swapping them could change the rounding.
                const Vector3f scaled = axis * (std::sin(angle * 0.5f) / length);
                expectedRadians = Quaternionf(scaled.x, scaled.y, scaled.z, std::cos(angle * 0.5f));
                // The same table is read as degrees here, so 7.0 is a small turn of about 0.122
                // radians, while the radian form above takes it as more than a full circle.
                const float inRadians = DegreesToRadians(angle);
                const Vector3f scaledDegrees = axis * (std::sin(inRadians * 0.5f) / length);
                expectedDegrees = Quaternionf(scaledDegrees.x, scaledDegrees.y, scaledDegrees.z, std::cos(inRadians * 0.5f));
            }
            // With a length of exactly 1 the division changes no bits, so the plain native
            // conversion must agree with the formula. For other lengths only the formula is used
            // as the expectation.
            if (length == 1.0f)
            {
                EXPECT_TRUE(SameBits(AxisAngleToQuaternion(axis, angle), expectedRadians));
            }
            EXPECT_TRUE(SameBits(expectedRadians, Returned<Quaternionf>(Call(axisAngle, nullptr, {&axis, &angle}))));
            // AngleAxis takes the angle first and AxisAngle takes it second. Arguments go by
            // address without type checks, so a swapped order would not be caught here at compile
            // time.
            EXPECT_TRUE(SameBits(expectedDegrees, Returned<Quaternionf>(Call(angleAxis, nullptr, {&angle, &axis}))));
        }

    // The quaternion is normalised first; the identity and (nearly) zero
    // angles report the x axis.
    struct AxisAngleCase
    {
        const char* name;
        Quaternionf q;
        Vector3f axis;
        float angle;
    };
    // The last entry shows the normalisation: (0, -1.7320508, 0, 1) has length 2 and becomes (0,
    // -0.8660254, 0, 0.5). The half angle has cosine 0.5, or 60 degrees, so the angle is 120
    // degrees, 2.0943952 radians, about -y.
    const AxisAngleCase cases[] = {
        {"identity", Quaternionf::identity, Vector3f(1.0f, 0.0f, 0.0f), 0.0f},
        {"zero quaternion counts as the identity", Quaternionf(0.0f, 0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), 0.0f},
        {"a scaled identity", Quaternionf(0.0f, 0.0f, 0.0f, 3.0f), Vector3f(1.0f, 0.0f, 0.0f), 0.0f},
        {"90 degrees about z", Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f), Vector3f(0.0f, 0.0f, 1.0f), 1.5707964f},
        {"120 degrees about -y, unnormalised", Quaternionf(0.0f, -1.7320508f, 0.0f, 1.0f), Vector3f(0.0f, -1.0f, 0.0f), 2.0943952f},
    };
    MonoMethod* toAxisAngleRadians = Method("Quaternion", "ToAxisAngleRadians", 2);
    MonoMethod* toAngleAxis = Method("Quaternion", "ToAngleAxis", 2);
    for (const AxisAngleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No case expects a 9, so an out argument the call fails to write shows up as a mismatch.
        Vector3f axis(9.0f, 9.0f, 9.0f);
        float angle = 9.0f;
        Call(toAxisAngleRadians, &c.q, {&axis, &angle});
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.axis[i], axis[i], 1e-6f);
        EXPECT_NEAR(c.angle, angle, 1e-6f);
        // Saved because the next call writes its degrees into the same variable. That call also
        // takes its out arguments in the opposite order.
        const float radians = angle;
        Call(toAngleAxis, &c.q, {&angle, &axis});
        EXPECT_TRUE(SameBits(radians * kRad2Deg, angle));
    }
    // An axis-angle pair round-trips.
    const Vector3f axis = Normalize(Vector3f(1.0f, -2.0f, 0.5f));
    // An angle between 0 and pi with a unit axis has one natural reading, so the values that come
    // back can be compared with the originals directly.
    const float angle = 1.25f;
    const Quaternionf q = AxisAngleToQuaternion(axis, angle);
    Vector3f backAxis;
    float backAngle = 0.0f;
    Call(toAxisAngleRadians, &q, {&backAxis, &backAngle});
    EXPECT_NEAR(backAngle, angle, 1e-5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(backAxis[i], axis[i], 1e-5f);
}

TEST_F(MathBindingsTest, QuaternionInterpolationsClampTWhereTheyShould)
{
    MonoMethod* slerp = Method("Quaternion", "Slerp", 3);
    MonoMethod* unclampedSlerp = Method("Quaternion", "UnclampedSlerp", 3);
    MonoMethod* lerp = Method("Quaternion", "Lerp", 3);
    for (const Quaternionf& from : kRotations)
        for (const Quaternionf& to : kRotations)
            for (float t : kInterpolationTimes)
            {
                // Nine rotations paired with nine, at six times each, make 486 combinations, so
                // the trace is needed to tell which one failed.
                SCOPED_TRACE(Floats(&from, sizeof(from)) + " to " + Floats(&to, sizeof(to)) + " t " + std::to_string(t));
                // The expected side clamps t before the native call, and UnclampedSlerp below gets
                // t as it is. NaN also passes through Clamp01, so whatever that makes of it is
                // what the managed clamp has to match.
                EXPECT_TRUE(SameBits(Slerp(from, to, Clamp01(t)), Returned<Quaternionf>(Call(slerp, nullptr, {&from, &to, &t}))));
                EXPECT_TRUE(SameBits(Slerp(from, to, t), Returned<Quaternionf>(Call(unclampedSlerp, nullptr, {&from, &to, &t}))));
                EXPECT_TRUE(SameBits(Lerp(from, to, Clamp01(t)), Returned<Quaternionf>(Call(lerp, nullptr, {&from, &to, &t}))));
            }

    // t = 2 behaves as 1; unclamped, it carries on past the target.
    const Quaternionf from = Quaternionf::identity;
    const Quaternionf to(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    const float two = 2.0f, one = 1.0f;
    EXPECT_TRUE(SameBits(Returned<Quaternionf>(Call(slerp, nullptr, {&from, &to, &one})),
                         Returned<Quaternionf>(Call(slerp, nullptr, {&from, &to, &two}))));
    // The target is 90 degrees about z, so t = 2 reaches 180 degrees. The half angle is then 90
    // degrees, with sine 1 and cosine 0, hence z = 1 and w = 0.
    const Quaternionf past = Returned<Quaternionf>(Call(unclampedSlerp, nullptr, {&from, &to, &two}));
    EXPECT_NEAR(past.z, 1.0f, 1e-6f) << "180 degrees about z";
    EXPECT_NEAR(past.w, 0.0f, 1e-6f);
}

TEST_F(MathBindingsTest, FromToAndLookRotationsMatchTheEngineWithTheirFallbacks)
{
    MonoMethod* fromTo = Method("Quaternion", "FromToRotation", 2);
    MonoMethod* look = Method("Quaternion", "LookRotation", 2);
    for (const Vector3f& from : kVectors)
        for (const Vector3f& to : kVectors)
        {
            SCOPED_TRACE(Floats(&from, sizeof(from)) + " and " + Floats(&to, sizeof(to)));
            EXPECT_TRUE(SameBits(FromToRotationSafe(from, to), Returned<Quaternionf>(Call(fromTo, nullptr, {&from, &to}))));

            // from is the forward direction, to the up direction.
            Quaternionf expected = Quaternionf::identity;
            bool logs = false;
            // Follows the binding's fallbacks in order. If forward and up give no frame, the
            // result is the rotation that takes +z to the normalised forward, ignoring up. If
            // forward is also too short to normalise, the identity is expected together with one
            // log entry.
            if (!LookRotation(from, to, &expected))
            {
                const float length = Magnitude(from);
                if (length > Vector3f::epsilon)
                    expected = FromToRotation(Vector3f::zAxis, from / length);
                else
                    logs = true;
            }
            // Created after the expected value is worked out and anew for each pair, so the count
            // covers only the managed call on the next line.
            LogCapture log;
            EXPECT_TRUE(SameBits(expected, Returned<Quaternionf>(Call(look, nullptr, {&from, &to}))));
            EXPECT_EQ(log.Count(), logs ? 1u : 0u);
        }

    // The one-argument form looks along forward with +y up; a forward along y
    // falls back to the from-to rotation from +z.
    MonoMethod* lookForward = Method("Quaternion", "LookRotation", 1);
    // A length of 2 shows that the fallback normalises forward, since the expectation uses the
    // unit y axis.
    const Vector3f up(0.0f, 2.0f, 0.0f);
    EXPECT_TRUE(SameBits(FromToRotation(Vector3f::zAxis, Vector3f::yAxis),
                         Returned<Quaternionf>(Call(lookForward, nullptr, {&up}))));

    LogCapture log;
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(SameBits(Quaternionf::identity, Returned<Quaternionf>(Call(lookForward, nullptr, {&zero}))));
    std::vector<CapturedLogEntry> entries = log.Entries();
    // Fatal, because the checks below read entries[0].
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Look rotation viewing vector is zero");
    EXPECT_EQ(entries[0].mode, kLogMode);
    const std::string source = "Runtime/Export/math/MathBindings.cpp";
    // Compares only the end of the path, so the source tree may lie in any directory. The min
    // keeps the start from wrapping below zero: a path shorter than the 36 characters of source is
    // compared whole and fails as a mismatch instead of throwing.
    EXPECT_EQ(entries[0].file.substr(entries[0].file.size() - std::min(entries[0].file.size(), source.size())), source);
}

TEST_F(MathBindingsTest, Vector3CallsMatchTheEngine)
{
    MonoMethod* slerp = Method("Vector3", "Slerp", 3);
    MonoMethod* rotateTowards = Method("Vector3", "RotateTowards", 4);
    MonoMethod* orthoNormalize2 = Method("Vector3", "OrthoNormalize", 2);
    MonoMethod* orthoNormalize3 = Method("Vector3", "OrthoNormalize", 3);
    // Values for the last two arguments of RotateTowards: no movement, a small step, a large one
    // whose first value exceeds pi, and negative ones.
    const float steps[][2] = {{0.0f, 0.0f}, {0.1f, 0.5f}, {4.0f, 100.0f}, {-0.2f, -1.0f}};
    for (const Vector3f& a : kVectors)
        for (const Vector3f& b : kVectors)
        {
            SCOPED_TRACE(Floats(&a, sizeof(a)) + " and " + Floats(&b, sizeof(b)));
            for (float t : kInterpolationTimes)
                EXPECT_TRUE(SameBits(Slerp(a, b, Clamp01(t)), Returned<Vector3f>(Call(slerp, nullptr, {&a, &b, &t}))));
            for (const auto& step : steps)
                EXPECT_TRUE(SameBits(RotateTowards(a, b, step[0], step[1]),
                                     Returned<Vector3f>(Call(rotateTowards, nullptr, {&a, &b, &step[0], &step[1]}))));

            // OrthoNormalize works in place, so the native and the managed call each start from
            // their own copies of a and b. Sharing them would hand the second call vectors that
            // are already orthonormal.
            Vector3f normal = a, tangent = b;
            OrthoNormalize(&normal, &tangent);
            Vector3f managedNormal = a, managedTangent = b;
            Call(orthoNormalize2, nullptr, {&managedNormal, &managedTangent});
            EXPECT_TRUE(SameBits(normal, managedNormal));
            EXPECT_TRUE(SameBits(tangent, managedTangent));

            // The third candidate is a itself, which makes the binormal start out parallel to the
            // normal. The zero vector covers a binormal with no direction at all.
            for (const Vector3f& c : {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.3f, -2.0f, 5.0f), a})
            {
                Vector3f n = a, t = b, binormal = c;
                OrthoNormalize(&n, &t, &binormal);
                Vector3f mn = a, mt = b, mb = c;
                Call(orthoNormalize3, nullptr, {&mn, &mt, &mb});
                EXPECT_TRUE(SameBits(n, mn));
                EXPECT_TRUE(SameBits(t, mt));
                EXPECT_TRUE(SameBits(binormal, mb));
            }
        }
}

TEST_F(MathBindingsTest, Matrix4x4CallsMatchTheEngine)
{
    Matrix4x4f almostIdentity = Matrix4x4f::identity;
    // Just under the 0.00001 tolerance, while the next matrix sits exactly on it. Together they
    // pin down which side of the limit the comparison falls on.
    almostIdentity[6] = 0.0000099f;
    Matrix4x4f atTolerance = Matrix4x4f::identity;
    atTolerance[9] = 0.00001f;
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), Unit(0.1f, 0.7f, -0.3f, 0.6f), Vector3f(2.0f, 0.5f, -1.0f));
    const Matrix4x4f matrices[] = {
        Matrix4x4f::identity,
        almostIdentity,
        atTolerance,
        trs,
        FromElements({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}), // needs row swaps
        FromElements({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 2, 1}), // second column twice the first
        FromElements({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        FromElements({kNaN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
    };
    MonoMethod* inverse = Method("Matrix4x4", "Inverse", 1);
    MonoMethod* inverseProperty = Method("Matrix4x4", "get_inverse", 0);
    MonoMethod* invert = Method("Matrix4x4", "Invert", 2);
    MonoMethod* transpose = Method("Matrix4x4", "Transpose", 1);
    MonoMethod* transposeProperty = Method("Matrix4x4", "get_transpose", 0);
    MonoMethod* isIdentity = Method("Matrix4x4", "get_isIdentity", 0);
    for (const Matrix4x4f& m : matrices)
    {
        SCOPED_TRACE(Floats(&m, sizeof(m)));
        Matrix4x4f expectedInverse;
        // The output is compared below even when this returns false, so the managed forms must
        // also match what the native function leaves behind for a singular matrix.
        const bool invertible = Matrix4x4f::InvertFull(m, expectedInverse);
        EXPECT_TRUE(SameBits(expectedInverse, Returned<Matrix4x4f>(Call(inverse, nullptr, {&m}))));
        EXPECT_TRUE(SameBits(expectedInverse, Returned<Matrix4x4f>(Call(inverseProperty, &m, {}))));
        // Starts as the identity, so an out argument that is never written shows up for every
        // matrix whose expected output is something else.
        Matrix4x4f inverted = Matrix4x4f::identity;
        EXPECT_EQ(invertible, ReturnedBool(Call(invert, nullptr, {&m, &inverted})));
        EXPECT_TRUE(SameBits(expectedInverse, inverted));

        // Transpose changes the matrix in place, so it runs on a copy and m stays intact for the
        // calls that follow.
        Matrix4x4f expectedTranspose = m;
        expectedTranspose.Transpose();
        EXPECT_TRUE(SameBits(expectedTranspose, Returned<Matrix4x4f>(Call(transpose, nullptr, {&m}))));
        EXPECT_TRUE(SameBits(expectedTranspose, Returned<Matrix4x4f>(Call(transposeProperty, &m, {}))));

        EXPECT_EQ(m.IsIdentity(0.00001f), ReturnedBool(Call(isIdentity, &m, {})));
    }
    EXPECT_TRUE(ReturnedBool(Call(isIdentity, &almostIdentity, {})));
    EXPECT_FALSE(ReturnedBool(Call(isIdentity, &atTolerance, {}))) << "the tolerance is strict";

    struct OrthoCase
    {
        float left, right, bottom, top, zNear, zFar;
    };
    // The last two entries have no volume, one with left equal to right and one with near equal to
    // far. They check that the managed call gives the same bits for those inputs as well.
    const OrthoCase orthos[] = {{-1, 1, -1, 1, 0.1f, 100}, {0, 640, 0, 480, -1, 1}, {2, 2, 0, 1, 0, 1}, {0, 1, 0, 1, 5, 5}};
    MonoMethod* ortho = Method("Matrix4x4", "Ortho", 6);
    for (const OrthoCase& c : orthos)
    {
        Matrix4x4f expected;
        expected.SetOrtho(c.left, c.right, c.bottom, c.top, c.zNear, c.zFar);
        EXPECT_TRUE(SameBits(expected, Returned<Matrix4x4f>(
                                           Call(ortho, nullptr, {&c.left, &c.right, &c.bottom, &c.top, &c.zNear, &c.zFar}))));
    }

    struct PerspectiveCase
    {
        float fov, aspect, zNear, zFar;
    };
    // After an ordinary projection come near equal to far, a field of view of 0 and an aspect of
    // 0, each of which puts a zero into the projection's terms.
    const PerspectiveCase perspectives[] = {{60, 1.5f, 0.3f, 1000}, {90, 1, 1, 1}, {0, 1, 0.1f, 10}, {170, 0, 0.01f, 10}};
    MonoMethod* perspective = Method("Matrix4x4", "Perspective", 4);
    for (const PerspectiveCase& c : perspectives)
    {
        Matrix4x4f expected;
        expected.SetPerspective(c.fov, c.aspect, c.zNear, c.zFar);
        EXPECT_TRUE(SameBits(expected,
                             Returned<Matrix4x4f>(Call(perspective, nullptr, {&c.fov, &c.aspect, &c.zNear, &c.zFar}))));
    }

    MonoMethod* trsMethod = Method("Matrix4x4", "TRS", 3);
    // Three positions, nine rotations and three scales give 81 products, among them a mirrored
    // scale, a zero scale and rotations that are not of unit length.
    for (const Vector3f& position : {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f), Vector3f(kNaN, 0.0f, 0.0f)})
        for (const Quaternionf& rotation : kRotations)
            for (const Vector3f& scale : {Vector3f(1.0f, 1.0f, 1.0f), Vector3f(-4.0f, 0.5f, 2.0f), Vector3f(0.0f, 0.0f, 0.0f)})
            {
                Matrix4x4f expected;
                expected.SetTRS(position, rotation, scale);
                EXPECT_TRUE(SameBits(expected, Returned<Matrix4x4f>(Call(trsMethod, nullptr, {&position, &rotation, &scale}))));
            }
}

TEST_F(MathBindingsTest, BoundsQueriesMatchTheEngineGeometry)
{
    // The second vector is the half size, so the first box runs from -1 to 1 on each axis. The
    // others are flat in y, a single point, inverted in x by a negative extent, and centred on
    // NaN.
    const AABB boxes[] = {
        AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)),
        AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.5f, 0.0f, 2.0f)),
        AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)),
        AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-1.0f, 1.0f, 1.0f)),
        AABB(Vector3f(kNaN, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)),
    };
    // Includes points exactly on a boundary: (1, 1, 1) is a corner of the first box, and (1.5, 2,
    // 5) is the centre (1, 2, 3) plus the half size (0.5, 0, 2) of the second.
    const Vector3f points[] = {
        Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f),
        Vector3f(1.5f, 2.0f, 5.0f), Vector3f(-3.0f, 4.0f, -5.0f), Vector3f(kNaN, 0.0f, 0.0f),
    };
    // The remarks beside the rays refer to the first box. The last two have no usable direction,
    // one being zero and the other containing NaN.
    const Ray rays[] = {
        Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), // from inside
        Ray(Vector3f(-5.0f, 0.5f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)),
        Ray(Vector3f(-5.0f, 5.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), // passes by
        Ray(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), // box behind
        Ray(Vector3f(-5.0f, -5.0f, -5.0f), Normalize(Vector3f(1.0f, 1.0f, 1.0f))),
        Ray(Vector3f(0.5f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)),
        Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(kNaN, 0.0f, 1.0f)),
    };
    MonoMethod* contains = Method("Bounds", "Contains", 1);
    MonoMethod* sqrDistance = Method("Bounds", "SqrDistance", 1);
    MonoMethod* intersectRay = Method("Bounds", "IntersectRay", 2);
    MonoMethod* intersectRayOnly = Method("Bounds", "IntersectRay", 1);
    for (const AABB& box : boxes)
    {
        SCOPED_TRACE(Floats(&box, sizeof(box)));
        for (const Vector3f& point : points)
        {
            SCOPED_TRACE(Floats(&point, sizeof(point)));
            EXPECT_EQ(box.Contains(point), ReturnedBool(Call(contains, &box, {&point})));
            EXPECT_TRUE(SameBits(box.SqrDistance(point), Returned<float>(Call(sqrDistance, &box, {&point}))));
        }
        for (const Ray& ray : rays)
        {
            SCOPED_TRACE(Floats(&ray, sizeof(ray)));
            float expectedDistance = 0.0f;
            const bool hit = IntersectRayAABB(ray, box, &expectedDistance);
            // Starts at a value other than 0, so a miss passes only if the call writes the 0
            // itself.
            float distance = 99.0f;
            EXPECT_EQ(hit, ReturnedBool(Call(intersectRay, &box, {&ray, &distance})));
            EXPECT_TRUE(SameBits(expectedDistance, distance)) << "a miss gives 0";
            EXPECT_EQ(hit, ReturnedBool(Call(intersectRayOnly, &box, {&ray})));
        }
    }

    float distance = 0.0f;
    EXPECT_TRUE(ReturnedBool(Call(intersectRay, &boxes[0], {&rays[0], &distance})));
    // The ray starts at the centre heading along +x and its line enters the box at x = -1, so the
    // signed distance is -1 and is not clamped to 0.
    EXPECT_EQ(distance, -1.0f) << "from inside, the entry lies behind the origin";
    EXPECT_TRUE(ReturnedBool(Call(contains, &boxes[0], {&points[3]}))) << "a corner is inside";
}

TEST_F(MathBindingsTest, MathfCallsMatchTheEngine)
{
    // Takes in powers of two, their neighbours and the edges of int. 0x40000000 is the largest
    // power of two an int can hold; the next one above 0x40000001 is 2^31, which only fits as
    // unsigned.
    const int integers[] = {0, 1, 2, 3, 5, 6, 7, 8, 1023, 1025, 0x40000000, 0x40000001, 0x7fffffff, -1, -5,
                            std::numeric_limits<int>::min()};
    MonoMethod* next = Method("Mathf", "NextPowerOfTwo", 1);
    MonoMethod* closest = Method("Mathf", "ClosestPowerOfTwo", 1);
    MonoMethod* isPower = Method("Mathf", "IsPowerOfTwo", 1);
    for (int value : integers)
    {
        SCOPED_TRACE(value);
        // The native functions work on unsigned bits, so negative inputs are large numbers to
        // them: -1 is 0xffffffff, and the smallest int is 0x80000000, which has a single bit set.
        const uint32_t bits = static_cast<uint32_t>(value);
        EXPECT_EQ(static_cast<int>(NextPowerOfTwo(bits)), Returned<int>(Call(next, nullptr, {&value})));
        EXPECT_EQ(static_cast<int>(ClosestPowerOfTwo(bits)), Returned<int>(Call(closest, nullptr, {&value})));
        EXPECT_EQ(IsPowerOfTwo(bits), ReturnedBool(Call(isPower, nullptr, {&value})));
    }

    // Beyond ordinary points, this takes in negative coordinates, a value too large for a 32-bit
    // int, NaN and infinity, where finding the lattice cell is most delicate.
    const float points[][2] = {{0, 0}, {1, 2}, {-1, 2}, {0.5f, 0.25f}, {-3.7f, 12.2f}, {1000.5f, -0.3f},
                               {1e10f, 3.5f}, {kNaN, 0}, {kInfinity, 1}};
    MonoMethod* perlin = Method("Mathf", "PerlinNoise", 2);
    for (const auto& p : points)
    {
        SCOPED_TRACE(std::to_string(p[0]) + ", " + std::to_string(p[1]));
        EXPECT_TRUE(SameBits(PerlinNoiseNormalized(p[0], p[1]), Returned<float>(Call(perlin, nullptr, {&p[0], &p[1]}))));
    }

    // 0.0031308 and 0.04045 are the points where the sRGB curves change from a straight line to a
    // power, so a different comparison or constant on one side would show there. Values below 0
    // and above 1 check the handling outside the normal range.
    const float channels[] = {-1.0f, 0.0f, 0.001f, 0.0031308f, 0.04045f, 0.2f, 0.5f, 1.0f, 2.0f, kNaN};
    MonoMethod* toGamma = Method("Mathf", "LinearToGammaSpace", 1);
    MonoMethod* toLinear = Method("Mathf", "GammaToLinearSpace", 1);
    for (float value : channels)
    {
        SCOPED_TRACE(value);
        EXPECT_TRUE(SameBits(LinearToGammaSpace(value), Returned<float>(Call(toGamma, nullptr, {&value}))));
        EXPECT_TRUE(SameBits(GammaToLinearSpace(value), Returned<float>(Call(toLinear, nullptr, {&value}))));
    }
}

TEST_F(MathBindingsTest, TimeDeltaTimeIsTheTimeManagersAndFeedsTheSmoothDampForms)
{
    MonoMethod* deltaTime = Method("Time", "get_deltaTime", 0);
    // Has to run before the manager is installed below, as it checks the answer given without one.
    EXPECT_EQ(0.0f, Returned<float>(Call(deltaTime, nullptr, {}))) << "no time manager yet";

    TimeManager* time =
        static_cast<TimeManager*>(Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    // The managed property finds the manager through this table, so the object must be installed
    // before Time.deltaTime can report its value.
    SetManagerInTable(kTimeManagerIndex, time);
    time->ResetTime();
    // Moves from the reset time to 1/32 of a second, which binary floating point holds exactly.
    // The delta therefore survives the change from double to float and can be compared with ==.
    time->SetTime(0.03125);
    ASSERT_EQ(time->GetDeltaTime(), 0.03125f);
    EXPECT_EQ(0.03125f, Returned<float>(Call(deltaTime, nullptr, {})));

    // The overloads without a time step equal the full form given Time.deltaTime.
    const Vector3f current(0.0f, 0.0f, 0.0f), target(10.0f, -2.0f, 1.0f);
    // step repeats the manager's delta and infinity is the speed limit given to the full Mathf
    // form, so the explicit calls spell out what the shorter ones fill in.
    float smoothTime = 0.3f, maxSpeed = 20.0f, step = 0.03125f, infinity = kInfinity;
    // The velocity is a ref argument that is both read and updated, so each form gets its own copy
    // with the same start.
    Vector3f velocity(1.0f, 0.0f, 0.0f), explicitVelocity(1.0f, 0.0f, 0.0f);
    const Vector3f implicitResult =
        Returned<Vector3f>(Call(Method("Vector3", "SmoothDamp", 5), nullptr, {&current, &target, &velocity, &smoothTime, &maxSpeed}));
    const Vector3f explicitResult = Returned<Vector3f>(
        Call(Method("Vector3", "SmoothDamp", 6), nullptr, {&current, &target, &explicitVelocity, &smoothTime, &maxSpeed, &step}));
    EXPECT_TRUE(SameBits(explicitResult, implicitResult));
    EXPECT_TRUE(SameBits(explicitVelocity, velocity));

    float scalarVelocity = 0.0f, explicitScalarVelocity = 0.0f;
    const float from = 0.0f, to = 10.0f;
    // This form leaves out both the maximum speed and the time step, so it is matched against the
    // full one with an infinite limit and the manager's delta.
    const float implicitScalar =
        Returned<float>(Call(Method("Mathf", "SmoothDamp", 4), nullptr, {&from, &to, &scalarVelocity, &smoothTime}));
    const float explicitScalar = Returned<float>(Call(Method("Mathf", "SmoothDamp", 6), nullptr,
                                                      {&from, &to, &explicitScalarVelocity, &smoothTime, &infinity, &step}));
    EXPECT_TRUE(SameBits(explicitScalar, implicitScalar));
    EXPECT_TRUE(SameBits(explicitScalarVelocity, scalarVelocity));
    // Rules out the two forms agreeing merely because neither moved: from 0 towards 10, both
    // position and velocity must have grown.
    EXPECT_GT(implicitScalar, 0.0f);
    EXPECT_GT(scalarVelocity, 0.0f);

    // The slot is cleared before the object is destroyed, so the table never points at a dead
    // manager and later tests again start without one.
    SetManagerInTable(kTimeManagerIndex, nullptr);
    Object::Destroy(time);
}
} // namespace
