// GUI event dispatch over native GUI clients on game objects: the queue's
// rules, the layout pass and depth order, input front to back, repaint back
// to front, the in-game windows' place, keyboard control and tab search
// through recording hooks, clients that leave mid-dispatch and the
// authorization dialog.
#include "GUIClipTestContext.h"
#include "GUITestClient.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GUI/GUIEventQueue.h"
#include "Runtime/GUIManager/GUIManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/AsyncOperation.h"
#include "Runtime/Settings/UserAuthorizationManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Drives the GUI manager with made-up events and compares the exact order of the calls it makes.
// Test clients and the free hook functions append to one shared log, so the windows, tab and
// keyboard calls can be placed among the client calls as plain text. The hooks take no context
// argument and reach the log through this pointer, which the fixture sets before installing them
// and clears after removing them. A test adds clients, dispatches an event or repaints, then
// compares the returned lines.
std::vector<std::string>* g_Log = nullptr;
bool g_WindowsUse = false;

// Logs the type before changing it, so a press the windows use still reads "W 0". Layout and
// repaint stay as they are even with g_WindowsUse set, so only an input pass can be ended here.
void RecordWindows(InputEvent& event)
{
    g_Log->push_back(FormatString("W %d", event.type));
    if (g_WindowsUse && event.type != InputEvent::kLayout && event.type != InputEvent::kRepaint)
        event.type = InputEvent::kUsed;
}
void RecordBeginTab()
{
    g_Log->push_back("beginTab");
}
void RecordEndTab(int direction)
{
    g_Log->push_back(FormatString("endTab %d", direction));
}
void RecordKeyboardControl(int id)
{
    g_Log->push_back(FormatString("keyboard %d", id));
}

// A client's log line holds its name, the event type, three flag digits and the position, as in "A
// 8 110 @10,20". Type 0 is mouse down, 1 mouse up, 3 drag, 7 repaint and 8 layout. In a layout
// pass the third digit is 1 for the last client laid out; in input and repaint it is 1 for the
// client directly behind the windows.
class GUIDispatchTest : public GUIClipTest
{
protected:
    void SetUp() override
    {
        GUIClipTest::SetUp();
        InitializeGUIManager();
        GetGUIEventQueue().Clear();
        g_Log = &m_Log;
        // A test that sets this leaves it set, so it is put back before the next one.
        g_WindowsUse = false;
        GUIScriptingHooks& hooks = GetGUIScriptingHooks();
        hooks.doWindows = &RecordWindows;
        hooks.beginTabControlSearch = &RecordBeginTab;
        hooks.endTabControlSearch = &RecordEndTab;
        hooks.setKeyboardControl = &RecordKeyboardControl;
    }
    void TearDown() override
    {
        // The clients write into m_Log and are registered with the GUI manager, so they go first,
        // while both still exist.
        GameObjectTestContext::ResetWorld();
        ResetGUIScriptingHooks();
        GetGUIEventQueue().Clear();
        CleanupGUIManager();
        g_Log = nullptr;
        GUIClipTest::TearDown();
    }
    // Builds the client by hand: it gets its instance ID, is attached, and is then reset, with the
    // depth written last. Without a game object passed in it gets a new one; the dialog test
    // passes the dialog's own. With kNoDepth the manager files the client under depth 1.
    GUITestClient& NewClient(const char* name, int depth = GUITestClient::kNoDepth, int classID = 8,
                             Orrex::GameObject* gameObject = nullptr)
    {
        if (gameObject == nullptr)
            gameObject = &GameObjectTestContext::NewGameObject(name);
        GUITestClient* client = ORREX_NEW(GUITestClient, kMemBaseObject)(name, m_Log, classID);
        Object::AssignRuntimeInstanceID(client);
        gameObject->AddComponentInternal(client);
        ResetAndPostLoadObject(*client);
        client->depth = depth;
        return *client;
    }
    // Queues the event and dispatches it; the log from then on.
    std::vector<std::string> Dispatch(const InputEvent& event)
    {
        // Emptied first so that lines of an earlier pass cannot mix in. The result is a copy, so a
        // later pass does not change it.
        m_Log.clear();
        GetGUIManager().QueueEvent(event);
        DispatchGUIEvents();
        return m_Log;
    }
    std::vector<std::string> Repaint()
    {
        m_Log.clear();
        RepaintGUI();
        return m_Log;
    }
    // Each client's events only, without positions.
    std::vector<std::string> Calls(const std::vector<std::string>& log)
    {
        std::vector<std::string> calls;
        // A line without a position, such as "W 8" or "keyboard 0", makes find return npos, and
        // substr then keeps it whole.
        for (const std::string& line : log)
            calls.push_back(line.substr(0, line.find(" @")));
        return calls;
    }

    std::vector<std::string> m_Log;
};

typedef std::vector<std::string> Lines;
} // namespace

TEST_F(GUIDispatchTest, TheQueueKeepsButtonsDropsMovesAndIgnoresAndStampsPresses)
{
    // The queue's stamps are read against the time manager, so the test installs one and resets
    // its clock. The 2 ms sleeps put a measurable gap between one stamp and the next.
    TimeManager* time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kTimeManagerIndex, time);
    time->ResetTime();

    GUIEventQueue& queue = GetGUIEventQueue();
    InputEvent down = MouseEvent(InputEvent::kMouseDown, 1.0f, 2.0f);
    down.button = 1;
    down.SetCommandName("Copy");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    queue.QueueEvent(down);
    // Button 1 is bit 1 of the mask: 1 << 1 = 2.
    EXPECT_EQ(2u, queue.GetHeldButtonMask());
    const float pressed = queue.GetCursorFlashOffset();
    EXPECT_GT(pressed, 0.0f);
    // The queued copy owns its own name.
    ASSERT_NE(nullptr, queue.Front().commandName);
    EXPECT_NE(down.commandName, queue.Front().commandName);
    EXPECT_STREQ("Copy", queue.Front().commandName);

    InputEvent move = MouseEvent(InputEvent::kMouseMove, 7.0f, 8.0f);
    queue.QueueEvent(move);
    // The move is not queued, so the count stays at 1, yet it becomes the last event. The kIgnore
    // event after it changes neither.
    EXPECT_EQ(1u, queue.GetCount());
    EXPECT_EQ(Vector2f(7.0f, 8.0f), queue.GetLastEvent().mousePosition);
    EXPECT_EQ(nullptr, queue.GetLastEvent().commandName);
    queue.QueueEvent(MouseEvent(InputEvent::kIgnore, 9.0f, 9.0f));
    EXPECT_EQ(1u, queue.GetCount());
    EXPECT_EQ(Vector2f(7.0f, 8.0f), queue.GetLastEvent().mousePosition);

    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    queue.QueueEvent(MouseEvent(InputEvent::kMouseDrag, 3.0f, 3.0f));
    // A drag is queued without moving the stamp, while the release and the key down that follow
    // each move it.
    EXPECT_EQ(pressed, queue.GetCursorFlashOffset());
    InputEvent up = MouseEvent(InputEvent::kMouseUp, 3.0f, 3.0f);
    up.button = 1;
    queue.QueueEvent(up);
    EXPECT_EQ(0u, queue.GetHeldButtonMask());
    EXPECT_GT(queue.GetCursorFlashOffset(), pressed);
    const float released = queue.GetCursorFlashOffset();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    queue.QueueEvent(MouseEvent(InputEvent::kKeyDown, 0.0f, 0.0f));
    EXPECT_GT(queue.GetCursorFlashOffset(), released);
    // Down, drag, up and key down were kept; the move and the ignored event were not.
    EXPECT_EQ(4u, queue.GetCount());
    EXPECT_EQ(queue.GetCursorFlashOffset(), GetGUICursorFlashOffset());

    // Assignment replaces the name.
    InputEvent copy = queue.Front();
    // The copy carries "Copy" from the front event and the move has no name, so the old name must
    // be gone afterwards.
    copy = move;
    EXPECT_EQ(nullptr, copy.commandName);

    // Taken out of the table before it is destroyed, so the table does not point at a dead object.
    SetManagerInTable(kTimeManagerIndex, nullptr);
    Object::DestroyLocked(time);
}

TEST_F(GUIDispatchTest, InputGoesFrontToBackUntilUsedAndRepaintBackToFront)
{
    GUITestClient& a = NewClient("A", 0);
    NewClient("B", 5);
    a.onGUI = [](GUITestClient&, InputEvent& event) {
        if (event.type == InputEvent::kMouseDown)
            event.type = InputEvent::kUsed;
    };
    // Both clients are laid out before the press goes anywhere. A then uses it, so there is no "W
    // 0", no "B 0" and no closing "keyboard 0".
    EXPECT_EQ((Lines{"W 8", "A 8 110", "B 8 111", "A 0 110"}),
              Calls(Dispatch(MouseEvent(InputEvent::kMouseDown, 10.0f, 20.0f))));
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    ASSERT_EQ(2u, GetGUIManager().GetDepthOrder().size());
    // The depth order starts with the lowest depth, which is the front.
    EXPECT_EQ(a.GetInstanceID(), GetGUIManager().GetDepthOrder().front().script.instanceID);

    // A release nobody uses reaches both; the windows come before the
    // client of depth 5.
    EXPECT_EQ((Lines{"W 8", "A 8 110", "B 8 111", "A 1 110", "W 1", "B 1 111"}),
              Calls(Dispatch(MouseEvent(InputEvent::kMouseUp, 10.0f, 20.0f))));

    // The repaint carries the last position; the back-most draws first and
    // sits just behind the windows.
    const Lines repaint = Repaint();
    EXPECT_EQ((Lines{"W 8", "A 8 110", "B 8 111", "W 7", "B 7 111", "A 7 110"}), Calls(repaint));
    EXPECT_NE(std::string::npos, repaint.back().find("@10,20"));
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIDispatchTest, EqualDepthsKeepRegistrationOrderAndTheDefaultDepthIsOne)
{
    GUITestClient& a = NewClient("A", 2);
    GUITestClient& b = NewClient("B", 2);
    GUITestClient& c = NewClient("C", 2);
    Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f));
    std::vector<int> ids;
    for (const GUIManager::DepthRecord& record : GetGUIManager().GetDepthOrder())
        ids.push_back(record.script.instanceID);
    EXPECT_EQ((std::vector<int>{a.GetInstanceID(), b.GetInstanceID(), c.GetInstanceID()}), ids);
    GameObjectTestContext::ResetWorld();

    NewClient("D");
    // Depth 1 is positive, so the windows come before D. As the only client, D is both the last
    // laid out and the one behind the windows, hence 111 in each pass. Nobody uses the press, so
    // the keyboard hook is called at the end.
    EXPECT_EQ((Lines{"W 8", "D 8 111", "W 0", "D 0 111", "keyboard 0"}),
              Calls(Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f))));
    EXPECT_EQ(1, GetGUIManager().GetDepthOrder().front().depth);
    EXPECT_EQ((Lines{"W 8", "D 8 111", "W 7", "D 7 111"}), Calls(Repaint()));
}

TEST_F(GUIDispatchTest, TheWindowsSitInFrontOfPositiveDepthsAndBehindTheOthers)
{
    struct Case
    {
        std::vector<int> depths;
        // The clients (by depth) in input and repaint order, W the windows.
        Lines input;
        Lines repaint;
    };
    // The windows go just before the first positive depth: {0, 5} gives 0, W, 5. With no positive
    // depth they go before the back-most client instead: {-2, -1} gives -2, W, -1. Repaint keeps
    // them next to that same client but calls them ahead of it.
    const Case cases[] = {
        {{0, 5}, {"0", "W", "5w"}, {"W", "5w", "0"}},
        {{1}, {"W", "1w"}, {"W", "1w"}},
        {{-1, 0}, {"-1", "W", "0w"}, {"W", "0w", "-1"}},
        {{-2, -1}, {"-2", "W", "-1w"}, {"W", "-1w", "-2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depths.front());
        GameObjectTestContext::ResetWorld();
        for (int depth : c.depths)
            NewClient(IntToString(depth).c_str(), depth);
        auto order = [](const Lines& log, int type) {
            Lines result;
            for (const std::string& line : log)
            {
                const size_t space = line.find(' ');
                // Keeps the lines of one pass and drops the layout lines. The input pass is sent
                // as a drag, type 3, so a "keyboard 0" line could not be taken for one of its
                // events.
                if (std::atoi(line.c_str() + space + 1) != type)
                    continue;
                const std::string who = line.substr(0, space);
                // Reads the third flag digit, three characters past the second space. In "5 3 111
                // @0,0" that space is at index 3, so index 6 is read and the result is "5w".
                // Window lines have no flags and are passed on as they are.
                result.push_back(who == "W" ? who : who + (line[line.find(' ', space + 1) + 3] == '1' ? "w" : ""));
            }
            return result;
        };
        EXPECT_EQ(c.input, order(Dispatch(MouseEvent(InputEvent::kMouseDrag, 0.0f, 0.0f)), InputEvent::kMouseDrag));
        EXPECT_EQ(c.repaint, order(Repaint(), InputEvent::kRepaint));
    }

    // Windows that use the event end the input pass.
    GameObjectTestContext::ResetWorld();
    NewClient("A", 0);
    NewClient("B", 5);
    g_WindowsUse = true;
    // A, at depth 0, is ahead of the windows and still sees the press. B is behind them and gets
    // only its layout.
    EXPECT_EQ((Lines{"W 8", "A 8 110", "B 8 111", "A 0 110", "W 0"}),
              Calls(Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f))));
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIDispatchTest, KeyboardControlTabSearchAndTheMouseUsedFlag)
{
    GUITestClient& a = NewClient("A", 0);
    Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f));
    // A press that nobody uses gives A the keyboard and calls the hook with 0.
    EXPECT_EQ(a.GetInstanceID(), GetGUIManager().GetKeyboardScriptInstanceID());
    EXPECT_EQ("keyboard 0", m_Log.back());
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());

    struct Case
    {
        int character;
        int modifiers;
        bool used;
        Lines hooks;
    };
    // Characters 9 and 25 both start a search. The modifier bit of value 1 decides the direction:
    // 0 gives 1, while 1 and 3 give -1. If a client uses the key, the search is begun but not
    // ended, and character 10 starts none even with that bit set.
    for (const Case& c : {Case{9, 0, false, {"beginTab", "endTab 1"}}, Case{25, 0, false, {"beginTab", "endTab 1"}},
                          Case{9, 1, false, {"beginTab", "endTab -1"}}, Case{25, 3, false, {"beginTab", "endTab -1"}},
                          Case{9, 0, true, {"beginTab"}}, Case{10, 1, false, {}}})
    {
        SCOPED_TRACE(c.character);
        // The handler refers to the loop's case, so it must be replaced before any dispatch after
        // the loop, as happens below.
        a.onGUI = [&c](GUITestClient&, InputEvent& event) {
            if (c.used && event.type == InputEvent::kKeyDown)
                event.type = InputEvent::kUsed;
        };
        InputEvent key = MouseEvent(InputEvent::kKeyDown, 0.0f, 0.0f);
        key.character = uint16_t(c.character);
        key.modifiers = c.modifiers;
        Lines hooks;
        for (const std::string& line : Dispatch(key))
            if (line.find("Tab") != std::string::npos)
                hooks.push_back(line);
        EXPECT_EQ(c.hooks, hooks);
    }

    // Only a repaint may set the mouse-used flag; focus follows the owner.
    a.onGUI = [](GUITestClient&, InputEvent& event) {
        GetGUIManager().SetMouseUsed(true);
        if (event.type != InputEvent::kRepaint)
            return;
        // A holds the keyboard from the unused presses, and the check runs inside A's own call,
        // where A is the current script.
        EXPECT_TRUE(GetGUIManager().CurrentScriptHasKeyboardFocus());
    };
    Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f));
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    Repaint();
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    EXPECT_FALSE(GetGUIManager().IsInRepaint());
}

TEST_F(GUIDispatchTest, AClientWithoutLayoutGetsEachEventOnceBeforeLayoutWithNoFlags)
{
    GUITestClient& plain = NewClient("P");
    plain.useGUILayout = false;
    // This depth has no effect: a client without layout is not entered in the depth order, which
    // holds only A below.
    plain.onGUI = [](GUITestClient&, InputEvent&) { GetGUIManager().SetDepth(-7); };
    NewClient("A", 3);
    EXPECT_EQ((Lines{"P 0 000", "W 8", "A 8 111", "W 0", "A 0 111", "keyboard 0"}),
              Calls(Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f))));
    EXPECT_EQ(1u, GetGUIManager().GetDepthOrder().size());
    // Alone it is still called, and nothing else happens.
    GameObjectTestContext::ResetWorld();
    GUITestClient& alone = NewClient("P");
    alone.useGUILayout = false;
    EXPECT_EQ((Lines{"P 7 000"}), Calls(Repaint()));
}

TEST_F(GUIDispatchTest, WithoutClientsTheQueueDrainsAndTheMouseIsUnused)
{
    GUITestClient& a = NewClient("A");
    a.onGUI = [](GUITestClient&, InputEvent& event) { event.type = InputEvent::kUsed; };
    Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f));
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    GameObjectTestContext::ResetWorld();
    EXPECT_EQ(0u, GetGUIManager().GetGUIScriptCount());

    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f));
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kKeyDown, 0.0f, 0.0f));
    // The first dispatch left its lines in the log, and these events do not go through Dispatch,
    // which would clear them.
    m_Log.clear();
    DispatchGUIEvents();
    EXPECT_TRUE(GetGUIEventQueue().IsEmpty());
    EXPECT_TRUE(m_Log.empty());
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIDispatchTest, AClientDestroyedByAnotherMidDispatchIsSkipped)
{
    GUITestClient& a = NewClient("A", 0);
    GUITestClient& b = NewClient("B", 5);
    // The handlers keep an instance ID, not a reference: once the object is gone the lookup gives
    // null, where a reference would dangle.
    const int bID = b.GetInstanceID();
    GUITestClient& c = NewClient("C", 7);
    // In A's input pass, after every depth is known, B goes.
    a.onGUI = [bID](GUITestClient&, InputEvent& event) {
        if (event.type == InputEvent::kMouseDown)
            if (Object* victim = FindLiveObjectByInstanceID(bID))
                DestroyObjectImmediateChecked(static_cast<Orrex::Component*>(victim)->GetGameObjectPtr(), false);
    };
    // The windows still come in at B's place, right after A, although B is gone by then. The third
    // digit is not handed on, so C gets 110.
    EXPECT_EQ((Lines{"W 8", "A 8 110", "B 8 110", "C 8 111", "A 0 110", "W 0", "C 0 110", "keyboard 0"}),
              Calls(Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f))));
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(bID));

    // C goes in A's layout pass: it is not laid out or called again.
    const int cID = c.GetInstanceID();
    a.onGUI = [cID](GUITestClient&, InputEvent& event) {
        if (event.type == InputEvent::kLayout)
            if (Object* victim = FindLiveObjectByInstanceID(cID))
                DestroyObjectImmediateChecked(static_cast<Orrex::Component*>(victim)->GetGameObjectPtr(), false);
    };
    // A is laid out with 110 because C was still to come. By the repaint A is the only one left
    // and stands right behind the windows, so it gets 111.
    EXPECT_EQ((Lines{"W 8", "A 8 110", "W 7", "A 7 111"}), Calls(Repaint()));
}

TEST_F(GUIDispatchTest, APendingDialogIsTheOnlyClientAndALockedCursorMovesTheMouseAway)
{
    NewClient("A", 0);
    UserAuthorizationManager& authorization = GetUserAuthorizationManager();
    AsyncOperation* request = authorization.RequestUserAuthorization(4);
    // The dialog's object exists once asked for; its script is a client.
    EXPECT_EQ(nullptr, authorization.GetDialogBehaviour());
    Orrex::GameObject* dialog =
        dynamic_cast<Orrex::GameObject*>(FindLiveObjectByInstanceID(authorization.GetDialogInstanceID()));
    ASSERT_NE(nullptr, dialog);
    NewClient("Dialog", 2, ClassID::MonoBehaviour, dialog);
    // While the request is pending, A gets neither the layout nor the press.
    EXPECT_EQ((Lines{"W 8", "Dialog 8 111", "W 0", "Dialog 0 111", "keyboard 0"}),
              Calls(Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f))));
    authorization.ReplyToUserAuthorizationRequest(false, false);
    request->Release();
    // Once the request is answered, A is called again and the dialog's client is not.
    EXPECT_EQ((Lines{"W 8", "A 8 111", "W 0", "A 0 111", "keyboard 0"}),
              Calls(Dispatch(MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f))));

    Screen().locked = true;
    const Lines log = Repaint();
    // Unlocked before the checks, because a failed ASSERT leaves the test at once.
    Screen().locked = false;
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.back().find("@-10000,-10000")) << log.back();
}
