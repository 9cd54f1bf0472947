/*
 * Checks the state the input manager keeps between and within frames: keys, buttons, mouse, text,
 * the quit flag and the default axis list. Key and button queries answer from what SetKeyState has
 * recorded, while axis values need a Frame to work them out. EndFrame then drops the events of the
 * frame and keeps what is still held, so the place of EndFrame in a test decides what counts as
 * new. The last tests compare the built-in axes field by field and reach the manager through its
 * table slot.
 */
#include "InputTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
const int kSpace = 32;
const int kMouse0 = 323;

TEST_F(InputManagerTest, KeyIsDownHeldAndUpInItsOwnFrames)
{
    m_Input->SetKeyState(kSpace, true);
    // Key queries answer straight after SetKeyState, with no Frame in between.
    EXPECT_TRUE(m_Input->GetKeyDown(kSpace));
    EXPECT_TRUE(m_Input->GetKey(kSpace));
    EXPECT_FALSE(m_Input->GetKeyUp(kSpace));
    EndFrame();

    // Reported again while held: not a new press.
    m_Input->SetKeyState(kSpace, true);
    EXPECT_FALSE(m_Input->GetKeyDown(kSpace));
    EXPECT_TRUE(m_Input->GetKey(kSpace));
    EXPECT_TRUE(m_Input->GetAnyKey());
    EXPECT_FALSE(m_Input->GetAnyKeyDown());
    EndFrame();

    m_Input->SetKeyState(kSpace, false);
    // The press belongs to a frame that has ended, so the release clears GetKey at once. A press
    // and release inside one frame behave differently, as the next test shows.
    EXPECT_TRUE(m_Input->GetKeyUp(kSpace));
    EXPECT_FALSE(m_Input->GetKey(kSpace));
    EndFrame();

    // Released again while up: no new release.
    m_Input->SetKeyState(kSpace, false);
    EXPECT_FALSE(m_Input->GetKeyUp(kSpace));
    EXPECT_FALSE(m_Input->GetAnyKey());
}

TEST_F(InputManagerTest, PressAndReleaseInOneFrameCountForThatFrame)
{
    m_Input->SetKeyState(kSpace, true);
    m_Input->SetKeyState(kSpace, false);
    // The key is already up when Frame runs, but a short tap must not be lost. Held, down and up
    // are therefore all true until EndFrame, and "Jump", bound to this key, reports the same.
    Frame();
    EXPECT_TRUE(m_Input->GetKeyDown(kSpace));
    EXPECT_TRUE(m_Input->GetKeyUp(kSpace));
    EXPECT_TRUE(m_Input->GetKey(kSpace));
    EXPECT_TRUE(m_Input->GetAnyKey());
    EXPECT_TRUE(m_Input->GetAnyKeyDown());
    EXPECT_TRUE(m_Input->GetButton("Jump"));
    EXPECT_TRUE(m_Input->GetButtonDown("Jump"));
    EXPECT_TRUE(m_Input->GetButtonUp("Jump"));
    EndFrame();

    Frame();
    EXPECT_FALSE(m_Input->GetKey(kSpace));
    EXPECT_FALSE(m_Input->GetKeyDown(kSpace));
    EXPECT_FALSE(m_Input->GetKeyUp(kSpace));
    EXPECT_FALSE(m_Input->GetButton("Jump"));
    EXPECT_FALSE(m_Input->GetAnyKey());
}

TEST_F(InputManagerTest, FireButtonFollowsMouseZeroAndTheJoystickButton)
{
    // "Fire1" is the name of two default axes. Left ctrl and mouse 0 are the two keys of the
    // first, and the joystick button belongs to the second, so each of the three has to drive the
    // name alone.
    for (int key : {kMouse0, JoystickButtonKey(0, 0), StringToKey("left ctrl")})
    {
        SCOPED_TRACE(KeyToString(key));
        m_Input->SetKeyState(key, true);
        Frame();
        EXPECT_TRUE(m_Input->GetButton("Fire1"));
        EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
        EXPECT_FALSE(m_Input->GetButton("Fire2"));
        EndFrame();

        // A second frame without a new key event: the button stays held but is no longer newly
        // pressed.
        Frame();
        EXPECT_TRUE(m_Input->GetButton("Fire1"));
        EXPECT_FALSE(m_Input->GetButtonDown("Fire1"));
        EndFrame();

        m_Input->SetKeyState(key, false);
        Frame();
        EXPECT_FALSE(m_Input->GetButton("Fire1"));
        EXPECT_TRUE(m_Input->GetButtonUp("Fire1"));
        EndFrame();
    }
    EXPECT_FALSE(m_Input->GetButton("fire1"));
}

TEST_F(InputManagerTest, ButtonDownAndUpOnlyCountKeyAxes)
{
    InputAxis look = DeviceAxis("Look", kAxisMouseMovement, 0, 0.1f, 0.0f);
    // The key sits in a negative slot of a mouse axis. GetButton still counts it, while
    // GetButtonDown and GetButtonUp pass over an axis that is not of the key type.
    look.m_AltNegativeButton = kSpace;
    LoadAxes({look});
    m_Input->SetKeyState(kSpace, true);
    EXPECT_TRUE(m_Input->GetButton("Look"));
    EXPECT_FALSE(m_Input->GetButtonDown("Look"));
    m_Input->SetKeyState(kSpace, false);
    EXPECT_FALSE(m_Input->GetButtonUp("Look"));
}

TEST_F(InputManagerTest, KeyCodesOutsideTheSetsAreRefused)
{
    LogCapture log;
    for (int key : {-1, 570, 100000})
    {
        SCOPED_TRACE(key);
        m_Input->SetKeyState(key, true);
        EXPECT_FALSE(m_Input->GetKey(key));
        EXPECT_FALSE(m_Input->GetKeyDown(key));
        EXPECT_FALSE(m_Input->GetKeyUp(key));
    }
    // One message for each refused SetKeyState call, so the nine queries in the loop must not add
    // messages of this kind.
    EXPECT_EQ(3u, log.CountContaining("out of range"));
    EXPECT_FALSE(m_Input->GetAnyKey());
    // Mouse buttons from scripts are not range-checked before they get here.
    EXPECT_FALSE(m_Input->GetKey(kMouse0 + 1000));
}

TEST_F(InputManagerTest, EndOfFrameForgetsEventsAndKeepsWhatIsHeld)
{
    m_Input->SetKeyState(kSpace, true);
    // Mouse 0 goes down and up again so that EndFrame has a release to forget, while space stays
    // held across it.
    m_Input->SetKeyState(kMouse0, true);
    m_Input->SetKeyState(kMouse0, false);
    m_Input->SetMousePosition(Vector2f(40.0f, 50.0f));
    m_Input->SetMouseDelta(Vector3f(1.0f, 2.0f, 3.0f));
    m_Input->SetInputString("ab");
    EndFrame();
    EXPECT_TRUE(m_Input->GetKey(kSpace));
    EXPECT_FALSE(m_Input->GetKeyDown(kSpace));
    EXPECT_FALSE(m_Input->GetKeyUp(kMouse0));
    // The position is a lasting state and survives the frame. The movement and the typed text
    // belong to one frame and are emptied.
    EXPECT_EQ(Vector2f(40.0f, 50.0f), m_Input->GetMousePosition());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), m_Input->GetMouseDelta());
    EXPECT_EQ("", m_Input->GetInputString());
}

TEST_F(InputManagerTest, ConsistencyCheckClearsTheInputState)
{
    Press("right");
    m_Input->SetJoystickPosition(3, 4, 0.5f);
    m_Input->SetMouseDelta(Vector3f(5.0f, 0.0f, 0.0f));
    m_Input->SetMousePosition(Vector2f(7.0f, 8.0f));
    Frame();
    // Both values must be nonzero first, or the zeros expected below would prove nothing.
    ASSERT_NE(0.0f, m_Input->GetAxis("Horizontal"));
    ASSERT_NE(0.0f, m_Input->GetAxis("Mouse X"));

    // The key was not released and the frame has not ended, so the cleared state below comes from
    // CheckConsistency alone. The mouse position is the part it leaves as it was.
    m_Input->CheckConsistency();
    for (const InputAxis& axis : m_Input->GetAxes())
    {
        EXPECT_EQ(0.0f, axis.m_Value) << axis.m_Name;
        EXPECT_EQ(0.0f, axis.m_RawValue) << axis.m_Name;
    }
    EXPECT_FALSE(m_Input->GetAnyKey());
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(3, 4));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), m_Input->GetMouseDelta());
    EXPECT_EQ(Vector2f(7.0f, 8.0f), m_Input->GetMousePosition());
}

TEST_F(InputManagerTest, ResetRestoresTheDefaultAxesAndClearsTheComposition)
{
    LoadAxes({KeyAxis("Only", "x", "", 1.0f, 1.0f, false)});
    m_Input->SetCompositionString("ka");
    // The defaults have to replace the loaded list, not join it: 17 axes, not 18.
    m_Input->Reset();
    EXPECT_EQ(17u, m_Input->GetAxes().size());
    EXPECT_EQ("Horizontal", Axis(0).m_Name);
    EXPECT_EQ("", m_Input->GetCompositionString());
}

TEST_F(InputManagerTest, ConstructionState)
{
    EXPECT_TRUE(m_Input->GetEatKeyPressOnTextFieldFocus());
    EXPECT_FALSE(m_Input->GetTextFieldInput());
    EXPECT_FALSE(m_Input->GetQuitRequested());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), m_Input->GetMousePosition());
    // A quit request can be withdrawn, so the flag has to follow the setter both ways.
    m_Input->SetQuitRequested(true);
    EXPECT_TRUE(m_Input->GetQuitRequested());
    m_Input->SetQuitRequested(false);
    EXPECT_FALSE(m_Input->GetQuitRequested());
}

TEST_F(InputManagerTest, DefaultAxes)
{
    // Expected fields of one default axis. Type 0 is a key axis, 1 mouse movement, 2 a joystick
    // and 3 window shake. A key code of 0 means that no key is bound.
    struct Row
    {
        const char* name;
        int type;
        int positive, negative, altPositive, altNegative;
        float gravity, sensitivity, dead;
        int axis;
        bool snap, invert;
    };
    // The order counts, because other tests address default axes by index, such as 11 and 12 for
    // the joystick pair. A sensitivity of 1000 takes a button axis from 0 to 1 within 1 ms, while
    // the 3 of the direction keys needs a third of a second.
    const Row rows[] = {
        {"Horizontal", 0, 275, 276, 100, 97, 3, 3, 0.001f, 0, true, false},
        {"Vertical", 0, 273, 274, 119, 115, 3, 3, 0.001f, 0, true, false},
        {"Fire1", 0, 306, 0, 323, 0, 1000, 1000, 0.001f, 0, false, false},
        {"Fire2", 0, 308, 0, 324, 0, 1000, 1000, 0.001f, 0, false, false},
        {"Fire3", 0, 310, 0, 325, 0, 1000, 1000, 0.001f, 0, false, false},
        {"Jump", 0, 32, 0, 0, 0, 1000, 1000, 0.001f, 0, false, false},
        {"Mouse X", 1, 0, 0, 0, 0, 0, 0.1f, 0, 0, false, false},
        {"Mouse Y", 1, 0, 0, 0, 0, 0, 0.1f, 0, 1, false, false},
        {"Mouse ScrollWheel", 1, 0, 0, 0, 0, 0, 0.1f, 0, 2, false, false},
        {"Window Shake X", 3, 0, 0, 0, 0, 0, 0.1f, 0, 0, false, false},
        {"Window Shake Y", 3, 0, 0, 0, 0, 0, 0.1f, 0, 1, false, false},
        {"Horizontal", 2, 0, 0, 0, 0, 0, 1, 0.19f, 0, false, false},
        {"Vertical", 2, 0, 0, 0, 0, 0, 1, 0.19f, 1, false, true},
        {"Fire1", 0, 330, 0, 0, 0, 1000, 1000, 0.001f, 0, false, false},
        {"Fire2", 0, 331, 0, 0, 0, 1000, 1000, 0.001f, 0, false, false},
        {"Fire3", 0, 332, 0, 0, 0, 1000, 1000, 0.001f, 0, false, false},
        {"Jump", 0, 333, 0, 0, 0, 1000, 1000, 0.001f, 0, false, false},
    };
    // Stops the test on a count mismatch, since the loop below uses the row number as an index
    // into the axis list.
    ASSERT_EQ(std::size(rows), m_Input->GetAxes().size());
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        const InputAxis& axis = Axis(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(row.name, axis.m_Name);
        EXPECT_EQ(row.type, axis.m_Type);
        EXPECT_EQ(row.positive, axis.m_PositiveButton);
        EXPECT_EQ(row.negative, axis.m_NegativeButton);
        EXPECT_EQ(row.altPositive, axis.m_AltPositiveButton);
        EXPECT_EQ(row.altNegative, axis.m_AltNegativeButton);
        EXPECT_EQ(row.gravity, axis.m_Gravity);
        EXPECT_EQ(row.sensitivity, axis.m_Sensitivity);
        EXPECT_EQ(row.dead, axis.m_Dead);
        EXPECT_EQ(row.axis, axis.m_Axis);
        EXPECT_EQ(row.snap, axis.m_Snap);
        EXPECT_EQ(row.invert, axis.m_Invert);
        // Joystick number 0 on every default axis: the joystick pair reads the combined row, not
        // one device.
        EXPECT_EQ(0, axis.m_JoyNum);
        EXPECT_EQ("", axis.m_DescriptiveName);
        EXPECT_EQ("", axis.m_DescriptiveNegativeName);
    }
}

TEST_F(InputManagerTest, ReachedThroughItsManagerSlot)
{
    // The slot has to start empty, or the lookups below could succeed without the registration.
    ASSERT_EQ(nullptr, GetInputManagerPtr());
    SetManagerInTable(kInputManagerIndex, m_Input);
    EXPECT_EQ(m_Input, GetInputManagerPtr());
    EXPECT_EQ(m_Input, &GetInputManager());
    EXPECT_STREQ("InputManager", m_Input->GetName());
    EXPECT_EQ(13, m_Input->GetClassID());
    // Empties the slot again. Otherwise later tests would find this test's manager there, and the
    // check for an empty slot at the top would fail on a repeated run.
    SetManagerInTable(kInputManagerIndex, nullptr);
}
} // namespace
