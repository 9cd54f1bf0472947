// The player in-process on the text check bundle with a scripted touch: two
// native GUI clients in the level, A at depth 0 and B at depth 5. A takes
// mouse downs inside (40, 40, 160, 80) and draws a red box there; B draws a
// blue box at (120, 60, 160, 80) inside a clip of (0, 0, 250, 320). The
// events each gets per frame are checked, and frame 6, saved beside the test
// executable as GUIDispatch.png, is read back pixel by pixel.
#include "GUITestClient.h"
#include "PNGFile.h"

#include "Classes/AppController.h"
#include "Classes/PlayerCommandLine.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/RunLoop.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GUIStyle/GUIStyle.h"
#include "Runtime/Texture/Texture2D.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Runs the whole player once inside the test process and checks what two clients receive and what
// they draw. The first call to Player() launches it with a scripted touch and returns when the
// clients have joined; after that, time passes only while a test serves the run loop. The clients'
// handlers record each event under the current frame number, and the tests compare those records
// and the saved picture. Both tests share the one player, which the global environment shuts down
// after the last test.
const char* const kInputScript = "frame 2\ntouch 1 began 60 60\nframe 3\ntouch 1 ended\n";
const std::string kScreenshot = std::string(TestPath(ORREX_TEST_OUTPUT_DIR)) + "/GUIDispatch.png";
// Spans x 40 to 200 and y 40 to 120, so the scripted touch at 60, 60 is inside and A uses the
// press.
const Rectf kRedBox(40.0f, 40.0f, 160.0f, 80.0f);
const Rectf kBlueBox(120.0f, 60.0f, 160.0f, 80.0f);
// The blue box spans x 120 to 280; this clip cuts it off at x 250.
const Rectf kBlueClip(0.0f, 0.0f, 250.0f, 320.0f);

// Must outlive the clients, whose handlers refer to it and which write into its log. Members are
// destroyed in reverse order, so the host goes before the folder it runs on.
struct RunningPlayer
{
    TemporaryFolder folder;
    std::unique_ptr<AppController> host;
    // Per frame, each client's events in order: "A 0@60,60".
    std::map<int, std::vector<std::string>> events;
    std::vector<std::string> log;
    GUIStyle red;
    GUIStyle blue;
    // Set at the end of AddClients, so a test can tell a completed launch from a run loop that
    // merely timed out.
    bool joined = false;
};

Texture2D& SolidTexture(uint8_t r, uint8_t g, uint8_t b)
{
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    texture->Reset();
    texture->SetHideFlags(13);
    texture->InitStorage(4, 4, kTexFormatRGBA32, 0, 1);
    uint8_t* texel = texture->GetRawImageData();
    // 4 x 4 texels of four bytes each, 64 bytes in all, with full alpha so that the box hides what
    // is under it.
    for (int i = 0; i < 16; ++i, texel += 4)
    {
        texel[0] = r;
        texel[1] = g;
        texel[2] = b;
        texel[3] = 255;
    }
    texture->CommitPixels();
    return *texture;
}

GUITestClient& AddClient(RunningPlayer& running, const char* name, int depth)
{
    // The null entry ends the list.
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject(name, components);
    GUITestClient* client = ORREX_NEW(GUITestClient, kMemBaseObject)(name, running.log);
    Object::AssignRuntimeInstanceID(client);
    gameObject.AddComponentInternal(client);
    ResetAndPostLoadObject(*client);
    client->depth = depth;
    return *client;
}

void Record(RunningPlayer& running, const std::string& name, const InputEvent& event)
{
    // Filed under the frame count at the time of the call. %g prints six significant digits, so
    // the largest float reads 3.40282e+38.
    running.events[running.host->GetFrameCount()].push_back(
        FormatString("%s %d@%g,%g", name.c_str(), event.type, event.mousePosition.x, event.mousePosition.y));
}

void AddClients(void* player)
{
    RunningPlayer& running = *static_cast<RunningPlayer*>(player);
    running.red.m_Normal.m_Background = PPtr<Texture2D>(&SolidTexture(255, 0, 0));
    running.blue.m_Normal.m_Background = PPtr<Texture2D>(&SolidTexture(0, 0, 255));
    const UTF16String none;

    GUITestClient& a = AddClient(running, "A", 0);
    // "none" is captured by value because the local is gone by the time the handler runs. The
    // event is recorded before it may be marked used, so the press still shows as type 0.
    a.onGUI = [&running, none](GUITestClient&, InputEvent& event) {
        Record(running, "A", event);
        if (event.type == InputEvent::kRepaint)
            running.red.Draw(kRedBox, none, nullptr, false, false, false, false);
        const Vector2f& p = event.mousePosition;
        if (event.type == InputEvent::kMouseDown && p.x >= kRedBox.x && p.x < kRedBox.GetXMax() && p.y >= kRedBox.y &&
            p.y < kRedBox.GetYMax())
            event.type = InputEvent::kUsed;
    };
    GUITestClient& b = AddClient(running, "B", 5);
    b.onGUI = [&running, none](GUITestClient&, InputEvent& event) {
        Record(running, "B", event);
        // Pushed and popped on every event, not just on repaint, so the clip stack is level again
        // when the handler returns. The position was recorded before the push.
        GUIClip::Push(event, event.type, kBlueClip, Vector2f(), Vector2f(), false);
        if (event.type == InputEvent::kRepaint)
            running.blue.Draw(kBlueBox, none, nullptr, false, false, false, false);
        GUIClip::Pop(event, event.type);
    };
    running.joined = true;
    // Ends the RunInMode call in Player(), which otherwise waits up to 60 seconds.
    GetMainRunLoop().Stop();
}

void StopRunLoop(void*)
{
    GetMainRunLoop().Stop();
}

// Schedules the stop first and then runs the loop, so it comes back after about the given time;
// the 60 seconds are only an upper limit.
void ServeRunLoop(double seconds)
{
    GetMainRunLoop().PerformAfterDelay(seconds, &StopRunLoop, nullptr);
    GetMainRunLoop().RunInMode(60.0, false);
}

RunningPlayer* g_Running = nullptr;

// The shared player ends with the run as the host ends it, without the
// process exit: the engine is cleaned up, then the host goes with its device
// and context.
class PlayerEnvironment : public testing::Environment
{
public:
    void TearDown() override
    {
        // No player exists if none of the tests here ran.
        if (g_Running == nullptr)
            return;
        // The engine has to let go of the clients before the object that their handlers refer to
        // is deleted.
        QuitPlayer();
        delete g_Running;
        g_Running = nullptr;
    }
};
// Registered during static initialization, since googletest wants environments added before the
// tests start. It takes ownership of the object.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new PlayerEnvironment);

// Starts the player on the first call and hands out the same one afterwards, so a test can run
// alone or after the other.
RunningPlayer& Player()
{
    if (g_Running != nullptr)
        return *g_Running;
    RunningPlayer* running = g_Running = new RunningPlayer();
    SetSandboxRoot(running->folder.Path());
    const std::string inputPath = running->folder / "input.txt";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the player opens it.
    std::ofstream(inputPath) << kInputScript;
    // Removes the picture of an earlier run, which could otherwise pass for this one.
    unlink(kScreenshot.c_str());

    std::vector<std::string> words = {"orrex-player", "--bundle", TestPath(ORREX_TEXT_CHECKS_DIR), "--frame-time", "0.0166667",
                                      "--input",      inputPath,  "--screenshot",        std::string("6:") + kScreenshot};
    std::vector<char*> argv;
    // The pointers lead into the strings of "words", which must stay alive and unchanged while
    // argv is in use.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    PlayerOptions options;
    std::string problem;
    // EXPECT, because googletest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(ParsePlayerOptions(int(argv.size()), argv.data(), TestPath(ORREX_TEXT_CHECKS_DIR), &options, &problem), kRunPlayer)
        << problem;
    running->host.reset(new AppController(options));
    UIApplication::SharedApplication().SetDelegate(running->host.get());
    running->host->DidFinishLaunching(int(argv.size()), argv.data(), ApplicationLaunchOptions());
    // The level loads 0.1 s after launch; the clients join before frame 2.
    GetMainRunLoop().PerformAfterDelay(0.1, &AddClients, running);
    GetMainRunLoop().RunInMode(60.0, false);
    return *running;
}

// Gives up after 1000 turns of 0.01 seconds, about 10 seconds, so a stalled player fails the
// caller's checks and does not hang the run. Returns at once if the frame has already been
// reached.
void RunUntilFrame(RunningPlayer& player, int frameCount)
{
    for (int turn = 0; turn < 1000 && player.host->GetFrameCount() < frameCount; ++turn)
        ServeRunLoop(0.01);
}

typedef std::vector<std::string> Lines;

TEST(GUIPlayerInput, ATouchReachesTheFrontClientFirstAndRepaintsGoBackToFront)
{
    RunningPlayer& player = Player();
    ASSERT_TRUE(player.joined);
    RunUntilFrame(player, 7);
    ASSERT_GE(player.host->GetFrameCount(), 7);

    // Frame 2: the touch's drag, then its press, each after a layout pass;
    // only A sees the press. Frame 3: both releases (the second far away)
    // reach A, then B. Every repaint, after its own layout pass, draws B
    // before A.
    const std::string at = "@60,60";
    const std::string far = "@3.40282e+38,3.40282e+38";
    auto layout = [](const std::string& where) { return Lines{"A 8" + where, "B 8" + where}; };
    auto join = [](std::initializer_list<Lines> parts) {
        Lines all;
        for (const Lines& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::map<int, Lines> expected = {
        {2, join({layout(at), {"A 3" + at, "B 3" + at}, layout(at), {"A 0" + at}, layout(at), {"B 7" + at, "A 7" + at}})},
        {3, join({layout(at), {"A 1" + at, "B 1" + at}, layout(far), {"A 1" + far, "B 1" + far}, layout(far),
                  {"B 7" + far, "A 7" + far}})},
        {4, join({layout(far), {"B 7" + far, "A 7" + far}})},
    };
    for (const auto& frame : expected)
    {
        SCOPED_TRACE(frame.first);
        // A frame without records yields an empty list here and fails the comparison.
        EXPECT_EQ(frame.second, player.events[frame.first]);
    }
}

bool Near(const PNGImage& image, int x, int y, int r, int g, int b)
{
    // Three bytes per pixel, with row 0 at the top as in GUI coordinates. Each channel may be off
    // by 3.
    const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
    return std::abs(int(p[0]) - r) <= 3 && std::abs(int(p[1]) - g) <= 3 && std::abs(int(p[2]) - b) <= 3;
}

TEST(GUIPlayerInput, TheSavedFrameShowsTheFrontBoxOverTheClippedBackOne)
{
    RunningPlayer& player = Player();
    // Frame 6 is the one saved, so running on to frame 8 puts it in the past before the file is
    // read.
    RunUntilFrame(player, 8);
    PNGImage image;
    ASSERT_TRUE(ReadPNG(kScreenshot, &image)) << kScreenshot;
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);
    struct Pixel
    {
        int x, y, r, g, b;
    };
    // In order: red alone; the overlap, where A's red covers B's blue; blue alone; inside the blue
    // box but past the clip's edge at x 250, so background; and outside both boxes.
    for (const Pixel& p : {Pixel{60, 60, 255, 0, 0}, Pixel{160, 100, 255, 0, 0}, Pixel{230, 130, 0, 0, 255},
                           Pixel{265, 100, 26, 26, 77}, Pixel{400, 250, 26, 26, 77}})
    {
        const uint8_t* at = &image.rows[size_t(p.y)][size_t(p.x) * 3];
        EXPECT_TRUE(Near(image, p.x, p.y, p.r, p.g, p.b))
            << p.x << "," << p.y << " is " << int(at[0]) << " " << int(at[1]) << " " << int(at[2]);
    }
}
} // namespace
