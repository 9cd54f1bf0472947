// Time and Random called through the runtime as a script calls them: Time
// against the time manager it stands for, Random against an independent
// xorshift reference seeded the same way.
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// Marsaglia's xorshift128, written out apart from the engine's generator.
struct Reference
{
    // Fills the four state words from one seed, each being the one before times 1812433253 plus 1,
    // modulo 2^32. Seed 0 gives 0, 1, 1812433254 and so on. The added 1 matters: a xorshift state
    // of four zeros would return zero for ever.
    explicit Reference(uint32_t seed)
    {
        s[0] = seed;
        for (int i = 1; i < 4; ++i)
            s[i] = s[i - 1] * 1812433253U + 1;
    }
    // One step mixes the oldest word into the newest and returns the result. The oldest must be
    // read into t before the words move down, and s[3] still holds the previous newest word when
    // the last line combines it with t.
    uint32_t Next()
    {
        uint32_t t = s[0] ^ (s[0] << 11);
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
        return s[3];
    }
    // Takes one draw and scales its low 23 bits. The multiplier is copied from its bit pattern so
    // that no decimal conversion can change its last bit; the tests compare floats for exact
    // equality.
    float Unit()
    {
        const uint32_t multiplierBits = 0x34000001;
        float multiplier;
        std::memcpy(&multiplier, &multiplierBits, sizeof(multiplier));
        return static_cast<float>(Next() & 0x7FFFFF) * multiplier;
    }
    // Oldest word first, newest last. The seed sits in s[0] until the first Next moves it out.
    uint32_t s[4];
};

// Calls static managed methods through the Mono runtime and compares the results with native
// values. Call, Draw and Set each settle on a class, and Method finds the method to invoke; Invoke
// then unboxes the result for the first two. The assemblies are loaded again before each test, and
// a failed load stops the test there.
class TimeRandomBindingsTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded); }

    // A method by name and parameter types, "Range(int,int)", so that overloads
    // of one parameter count are told apart; a bare name takes the first of
    // its parameter count.
    static MonoMethod* Method(MonoClass* klass, const char* name, int parameterCount)
    {
        MonoMethod* method = nullptr;
        if (klass != nullptr && std::strchr(name, '(') != nullptr)
        {
            // Gives a description such as "Random:Range(int,int)". The class name stands without
            // its namespace, which is why the second argument of mono_method_desc_new is false.
            const std::string full = std::string(mono_class_get_name(klass)) + ":" + name;
            MonoMethodDesc* desc = mono_method_desc_new(full.c_str(), false);
            method = mono_method_desc_search_in_class(desc, klass);
            // Only the description is freed; the method found belongs to its class and stays
            // valid.
            mono_method_desc_free(desc);
        }
        else if (klass != nullptr)
            method = mono_class_get_method_from_name(klass, name, parameterCount);
        EXPECT_NE(method, nullptr) << name << "/" << parameterCount;
        return method;
    }

    static MonoClass* EngineClass(const char* className)
    {
        MonoClass* klass = mono_class_from_name(MonoTestContext::Manager().GetEngineImage(), "OrrexEngine", className);
        EXPECT_NE(klass, nullptr) << className;
        return klass;
    }

    // T must have the size and layout of the managed return value. Arguments are addresses of
    // values, which need to live only until the call returns.
    template<class T>
    static T Call(const char* className, const char* name, std::initializer_list<const void*> arguments = {})
    {
        return Invoke<T>(EngineClass(className), name, arguments);
    }

    // A struct result, through the test assembly's managed caller.
    template<class T>
    static T Draw(const char* name)
    {
        return Invoke<T>(MonoTestContext::TestClass("OrrexBindingTests", "RandomDraws"), name, {});
    }

    // The number of arguments also serves as the parameter count when the name has no signature.
    // After a managed exception the failure is recorded with its text, and the caller gets a
    // zeroed T, so the test goes on.
    template<class T>
    static T Invoke(MonoClass* klass, const char* name, std::initializer_list<const void*> arguments)
    {
        std::vector<void*> values;
        for (const void* argument : arguments)
            values.push_back(const_cast<void*>(argument));
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(Method(klass, name, static_cast<int>(arguments.size())), nullptr,
                                                 values.data(), &exception);
        if (exception != nullptr)
            ADD_FAILURE() << "managed exception: " << ManagedStringToUtf8(mono_object_to_string(exception, nullptr));
        T value{};
        // Copies sizeof(T) bytes from the boxed value, so a T larger than the managed type would
        // read past it.
        if (result != nullptr)
            std::memcpy(static_cast<void*>(&value), mono_object_unbox(result), sizeof(T));
        return value;
    }

    static void Set(const char* className, const char* name, const void* argument)
    {
        MonoObject* exception = nullptr;
        void* values[] = {const_cast<void*>(argument)};
        mono_runtime_invoke(Method(EngineClass(className), name, 1), nullptr, values, &exception);
        EXPECT_EQ(exception, nullptr);
    }

    static void Seed(int seed) { Set("Random", "set_seed", &seed); }
};

TEST_F(TimeRandomBindingsTest, TimeReadsAndWritesTheTimeManagersSettings)
{
    // With no manager in the table the getter answers 0 and the setter must return without
    // raising.
    EXPECT_EQ(0.0f, Call<float>("Time", "get_timeScale")) << "no time manager yet";
    const float ignored = 2.0f;
    Set("Time", "set_timeScale", &ignored);

    TimeManager* time =
        static_cast<TimeManager*>(Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kTimeManagerIndex, time);
    // The case table below starts from these settings: a fixed step of 0.02, a maximum of 0.25 and
    // a scale of 1.
    time->ResetTime();
    time->SetFixedDeltaTime(0.02f);
    time->SetMaximumDeltaTime(0.25f);
    time->SetTimeScale(1.0f);

    struct Case
    {
        const char* setter;
        const char* getter;
        float value;
        float expected;
        bool logs;
    };
    // The order of the rows matters, as each starts from what the last one left. A scale of 150 is
    // refused and leaves 1. A fixed step of 50 is cut to 10 and pulls the maximum up from 0.25 to
    // 10, which the next row still finds after the step has dropped to 0.5.
    const Case cases[] = {
        {"set_timeScale", "get_timeScale", 150.0f, 1.0f, true},
        {"set_timeScale", "get_timeScale", 0.0f, 0.0f, false},
        {"set_timeScale", "get_timeScale", -2.0f, -2.0f, false},
        {"set_fixedDeltaTime", "get_fixedDeltaTime", 0.0f, 0.0001f, false},
        {"set_fixedDeltaTime", "get_fixedDeltaTime", 50.0f, 10.0f, false},
        {"set_fixedDeltaTime", "get_maximumDeltaTime", 0.5f, 10.0f, false}, // raised by the 10 before, kept
        {"set_maximumDeltaTime", "get_maximumDeltaTime", 0.1f, 0.5f, false}, // below the step: the step
        {"set_maximumDeltaTime", "get_maximumDeltaTime", 2.0f, 2.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(c.value));
        LogCapture log;
        Set("Time", c.setter, &c.value);
        EXPECT_EQ(c.expected, Call<float>("Time", c.getter));
        // Compared both ways, so a row that should be silent fails if the message appears.
        EXPECT_EQ(c.logs, log.Contains("Time.timeScale is out of range. Needs to be between 0.01 and 100."));
    }

    const int rate = -7;
    Set("Time", "set_captureFramerate", &rate);
    EXPECT_EQ(-7, Call<int>("Time", "get_captureFramerate")) << "stored unchecked";

    // The table left a scale of -2, so a plain scale is set again before the clock values are
    // compared.
    time->SetTimeScale(1.0f);
    time->SetTime(1.5);
    EXPECT_EQ(static_cast<float>(time->GetCurTime()), Call<float>("Time", "get_time"));
    EXPECT_EQ(static_cast<float>(time->GetTimeSinceLevelLoad()), Call<float>("Time", "get_timeSinceLevelLoad"));
    EXPECT_EQ(time->GetDeltaTime(), Call<float>("Time", "get_deltaTime"));
    EXPECT_EQ(time->GetSmoothDeltaTime(), Call<float>("Time", "get_smoothDeltaTime"));
    EXPECT_EQ(static_cast<float>(time->GetFixedTime()), Call<float>("Time", "get_fixedTime"));
    const float before = Call<float>("Time", "get_realtimeSinceStartup");
    EXPECT_GE(before, 0.0f);
    EXPECT_GE(Call<float>("Time", "get_realtimeSinceStartup"), before);

    // Only the difference is checked, because the count before the three updates isn't fixed by
    // the test.
    const int frames = Call<int>("Time", "get_frameCount");
    for (int i = 0; i < 3; ++i)
        time->Update();
    EXPECT_EQ(frames + 3, Call<int>("Time", "get_frameCount"));
    EXPECT_EQ(time->GetRenderFrameCount(), Call<int>("Time", "get_renderedFrameCount"));

    // The table entry is cleared before the manager is destroyed, so the table never points at a
    // dead object.
    SetManagerInTable(kTimeManagerIndex, nullptr);
    Object::Destroy(time);
}

TEST_F(TimeRandomBindingsTest, SeedReadsBackOnlyUntilTheFirstDraw)
{
    // Zero and -1 are included because the seed must survive as a signed number even though the
    // generator's words are unsigned.
    for (int seed : {0, 1, -1, 123456789})
    {
        Seed(seed);
        EXPECT_EQ(seed, Call<int>("Random", "get_seed"));
        Call<float>("Random", "get_value");
        EXPECT_NE(seed, Call<int>("Random", "get_seed"));
    }
}

TEST_F(TimeRandomBindingsTest, DrawsEqualAnIndependentXorshiftReference)
{
    const int seed = 20261216;
    Seed(seed);
    Reference ref(seed);
    // Both generators must draw in the same order and number. Each pass takes seven draws: one for
    // the value, one for the float range, two for the circle, two for the sphere and one for the
    // integer range. A single extra draw on either side would upset everything after it.
    for (int i = 0; i < 64; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ref.Unit(), Call<float>("Random", "get_value"));

        const float a = -3.5f, b = 8.25f;
        const float u = ref.Unit();
        // The draw weighs the first bound, not the second: u = 0 gives 8.25 and u = 1 gives -3.5.
        EXPECT_EQ(a * u + b * (1.0f - u), Call<float>("Random", "Range(single,single)", {&a, &b}));

        // The angle is drawn before the radius. Separate statements fix that order, and the square
        // root spreads the points evenly over the disc's area.
        const float angle = (1.0f - ref.Unit()) * 6.2831855f;
        const float radius = std::sqrt(1.0f - ref.Unit());
        const Vector2f circle = Draw<Vector2f>("InsideUnitCircle");
        EXPECT_EQ(std::cos(angle) * radius, circle.x);
        EXPECT_EQ(std::sin(angle) * radius, circle.y);
        EXPECT_LE(circle.x * circle.x + circle.y * circle.y, 1.0001f);

        // The height is drawn before the angle but used after it, so its raw bits are kept.
        const uint32_t heightBits = ref.Next();
        const float sphereAngle = (1.0f - ref.Unit()) * 6.2831855f;
        const float z = 1.0f - 2.0f * (static_cast<float>(heightBits & 0x7FFFFF) * 1.1920930376e-7f);
        // The radius of the sphere's slice at height z, which keeps the point at length 1.
        const float r = std::sqrt(1.0f - z * z);
        const Vector3f onSphere = Draw<Vector3f>("OnUnitSphere");
        EXPECT_EQ(r * std::cos(sphereAngle), onSphere.x);
        EXPECT_EQ(r * std::sin(sphereAngle), onSphere.y);
        EXPECT_EQ(z, onSphere.z);

        const int low = -10, high = 1000;
        // The width is 1000 - (-10) = 1010, so the remainder runs from 0 to 1009 and the result
        // from -10 to 999. The sum is unsigned and wraps: a remainder of 25 gives 15.
        EXPECT_EQ(static_cast<int>(static_cast<uint32_t>(low) + ref.Next() % 1010u),
                  Call<int>("Random", "Range(int,int)", {&low, &high}));
    }
}

TEST_F(TimeRandomBindingsTest, IntegerRangesKeepTheirBounds)
{
    Seed(7);
    const int five = 5;
    // The seed read back changes with a draw, so an unchanged seed shows that none was taken.
    const int seedBefore = Call<int>("Random", "get_seed");
    EXPECT_EQ(5, Call<int>("Random", "Range(int,int)", {&five, &five}));
    EXPECT_EQ(seedBefore, Call<int>("Random", "get_seed")) << "equal bounds draw nothing";

    struct Case
    {
        int min, max, low, high;
    };
    // The first bound can be returned and the second can't, in either direction: (0, 10) gives 0
    // to 9, while (10, 0) gives 1 to 10. The last row spans 2^32 - 1 values, a width that doesn't
    // fit a signed int.
    const Case cases[] = {{0, 1, 0, 0}, {3, 0, 1, 3}, {0, 10, 0, 9}, {10, 0, 1, 10}, {-2147483647 - 1, 2147483647, -2147483647 - 1, 2147483646}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.min) + ", " + std::to_string(c.max));
        for (int i = 0; i < 200; ++i)
        {
            const int value = Call<int>("Random", "Range(int,int)", {&c.min, &c.max});
            EXPECT_GE(value, c.low);
            EXPECT_LE(value, c.high);
            const int alias = Call<int>("Random", "RandomRange(int,int)", {&c.min, &c.max});
            EXPECT_GE(alias, c.low);
            EXPECT_LE(alias, c.high);
        }
    }
    const float two = 2.0f;
    EXPECT_EQ(2.0f, Call<float>("Random", "Range(single,single)", {&two, &two}));
}

TEST_F(TimeRandomBindingsTest, RotationsAreUnitWithNonNegativeWAndSequencesRepeat)
{
    std::vector<float> first;
    for (int run = 0; run < 2; ++run)
    {
        Seed(99);
        std::vector<float> values;
        for (int i = 0; i < 100; ++i)
        {
            const Quaternionf q = Draw<Quaternionf>("Rotation");
            // A quaternion and its negation are the same rotation; the sign of w picks one of the
            // two.
            EXPECT_GE(q.w, 0.0f);
            EXPECT_NEAR(1.0f, Magnitude(q), 1e-5f);
            const Vector3f inside = Draw<Vector3f>("InsideUnitSphere");
            EXPECT_LE(Magnitude(inside), 1.0001f);
            // Each pass adds seven floats, so the two runs compare 700 values exactly.
            values.insert(values.end(), {q.x, q.y, q.z, q.w, inside.x, inside.y, inside.z});
        }
        if (run == 0)
            first = values;
        else
            EXPECT_EQ(first, values) << "the same seed repeats the same sequence";
    }
}
} // namespace
