/*
 * Checks how an input script is read into lists of events by frame number. A frame line opens a
 * frame, and the lines after it add their events to it in file order. A line that cannot be read
 * is logged with file name and line number and then skipped, leaving its neighbours in place. The
 * reader also follows which touches are down as it goes, so whether a touch line is valid depends
 * on the lines before it. LogCapture stands in for the log, which lets the tests check both that
 * good scripts log nothing and what bad ones report.
 */
#include "Platform/uikit/ScriptedInputFile.h"

#include "Platform/uikit/Application.h"

#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
typedef ScriptedInputEvent Event;

TEST(ScriptedInputFileTest, ReadsEveryKindOfEventIntoItsFrame)
{
    LogCapture log;
    ScriptedInputFile file;
    // The layout is uneven on purpose: a carriage return before a newline, a leading tab, repeated
    // and trailing blanks, and a last line without a newline. A # opening a line makes it a
    // comment, while in "key up #" it is the name of a key.
    file.Parse("# a comment line\n"
               "\n"
               "frame 0\n"
               "touch 1 began 120 200.5\n"
               "key down left shift\r\n"
               "\tkey   down  mouse 0  \n"
               "frame 2\n"
               "touch 1 moved -4 1e2\n"
               "mouse move 300 40\n"
               "mouse wheel -1.5\n"
               "key up #\n"
               "frame 7\n"
               "touch 1 ended\n"
               "key up joystick 2 button 5",
               "script.txt");
    EXPECT_EQ(0u, log.Count());
    // The highest frame number, not the count of frames: the script has three frame lines, 0, 2
    // and 7.
    EXPECT_EQ(7, file.GetLastFrame());

    const ScriptedInputEvents& first = file.GetFrameEvents(0);
    ASSERT_EQ(3u, first.size());
    EXPECT_EQ(Event::kTouchBegan, first[0].kind);
    EXPECT_EQ(1, first[0].touchID);
    EXPECT_EQ(120.0f, first[0].x);
    EXPECT_EQ(200.5f, first[0].y);
    EXPECT_EQ(4, first[0].line);
    EXPECT_EQ(Event::kKeyDown, first[1].kind);
    // A key name may hold spaces, so the words after "key down" are taken together as one name.
    EXPECT_EQ(StringToKey("left shift"), first[1].key);
    EXPECT_EQ(MouseButtonKey(0), first[2].key);

    // Frame 1 lies in the gap between two frame lines. It gives an empty list, just as numbers
    // past the end or below 0 do further down, so a caller can ask for a frame without checking
    // its range.
    EXPECT_TRUE(file.GetFrameEvents(1).empty());
    const ScriptedInputEvents& third = file.GetFrameEvents(2);
    ASSERT_EQ(4u, third.size());
    EXPECT_EQ(Event::kTouchMoved, third[0].kind);
    EXPECT_EQ(-4.0f, third[0].x);
    EXPECT_EQ(100.0f, third[0].y);
    EXPECT_EQ(Event::kMouseMove, third[1].kind);
    EXPECT_EQ(300.0f, third[1].x);
    EXPECT_EQ(40.0f, third[1].y);
    EXPECT_EQ(Event::kMouseWheel, third[2].kind);
    // The wheel has one amount, and it is kept in x.
    EXPECT_EQ(-1.5f, third[2].x);
    EXPECT_EQ(Event::kKeyUp, third[3].kind);
    EXPECT_EQ(StringToKey("#"), third[3].key);

    const ScriptedInputEvents& last = file.GetFrameEvents(7);
    ASSERT_EQ(2u, last.size());
    EXPECT_EQ(Event::kTouchEnded, last[0].kind);
    EXPECT_EQ(JoystickButtonKey(2, 5), last[1].key);
    EXPECT_TRUE(file.GetFrameEvents(8).empty());
    EXPECT_TRUE(file.GetFrameEvents(-1).empty());
}

TEST(ScriptedInputFileTest, BadLinesAreLoggedWithTheirLineAndSkipped)
{
    struct Case
    {
        const char* line;
        // A part of the expected message, not the whole of it.
        const char* reason;
    };
    // Several rows sit just past a limit: latitude 91, longitude -181, declination 181, photo 0.
    // 1e99 fits a double but not a float, which is what positions are kept in. 99999999999 does
    // not fit a 32-bit int. "at" must come after "declination", so the swapped order is refused.
    // Touch 3 is not begun in any of these scripts, so its later phases fail. Frame numbers must
    // rise strictly: with frame 2 open, both 2 and 1 are refused.
    const Case cases[] = {
        {"jump 3", "unknown event 'jump'"},
        {"key down Space", "unknown key name 'Space'"},
        {"key down", "expected key down <name>"},
        {"key sideways a", "expected key down <name>"},
        {"touch x began 1 2", "id of 0 or more"},
        {"touch -1 began 1 2", "id of 0 or more"},
        {"touch 3 moved 1 2", "touch 3 is not down"},
        {"touch 3 ended", "touch 3 is not down"},
        {"touch 1 began 1", "expected a position"},
        {"touch 1 began 1 2 3", "expected a position"},
        {"touch 1 began 1 two", "not two numbers"},
        {"touch 1 began nan 2", "not two numbers"},
        {"touch 1 began 1e99 2", "not two numbers"},
        {"touch 1 hover 1 2", "unknown touch phase 'hover'"},
        {"touch 3 cancelled", "touch 3 is not down"},
        {"touch 3 lost", "touch 3 is not down"},
        {"touch 1 began 1 2 taps", "expected a position"},
        {"touch 1 began 1 2 taps -1", "taps must be a number of 0 or more"},
        {"touch 1 began 1 2 clicks 2", "expected a position"},
        {"accel 1 2", "expected accel x y z"},
        {"accel 1 2 3 at", "expected accel x y z"},
        {"accel 1 2 3 at -1", "expected accel x y z"},
        {"accel 1 2 3 by 4", "expected accel x y z"},
        {"accel 1 2 inf", "expected accel x y z"},
        {"gyro 1 2 3 4", "expected gyro x y z"},
        {"motion attitude 0 0 1", "expected motion attitude"},
        {"motion gravity 0 0 1 1", "expected motion attitude"},
        {"motion spin 0 0 1", "expected motion attitude"},
        {"location 1 2 3 4", "expected location latitude"},
        {"location 91 2 3 4 5", "expected location latitude"},
        {"location 1 -181 3 4 5", "expected location latitude"},
        {"location 1 2 3 -4 5", "expected location latitude"},
        {"location 1 2 3 4 5 at -1", "expected location latitude"},
        {"location 1 2 3 4 5 by 6", "expected location latitude"},
        {"location fail now", "expected location latitude"},
        {"heading 1 2", "expected heading x y z"},
        {"heading 1 2 3 4", "expected heading x y z"},
        {"heading 1 2 nan", "expected heading x y z"},
        {"heading 1 2 3 declination", "expected heading x y z"},
        {"heading 1 2 3 declination 181", "expected heading x y z"},
        {"heading 1 2 3 at 5 declination 2", "expected heading x y z"},
        {"heading 1 2 3 at -1", "expected heading x y z"},
        {"keyboard", "expected keyboard text <text>, keyboard return"},
        {"keyboard text", "expected keyboard text <text>"},
        {"keyboard type abc", "expected keyboard text <text>, keyboard return"},
        {"keyboard done now", "keyboard done takes no more words"},
        {"keyboard off-screen 1", "keyboard off-screen takes no more words"},
        {"mouse move 1", "expected a position"},
        {"mouse wheel", "expected mouse wheel"},
        {"mouse wheel 1 2", "expected mouse wheel"},
        {"mouse click 0", "expected mouse move"},
        {"alert button", "expected alert button N, N a whole number of 0 or more"},
        {"alert button two", "expected alert button N, N a whole number of 0 or more"},
        {"alert button -1", "expected alert button N, N a whole number of 0 or more"},
        {"alert button 1 2", "expected alert button N, N a whole number of 0 or more"},
        {"alert tap 1", "expected alert button N, photo pick N"},
        {"photo pick 0", "expected photo pick N, N a whole number of 1 or more"},
        {"photo pick 1.5", "expected photo pick N, N a whole number of 1 or more"},
        {"photo cancel now", "expected photo cancel with nothing after it"},
        {"mail close 1", "expected mail close with nothing after it"},
        {"mail send", "expected alert button N"},
        {"store finish please", "expected store finish with nothing after it"},
        {"store", "expected alert button N"},
        {"frame -1", "frame number of 0 or more"},
        {"frame 1.5", "frame number of 0 or more"},
        {"frame 99999999999", "frame number of 0 or more"},
        {"frame 2", "frame 2 does not come after frame 2"},
        {"frame 1", "frame 1 does not come after frame 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        LogCapture log;
        // A new reader for each case, so that no touch or frame number carries over from the one
        // before.
        ScriptedInputFile file;
        file.Parse(std::string("frame 2\nkey down a\n") + c.line + "\nkey down b\n", "bad.txt");
        // An assertion that ends the test, since the next line reads entry 0.
        ASSERT_EQ(1u, log.Count());
        const CapturedLogEntry entry = log.Entries()[0];
        // A find result of 0 means the message begins with this text; the checks against npos
        // below accept the text at any place.
        EXPECT_EQ(0u, entry.message.find("bad.txt:3: ")) << entry.message;
        EXPECT_NE(std::string::npos, entry.message.find(c.reason)) << entry.message;
        EXPECT_NE(std::string::npos, entry.message.find(std::string("line skipped: ") + c.line)) << entry.message;
        EXPECT_EQ(kErrorMode, entry.mode);
        // The lines around it still count, in the frame they were in.
        ASSERT_EQ(2u, file.GetFrameEvents(2).size());
        EXPECT_EQ(StringToKey("b"), file.GetFrameEvents(2)[1].key);
        // Holds for the refused frame lines as well: they neither open a new frame nor close the
        // current one, so "key down b" still lands in frame 2.
        EXPECT_EQ(2, file.GetLastFrame());
    }
}

TEST(ScriptedInputFileTest, TapsEndsAndSamplesAreRead)
{
    LogCapture log;
    ScriptedInputFile file;
    // Touch 2 is lost and then begins again within the same frame. That is accepted because "lost"
    // frees the number, as an end would.
    file.Parse("frame 0\n"
               "touch 1 began 5 6 taps 3\n"
               "touch 2 began 7 8\n"
               "touch 1 cancelled\n"
               "touch 2 lost\n"
               "touch 2 began 1 1\n"
               "accel 0.5 -1 0 at 12.25\n"
               "accel 0 0 -1\n"
               "gyro 1 2 3\n"
               "motion attitude 0 0.6 0 0.8\n"
               "motion user 1 0 0\n",
               "samples.txt");
    EXPECT_EQ(0u, log.Count());
    const ScriptedInputEvents& events = file.GetFrameEvents(0);
    ASSERT_EQ(10u, events.size());
    EXPECT_EQ(3, events[0].taps);
    EXPECT_EQ(5.0f, events[0].x);
    EXPECT_EQ(6.0f, events[0].y);
    // A touch line without "taps" counts as one tap.
    EXPECT_EQ(1, events[1].taps);
    EXPECT_EQ(Event::kTouchCancelled, events[2].kind);
    EXPECT_EQ(Event::kTouchLost, events[3].kind);
    EXPECT_EQ(Event::kTouchBegan, events[4].kind);
    EXPECT_EQ(Event::kAcceleration, events[5].kind);
    EXPECT_TRUE(events[5].hasTime);
    EXPECT_EQ(12.25, events[5].time);
    EXPECT_EQ(-1.0f, events[5].y);
    // Without "at" the event carries no time of its own, and hasTime is what tells this from a
    // time of 0. Whoever plays the event has to supply a time.
    EXPECT_FALSE(events[6].hasTime);
    EXPECT_EQ(Event::kGyro, events[7].kind);
    EXPECT_EQ(3.0f, events[7].z);
    EXPECT_EQ(Event::kMotion, events[8].kind);
    EXPECT_EQ(Event::kAttitude, events[8].motionPart);
    // An attitude takes four numbers, the last going to w; the other motion parts take three. The
    // table of bad lines above has each with the wrong count.
    EXPECT_EQ(0.8f, events[8].w);
    EXPECT_EQ(Event::kUserAcceleration, events[9].motionPart);
}

TEST(ScriptedInputFileTest, LocationFixesHeadingsAndFailuresAreRead)
{
    LogCapture log;
    ScriptedInputFile file;
    file.Parse("frame 4\n"
               "location -33.875 151.25 12 5 8 at 1700000000.75\n"
               "location 90 -180 0 0 0\n"
               "heading -1 2.5 3\n"
               "location fail\n"
               "location 48.000899321605 11.000000000001 0 5 5\n"
               "heading 0 20 -40 declination -180 at 7.5\n",
               "where.txt");
    EXPECT_EQ(0u, log.Count());
    const ScriptedInputEvents& events = file.GetFrameEvents(4);
    ASSERT_EQ(6u, events.size());
    EXPECT_EQ(Event::kLocation, events[0].kind);
    // -33.875 and 151.25 are sums of powers of two, so comparing them exactly is sound.
    EXPECT_EQ(-33.875, events[0].fix[0]);
    EXPECT_EQ(151.25, events[0].fix[1]);
    EXPECT_EQ(8.0, events[0].fix[4]);
    EXPECT_TRUE(events[0].hasTime);
    // Seconds since 1970 keep their fraction: read as a double.
    EXPECT_EQ(1700000000.75, events[0].time);
    EXPECT_FALSE(events[1].hasTime);
    EXPECT_EQ(Event::kHeading, events[2].kind);
    EXPECT_EQ(-1.0, events[2].fix[0]);
    EXPECT_EQ(3.0, events[2].fix[2]);
    // A heading without a declination is marked as such instead of being given 0, which would be a
    // valid declination.
    EXPECT_FALSE(events[2].hasDeclination);
    EXPECT_FALSE(events[2].hasTime);
    EXPECT_EQ(Event::kLocationFailure, events[3].kind);
    // Read as doubles: a float would round these by about half a metre.
    EXPECT_EQ(48.000899321605, events[4].fix[0]);
    EXPECT_EQ(11.000000000001, events[4].fix[1]);
    EXPECT_TRUE(events[5].hasDeclination);
    // The three parts of the field fill fix[0] to fix[2], so the declination comes after them in
    // fix[3].
    EXPECT_EQ(-180.0, events[5].fix[3]);
    EXPECT_EQ(7.5, events[5].time);
}

TEST(ScriptedInputFileTest, KeyboardLinesAreRead)
{
    LogCapture log;
    ScriptedInputFile file;
    // Everything after "keyboard text" belongs to the text, commas included. The other three take
    // no further words.
    file.Parse("frame 2\n"
               "keyboard text Hello,   wide\tworld\n"
               "keyboard return\n"
               "keyboard done\n"
               "keyboard off-screen\n",
               "typing.txt");
    EXPECT_EQ(0u, log.Count());
    const ScriptedInputEvents& events = file.GetFrameEvents(2);
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(Event::kKeyboardText, events[0].kind);
    // The text's words with single spaces between them.
    EXPECT_EQ("Hello, wide world", events[0].text);
    EXPECT_EQ(Event::kKeyboardReturn, events[1].kind);
    EXPECT_EQ(Event::kKeyboardDone, events[2].kind);
    EXPECT_EQ(Event::kKeyboardOffScreen, events[3].kind);
}

TEST(ScriptedInputFileTest, TouchesAreCheckedAgainstWhatIsDownAtTheirLine)
{
    LogCapture log;
    ScriptedInputFile file;
    file.Parse("key down a\n"            // 1: no frame yet
               "touch 1 began 0 0\n"     // 2: no frame yet, so touch 1 is not down after it
               "frame 0\n"
               "touch 1 moved 5 5\n"     // 4: not down
               "touch 1 began 1 1\n"
               "frame 1\n"
               "touch 1 began 2 2\n"     // 7: already down
               "touch 1 ended\n"
               "frame 2\n"
               "touch 1 ended\n"         // 10: not down any more
               "touch 1 began 3 3\n",
               "touches.txt");
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(5u, messages.size());
    EXPECT_EQ(0u, messages[0].find("touches.txt:1: event before the first frame line"));
    EXPECT_EQ(0u, messages[1].find("touches.txt:2: event before the first frame line"));
    EXPECT_EQ(0u, messages[2].find("touches.txt:4: touch 1 is not down"));
    EXPECT_EQ(0u, messages[3].find("touches.txt:7: touch 1 is already down"));
    EXPECT_EQ(0u, messages[4].find("touches.txt:10: touch 1 is not down"));
    EXPECT_EQ(1u, file.GetFrameEvents(0).size());
    EXPECT_EQ(1u, file.GetFrameEvents(1).size());
    ASSERT_EQ(1u, file.GetFrameEvents(2).size());
    EXPECT_EQ(Event::kTouchBegan, file.GetFrameEvents(2)[0].kind);
}

TEST(ScriptedInputFileTest, LoadsAFileAndReportsOneItCannotRead)
{
    // A writable array and not a pointer to a literal, because mkdtemp puts the real name in place
    // of the X characters.
    char folder[] = "/tmp/orrex-scripted-input-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/input.txt";
    const std::string text = "frame 4\nkey down return\n";
    // Asserted, so that a failure to write the file is not mistaken for a failure of Load.
    ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path));

    ScriptedInputFile file;
    EXPECT_TRUE(file.Load(path));
    ASSERT_EQ(1u, file.GetFrameEvents(4).size());
    // The key named "return" has the code 13, the carriage return of ASCII.
    EXPECT_EQ(13, file.GetFrameEvents(4)[0].key);

    LogCapture log;
    ScriptedInputFile missing;
    EXPECT_FALSE(missing.Load(std::string(folder) + "/missing.txt"));
    EXPECT_TRUE(log.Contains(std::string(folder) + "/missing.txt could not be read: No such file or directory"));
    // -1 means that there are no frames at all; 0 would be the answer for a script whose last
    // frame is frame 0.
    EXPECT_EQ(-1, missing.GetLastFrame());

    // A folder opens on this system; it is refused, not read.
    log.Clear();
    EXPECT_FALSE(missing.Load(folder));
    EXPECT_TRUE(log.Contains(std::string(folder) + " could not be read: Is a directory"));

    // The file has to go first, since rmdir removes a folder only when it is empty.
    std::remove(path.c_str());
    rmdir(folder);
}

TEST(ScriptedInputFileTest, SystemEventLinesAndTheOnesRefused)
{
    LogCapture log;
    ScriptedInputFile file;
    file.Parse("frame 1\n"
               "app resign\n"
               "app memory-warning\n"
               "device orientation 6\n"
               "app sleep\n"
               "app\n"
               "device orientation 7\n"
               "device orientation -1\n"
               "device tilt 3\n"
               "device orientation 2 3\n",
               "system.txt");
    const ScriptedInputEvents& events = file.GetFrameEvents(1);
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(Event::kApplication, events[0].kind);
    EXPECT_EQ(kApplicationWillResignActive, events[0].application);
    EXPECT_EQ(kApplicationDidReceiveMemoryWarning, events[1].application);
    EXPECT_EQ(Event::kDeviceOrientation, events[2].kind);
    EXPECT_EQ(6, events[2].orientation);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(6u, messages.size());
    EXPECT_EQ(0u, messages[0].find("system.txt:5: expected app resign|active|background|foreground|memory-warning|"
                                   "terminate; line skipped: app sleep"));
    EXPECT_EQ(0u, messages[1].find("system.txt:6: expected app"));
    for (size_t i = 2; i < messages.size(); ++i)
        EXPECT_EQ(0u, messages[i].find("system.txt:" + std::to_string(i + 5) + ": expected device orientation <0 to 6>"))
            << messages[i];
}
} // namespace
