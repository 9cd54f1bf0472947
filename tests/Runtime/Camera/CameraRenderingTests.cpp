// A frame's camera loops on the recording device: the order of cameras,
// one camera's calls to the device, changes to the camera list while the
// loop runs, on-request renders that restore the device state or do not,
// renderables in queue order and the HDR warnings.

#include "CameraTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/Camera/CullingDepth.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Transform/Transform.h"

#include <string>
#include <vector>

using GameObjectTestContext::Deliveries;
using GameObjectTestContext::OnReceive;
using GameObjectTestContext::Received;

namespace
{
class RenderingTest : public CameraTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it creates the render manager used two lines below.
        CameraTest::SetUp();
        SetGfxDevice(&device);
        // Replaces the base fixture's larger window; the pixel numbers in these tests are all
        // fractions of 480 x 320.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        GameObjectTestContext::ScriptProbeAnswer() = true;
    }
    void TearDown() override
    {
        // A test's callback captures its locals by reference, and those are gone by now. It has to
        // be removed before the world is torn down, or a message sent during destruction could
        // still run it.
        OnReceive() = nullptr;
        CameraTest::TearDown();
        // Uninstalled only after the world is gone, so the objects are destroyed with a device
        // still in place.
        SetGfxDevice(nullptr);
    }
    // A camera whose game object also holds a script receiver named after it.
    Camera& NewWatchedCamera(const char* name, float depth, ColorRGBAf color = ColorRGBAf(0, 0, 0, 1))
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        // The receiver sits on the same game object as the camera, so it gets the messages the
        // camera sends there and records them for CameraMessages.
        RecordingComponent::AddTo(gameObject, ClassID::MonoBehaviour, name);
        Camera& camera = static_cast<Camera&>(Add(gameObject, ClassID::Camera));
        camera.SetDepth(depth);
        // A solid colour puts the background colour into the recorded Clear call, which lets a
        // test tell by colour which camera cleared.
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(color);
        return camera;
    }
    // "name.Message" for each camera message delivered so far.
    std::vector<std::string> CameraMessages() const
    {
        // Other messages may be recorded too, so only the three that mark the stages of a camera's
        // render are kept, in the order of delivery.
        std::vector<std::string> lines;
        for (const Received& r : Deliveries())
            if (r.message == "OnPreCull" || r.message == "OnPreRender" || r.message == "OnPostRender")
                lines.push_back(std::string(static_cast<Orrex::Component*>(r.receiver)->GetName()) + "." + r.message);
        return lines;
    }
    // A member, so it outlives TearDown, which uninstalls it before it is destroyed.
    RecordingGfxDevice device;
};
} // namespace

TEST_F(RenderingTest, CamerasCullAndRenderInDepthOrderAndDisabledOnesAreSkipped)
{
    // The depths are chosen out of creation order: b at -1 must come first, a and c tie at 0 and
    // keep their arrival order, and the disabled camera at 2 would otherwise stand between c and
    // d.
    NewWatchedCamera("a", 0);
    NewWatchedCamera("b", -1);
    NewWatchedCamera("c", 0);
    NewWatchedCamera("d", 5);
    NewWatchedCamera("off", 2).SetEnabled(false);
    // Drops whatever was delivered while the cameras were being created, so only the frame itself
    // is compared.
    Deliveries().clear();
    RenderAllCameras();
    const std::vector<std::string> expected = {
        "b.OnPreCull", "b.OnPreRender", "b.OnPostRender", "a.OnPreCull", "a.OnPreRender", "a.OnPostRender",
        "c.OnPreCull", "c.OnPreRender", "c.OnPostRender", "d.OnPreCull", "d.OnPreRender", "d.OnPostRender"};
    EXPECT_EQ(expected, CameraMessages());
    EXPECT_EQ(4, device.CountCalls("Clear"));
    // The nesting counter must be back at zero, which shows that each step into culling or
    // rendering was matched by a step out.
    EXPECT_EQ(0, GetCullingAndRenderingDepth());
}

TEST_F(RenderingTest, OneCameraSetsItsViewportAndMatricesThenClearsItsScissoredArea)
{
    Camera& camera = NewWatchedCamera("a", 0, ColorRGBAf(0.8f, 0.2f, 0.2f, 1));
    // In pixels of the 480 x 320 window: 0.25 * 480 = 120, 0.25 * 320 = 80, and half of each side
    // gives 240 x 160.
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    device.ClearCalls();
    RenderAllCameras();
    // Keeps only the calls whose order matters here. Matrix calls are listed by name alone, since
    // their arguments are long float lists; the others keep their arguments.
    std::vector<std::string> calls;
    for (const RecordedGfxCall& call : device.GetCalls())
        if (call.name == "SetViewport" || call.name == "SetScissorRect" || call.name == "Clear" ||
            call.name == "DisableScissor" || call.name == "SetProjectionMatrix" || call.name == "SetViewMatrix")
            calls.push_back(call.name + (call.name == "SetViewport" || call.name == "SetScissorRect" || call.name == "Clear"
                                             ? " " + call.arguments
                                             : std::string()));
    // The scissor is needed around the clear because a device clear is not limited by the
    // viewport: without it the whole window would be wiped. It is switched off again right after,
    // so it does not cut into later drawing.
    const std::vector<std::string> expected = {
        "SetViewport 120 80 240 160", "SetProjectionMatrix", "SetViewMatrix", "SetScissorRect 120 80 240 160",
        "Clear 7 0.8 0.2 0.2 1 1 0", "DisableScissor",
        // The opaque and the transparent loop each set the camera's view
        // before and after drawing.
        "SetViewMatrix", "SetViewMatrix", "SetViewMatrix", "SetViewMatrix"};
    EXPECT_EQ(expected, calls);
    // The camera stays current after the loop, and its viewport stays recorded with the manager.
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCameraPtr());
    EXPECT_TRUE((IntViewport{120, 80, 240, 160}) == GetRenderManager().GetCurrentViewport());
}

TEST_F(RenderingTest, ClearFlagsPickTheMaskAndNothingClearsNothing)
{
    struct Case
    {
        int flags;
        const char* mask; // first argument of the device clear, or null for none
    } const kCases[] = {{1, "7"}, {2, "7"}, {3, "6"}, {4, nullptr}};
    for (const Case& c : kCases)
    {
        // Starts each case from an empty world, so the camera of the case before does not add a
        // second clear to the count.
        GameObjectTestContext::ResetWorld();
        Camera& camera = NewWatchedCamera("a", 0);
        camera.SetClearFlags(c.flags);
        device.ClearCalls();
        RenderAllCameras();
        SCOPED_TRACE(c.flags);
        // Flag 4 has to skip the whole clear step, including the scissor that is set up just for
        // it.
        if (c.mask == nullptr)
        {
            EXPECT_EQ(0, device.CountCalls("Clear"));
            EXPECT_EQ(0, device.CountCalls("SetScissorRect"));
            continue;
        }
        ASSERT_EQ(1, device.CountCalls("Clear"));
        for (const RecordedGfxCall& call : device.GetCalls())
            if (call.name == "Clear")
            {
                // The mask is the first word of the recorded arguments; the colour and the other
                // values follow after a space.
                EXPECT_EQ(c.mask, call.arguments.substr(0, call.arguments.find(' ')));
            }
    }
}

TEST_F(RenderingTest, CameraListChangesDuringTheLoopWaitUntilItEndsRemovalsFirst)
{
    Camera& a = NewWatchedCamera("a", 0);
    Camera& b = NewWatchedCamera("b", 1);
    Camera* added = nullptr;
    bool changed = false;
    // From a's OnPreRender: b leaves, then comes back, and a new camera joins.
    // Once only; the callback stays installed, since clearing it from inside
    // would free the closure that is running.
    OnReceive() = [&](const Received& r) {
        if (changed || r.message != "OnPreRender" || r.receiver->GetName() != std::string("a"))
            return;
        // Set before the changes are made, because enabling and creating cameras may itself
        // deliver messages that come back into this callback.
        changed = true;
        // Both changes to b are only queued while the loop runs. Applying removals first leaves b
        // in the list; with additions first, the queued removal would then take it out for good.
        b.SetEnabled(false);
        b.SetEnabled(true);
        // Depth -5 would place the new camera ahead of a, yet it must not appear in the frame that
        // is already running.
        added = &NewWatchedCamera("late", -5);
    };
    Deliveries().clear();
    RenderAllCameras();
    const std::vector<std::string> firstFrame = {"a.OnPreCull", "a.OnPreRender", "a.OnPostRender",
                                                 "b.OnPreCull", "b.OnPreRender", "b.OnPostRender"};
    EXPECT_EQ(firstFrame, CameraMessages());
    const RenderManager::CameraList& list = GetRenderManager().GetOnscreenCameras();
    // After the loop the queued changes are in and sorted by depth: late at -5, a at 0, b at 1.
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(added, static_cast<Camera*>(list[0]));
    EXPECT_EQ(&a, static_cast<Camera*>(list[1]));
    EXPECT_EQ(&b, static_cast<Camera*>(list[2]));
}

TEST_F(RenderingTest, CamerasDrawingIntoTexturesRenderFirstAndTheScreenViewportIsKept)
{
    // The screen camera has the lower depth, so in a single shared list it would be drawn first.
    // That makes the expected order below proof of two lists.
    Camera& screen = NewWatchedCamera("screen", -1);
    screen.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    Camera& offscreen = NewWatchedCamera("texture", 5, ColorRGBAf(0.2f, 0.8f, 0.2f, 1));
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    texture->SetWidth(64);
    texture->SetHeight(32);
    // Moves the camera to the manager's off-screen list.
    offscreen.SetTargetTexture(texture);
    RenderAllCameras();

    // Depth orders each list; the off-screen list goes first all the same.
    const std::vector<std::string> expected = {"texture.OnPreCull", "texture.OnPreRender", "texture.OnPostRender",
                                               "screen.OnPreCull",  "screen.OnPreRender",  "screen.OnPostRender"};
    EXPECT_EQ(expected, CameraMessages());
    std::vector<std::string> clears;
    for (const RecordedGfxCall& call : device.GetCalls())
        if (call.name == "SetViewport" || call.name == "Clear")
            clears.push_back(call.name + " " + call.arguments);
    // Stops the test here if calls are missing, since the next lines index the first four entries.
    ASSERT_GE(clears.size(), 4u);
    EXPECT_EQ("SetViewport 0 0 64 32", clears[0]);
    EXPECT_EQ("Clear 7 0.2 0.8 0.2 1 1 0", clears[1]);
    // The screen camera covers the left half of the window: 0.5 * 480 = 240 wide. The 64 x 32
    // viewport before it came from the texture's size.
    EXPECT_EQ("SetViewport 0 0 240 320", clears[2]);
    EXPECT_TRUE((IntViewport{0, 0, 240, 320}) == GetRenderManager().GetCurrentViewport());

    // The texture's render alone leaves the screen camera's viewport in place.
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_TRUE((IntViewport{0, 0, 240, 320}) == GetRenderManager().GetCurrentViewport());
    // The camera lets go of the texture before it is destroyed.
    offscreen.SetTargetTexture(nullptr);
    Object::DestroyLocked(texture);
}

TEST_F(RenderingTest, RenderOnRequestRestoresTheDeviceStateUnlessToldNotTo)
{
    Camera& main = NewWatchedCamera("main", 0);
    Camera& other = NewWatchedCamera("other", 1);
    other.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    RenderAllCameras();
    // The frame ended with the other camera, so main is made current and set up again. That gives
    // a known viewport and view to come back to.
    GetRenderManager().SetCurrentCamera(&main);
    main.SetupRender(kRenderFlagSetRenderTarget);
    int before[4];
    device.GetViewport(before);
    const Matrix4x4f viewBefore = device.GetViewMatrix();

    // Both cameras stood at the origin, so their views were equal. Without this move the
    // comparison of the view matrices would pass even if nothing were restored.
    TransformOf(*other.GetGameObjectPtr()).SetPosition(Vector3f(7, 0, 0));
    other.RenderOnRequest(kRenderFlagSetRenderTarget, nullptr, std::string());
    int after[4];
    device.GetViewport(after);
    // Copied into vectors because comparing the arrays directly would compare their addresses.
    EXPECT_EQ(std::vector<int>(before, before + 4), std::vector<int>(after, after + 4));
    EXPECT_EQ(&main, GetRenderManager().GetCurrentCameraPtr());
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(viewBefore, device.GetViewMatrix(), 1e-6f));

    // With this flag the state of the other camera stays on the device: its right half viewport
    // starts at 0.5 * 480 = 240, and its position x = 7 shows as -7 in the view matrix.
    other.RenderOnRequest(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr, std::string());
    device.GetViewport(after);
    EXPECT_EQ((std::vector<int>{240, 0, 240, 320}), std::vector<int>(after, after + 4));
    EXPECT_EQ(&other, GetRenderManager().GetCurrentCameraPtr());
    EXPECT_FLOAT_EQ(-7.0f, device.GetViewMatrix().Get(0, 3));
}

TEST_F(RenderingTest, AReplacementShaderSkipsTheCamerasOwnCallbacks)
{
    Camera& camera = NewWatchedCamera("a", 0);
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    Deliveries().clear();
    camera.RenderOnRequest(kRenderFlagSetRenderTarget, shader, "RenderType");
    // Culling still announces itself, but the messages before and after rendering are not sent
    // when a replacement shader is given. The camera clears all the same.
    EXPECT_EQ((std::vector<std::string>{"a.OnPreCull"}), CameraMessages());
    EXPECT_EQ(1, device.CountCalls("Clear"));
    Object::DestroyLocked(shader);
}

namespace
{
// Writes its id to a log shared with the other instances, so the log shows the order of the calls.
// It keeps a reference, so the log has to outlive it.
class OrderRenderable : public Renderable
{
public:
    OrderRenderable(std::vector<int>& log, int id) : m_Log(log), m_ID(id) {}
    void RenderRenderable(const Camera&) override { m_Log.push_back(m_ID); }

private:
    std::vector<int>& m_Log;
    int m_ID;
};
} // namespace

TEST_F(RenderingTest, RenderablesKeepQueueOrderAndArrivalOrderWithinAQueue)
{
    std::vector<int> log;
    OrderRenderable first(log, 1), second(log, 2), early(log, 3);
    RenderManager& manager = GetRenderManager();
    manager.AddRenderable(3000, &first);
    manager.AddRenderable(3000, &second);
    manager.AddRenderable(2501, &early);
    // The same object may be registered under several queues; here it stands under 3000 and 4000
    // and is called once for each.
    manager.AddRenderable(4000, &first);
    Camera& camera = NewLooseCamera();
    for (const auto& entry : manager.GetRenderables())
        entry.second->RenderRenderable(camera);
    // Queue 2501 gives 3, queue 3000 gives 1 and 2 in the order they were added, and queue 4000
    // gives 1 again.
    EXPECT_EQ((std::vector<int>{3, 1, 2, 1}), log);
    // One call removes the object from both of its queues, which takes the four entries down to
    // two.
    manager.RemoveRenderable(&first);
    ASSERT_EQ(2u, manager.GetRenderables().size());
    EXPECT_EQ(&early, manager.GetRenderables().begin()->second);
}

TEST_F(RenderingTest, HDRWarningsNameTheCameraWhenTheyApply)
{
    Camera& camera = NewWatchedCamera("a", 0);
    // A reference into the global capability table, so each assignment below changes what the
    // camera finds there. The old value has to be put back for the tests that follow.
    bool& hdrSupported = gGraphicsCaps.supportsRenderTextureFormat[device.GetDefaultHDRRTFormat()];
    const bool savedSupport = hdrSupported;
    LogCapture log;
    // No quality settings, so no anti-aliasing warning.
    hdrSupported = true;
    camera.WarnAboutHDR();
    EXPECT_EQ(0u, log.Count());
    hdrSupported = false;
    camera.WarnAboutHDR();
    // Restored before the assertions, because a failing ASSERT leaves the test at once.
    hdrSupported = savedSupport;
    const std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.",
              entries[0].message);
    EXPECT_EQ(kWarningMode, entries[0].mode);
    EXPECT_EQ(camera.GetInstanceID(), entries[0].instanceID);
    EXPECT_EQ("Runtime/Camera/Camera", entries[0].file);
}
