// OrrexEngine.Debug and OrrexEngine.OrrexLogWriter on the running player: the
// log entries scripts make and the console text the managed console writes.
#include "PlayerBindingTestContext.h"

#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Support/LogCapture.h"

#include <string>

namespace
{
class DebugBindingsTest : public PlayerBindingTest
{
protected:
    // The entries whose mode carries the script bit.
    static std::vector<CapturedLogEntry> ScriptEntries(const LogCapture& log)
    {
        std::vector<CapturedLogEntry> entries;
        for (const CapturedLogEntry& entry : log.Entries())
            if ((entry.mode & 0x4000) != 0)
                entries.push_back(entry);
        return entries;
    }

    // Looks a class library method up by its parameter types, which a search by name and count
    // could not do: Write(char) and Write(char[]) both take one argument. The description reads
    // like "TextWriter:Write(char[])" and leaves the namespace out, since the class is already
    // found. Only the description is freed; the method belongs to its class.
    static MonoMethod* CorlibMethod(const char* nameSpace, const char* className, const char* signature)
    {
        MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, className);
        const std::string description = std::string(className) + ":" + signature;
        MonoMethodDesc* desc = mono_method_desc_new(description.c_str(), false);
        MonoMethod* method = mono_method_desc_search_in_class(desc, klass);
        mono_method_desc_free(desc);
        EXPECT_NE(method, nullptr) << description;
        return method;
    }

    static MonoObject* NewLogWriter()
    {
        MonoClass* klass = GetMonoManager().FindEngineClassByName("OrrexLogWriter");
        MonoObject* writer = mono_object_new(mono_domain_get(), klass);
        // mono_object_new only allocates; this runs the default constructor.
        mono_runtime_object_init(writer);
        return writer;
    }

    // What the calls print on standard output.
    template<class Calls>
    static std::string Printed(Calls calls)
    {
        testing::internal::CaptureStdout();
        calls();
        // Pushes out what the C library still buffers, so that the text falls into this capture.
        // Captures of standard output cannot be nested, so calls must not use Printed themselves.
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(DebugBindingsTest, ScriptLevelsMapOntoModesAndAContextKeepsItsIDWhenDestroyed)
{
    MonoObject* destroyed = DestroyedGameObjectWrapper();
    // The ID is still readable from the wrapper after the native object is gone, which is what
    // lets a log entry name a destroyed context.
    const int destroyedID = GetInstanceIDOfWrapper(destroyed);
    ASSERT_NE(0, destroyedID);

    struct Case
    {
        int level;
        const char* message; // null for a null string
        MonoObject* context;
        int mode;
        const char* logged;
        int instanceID;
    };
    // Each mode is 0x4000 plus one bit for the level: 0 gives 0x400, 1 gives 0x200, and 2 gives
    // 0x100. Levels outside that range, here 7 and -1, are logged like 2. A null message becomes
    // an empty one.
    const Case cases[] = {
        {0, "walking", nullptr, 0x4400, "walking", 0},
        {1, "slow", destroyed, 0x4200, "slow", destroyedID},
        {2, "stuck", nullptr, 0x4100, "stuck", 0},
        {7, "seven", destroyed, 0x4100, "seven", destroyedID},
        {-1, "negative", nullptr, 0x4100, "negative", 0},
        {0, nullptr, nullptr, 0x4400, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        LogCapture log;
        // A copy that is not const, because the argument array holds plain void pointers.
        int level = c.level;
        CallOutcome outcome =
            CallEngine("Debug", "Internal_Log", nullptr, {&level, c.message ? String(c.message) : nullptr, c.context});
        EXPECT_EQ("", outcome.raised) << "a destroyed context is not resolved";
        const std::vector<CapturedLogEntry> entries = ScriptEntries(log);
        // Stops the case here if the count is wrong, since the checks below index the first entry.
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(c.mode, entries[0].mode);
        EXPECT_EQ(c.logged, entries[0].message);
        EXPECT_EQ(c.instanceID, entries[0].instanceID);
        EXPECT_EQ(0, entries[0].errorNum);
        EXPECT_EQ(0, entries[0].identifier);
    }
}

TEST_F(DebugBindingsTest, LogWritesAPlaceholderForNullWhileErrorsAndWarningsOfNullRaise)
{
    {
        LogCapture log;
        EXPECT_EQ("", CallEngine("Debug", "Log", nullptr, {nullptr}).raised);
        int value = 42;
        // Log takes an object, so the integer has to be boxed before it can be passed.
        MonoObject* number = mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
        EXPECT_EQ("", CallEngine("Debug", "Log", nullptr, {number}).raised);
        EXPECT_EQ("", CallEngine("MonoBehaviour", "print", nullptr, {String("printed")}).raised);
        const std::vector<CapturedLogEntry> entries = ScriptEntries(log);
        ASSERT_EQ(3u, entries.size());
        EXPECT_EQ("Null", entries[0].message);
        EXPECT_EQ("42", entries[1].message) << "the message's ToString";
        EXPECT_EQ("printed", entries[2].message);
        for (const CapturedLogEntry& entry : entries)
            EXPECT_EQ(0x4400, entry.mode);
    }
    for (const char* call : {"LogError", "LogWarning"})
    {
        SCOPED_TRACE(call);
        LogCapture log;
        // Unlike Log, these two raise on null, and the capture must still be empty afterwards. The
        // second call shows that real text does get through.
        EXPECT_EQ("NullReferenceException: Object reference not set to an instance of an object",
                  CallEngine("Debug", call, nullptr, {nullptr}).raised);
        EXPECT_TRUE(ScriptEntries(log).empty()) << "nothing logged before the raise";
        EXPECT_EQ("", CallEngine("Debug", call, nullptr, {String("text")}).raised);
        ASSERT_EQ(1u, ScriptEntries(log).size());
        EXPECT_EQ(std::string(call) == "LogError" ? 0x4100 : 0x4200, ScriptEntries(log)[0].mode);
    }
    // Each array stands for a vector of three floats, passed by address like other value types.
    float start[3] = {0, 0, 0}, end[3] = {1, 2, 3};
    EXPECT_EQ("", CallEngine("Debug", "DrawLine", nullptr, {start, end}).raised)
        << "line drawing has no effect and no failure";
}

TEST_F(DebugBindingsTest, IsDebugBuildReadsTheBuildSettings)
{
    BuildSettings& settings = GetBuildSettings();
    // The settings are shared by the whole player, so the old value is put back at the end. The
    // check in the loop does not stop the test, so the restore is reached even when it fails.
    const bool saved = settings.isDebugBuild;
    for (bool debug : {true, false})
    {
        settings.isDebugBuild = debug;
        EXPECT_EQ(debug, BoolResult(CallEngine("Debug", "get_isDebugBuild", nullptr)));
    }
    settings.isDebugBuild = saved;
}

TEST_F(DebugBindingsTest, TheLogWriterPrintsWhatItGetsWithoutLineEndsOfItsOwn)
{
    // Three calls make one line: the only line end is the one in the second string, and the null
    // string adds nothing.
    EXPECT_EQ("Hello, world\n", Printed([&] {
                  CallEngine("OrrexLogWriter", "WriteStringToOrrexLog", nullptr, {String("Hello, ")});
                  CallEngine("OrrexLogWriter", "WriteStringToOrrexLog", nullptr, {String("world\n")});
                  CallEngine("OrrexLogWriter", "WriteStringToOrrexLog", nullptr, {nullptr});
              }));

    // Through the class library: a char array is written unit by unit, so a
    // character outside the basic plane arrives as two halves.
    MonoObject* writer = NewLogWriter();
    MonoMethod* writeChars = CorlibMethod("System.IO", "TextWriter", "Write(char[])");
    MonoMethod* writeLine = CorlibMethod("System.IO", "TextWriter", "WriteLine(string)");
    const std::string clef = "\xF0\x9D\x84\x9E"; // U+1D11E
    // U+1D11E travels as the units 0xD834 and 0xDD1E. The writer has to hold the first until the
    // second arrives and then print the four UTF-8 bytes of clef. The line end comes from
    // WriteLine.
    EXPECT_EQ("a" + clef + "b|two\n", Printed([&] {
                  MonoString* text = NewManagedString(("a" + clef + "b").c_str());
                  MonoArray* chars = reinterpret_cast<MonoArray*>(
                      mono_runtime_invoke(CorlibMethod("System", "String", "ToCharArray()"), text, nullptr, nullptr));
                  void* charArguments[] = {chars};
                  // mono_runtime_invoke runs exactly the method it is given, so this is
                  // TextWriter's own Write(char[]), which hands each unit on to the writer's
                  // override.
                  mono_runtime_invoke(writeChars, writer, charArguments, nullptr);
                  void* lineArguments[] = {String("|two")};
                  mono_runtime_invoke(writeLine, writer, lineArguments, nullptr);
              }));

    // A first half that no second half follows is no text: it is dropped and
    // what follows prints.
    MonoMethod* writeChar = CorlibMethod("System.IO", "TextWriter", "Write(char)");
    EXPECT_EQ("z", Printed([&] {
                  // 0xD834 is a first half, and 'z' lies outside 0xDC00 to 0xDFFF, so it cannot
                  // complete the pair.
                  for (uint16_t unit : {uint16_t(0xD834), uint16_t('z')})
                  {
                      void* arguments[] = {&unit};
                      // Write(char) was looked up on TextWriter, so the override has to be
                      // resolved for this object first; invoking the base method would bypass the
                      // log writer.
                      mono_runtime_invoke(mono_object_get_virtual_method(writer, writeChar), writer, arguments, nullptr);
                  }
              }));
}

TEST_F(DebugBindingsTest, TheInstalledWriterTakesTheConsolesOutput)
{
    MonoMethod* getOut = CorlibMethod("System", "Console", "get_Out()");
    MonoMethod* setOut =
        mono_class_get_method_from_name(mono_class_from_name(mono_get_corlib(), "System", "Console"), "SetOut", 1);
    // Kept so that each round can start from it and the end can return to it.
    MonoObject* previous = mono_runtime_invoke(getOut, nullptr, nullptr, nullptr);
    MonoObject* installed = nullptr;
    for (const char* installer : {"OrrexLogWriter", "LogWriterInstaller"})
    {
        SCOPED_TRACE(installer);
        void* restore[] = {previous};
        // Without this the second installer would find the first one's writer in place, and the
        // checks would pass even if it did nothing.
        mono_runtime_invoke(setOut, nullptr, restore, nullptr);
        EXPECT_EQ("", CallEngine(installer, "Init", nullptr).raised);
        EXPECT_EQ("through the console", Printed([&] {
                      void* arguments[] = {String("through the console")};
                      mono_runtime_invoke(CorlibMethod("System", "Console", "Write(string)"), nullptr, arguments, nullptr);
                  }));
        installed = mono_runtime_invoke(getOut, nullptr, nullptr, nullptr);
        EXPECT_NE(previous, installed);
    }
    MonoMethod* getEncoding = CorlibMethod("System.IO", "TextWriter", "get_Encoding()");
    MonoObject* writer = NewLogWriter();
    // The getter is resolved to the writer's own version, as for Write(char) above.
    MonoObject* encoding =
        mono_runtime_invoke(mono_object_get_virtual_method(writer, getEncoding), writer, nullptr, nullptr);
    MonoObject* utf8 = mono_runtime_invoke(CorlibMethod("System.Text", "Encoding", "get_UTF8()"), nullptr, nullptr, nullptr);
    // Compares references: the writer must return the very object that Encoding.UTF8 gives, not an
    // equal copy.
    EXPECT_EQ(utf8, encoding);
    void* arguments[] = {previous};
    // The console outlives this test, so later ones must not keep writing through the installed
    // writer.
    mono_runtime_invoke(setOut, nullptr, arguments, nullptr);
}
} // namespace
