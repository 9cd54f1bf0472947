/*
 * Tests how a script exception turns into a log entry with message, mode, file and line. The first
 * test feeds made-up traces to FindScriptSourcePosition; the fixture tests mostly log exceptions
 * created by loaded scripts and inspect the single captured entry. Expected line numbers are
 * looked up in the script source by searching for its text, so they follow when lines move. The
 * last test covers the rewriting of runtime stack frames on plain strings.
 */
#include "Runtime/Mono/ManagedExceptionLog.h"

#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Support/LogCapture.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

namespace
{
// Serves both as the file name expected in entries and as the source searched for line numbers.
const std::string kFixtures = std::string(TestPath(ORREX_TEST_SOURCE_DIR)) + "/managed/HostFixtures.cs";

TEST(ScriptSourcePosition, FirstEntryUnlessItIsAnAbsolutePathOutsideTheProject)
{
    struct Case
    {
        const char* name;
        std::string trace;
        std::string projectFolder;
        std::string file;
        int line;
    };
    const Case cases[] = {
        {"no entry", "Foo:Bar()\n", "", "", -1},
        {"first entry", "A:B() (at Assets/A.cs:12)\nC:D() (at Assets/C.cs:3)\n", "", "Assets/A.cs", 12},
        {"absolute under the project", "A:B() (at /proj/A.cs:7)\nC:D() (at C.cs:3)\n", "/proj/", "/proj/A.cs", 7},
        {"absolute outside: first later relative entry",
         "A:B() (at /usr/src/A.cs:7)\nE:F() (at /other/E.cs:1)\nC:D() (at Scripts/C.cs:33)\n", "/proj/", "Scripts/C.cs", 33},
        {"absolute outside, nothing relative later", "A:B() (at /usr/src/A.cs:7)\n", "/proj/", "/usr/src/A.cs", 7},
        {"empty project folder contains everything", "A:B() (at /usr/src/A.cs:7)\nC:D() (at C.cs:3)\n", "", "/usr/src/A.cs", 7},
        {"backslashes", "A:B() (at Assets\\Sub\\A.cs:9)\n", "", "Assets/Sub/A.cs", 9},
        {"colon in the path", "A:B() (at C:/x/A.cs:5)\n", "", "C:/x/A.cs", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting from wrong values shows that both outputs are written even when the trace has
        // no entry.
        std::string file = "stale";
        int line = 99;
        FindScriptSourcePosition(c.trace, c.projectFolder, file, line);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(line, c.line);
    }
}

class ScriptingExceptionTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded); }

    MonoObject* ThrownBy(const char* className, const char* methodName)
    {
        MonoMethod* method = MonoTestContext::TestMethod(MonoTestContext::TestClass("OrrexHostTests", className), methodName, 0);
        MonoObject* exception = nullptr;
        // The target is invoked without an instance or arguments, so it must be static and
        // parameterless. Passing the exception slot makes Mono hand the exception back.
        mono_runtime_invoke(method, nullptr, nullptr, &exception);
        EXPECT_NE(exception, nullptr);
        return exception;
    }

    CapturedLogEntry LogOnce(MonoObject* exception, int instanceID, const char* prefix)
    {
        LogCapture log;
        LogScriptingException(exception, instanceID, prefix);
        std::vector<CapturedLogEntry> entries = log.Entries();
        EXPECT_EQ(entries.size(), 1u);
        // The count check above does not stop the function, so an empty list has to be handled
        // before indexing.
        return entries.empty() ? CapturedLogEntry() : entries[0];
    }
};

TEST_F(ScriptingExceptionTest, LogsTheInnermostMessageAtTheThrowingScriptLine)
{
    MonoObject* exception = ThrownBy("Exceptions", "ThrowNested");
    // The entry holds only the innermost message, so the rethrow text and outer frames are checked
    // on the console output, captured around the logging call.
    testing::internal::CaptureStdout();
    CapturedLogEntry entry = LogOnce(exception, 42, "");
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_EQ(entry.message, "ArgumentException: inner");
    EXPECT_EQ(entry.mode, kScriptingExceptionMode);
    EXPECT_EQ(entry.instanceID, 42);
    EXPECT_EQ(entry.file, kFixtures);
    // The innermost frames come first: the inner throw, not the rethrow.
    EXPECT_EQ(entry.line, MonoTestContext::SourceLineOf(kFixtures, "throw new ArgumentException(\"inner\");"));
    EXPECT_NE(console.find("Rethrow as InvalidOperationException: outer"), std::string::npos) << console;
    EXPECT_NE(console.find("OrrexHostTests.Exceptions.ThrowNested () (at " + kFixtures + ":"), std::string::npos) << console;
}

TEST_F(ScriptingExceptionTest, PrefixAndBlankMessages)
{
    void* none = nullptr;
    // MakeBlank returns its exception as an ordinary result, so ThrownBy is not needed here.
    MonoObject* blank = MonoTestContext::InvokeStatic(
        MonoTestContext::TestMethod(MonoTestContext::TestClass("OrrexHostTests", "Exceptions"), "MakeBlank", 0), &none);
    ASSERT_NE(blank, nullptr);
    CapturedLogEntry entry = LogOnce(blank, 0, "While loading: ");
    EXPECT_EQ(entry.message, "While loading: InvalidOperationException") << "a blank message prints the type alone";
    EXPECT_EQ(entry.line, MonoTestContext::SourceLineOf(kFixtures, "throw-site: Exceptions.MakeBlank"));
}

TEST_F(ScriptingExceptionTest, AFailingExtractionIsReported)
{
    // Not an exception: the extraction itself throws.
    CapturedLogEntry entry = LogOnce(reinterpret_cast<MonoObject*>(NewManagedString("not an exception")), 0, "");
    EXPECT_EQ(entry.message, "Couldn't extract exception string from exception (another exception of class "
                             "'ArgumentException' was thrown while processing the stack trace)");
    // The failure is logged as a plain error, not with the scripting exception mode.
    EXPECT_EQ(entry.mode, kErrorMode);
}

TEST_F(ScriptingExceptionTest, ProjectFolderIsCutFromPaths)
{
    SetProjectFolder(TestPath(ORREX_TEST_SOURCE_DIR));
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    CapturedLogEntry entry = LogOnce(ThrownBy("Exceptions", "ThrowNested"), 0, "");
    // The setting outlives this test, and LogsTheInnermostMessageAtTheThrowingScriptLine expects
    // the full path, so it is emptied again.
    SetProjectFolder("");
    // The slash after the folder is cut as well, leaving a relative path.
    EXPECT_EQ(entry.file, "managed/HostFixtures.cs");
}

TEST_F(ScriptingExceptionTest, PostprocessingTurnsRuntimeFramesIntoLocations)
{
    // The initial text must be gone after the first call, and the first result after the second:
    // output is replaced, not appended to.
    std::string output = "unchanged";
    // The leading "at" and the bracketed offset are dropped, and "in /x/A.cs:4" becomes "(at
    // /x/A.cs:4)".
    PostprocessStackTraceText("  at A.B () [0x00001] in /x/A.cs:4 \n", output);
    EXPECT_EQ(output, "A.B () (at /x/A.cs:4)\n");
    PostprocessStackTraceText("  at System.X () [0x00001] in <4f3c2a>:0 \n", output);
    EXPECT_EQ(output, "System.X ()\n") << "frames without symbols get no location";
}
} // namespace
