#pragma once
// A scripted input file: the touches, keys, mouse movement, sensor samples and
// system events (application life cycle, device orientation) of a run, as one list of
// events per frame, so that a run can be repeated exactly. The
// text format is described in Platform/uikit/README.md. Bad lines are logged
// with the file name and line number and skipped.

#include "Platform/uikit/ScriptedCall.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// An `ad` line: what happens to every live ad of a kind (Platform/iad).
struct ScriptedAdLine
{
    enum Kind
    {
        kBanner,
        kInterstitial,
    };
    enum Happening
    {
        // An ad arrives, or none could be had.
        kLoad,
        kFail,
        // The user taps the ad (leaving the application or not), and is
        // done with what it showed.
        kAction,
        kActionDone,
        // The interstitial's ad expires.
        kUnload,
    };
    Kind kind = kBanner;
    Happening happening = kLoad;
    // kFail: the error's code, localized description and failure reason
    // (empty for null).
    int code = 0;
    std::string description;
    std::string reason;
    // kAction: the action leaves the application.
    bool leave = false;
};

// A line of the user on a simulated system screen (the native kit's alert,
// photo picker, mail composer and store page).
struct ScriptedScreenLine
{
    enum Action
    {
        // Taps button `number` of the alert (0 the cancel button).
        kAlertButton,
        // Picks picture `number` of the picker (from 1), or cancels it.
        kPhotoPick,
        kPhotoCancel,
        kMailClose,
        kStoreFinish,
    };
    Action action = kAlertButton;
    int number = 0;
};

struct ScriptedInputEvent
{
    enum Kind
    {
        kKeyDown,
        kKeyUp,
        kTouchBegan,
        kTouchMoved,
        kTouchEnded,
        kTouchCancelled,
        // Gone from the touches the system lists, without an event.
        kTouchLost,
        kMouseMove,
        kMouseWheel,
        // System events, delivered through the main run loop.
        kApplication,
        kDeviceOrientation,
        kAcceleration,
        kGyro,
        kMotion,
        // The location manager's position fixes, compass headings and failure.
        kLocation,
        kHeading,
        kLocationFailure,
        // The user on the system keyboard: types text, presses return, taps
        // the Done button on screen, or the keyboard leaves the screen.
        kKeyboardText,
        kKeyboardReturn,
        kKeyboardDone,
        kKeyboardOffScreen,
        // A native operation run in its frame on the main thread.
        kCall,
        // The simulated GameKit: an operation's scripted failure set
        // (hasText) or cleared; the player closes a Game Center screen.
        kGameKitError,
        kGameKitFinish,
        // The simulated iAd: an ad line (ad).
        kAd,
        // The push service: the pending registration answered with a token
        // (data) or an error (text when hasText); a remote notification's
        // payload (text: its JSON).
        kPushToken,
        kPushError,
        kPushPayload,
        // The user on a simulated system screen (screen).
        kScreen,
    };
    enum MotionPart
    {
        kAttitude,
        kRotation,
        kGravity,
        kUserAcceleration,
    };

    Kind kind;
    int key;     // key events: the key code
    int touchID; // touch events
    int application; // kApplication: an ApplicationEvent
    int orientation; // kDeviceOrientation: a UIDeviceOrientation
    int taps;        // kTouchBegan: the tap count
    int motionPart;  // kMotion: a MotionPart
    // Touch began and moved, mouse move: the position; mouse wheel: x is the
    // wheel movement; samples: the vector (w for the attitude only).
    float x;
    float y;
    float z;
    float w;
    // kLocation: latitude, longitude, altitude, horizontal and vertical
    // accuracy; kHeading: the magnetometer's raw x, y, z, then the
    // declination when hasDeclination.
    double fix[5];
    bool hasDeclination;
    // kAcceleration: the sample's timestamp when the line gives one;
    // kLocation, kHeading: seconds since 1970, when the line gives one.
    bool hasTime;
    double time;
    std::string text; // kKeyboardText; kGameKitError, kPushError: the error's description; kPushPayload
    std::vector<uint8_t> data; // kPushToken
    std::string operation; // kGameKitError
    bool hasText;          // kGameKitError: false for `none`; kPushError: false without a text
    ScriptedCall call; // kCall
    ScriptedAdLine ad; // kAd
    ScriptedScreenLine screen; // kScreen
    int line; // where the event stands in its file
};

typedef std::vector<ScriptedInputEvent> ScriptedInputEvents;

class ScriptedInputFile
{
public:
    // Reads and parses a file; false (logged) when it cannot be read.
    bool Load(const std::string& path);
    // Parses text; sourceName names it in messages. Events add to what is
    // already there; frames must keep ascending across calls.
    void Parse(const std::string& text, const std::string& sourceName);

    // The events of a frame in file order; empty for a frame the file does not list.
    const ScriptedInputEvents& GetFrameEvents(int frame) const;
    // The last frame that has events; -1 when none has.
    int GetLastFrame() const;

private:
    // Adds the event of one line to the current frame; false for a bad line,
    // with the reason.
    bool ParseLine(const std::vector<std::string>& words, const std::string& content, const std::string& where,
                   int line, std::string* error);
    bool ParseKey(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error);
    bool ParseTouch(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error);
    bool ParseSample(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error);
    bool ParseMouse(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error);
    bool ParseApplication(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error);
    bool ParseDevice(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error);
    bool ParseLocation(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error);
    bool ParseCall(const std::string& content, const std::string& where, ScriptedInputEvent* event,
                   std::string* error);
    bool ParseKeyboard(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error);
    bool ParseGameKit(const std::vector<std::string>& words, const std::string& content, ScriptedInputEvent* event,
                      std::string* error);
    bool ParseAd(const std::vector<std::string>& words, const std::string& content, ScriptedInputEvent* event,
                 std::string* error);
    bool ParseScreen(const std::vector<std::string>& words, ScriptedInputEvent* event, std::string* error);
    bool ParsePush(const std::vector<std::string>& words, const std::string& content, ScriptedInputEvent* event,
                   std::string* error);

    std::map<int, ScriptedInputEvents> m_Frames;
    int m_CurrentFrame = -1;
    // Touches down at the current point of the file, so that touch lines
    // that do not fit are caught where they stand.
    std::set<int> m_TouchesDown;
};
