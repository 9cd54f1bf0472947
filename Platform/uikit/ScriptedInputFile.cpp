/*
 * Turns the text of a scripted input file into typed events grouped by frame, checking each line
 * as it is read. Load hands a file's text to Parse, which cuts it into lines and words and passes
 * what is neither blank nor a comment to ParseLine. ParseLine either moves the current frame on or
 * fills a fresh event through the handler chosen by the first word, and stores it only once the
 * line has passed. The current frame and the set of touches down carry over from line to line and
 * from one Parse call to the next, so the order of lines matters. GetFrameEvents and GetLastFrame
 * then read the stored map.
 */
#include "Platform/uikit/ScriptedInputFile.h"

#include "Platform/uikit/Application.h"
#include "Platform/uikit/PushService.h"

#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
// Splits at runs of spaces and tabs, so no word is ever empty; Parse relies on that when it looks
// at the first character of the first word. Quotes mean nothing here, which is why the handlers
// that take quoted texts go back to the raw line.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Trailing blanks leave start at the end of the line, and this test keeps them from adding
        // an empty word.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word as a number; false for anything else.
bool ParseInt(const std::string& word, int* value)
{
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    // A word such as "12x" stops at the x and fails the end test. The INT_MIN and INT_MAX tests
    // matter where long is wider than int: 3000000000 then parses without an error but does not
    // fit the result.
    if (word.empty() || *end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = int(parsed);
    return true;
}

// Like ParseInt, takes the whole word or nothing and leaves *value alone on failure. strtof also
// accepts "inf" and "nan", so the finite test is what keeps those out of positions and samples.
bool ParseFloat(const std::string& word, float* value)
{
    errno = 0;
    char* end = nullptr;
    const float parsed = std::strtof(word.c_str(), &end);
    if (word.empty() || *end != '\0' || errno != 0 || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// For callers that do not care whether the number was written as an integer; that flag is dropped.
bool ParseDouble(const std::string& word, double* value)
{
    bool integer = false;
    return ParseScriptedNumber(word, value, &integer);
}

// Reads x and y from the words at first and first + 1, which must be the last two of the line. For
// "touch 0 moved 10 20" first is 3, so exactly five words are needed and a trailing extra word is
// an error.
bool ParsePosition(const std::vector<std::string>& words, size_t first, ScriptedInputEvent* event, std::string* error)
{
    if (words.size() != first + 2)
    {
        *error = "expected a position: x y";
        return false;
    }
    if (!ParseFloat(words[first], &event->x) || !ParseFloat(words[first + 1], &event->y))
    {
        *error = "position is not two numbers";
        return false;
    }
    return true;
}

// Fails when the line is too short but ignores words after the last value, so callers check the
// word count themselves. Values read before a bad word stay written, which does no harm because
// the callers then give up the whole event.
bool ParseFloats(const std::vector<std::string>& words, size_t first, size_t count, float* values)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (first + i >= words.size() || !ParseFloat(words[first + i], &values[i]))
            return false;
    }
    return true;
}

// One shared empty list that lives as long as the program, so that GetFrameEvents can return a
// reference even for a frame it has no entry for.
const ScriptedInputEvents& NoEvents()
{
    static const ScriptedInputEvents none;
    return none;
}
} // namespace

// True means only that the text was read: bad lines inside it are logged by Parse and do not
// change the result. When reading fails, events from earlier loads stay as they were.
bool ScriptedInputFile::Load(const std::string& path)
{
    std::string text;
    std::string reason;
    if (!ReadStringFromFile(&text, path, &reason))
    {
        ErrorString(FormatString("Scripted input file %s could not be read: %s", path.c_str(), reason.c_str()));
        return false;
    }
    Parse(text, path);
    return true;
}

// Line numbers restart at 1 with each call, while the current frame and the touches down continue
// from the call before. A second text therefore has to open with a higher frame number than the
// last one accepted, or its events join that last frame.
void ScriptedInputFile::Parse(const std::string& text, const std::string& sourceName)
{
    int line = 0;
    size_t start = 0;
    while (start < text.size())
    {
        // The last line may lack a newline: end then becomes the text's size, start moves one past
        // it and the loop stops.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string content = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are passed over, so the numbers in messages match
        // what an editor shows.
        ++line;

        // Files with Windows line ends keep a carriage return before the newline; left in place it
        // would become part of the last word and make it fail to match.
        if (!content.empty() && content.back() == '\r')
            content.pop_back();
        const std::vector<std::string> words = SplitWords(content);
        // Only a # that starts the first word makes a comment. Further along, as in "keyboard text
        // #1", it is ordinary text.
        if (words.empty() || words[0][0] == '#')
            continue;
        std::string error;
        // A bad line costs only itself: the reason is logged together with the line, and reading
        // goes on with the next one.
        if (!ParseLine(words, content, FormatString("%s:%d", sourceName.c_str(), line), line, &error))
        {
            ErrorString(FormatString("%s:%d: %s; line skipped: %s", sourceName.c_str(), line, error.c_str(),
                                     content.c_str()));
        }
    }
}

// Handles one line that has at least one word. On false, error holds the reason and nothing has
// changed: neither the frames, the current frame nor the touches down. The split words serve most
// handlers; content is for those whose texts may hold spaces or quotes, and where is kept with a
// call.
bool ScriptedInputFile::ParseLine(const std::vector<std::string>& words, const std::string& content,
                                  const std::string& where, int line, std::string* error)
{
    const std::string& command = words[0];
    if (command == "frame")
    {
        int frame = 0;
        if (words.size() != 2 || !ParseInt(words[1], &frame) || frame < 0)
        {
            *error = "expected frame and a frame number of 0 or more";
            return false;
        }
        // Frame numbers must strictly rise, so after "frame 5" both "frame 5" and "frame 3" are
        // refused. The current frame then stays 5, and the events that follow are added to it. The
        // initial -1 lets the first frame be 0.
        if (frame <= m_CurrentFrame)
        {
            *error = FormatString("frame %d does not come after frame %d", frame, m_CurrentFrame);
            return false;
        }
        m_CurrentFrame = frame;
        return true;
    }

    // The empty braces zero the plain fields. Handlers count on this: they leave hasText, hasTime
    // or w untouched when the line does not give them, and those must then read as false or 0.
    ScriptedInputEvent event = {};
    event.line = line;
    bool parsed = false;
    if (command == "key")
        parsed = ParseKey(words, &event, error);
    else if (command == "touch")
        parsed = ParseTouch(words, &event, error);
    else if (command == "mouse")
        parsed = ParseMouse(words, &event, error);
    else if (command == "accel" || command == "gyro" || command == "motion")
        parsed = ParseSample(words, &event, error);
    else if (command == "app")
        parsed = ParseApplication(words, &event, error);
    else if (command == "device")
        parsed = ParseDevice(words, &event, error);
    else if (command == "location" || command == "heading")
        parsed = ParseLocation(words, &event, error);
    else if (command == "keyboard")
        parsed = ParseKeyboard(words, &event, error);
    else if (command == "call")
        parsed = ParseCall(content, where, &event, error);
    else if (command == "gamekit")
        parsed = ParseGameKit(words, content, &event, error);
    else if (command == "ad")
        parsed = ParseAd(words, content, &event, error);
    else if (command == "push")
        parsed = ParsePush(words, content, &event, error);
    else if (command == "alert" || command == "photo" || command == "mail" || command == "store")
        parsed = ParseScreen(words, &event, error);
    else
        *error = FormatString("unknown event '%s'", command.c_str());
    if (!parsed)
        return false;
    // Tested after the handler has run, so a malformed line ahead of the first frame reports its
    // own mistake rather than the missing frame.
    if (m_CurrentFrame < 0)
    {
        *error = "event before the first frame line";
        return false;
    }

    // The set changes only here, once the line is sure to be kept. A refused "began" thus does not
    // count as down, and a later "moved" for the same ID is refused too. Ended, cancelled and lost
    // all free the ID for a new touch.
    if (event.kind == ScriptedInputEvent::kTouchBegan)
        m_TouchesDown.insert(event.touchID);
    else if (event.kind == ScriptedInputEvent::kTouchEnded || event.kind == ScriptedInputEvent::kTouchCancelled ||
             event.kind == ScriptedInputEvent::kTouchLost)
        m_TouchesDown.erase(event.touchID);
    // The first event of a frame creates its list, and later ones go to the end, which keeps file
    // order. A frame line without events leaves no entry.
    m_Frames[m_CurrentFrame].push_back(event);
    return true;
}

// Passes on what follows the command word. The first "call" in the line is that word itself, since
// ParseLine chose this handler by it, so the offset of 4 skips exactly its letters. The position
// and the full line are stored with the event, as the call is run long after the file was read.
bool ScriptedInputFile::ParseCall(const std::string& content, const std::string& where, ScriptedInputEvent* event,
                                  std::string* error)
{
    // Quoted texts may hold spaces, so the call reads the line, not its words.
    const size_t start = content.find("call") + 4;
    event->kind = ScriptedInputEvent::kCall;
    event->call.where = where;
    event->call.lineText = content;
    return ParseScriptedCall(content.substr(start), &event->call, error);
}

// Everything after down or up is the key's name, so "key down left shift" looks up "left shift".
// The count of words is therefore open at the top, and extra words show up as an unknown name.
bool ScriptedInputFile::ParseKey(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error)
{
    if (words.size() < 3 || (words[1] != "down" && words[1] != "up"))
    {
        *error = "expected key down <name> or key up <name>";
        return false;
    }
    event->kind = words[1] == "down" ? ScriptedInputEvent::kKeyDown : ScriptedInputEvent::kKeyUp;
    // Names with spaces ("left shift") have single spaces between their words.
    std::string name = words[2];
    for (size_t i = 3; i < words.size(); ++i)
        name += " " + words[i];
    event->key = StringToKey(name);
    // Code 0 stands for a name that StringToKey does not know.
    if (event->key == 0)
    {
        *error = FormatString("unknown key name '%s'", name.c_str());
        return false;
    }
    return true;
}

// Checks the line against the touches down at this point of the file: an ID can begin only while
// it is up, and can move or finish only while it is down. The set is just read here; ParseLine
// updates it after the line is accepted.
bool ScriptedInputFile::ParseTouch(const std::vector<std::string>& words, ScriptedInputEvent* event,
                                   std::string* error)
{
    if (words.size() < 3 || !ParseInt(words[1], &event->touchID) || event->touchID < 0)
    {
        *error = "expected touch <id> began|moved|ended|cancelled|lost with an id of 0 or more";
        return false;
    }
    const std::string& phase = words[2];
    const bool down = m_TouchesDown.count(event->touchID) != 0;
    if (phase == "began")
    {
        event->kind = ScriptedInputEvent::kTouchBegan;
        // The tap count when the line gives none.
        event->taps = 1;
        if (down)
        {
            *error = FormatString("touch %d is already down", event->touchID);
            return false;
        }
        // "touch 0 began 10 20 taps 2" has seven words with "taps" at index 5. A line with "taps"
        // but no number has six, misses this branch and is refused by ParsePosition for its
        // length.
        if (words.size() == 7 && words[5] == "taps")
        {
            if (!ParseInt(words[6], &event->taps) || event->taps < 0)
            {
                *error = "taps must be a number of 0 or more";
                return false;
            }
            // ParsePosition wants the position to end the line, so it gets a copy of the first
            // five words without the tap count.
            return ParsePosition(std::vector<std::string>(words.begin(), words.begin() + 5), 3, event, error);
        }
        return ParsePosition(words, 3, event, error);
    }
    const struct
    {
        const char* name;
        ScriptedInputEvent::Kind kind;
    } ends[] = {{"ended", ScriptedInputEvent::kTouchEnded},
                {"cancelled", ScriptedInputEvent::kTouchCancelled},
                {"lost", ScriptedInputEvent::kTouchLost}};
    if (phase == "moved")
    {
        if (!down)
        {
            *error = FormatString("touch %d is not down", event->touchID);
            return false;
        }
        event->kind = ScriptedInputEvent::kTouchMoved;
        return ParsePosition(words, 3, event, error);
    }
    // The three ways to finish a touch share the same rules and differ only in the kind they
    // store. A phase that matches none of them falls out of the loop as unknown.
    for (const auto& end : ends)
    {
        if (phase != end.name)
            continue;
        if (!down)
        {
            *error = FormatString("touch %d is not down", event->touchID);
            return false;
        }
        event->kind = end.kind;
        if (words.size() != 3)
        {
            *error = FormatString("touch %s takes no position", end.name);
            return false;
        }
        return true;
    }
    *error = FormatString("unknown touch phase '%s'", phase.c_str());
    return false;
}

// Serves accel, gyro and motion. The numbers are collected in a zeroed array first and copied to
// the event at the end, so w stays 0 for the samples that have three values.
bool ScriptedInputFile::ParseSample(const std::vector<std::string>& words, ScriptedInputEvent* event,
                                    std::string* error)
{
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::string& command = words[0];
    if (command == "accel")
    {
        event->kind = ScriptedInputEvent::kAcceleration;
        // The time is optional: four words mean no time, six with "at" at index 4 mean a timed
        // sample, and other lengths are errors.
        const bool timed = words.size() == 6 && words[4] == "at";
        float time = 0.0f;
        if ((words.size() != 4 && !timed) || !ParseFloats(words, 1, 3, values) ||
            (timed && (!ParseFloat(words[5], &time) || time < 0.0f)))
        {
            *error = "expected accel x y z [at seconds] with numbers and a time of 0 or more";
            return false;
        }
        event->hasTime = timed;
        event->time = time;
    }
    else if (command == "gyro")
    {
        event->kind = ScriptedInputEvent::kGyro;
        if (words.size() != 4 || !ParseFloats(words, 1, 3, values))
        {
            *error = "expected gyro x y z with numbers";
            return false;
        }
    }
    else
    {
        event->kind = ScriptedInputEvent::kMotion;
        const struct
        {
            const char* name;
            ScriptedInputEvent::MotionPart part;
        } parts[] = {{"attitude", ScriptedInputEvent::kAttitude},
                     {"rotation", ScriptedInputEvent::kRotation},
                     {"gravity", ScriptedInputEvent::kGravity},
                     {"user", ScriptedInputEvent::kUserAcceleration}};
        bool known = false;
        for (const auto& part : parts)
        {
            if (words.size() >= 2 && words[1] == part.name)
            {
                event->motionPart = part.part;
                known = true;
            }
        }
        // The attitude is a quaternion with four numbers, the other parts are vectors with three,
        // so the line must have six or five words. For an unknown part motionPart is still the
        // zero that equals kAttitude; the separate known flag is what refuses the line.
        const size_t count = event->motionPart == ScriptedInputEvent::kAttitude ? 4 : 3;
        if (!known || words.size() != 2 + count || !ParseFloats(words, 2, count, values))
        {
            *error = "expected motion attitude x y z w, or motion rotation|gravity|user x y z, with numbers";
            return false;
        }
    }
    event->x = values[0];
    event->y = values[1];
    event->z = values[2];
    event->w = values[3];
    return true;
}

// A move gives an absolute position in x and y; a wheel line puts its single amount in x and
// leaves y at 0.
bool ScriptedInputFile::ParseMouse(const std::vector<std::string>& words, ScriptedInputEvent* event,
                                   std::string* error)
{
    if (words.size() >= 2 && words[1] == "move")
    {
        event->kind = ScriptedInputEvent::kMouseMove;
        return ParsePosition(words, 2, event, error);
    }
    if (words.size() >= 2 && words[1] == "wheel")
    {
        event->kind = ScriptedInputEvent::kMouseWheel;
        if (words.size() != 3 || !ParseFloat(words[2], &event->x))
        {
            *error = "expected mouse wheel <amount>";
            return false;
        }
        return true;
    }
    *error = "expected mouse move <x> <y> or mouse wheel <amount>";
    return false;
}

bool ScriptedInputFile::ParseApplication(const std::vector<std::string>& words, ScriptedInputEvent* event,
                                         std::string* error)
{
    static const struct
    {
        const char* word;
        ApplicationEvent event;
    } kEvents[] = {
        {"resign", kApplicationWillResignActive},
        {"active", kApplicationDidBecomeActive},
        {"background", kApplicationDidEnterBackground},
        {"foreground", kApplicationWillEnterForeground},
        {"memory-warning", kApplicationDidReceiveMemoryWarning},
        {"terminate", kApplicationWillTerminate},
    };
    event->kind = ScriptedInputEvent::kApplication;
    for (const auto& known : kEvents)
    {
        // The length is tested along with the word, so "app resign now" matches no entry and gets
        // the usage message.
        if (words.size() == 2 && words[1] == known.word)
        {
            event->application = known.event;
            return true;
        }
    }
    *error = "expected app resign|active|background|foreground|memory-warning|terminate";
    return false;
}

// 0 to 6 is the range of UIDeviceOrientation, from unknown to face down. The number is stored as
// it stands.
bool ScriptedInputFile::ParseDevice(const std::vector<std::string>& words, ScriptedInputEvent* event,
                                    std::string* error)
{
    event->kind = ScriptedInputEvent::kDeviceOrientation;
    if (words.size() != 3 || words[1] != "orientation" || !ParseInt(words[2], &event->orientation) ||
        event->orientation < 0 || event->orientation > 6)
    {
        *error = "expected device orientation <0 to 6>";
        return false;
    }
    return true;
}

// Walks the line with next, the index of the first word not yet used, while ok records whether all
// has fitted so far. "heading 1 2 3 declination 10 at 5" takes next from 4 to 6 to 8, which equals
// the word count, so the line is accepted.
bool ScriptedInputFile::ParseLocation(const std::vector<std::string>& words, ScriptedInputEvent* event,
                                      std::string* error)
{
    const bool heading = words[0] == "heading";
    // Only a location line can fail this way; "heading fail" goes on to the number checks and is
    // refused there.
    if (!heading && words.size() == 2 && words[1] == "fail")
    {
        event->kind = ScriptedInputEvent::kLocationFailure;
        return true;
    }
    event->kind = heading ? ScriptedInputEvent::kHeading : ScriptedInputEvent::kLocation;
    // Positions stay doubles: as a float a latitude rounds to about half a
    // metre, as much as the moves a distance filter measures.
    double* fix = event->fix;
    const size_t values = heading ? 3 : 5;
    bool ok = words.size() > values;
    for (size_t i = 0; ok && i < values; ++i)
        ok = ParseDouble(words[1 + i], &fix[i]);
    size_t next = 1 + values;
    event->hasDeclination = false;
    // The optional parts have a fixed order. With "at" written before "declination", next stops
    // short of the end and the line is refused. The declination goes in the fourth slot of fix,
    // behind the raw field's three numbers.
    if (ok && heading && next < words.size() && words[next] == "declination")
    {
        event->hasDeclination = true;
        ok = next + 1 < words.size() && ParseDouble(words[next + 1], &fix[3]) && std::fabs(fix[3]) <= 180.0;
        next += 2;
    }
    // ok is tested first because next means nothing once the numbers have failed.
    event->hasTime = ok && next < words.size() && words[next] == "at";
    if (event->hasTime)
    {
        ok = next + 1 < words.size() && ParseDouble(words[next + 1], &event->time) && event->time >= 0.0;
        next += 2;
    }
    // Catches words left over and an option whose number is missing, since next has then moved
    // past the end.
    ok = ok && next == words.size();
    // Latitude, longitude and the two accuracies are bounded; the altitude may be any number.
    // Headings must skip this, because their fourth slot holds a declination, which may be
    // negative.
    if (ok && !heading)
        ok = std::fabs(fix[0]) <= 90.0 && std::fabs(fix[1]) <= 180.0 && fix[3] >= 0.0 && fix[4] >= 0.0;
    if (!ok)
    {
        *error = heading ? "expected heading x y z [declination degrees] [at seconds] with the raw field's numbers, a "
                           "declination from -180 to 180 and a time of 0 or more"
                         : "expected location latitude longitude altitude horizontal vertical [at seconds] "
                           "with latitude -90 to 90, longitude -180 to 180, accuracies and a time of 0 or "
                           "more, or location fail";
        return false;
    }
    return true;
}

// The reference points into the map and stays valid when later frames are added, but Parse may
// still append to the same list, so do not hold on to its elements while parsing.
const ScriptedInputEvents& ScriptedInputFile::GetFrameEvents(int frame) const
{
    auto found = m_Frames.find(frame);
    return found != m_Frames.end() ? found->second : NoEvents();
}

int ScriptedInputFile::GetLastFrame() const
{
    // The map is sorted by frame number, so its last entry is the highest. Trailing frame lines
    // without events do not count.
    return m_Frames.empty() ? -1 : m_Frames.rbegin()->first;
}

// Only "text" takes more words; they are joined again with single spaces, so runs of blanks and
// tabs in the typed text come out as one space.
bool ScriptedInputFile::ParseKeyboard(const std::vector<std::string>& words, ScriptedInputEvent* event,
                                      std::string* error)
{
    const std::string action = words.size() >= 2 ? words[1] : std::string();
    if (action == "text")
    {
        if (words.size() < 3)
        {
            *error = "expected keyboard text <text>";
            return false;
        }
        // Words of the text have single spaces between them.
        event->kind = ScriptedInputEvent::kKeyboardText;
        event->text = words[2];
        for (size_t i = 3; i < words.size(); ++i)
            event->text += " " + words[i];
        return true;
    }
    if (action == "return")
        event->kind = ScriptedInputEvent::kKeyboardReturn;
    else if (action == "done")
        event->kind = ScriptedInputEvent::kKeyboardDone;
    else if (action == "off-screen")
        event->kind = ScriptedInputEvent::kKeyboardOffScreen;
    else
    {
        *error = "expected keyboard text <text>, keyboard return, keyboard done or keyboard off-screen";
        return false;
    }
    if (words.size() != 2)
    {
        *error = FormatString("keyboard %s takes no more words", action.c_str());
        return false;
    }
    return true;
}

namespace
{
// An error's description: one quoted text that may hold spaces, read as the
// one argument of a call. orElse names what the line may have instead.
bool ParseQuotedDescription(const std::string& rest, const char* orElse, std::string* text, std::string* error)
{
    // The made-up operation name in front turns the text into a call line, so quoting follows the
    // same rules as in call lines. Only the argument is used afterwards.
    ScriptedCall parsed;
    if (!ParseScriptedCall("error::description " + rest, &parsed, error))
        return false;
    if (parsed.arguments.size() != 1 || parsed.arguments[0].kind != ScriptedCallArgument::kText)
    {
        *error = std::string("the error's description must be one quoted text or ") + orElse;
        return false;
    }
    *text = parsed.arguments[0].text;
    return true;
}
} // namespace

// Sets or clears the scripted failure of one operation. The word none clears it by leaving hasText
// false; a description that reads "none" is still possible, because its quotes make it a different
// word.
bool ScriptedInputFile::ParseGameKit(const std::vector<std::string>& words, const std::string& content,
                                     ScriptedInputEvent* event, std::string* error)
{
    if (words.size() == 2 && words[1] == "finish")
    {
        event->kind = ScriptedInputEvent::kGameKitFinish;
        return true;
    }
    if (words.size() < 4 || words[1] != "error")
    {
        *error = "expected gamekit error OPERATION \"TEXT\", gamekit error OPERATION none or gamekit finish";
        return false;
    }
    event->kind = ScriptedInputEvent::kGameKitError;
    event->operation = words[2];
    if (words.size() == 4 && words[3] == "none")
        return true;
    // The search starts behind "error", since a short operation name could also occur inside
    // "gamekit" or "error" and the description would then be cut from the wrong place.
    const size_t operation = content.find(words[2], content.find("error") + 5);
    if (!ParseQuotedDescription(content.substr(operation + words[2].size()), "none", &event->text, error))
        return false;
    event->hasText = true;
    return true;
}

// The second word picks the form. A bare "push error" is valid and leaves hasText false, which
// tells it apart from an error with a description.
bool ScriptedInputFile::ParsePush(const std::vector<std::string>& words, const std::string& content,
                                  ScriptedInputEvent* event, std::string* error)
{
    const char* const usage = "expected push token HEX, push error, push error \"TEXT\" or push payload JSON";
    if (words.size() < 2)
    {
        *error = usage;
        return false;
    }
    if (words[1] == "token")
    {
        event->kind = ScriptedInputEvent::kPushToken;
        if (words.size() != 3 || !ParsePushToken(words[2], &event->data))
        {
            *error = "push token takes one word of hexadecimal digit pairs";
            return false;
        }
        return true;
    }
    if (words[1] == "error")
    {
        event->kind = ScriptedInputEvent::kPushError;
        if (words.size() == 2)
            return true;
        if (!ParseQuotedDescription(content.substr(content.find("error") + 5), "nothing", &event->text, error))
            return false;
        event->hasText = true;
        return true;
    }
    if (words[1] == "payload")
    {
        // The JSON is the rest of the line; the service reads it again when
        // it arrives, so a bad payload is caught here where it stands.
        event->kind = ScriptedInputEvent::kPushPayload;
        event->text = content.substr(content.find("payload") + 7);
        // The parsed payload is thrown away: it only proves that the text can be read, and the
        // event keeps the JSON itself.
        PropertyListValue payload;
        std::string reason;
        if (!ReadPushPayload(event->text, &payload, &reason))
        {
            *error = "push payload: " + reason;
            return false;
        }
        return true;
    }
    *error = usage;
    return false;
}

// The kind of ad comes first, then what happens to it. "fail" is handled before the word counts
// are looked at, because its quoted texts can split into any number of words.
bool ScriptedInputFile::ParseAd(const std::vector<std::string>& words, const std::string& content,
                                ScriptedInputEvent* event, std::string* error)
{
    const char* form = "expected ad banner|interstitial load, fail CODE \"DESCRIPTION\" \"REASON\", action [leave] "
                       "or action-done, or ad interstitial unload";
    if (words.size() < 3 || (words[1] != "banner" && words[1] != "interstitial"))
    {
        *error = form;
        return false;
    }
    ScriptedAdLine& ad = event->ad;
    event->kind = ScriptedInputEvent::kAd;
    ad.kind = words[1] == "banner" ? ScriptedAdLine::kBanner : ScriptedAdLine::kInterstitial;
    const std::string& happening = words[2];
    if (happening == "fail")
    {
        // The texts may hold spaces: read as the arguments of a call.
        ScriptedCall parsed;
        // Searching from behind the ad's kind finds the word "fail" itself, and what follows it is
        // read as three arguments.
        const size_t at = content.find("fail", content.find(words[1]) + words[1].size());
        if (!ParseScriptedCall("ad::fail " + content.substr(at + 4), &parsed, error))
            return false;
        const std::vector<ScriptedCallArgument>& arguments = parsed.arguments;
        const auto isText = [](const ScriptedCallArgument& argument) {
            return argument.kind == ScriptedCallArgument::kText || argument.kind == ScriptedCallArgument::kNull;
        };
        // The code must be an integer within int's range before it is narrowed below. Either text
        // may be null instead of quoted.
        if (arguments.size() != 3 || arguments[0].kind != ScriptedCallArgument::kNumber || !arguments[0].integer ||
            arguments[0].number < INT_MIN || arguments[0].number > INT_MAX || !isText(arguments[1]) ||
            !isText(arguments[2]))
        {
            *error = "expected ad " + words[1] + " fail CODE \"DESCRIPTION\" \"REASON\" (an integer and two texts)";
            return false;
        }
        ad.happening = ScriptedAdLine::kFail;
        ad.code = int(arguments[0].number);
        ad.description = arguments[1].text;
        ad.reason = arguments[2].text;
        return true;
    }
    if (happening == "action" && words.size() <= 4)
    {
        ad.happening = ScriptedAdLine::kAction;
        // A fourth word can only be "leave"; three words mean the action stays inside the
        // application.
        ad.leave = words.size() == 4;
        if (ad.leave && words[3] != "leave")
        {
            *error = form;
            return false;
        }
        return true;
    }
    // Unload is accepted for interstitials only, so "ad banner unload" falls through to the usage
    // message.
    if (words.size() == 3 && (happening == "load" || happening == "action-done" ||
                              (happening == "unload" && ad.kind == ScriptedAdLine::kInterstitial)))
    {
        ad.happening = happening == "load"          ? ScriptedAdLine::kLoad
                       : happening == "action-done" ? ScriptedAdLine::kActionDone
                                                    : ScriptedAdLine::kUnload;
        return true;
    }
    *error = form;
    return false;
}

// The command and its action are matched as a pair, so "mail finish" is refused although both
// words occur elsewhere. The match also settles whether a number must follow and how small it may
// be.
bool ScriptedInputFile::ParseScreen(const std::vector<std::string>& words, ScriptedInputEvent* event,
                                    std::string* error)
{
    event->kind = ScriptedInputEvent::kScreen;
    ScriptedScreenLine& screen = event->screen;
    const std::string& command = words[0];
    const std::string action = words.size() >= 2 ? words[1] : std::string();
    bool numbered = false;
    // Alert buttons count from 0, the cancel button, and pictures from 1, so "alert button 0" is
    // accepted and "photo pick 0" is not. There is no upper limit here, as the number of buttons
    // or pictures is not known while parsing.
    int least = 0;
    if (command == "alert" && action == "button")
    {
        screen.action = ScriptedScreenLine::kAlertButton;
        numbered = true;
    }
    else if (command == "photo" && action == "pick")
    {
        screen.action = ScriptedScreenLine::kPhotoPick;
        numbered = true;
        least = 1;
    }
    else if (command == "photo" && action == "cancel")
        screen.action = ScriptedScreenLine::kPhotoCancel;
    else if (command == "mail" && action == "close")
        screen.action = ScriptedScreenLine::kMailClose;
    else if (command == "store" && action == "finish")
        screen.action = ScriptedScreenLine::kStoreFinish;
    else
    {
        *error = "expected alert button N, photo pick N, photo cancel, mail close or store finish";
        return false;
    }
    if (!numbered)
    {
        if (words.size() != 2)
        {
            *error = FormatString("expected %s %s with nothing after it", command.c_str(), action.c_str());
            return false;
        }
        return true;
    }
    if (words.size() != 3 || !ParseInt(words[2], &screen.number) || screen.number < least)
    {
        *error = FormatString("expected %s %s N, N a whole number of %d or more", command.c_str(), action.c_str(),
                              least);
        return false;
    }
    return true;
}
