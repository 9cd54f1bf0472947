/*
 * Checks how axis values follow keys, joysticks and mouse movement frame by frame, and how a name
 * picks among several axes. A typical test feeds raw input, lets Frame work out the axis values
 * for a time step, reads them, and calls EndFrame before the next step. The manager carries axis
 * values and held keys from one frame to the next, so the numbers expected late in a test build on
 * its earlier frames. The button lookup test is different: it reads buttons straight from the key
 * state, without a Frame.
 */
#include "InputTestContext.h"

#include <gtest/gtest.h>

namespace
{
// Steps such as 3 * 0.1 are rounded in float, so values built from them are compared within this
// margin. Limits, such as the 1 at which a held axis stops, are compared exactly.
const float kTolerance = 1e-5f;

// The default list: 0 is the keyboard "Horizontal", 11 the joystick
// "Horizontal", 12 the joystick "Vertical" (inverted).
const size_t kKeyboardHorizontal = 0;
const size_t kJoystickHorizontal = 11;
const size_t kJoystickVertical = 12;

TEST_F(InputManagerTest, HorizontalRisesWhileHeldAndGravityStopsAtZero)
{
    Press("right");
    Frame(0.1);
    EXPECT_NEAR(0.3f, m_Input->GetAxis("Horizontal"), kTolerance);
    EXPECT_EQ(1.0f, m_Input->GetAxisRaw("Horizontal"));
    EndFrame();

    Release("right");
    Frame(0.1);
    // Gravity is 3 per second, so 0.1 s takes off the whole 0.3. The value has to land on exactly
    // 0 and stay there in the next frame, not swing to the negative side.
    EXPECT_EQ(0.0f, Axis(kKeyboardHorizontal).m_Value);
    EXPECT_EQ(0.0f, m_Input->GetAxisRaw("Horizontal"));
    EndFrame();
    Frame(0.1);
    EXPECT_EQ(0.0f, Axis(kKeyboardHorizontal).m_Value);
}

TEST_F(InputManagerTest, HeldKeyAxisStopsAtOne)
{
    Press("d");
    // A sensitivity of 3 per second adds 0.3 in each 0.1 s frame. The fourth step would reach 1.2
    // and is cut to 1.
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    for (float value : expected)
    {
        Frame(0.1);
        EXPECT_NEAR(value, Axis(kKeyboardHorizontal).m_Value, kTolerance);
        EndFrame();
    }
    EXPECT_EQ(1.0f, Axis(kKeyboardHorizontal).m_Value);
}

TEST_F(InputManagerTest, SnapJumpsToZeroWhenTheOppositeKeyIsPressed)
{
    Press("right");
    Frame(0.1);
    EndFrame();
    Frame(0.1);
    EndFrame();
    ASSERT_NEAR(0.6f, Axis(kKeyboardHorizontal).m_Value, kTolerance);

    Release("right");
    Press("left");
    // In the frame of the reversal the value only drops from 0.6 to 0, while the raw value is
    // already -1. The first step of -0.3 comes one frame later.
    Frame(0.1);
    EXPECT_EQ(0.0f, Axis(kKeyboardHorizontal).m_Value);
    EXPECT_EQ(-1.0f, Axis(kKeyboardHorizontal).m_RawValue);
    EndFrame();
    Frame(0.1);
    EXPECT_NEAR(-0.3f, Axis(kKeyboardHorizontal).m_Value, kTolerance);
}

TEST_F(InputManagerTest, WithoutSnapTheOppositeKeyAddsGravityUntilZeroIsPassed)
{
    // KeyAxis takes the sensitivity before the gravity. They differ here, 3 and 1 per second, so
    // the results below show which of the two rates was applied.
    LoadAxes({KeyAxis("Turn", "right", "left", 3.0f, 1.0f, false)});
    Press("right");
    Frame(0.2);
    EndFrame();
    ASSERT_NEAR(0.6f, Axis(0).m_Value, kTolerance);

    Release("right");
    Press("left");
    Frame(0.1); // 0.6 - 0.3, still above 0, less gravity 0.1
    EXPECT_NEAR(0.2f, Axis(0).m_Value, kTolerance);
    EndFrame();
    Frame(0.1); // 0.2 - 0.3 passes 0: no gravity
    EXPECT_NEAR(-0.1f, Axis(0).m_Value, kTolerance);
}

TEST_F(InputManagerTest, BothDirectionsHeldKeepTheValue)
{
    Press("right");
    Frame(0.1);
    EndFrame();
    // This is the alternative negative key of the axis, so the directions cancel across separate
    // bindings. The raw value is 0 as if nothing were held, yet gravity must not pull the value
    // down from 0.3.
    Press("a");
    Frame(0.1);
    EXPECT_NEAR(0.3f, Axis(kKeyboardHorizontal).m_Value, kTolerance);
    EXPECT_EQ(0.0f, Axis(kKeyboardHorizontal).m_RawValue);
}

TEST_F(InputManagerTest, InvertedKeyAxisKeepsMovingFromItsUninvertedValue)
{
    InputAxis inverted = KeyAxis("Pitch", "up", "down", 3.0f, 3.0f, false);
    inverted.m_Invert = true;
    LoadAxes({inverted});
    Press("up");
    Frame(0.1);
    EXPECT_NEAR(-0.3f, m_Input->GetAxis("Pitch"), kTolerance);
    EXPECT_EQ(-1.0f, m_Input->GetAxisRaw("Pitch"));
    EndFrame();
    // The value read back is inverted, but the motion has to go on from the uninverted 0.3: it
    // rises to 0.6 and reads as -0.6. A step of 0.3 added to -0.3 would give 0 instead.
    Frame(0.1);
    EXPECT_NEAR(-0.6f, m_Input->GetAxis("Pitch"), kTolerance);
    EndFrame();
    Release("up");
    // Gravity also works on the uninverted value: 0.6 falls to 0.3 and reads as -0.3.
    Frame(0.1);
    EXPECT_NEAR(-0.3f, m_Input->GetAxis("Pitch"), kTolerance);
}

TEST_F(InputManagerTest, JoystickDeadZoneAndSensitivity)
{
    struct Case
    {
        const char* name;
        float position;
        float horizontal; // default axis: dead 0.19, sensitivity 1
        float scaled;     // dead 0.1, sensitivity 0.5
    };
    // Sensitivity is applied first, then the dead zone is cut off and the rest stretched back to
    // 0..1. For 0.595 the default axis gives (0.595 - 0.19) / 0.81 = 0.5, and the scaled one uses
    // 0.595 * 0.5 = 0.2975. At 2.5 the scaled axis would give (1.25 - 0.1) / 0.9, about 1.28, and
    // is cut to 1.
    const Case cases[] = {
        {"inside the dead zone", 0.1f, 0.0f, 0.0f},
        {"at the dead zone's edge", 0.19f, 0.0f, 0.0f},
        {"half way", 0.595f, 0.5f, (0.2975f - 0.1f) / 0.9f},
        {"half way back", -0.595f, -0.5f, -(0.2975f - 0.1f) / 0.9f},
        {"full", 1.0f, 1.0f, (0.5f - 0.1f) / 0.9f},
        {"beyond full", 2.5f, 1.0f, 1.0f},
        {"beyond full back", -3.0f, -1.0f, -1.0f},
    };
    // Copied out by value, because LoadAxes below replaces the list it comes from.
    InputAxis horizontal = m_Input->GetAxes()[kJoystickHorizontal];
    InputAxis scaled = DeviceAxis("Scaled", kAxisJoystick, 3, 0.5f, 0.1f);
    // Ties this axis to joystick 2. The default axis has joystick number 0 and reads the combined
    // row, so the two cases use separate inputs.
    scaled.m_JoyNum = 2;
    LoadAxes({horizontal, scaled});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Joystick 1 reaches the combined row 0 that the default axis reads.
        m_Input->SetJoystickPosition(1, 0, c.position);
        m_Input->SetJoystickPosition(2, 3, c.position);
        Frame();
        EXPECT_NEAR(c.horizontal, Axis(0).m_Value, kTolerance);
        // The raw value is the position as it was set: it keeps 2.5 and -3, with no dead zone and
        // no limit.
        EXPECT_EQ(c.position, Axis(0).m_RawValue);
        EXPECT_NEAR(c.scaled, Axis(1).m_Value, kTolerance);
        EndFrame();
    }
}

TEST_F(InputManagerTest, CombinedJoystickRowTakesTheLargestMagnitudePerAxis)
{
    m_Input->SetJoystickPosition(0, 0, 0.9f); // rebuilt, not kept
    m_Input->SetJoystickPosition(1, 0, 0.3f);
    m_Input->SetJoystickPosition(2, 0, -0.8f);
    m_Input->SetJoystickPosition(3, 1, 0.6f);
    m_Input->SetJoystickPosition(4, 1, -0.6f); // a tie keeps the earlier row
    // Frame rebuilds row 0 from the rows of the single joysticks, so the 0.9 written there is
    // lost. The winner keeps its sign: 0.3 against -0.8 gives -0.8.
    Frame();
    EXPECT_EQ(-0.8f, m_Input->GetJoystickPosition(0, 0));
    EXPECT_EQ(0.6f, m_Input->GetJoystickPosition(0, 1));
    EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(0, 2));
    // These indexes answer 0, which a caller cannot tell from a stick at rest.
    for (int row : {-1, 12})
        EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(row, 0));
    for (int axis : {-1, 20})
        EXPECT_EQ(0.0f, m_Input->GetJoystickPosition(1, axis));
}

TEST_F(InputManagerTest, DefaultJoystickVerticalIsInverted)
{
    m_Input->SetJoystickPosition(1, 1, 0.595f);
    // The position is set once and must last over EndFrame. The second frame also shows that the
    // inversion starts from the position each time and does not flip the previous result.
    for (int frame = 0; frame < 2; ++frame)
    {
        Frame();
        EXPECT_NEAR(-0.5f, Axis(kJoystickVertical).m_Value, kTolerance);
        EXPECT_EQ(-0.595f, Axis(kJoystickVertical).m_RawValue);
        // A device axis answers its value, not its raw reading, to GetAxisRaw.
        EXPECT_NEAR(-0.5f, m_Input->GetAxisRaw("Vertical"), kTolerance);
        EndFrame();
    }
}

TEST_F(InputManagerTest, MouseAxesScaleTheFrameMovement)
{
    // The x, y and z parts feed mouse axes 0, 1 and 2, each scaled by the sensitivity of 0.1, so 3
    // becomes 0.3. The window shake axes are of another type and must not pick the movement up.
    m_Input->SetMouseDelta(Vector3f(3.0f, -2.0f, 1.0f));
    Frame();
    EXPECT_NEAR(0.3f, m_Input->GetAxis("Mouse X"), kTolerance);
    EXPECT_NEAR(-0.2f, m_Input->GetAxis("Mouse Y"), kTolerance);
    EXPECT_NEAR(0.1f, m_Input->GetAxis("Mouse ScrollWheel"), kTolerance);
    EXPECT_NEAR(0.3f, m_Input->GetAxisRaw("Mouse X"), kTolerance);
    EXPECT_EQ(0.0f, m_Input->GetAxis("Window Shake X"));
    EndFrame();
    // EndFrame has dropped the movement, so without a new one the axis falls to 0 at once, with no
    // gravity involved.
    Frame();
    EXPECT_EQ(0.0f, m_Input->GetAxis("Mouse X"));
}

TEST_F(InputManagerTest, AxesOfOneNameAnswerTheLargestMagnitudeTheEarlierOnATie)
{
    struct Case
    {
        const char* name;
        float joystick;
        float expected;
    };
    // The key axis reaches 0.5 in one 0.1 s frame.
    const Case cases[] = {
        {"joystick larger", -0.7f, -0.7f},
        {"tie", -0.5f, 0.5f},
        {"key axis larger", 0.2f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Loaded afresh for each case: with a gravity of 0 the key axis would otherwise keep its
        // 0.5 and climb to 1 in the next round.
        LoadAxes({KeyAxis("Horizontal", "right", "left", 5.0f, 0.0f, false),
                  DeviceAxis("Horizontal", kAxisJoystick, 0, 1.0f, 0.0f)});
        Press("right");
        m_Input->SetJoystickPosition(1, 0, c.joystick);
        Frame(0.1);
        ASSERT_EQ(0.5f, Axis(0).m_Value);
        ASSERT_EQ(c.joystick, Axis(1).m_Value);
        EXPECT_EQ(c.expected, m_Input->GetAxis("Horizontal"));
        EndFrame();
        Release("right");
    }
    // Names are case-sensitive, and a name without an axis answers 0.
    EXPECT_EQ(0.0f, m_Input->GetAxis("horizontal"));
    EXPECT_EQ(0.0f, m_Input->GetAxisRaw("Nothing"));
}
} // namespace

namespace
{
// Names a lookup by name could confuse: repeats, a shared first and last
// eight bytes with another middle, the 8/9/16-byte edges, the empty name,
// and short names whose first and last four bytes overlap.
const char* const kLookupNames[] = {
    "Horizontal", "Joystick 1 axis Left", "Horizontal", "Joystick 2 axis Left", "Vertical", "Vertical2",
    "Sixteen_chars_AB", "Sixteen_chars_AC", "", "Sixteen_chars_AB_", "Fire1", "Fire2", "Fxre1", "Jump", "Ab",
};
// Near misses of the names above: one character cut off or added, another case, or another digit.
// None may find an axis.
const char* const kAbsentNames[] = {"Horizonta", "Horizontal ", "horizontal", "Joystick 3 axis Left", "Vertical3",
                                    "Sixteen_chars_A", "Fire", "Fire3", "Jum", "Ab "};
} // namespace

TEST_F(InputManagerTest, ButtonsByNameFindExactlyTheAxesOfThatName)
{
    // 36 axes, each on a key of its own, so the name index has collisions to
    // walk; after the names above come "Extra 15" ... "Extra 35".
    std::vector<std::string> names(std::begin(kLookupNames), std::end(kLookupNames));
    while (names.size() < 36)
        names.push_back("Extra " + std::to_string(names.size()));
    std::vector<std::string> keys;
    for (char c = 'a'; c <= 'z'; ++c)
        keys.push_back(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c)
        keys.push_back(std::string(1, c));
    std::vector<InputAxis> axes;
    for (size_t i = 0; i < names.size(); ++i)
        axes.push_back(KeyAxis(names[i].c_str(), keys[i].c_str(), "", 3.0f, 3.0f, false));
    LoadAxes(axes);

    std::vector<std::string> queries = names;
    queries.insert(queries.end(), std::begin(kAbsentNames), std::end(kAbsentNames));
    // One key is held at a time, so a query may only succeed if its name is the one on that key.
    // "Horizontal" is listed twice, and either of its two keys must make it answer true.
    for (size_t held = 0; held < names.size(); ++held)
    {
        SCOPED_TRACE(names[held]);
        Press(keys[held].c_str());
        for (const std::string& query : queries)
        {
            EXPECT_EQ(query == names[held], m_Input->GetButton(query)) << '"' << query << '"';
            // The same name as a script's UTF-16 units, read in place.
            const std::u16string units(query.begin(), query.end());
            EXPECT_EQ(query == names[held], m_Input->GetButton(AxisName::FromAsciiUnits(units))) << '"' << query << '"';
        }
        Release(keys[held].c_str());
        // A key pressed and released within one frame still counts as held in that frame, so the
        // frame has to end before the next key is tried.
        EndFrame();
    }
}

TEST_F(InputManagerTest, RepeatedNamesAnswerTheLargestValueEarliestFirst)
{
    // One "Throttle" can only go up and the other only down. "Brake" sits between them, so the
    // lookup has to pass an axis of another name to reach the second.
    LoadAxes({KeyAxis("Throttle", "a", "", 3.0f, 3.0f, false), KeyAxis("Brake", "b", "", 3.0f, 3.0f, false),
              KeyAxis("Throttle", "", "c", 3.0f, 3.0f, false)});
    Press("a");
    Press("c");
    Frame(0.1);
    // 0.3 and -0.3: the tie goes to the first.
    EXPECT_NEAR(0.3f, m_Input->GetAxis("Throttle"), kTolerance);
    EndFrame();
    Release("a");
    Frame(0.1);
    // 0 (gravity) and -0.6.
    EXPECT_NEAR(-0.6f, m_Input->GetAxis("Throttle"), kTolerance);
    // The raw query chooses by magnitude as well: the first axis is at 0, the second at -1.
    EXPECT_EQ(-1.0f, m_Input->GetAxisRaw("Throttle"));
    EXPECT_EQ(0.0f, m_Input->GetAxis("Brake"));
}
