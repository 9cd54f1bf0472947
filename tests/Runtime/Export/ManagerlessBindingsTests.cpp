// Bindings that reach a manager through its accessor's pointer, called before
// the manager exists (this host loads none): reads answer 0, false, "" or an
// all-zero struct, and writes are dropped.
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Calls static managed members through the Mono runtime while the input, player settings and build
// settings accessors all return null. SetUp proves that state before the test body runs. Invoke
// finds and calls one member, and Text builds on it for members that return a string.
class ManagerlessBindingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
        ASSERT_EQ(nullptr, GetInputManagerPtr());
        ASSERT_EQ(nullptr, GetPlayerSettingsPtr());
        ASSERT_EQ(nullptr, GetBuildSettingsPtr());
    }

    // The parameter count used for the lookup follows from argument: null selects the overload
    // with no parameters, anything else the one with a single parameter. A null therefore cannot
    // be passed on as a value.
    static MonoObject* Invoke(const char* className, const char* name, void* argument = nullptr)
    {
        MonoClass* klass = mono_class_from_name(MonoTestContext::Manager().GetEngineImage(), "OrrexEngine", className);
        MonoMethod* method = mono_class_get_method_from_name(klass, name, argument != nullptr ? 1 : 0);
        EXPECT_NE(nullptr, method) << className << "." << name;
        void* arguments[] = {argument};
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, argument != nullptr ? arguments : nullptr, &exception);
        EXPECT_EQ(nullptr, exception) << className << "." << name;
        return result;
    }

    static std::string Text(const char* className, const char* name)
    {
        MonoObject* result = Invoke(className, name);
        // A null string becomes "<null>", so it cannot pass for the empty string the tests expect.
        return result != nullptr ? ManagedStringToUtf8(reinterpret_cast<MonoString*>(result)) : "<null>";
    }
};

TEST_F(ManagerlessBindingsTest, ReadsAnswerNothingAndWritesAreDropped)
{
    EXPECT_EQ("", Text("Application", "get_absoluteURL")) << "a string, never null";
    EXPECT_EQ("", Text("Input", "get_inputString"));
    EXPECT_EQ(0, *static_cast<int*>(mono_object_unbox(Invoke("Application", "GetBuildOrrexVersion"))));
    EXPECT_FALSE(*static_cast<MonoBoolean*>(mono_object_unbox(Invoke("Input", "get_anyKey"))));

    // Both components are non-zero, so if the setter stored them anywhere the read below would not
    // come back as zeros.
    Vector2f position(1.0f, 2.0f);
    Invoke("Input", "INTERNAL_set_compositionCursorPos", &position);
    unsigned char read[sizeof(Vector2f)];
    // Filled with 0xFF so that a getter which never touches its out argument fails the comparison
    // with zeros.
    std::memset(read, 0xFF, sizeof(read));
    Invoke("Input", "INTERNAL_get_compositionCursorPos", read);
    const unsigned char zero[sizeof(Vector2f)] = {};
    EXPECT_EQ(0, std::memcmp(zero, read, sizeof(read))) << "the out struct is cleared, not left as it was";
}
} // namespace
