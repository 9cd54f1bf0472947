// Script behaviours' OnGUI through the GUI dispatch: an exception leaving
// OnGUI is logged once, tagged with the behaviour, with the script's frames
// only (no frame of the engine's call into the runtime), and the other
// behaviours' passes go on.
#include "ScriptTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUIManager/GUIManager.h"

using namespace ScriptTestContext;

namespace
{
// The stack traces of the messages logged while a TraceCapture lives.
std::vector<std::pair<std::string, std::string>> g_Traces;

// The script test context sets no log callback; the previous one is put back.
struct TraceCapture
{
    LogCallback previous;
    TraceCapture() : previous(GetLogCallback())
    {
        g_Traces.clear();
        SetLogCallback(&Record, false);
    }
    ~TraceCapture() { SetLogCallback(previous, false); }
    static void Record(const std::string& message, const std::string& stackTrace, LogType)
    {
        g_Traces.emplace_back(message, stackTrace);
    }
};

std::vector<std::string> EntriesOf(const std::string& prefix)
{
    std::vector<std::string> entries;
    for (const std::string& entry : Entries())
        if (entry.compare(0, prefix.size(), prefix) == 0)
            entries.push_back(entry);
    return entries;
}

class ScriptGUIPassTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        InitializeGUIClipState();
        if (GetGUIManagerPtr() == nullptr)
            InitializeGUIManager();
    }
};

TEST_F(ScriptGUIPassTest, AnOnGUIExceptionIsLoggedOnceWithTheScriptsFramesOnly)
{
    MonoBehaviour& thrower = AddScript(NewGameObject("Thrower"), "GUIRepaintThrower");
    AddScript(NewGameObject("Plain"), "GUIPassRecorder");
    Entries().clear();
    LogCapture log;
    TraceCapture traces;
    GetGUIManager().Repaint();

    EXPECT_EQ(EntriesOf("Thrower."), (std::vector<std::string>{"Thrower.OnGUI Layout", "Thrower.OnGUI Repaint"}));
    EXPECT_EQ(EntriesOf("Plain."), (std::vector<std::string>{"Plain.OnGUI Layout", "Plain.OnGUI Repaint"}));
    std::vector<CapturedLogEntry> thrown;
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.message.find("repaint pass of Thrower") != std::string::npos)
            thrown.push_back(entry);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0].instanceID, thrower.GetInstanceID());
    std::vector<std::string> thrownTraces;
    for (const auto& logged : g_Traces)
        if (logged.first.find("repaint pass of Thrower") != std::string::npos)
            thrownTraces.push_back(logged.second);
    ASSERT_EQ(thrownTraces.size(), 1u);
    EXPECT_EQ(thrownTraces[0].find("ScriptFixtures.GUIRepaintThrower.OnGUI () (at "), 0u) << thrownTraces[0];
    EXPECT_EQ(thrownTraces[0].find("(wrapper"), std::string::npos) << thrownTraces[0];
}
} // namespace
