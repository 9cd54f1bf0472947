// Scripted-input `call` lines that name a bound internal call, on the
// running player: they reach the binding through the runtime, and what does
// not fit the binding's signature is a bad line.
#include "PlayerBindingTestContext.h"

#include "PlatformDependent/iPhonePlayer/CopyBuffer.h"
#include "PlatformDependent/iPhonePlayer/ServiceCalls.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Support/LogCapture.h"

#include <string>
#include <vector>

namespace
{
class ServiceCallBindingTest : public PlayerBindingTest
{
protected:
    void TearDown() override
    {
        ResetServiceCallObjects();
        PlayerBindingTest::TearDown();
    }

    // The result lines the call printed (the log's lines left out); false
    // for a bad line, with the log's text.
    static bool Run(const std::string& line, std::string* printed, std::string* logged = nullptr)
    {
        ScriptedCall call;
        std::string error;
        EXPECT_TRUE(ParseScriptedCall(line, &call, &error)) << error;
        call.where = "calls.txt:3";
        call.lineText = "call " + line;
        LogCapture log;
        testing::internal::CaptureStdout();
        const bool ran = RunServiceCall(call);
        const std::string output = testing::internal::GetCapturedStdout();
        printed->clear();
        for (size_t start = 0, end; start < output.size(); start = end + 1)
        {
            end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            if (output.compare(start, 5, "call ") == 0)
                *printed += output.substr(start, end - start) + "\n";
        }
        if (logged != nullptr)
        {
            const std::vector<std::string> messages = log.Messages();
            *logged = messages.size() == 1 ? messages[0] : std::to_string(messages.size()) + " entries";
        }
        return ran;
    }

    static std::string Result(const std::string& line)
    {
        std::string printed;
        EXPECT_TRUE(Run(line, &printed)) << line;
        return printed;
    }
};

TEST_F(ServiceCallBindingTest, CallsReachTheBindingsWithTheirArgumentsAndResults)
{
    EXPECT_EQ("", Result("Random::set_seed 1234"));
    EXPECT_EQ("call Random::get_seed -> 1234\n", Result("Random::get_seed"));
    EXPECT_EQ("call Mathf::ClosestPowerOfTwo -> 64\n", Result("Mathf::ClosestPowerOfTwo 70"));
    EXPECT_EQ("call Mathf::IsPowerOfTwo -> false\n", Result("Mathf::IsPowerOfTwo 70"));
    EXPECT_EQ("call Mathf::GammaToLinearSpace -> 1\n", Result("Mathf::GammaToLinearSpace 1"));
    EXPECT_EQ("call LayerMask::NameToLayer -> 0\n", Result("LayerMask::NameToLayer \"Default\""));
    EXPECT_EQ("call LayerMask::LayerToName -> \"Default\"\n", Result("LayerMask::LayerToName 0"));
    EXPECT_EQ("call Application::get_dataPath -> " + FormatCallText(GetDataPath()) + "\n",
              Result("Application::get_dataPath"))
        << "the same folder as the lines of hosts without scripts";

    // An object result is listed as @N; an instance member takes it first.
    EXPECT_EQ("call GameObject::CreatePrimitive -> @1\n", Result("GameObject::CreatePrimitive 3"));
    EXPECT_EQ("call Object::get_name -> \"Cube\"\n", Result("Object::get_name @1"));
    EXPECT_EQ("", Result("Object::set_name @1 \"Crate\""));
    EXPECT_EQ("call GameObject::Find -> @1\n", Result("GameObject::Find \"Crate\""));
    EXPECT_EQ("call GameObject::Find -> null\n", Result("GameObject::Find \"Nothing\""));
}

// The copy buffer is the process's own: empty at first, any text kept.
TEST_F(ServiceCallBindingTest, CopyBufferLinesReachTheGUIUtilityBinding)
{
    EXPECT_EQ("call GUIUtility::get_systemCopyBuffer -> \"\"\n", Result("GUIUtility::get_systemCopyBuffer"));
    const struct
    {
        const char* argument;
        const char* printed;
    } cases[] = {
        {"\"\xC3\xA9\xE2\x98\x83\"", "\"\xC3\xA9\xE2\x98\x83\""},
        {"\"say \\\"hi\\\" \\\\ now\"", "\"say \\\"hi\\\" \\\\ now\""},
        {"null", "\"\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ("", Result(std::string("GUIUtility::set_systemCopyBuffer ") + c.argument));
        EXPECT_EQ(std::string("call GUIUtility::get_systemCopyBuffer -> ") + c.printed + "\n",
                  Result("GUIUtility::get_systemCopyBuffer"));
    }
    SetCopyBuffer("");
}

TEST_F(ServiceCallBindingTest, ArgumentsThatDoNotFitAndRaisesAreBadLines)
{
    const struct
    {
        const char* line;
        const char* reason;
    } cases[] = {
        {"Mathf::ClosestPowerOfTwo 1.5", "argument 1 must be an integer (32 bits)"},
        {"Mathf::ClosestPowerOfTwo \"70\"", "argument 1 must be an integer (32 bits)"},
        {"Mathf::IsPowerOfTwo 4294967296", "argument 1 must be an integer (32 bits)"},
        {"LayerMask::NameToLayer 3", "argument 1 must be a text or null"},
        {"Application::set_runInBackground 2", "argument 1 must be 0 or 1"},
        {"Object::get_name 1", "argument 1 must be the object @N a call made"},
        {"Object::get_name @9", "argument 1 must be the object @N a call made"},
        {"Random::get_onUnitSphere", "its result is a OrrexEngine.Vector3, which a call line does not read"},
        {"Input::GetKeyInt 5000", "it raised OrrexException: Invalid KeyCode enum."},
        {"GUIUtility::set_systemCopyBuffer 12", "argument 1 must be a text or null"},
    };
    for (const auto& bad : cases)
    {
        SCOPED_TRACE(bad.line);
        std::string printed, logged;
        EXPECT_FALSE(Run(bad.line, &printed, &logged));
        EXPECT_EQ("", printed);
        EXPECT_EQ(std::string("calls.txt:3: ") + bad.reason + "; line skipped: call " + bad.line, logged);
    }
    std::string printed, logged;
    EXPECT_FALSE(Run("Mathf::ClosestPowerOfTwo 1 2", &printed, &logged)) << "no such overload: not bound";
    EXPECT_EQ("calls.txt:3: unknown call 'Mathf::ClosestPowerOfTwo'; line skipped: call Mathf::ClosestPowerOfTwo 1 2",
              logged);
}
} // namespace
