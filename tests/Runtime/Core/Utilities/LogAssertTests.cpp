/*
 * Checks the logging functions by capturing stdout and by installing a callback that records what
 * it is given. LogMessage prints its text and also hands message and type to the callback, subject
 * to the thread and re-entry rules tested here. PrintLines and ConsolePrintf are checked for their
 * printed text. The callback and the record are shared by the whole process, so the fixture resets
 * the record before each test and removes the callback after it.
 */
#include "Runtime/Core/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
struct CallbackRecord
{
    std::vector<std::string> messages;
    std::vector<LogType> types;
};
// The callbacks are free functions, so what they receive has to be kept in a global.
CallbackRecord g_Record;

void RecordingCallback(const std::string& message, const std::string&, LogType type)
{
    g_Record.messages.push_back(message);
    g_Record.types.push_back(type);
}

// Records the outer message first and then logs again from within the callback. If nested messages
// were passed on, this would call itself without end.
void ReenteringCallback(const std::string& message, const std::string&, LogType type)
{
    RecordingCallback(message, "", type);
    LogMessage("nested", 0, "N", 1, kErrorMode, 0, 0);
}

// TearDown removes the callback, so messages logged by later tests do not reach it.
class LogAssertTest : public testing::Test
{
protected:
    void SetUp() override { g_Record = CallbackRecord(); }
    void TearDown() override { SetLogCallback(nullptr, false); }
};

// Takes a plain function pointer, so only lambdas without captures can be passed. Some callers
// ignore the result and use it just to keep the lines off the test output.
std::string Capture(void (*fn)())
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}
} // namespace

TEST_F(LogAssertTest, ConsoleLinesTakeTheMultiLineForm)
{
    // The Error part is printed only for a number other than zero.
    struct Case
    {
        const char* name;
        int errorNum;
        const char* expected;
    } cases[] = {
        {"no error number", 0, "abc\n \n(Filename: F Line: 12)\n\n"},
        {"error number", 5, "abc\n \n(Error: 5 Filename: F Line: 12)\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        LogMessage("abc", c.errorNum, "F", 12, kErrorMode, 0, 0);
        EXPECT_EQ(c.expected, testing::internal::GetCapturedStdout());
    }
}

TEST_F(LogAssertTest, CoreStepWithoutStrippedTraceUsesSingleLineForm)
{
    testing::internal::CaptureStdout();
    // The trace argument does not appear in the line. The second call differs only in its error
    // number, 3, which adds the Error part.
    LogMessageCore("boom", "trace", nullptr, 0, "Script.cs", 7, kScriptingExceptionMode, 0, 0);
    LogMessageCore("boom", "trace", nullptr, 3, "Script.cs", 7, kScriptingExceptionMode, 0, 0);
    EXPECT_EQ("boom (Filename: Script.cs Line: 7)\nboom (Error: 3 Filename: Script.cs Line: 7)\n",
              testing::internal::GetCapturedStdout());
}

TEST_F(LogAssertTest, LogTypeFromModeFollowsTheBitOrder)
{
    // A mode is a set of bits, and a mode with no bits counts as a plain log. The last row sets
    // two bits, where a single type has to win: Assert.
    struct Case
    {
        int mode;
        LogType type;
    } cases[] = {
        {kErrorMode, LogType_Error},       {kAssertMode, LogType_Assert},
        {kLogMode, LogType_Log},           {kWarningMode, LogType_Warning},
        {kFatalMode, LogType_Error},       {kScriptingExceptionMode, LogType_Exception},
        {kScriptingErrorMode, LogType_Error}, {kScriptingWarningMode, LogType_Warning},
        {kScriptingLogMode, LogType_Log},  {kAssemblyLoadErrorMode, LogType_Error},
        {kScriptCompileErrorMode, LogType_Error}, {0x80, LogType_Warning},
        {0x1000, LogType_Warning},         {0, LogType_Log},
        {0x2 | 0x200, LogType_Assert},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(c.type, LogTypeFromMode(c.mode));
    }
}

TEST_F(LogAssertTest, CallbackReceivesMessageAndType)
{
    SetLogCallback(RecordingCallback, false);
    Capture([] { LogMessage("abc", 0, "F", 12, kErrorMode, 0, 0); });
    Capture([] { LogMessage("w", 0, "F", 1, kWarningMode, 0, 0); });
    ASSERT_EQ(2u, g_Record.messages.size());
    EXPECT_EQ("abc", g_Record.messages[0]);
    EXPECT_EQ(LogType_Error, g_Record.types[0]);
    EXPECT_EQ(LogType_Warning, g_Record.types[1]);
}

TEST_F(LogAssertTest, CallbackOnlyRunsOffTheMainThreadWhenThreadSafe)
{
    for (bool threadSafe : {false, true})
    {
        SCOPED_TRACE(threadSafe);
        // The record is emptied in each round, so the count at the end is 0 or 1 for that round
        // alone.
        g_Record = CallbackRecord();
        SetLogCallback(RecordingCallback, threadSafe);
        testing::internal::CaptureStdout();
        std::thread worker([] { LogMessage("from worker", 0, "W", 3, kLogMode, 0, 0); });
        // Joining the worker first makes it correct to read the record here, which has no lock of
        // its own.
        worker.join();
        std::string out = testing::internal::GetCapturedStdout();
        // The line is printed in both rounds: the thread rule holds back the callback, not the
        // output.
        EXPECT_EQ("from worker\n \n(Filename: W Line: 3)\n\n", out);
        EXPECT_EQ(threadSafe ? 1u : 0u, g_Record.messages.size());
    }
}

TEST_F(LogAssertTest, LoggingFromInsideTheCallbackIsDropped)
{
    SetLogCallback(ReenteringCallback, false);
    std::string out = Capture([] { LogMessage("outer", 0, "F", 1, kErrorMode, 0, 0); });
    // The nested message leaves no trace, neither on stdout nor in the record.
    EXPECT_EQ("outer\n \n(Filename: F Line: 1)\n\n", out);
    ASSERT_EQ(1u, g_Record.messages.size());

    // The guard is released afterwards.
    SetLogCallback(nullptr, false);
    // If the guard were still set, this message would be dropped like the nested one and the
    // output would be empty.
    out = Capture([] { LogMessage("after", 0, "F", 2, kErrorMode, 0, 0); });
    EXPECT_EQ("after\n \n(Filename: F Line: 2)\n\n", out);
}

TEST_F(LogAssertTest, PrintLinesSkipsEmptyLines)
{
    // Both \r and \n end a line and empty lines print nothing, so \r\n does not give an extra one.
    // A last line without an ending still gets its \n.
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\n\na\r\n\r\nb", "a\nb\n"},
        {"", ""},
        {"\r\n", ""},
        {"one", "one\n"},
        {"x\ry\n", "x\ny\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStdout();
        PrintLines(c.text);
        EXPECT_EQ(c.expected, testing::internal::GetCapturedStdout());
    }
}

TEST_F(LogAssertTest, ConsolePrintfBypassesThePipeline)
{
    SetLogCallback(RecordingCallback, true);
    testing::internal::CaptureStdout();
    ConsolePrintf("plain %d\n", 42);
    EXPECT_EQ("plain 42\n", testing::internal::GetCapturedStdout());
    // The callback is installed and allowed on any thread, yet it receives nothing, and the output
    // has no Filename part.
    EXPECT_TRUE(g_Record.messages.empty());
}
