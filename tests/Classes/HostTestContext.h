#pragma once
// The host without the engine's start-up: the engine's classes registered,
// player settings, quality settings and a render manager in their manager
// slots, the iPhone screen manager installed, preferences in a temporary
// sandbox, and a simulated device. HostTest makes the window, context and
// surface through CreateWindowAndContext on the real Mesa device and releases
// them after each test.

#include "Classes/HostState.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class PlayerSettings;
class QualitySettings;
class ScreenManagerIPhone;

namespace HostTestContext
{
PlayerSettings& Player();
QualitySettings& Quality();
ScreenManagerIPhone& Screen();
} // namespace HostTestContext

class HostTest : public testing::Test
{
public:
    // Frames the host ran through its frame runner (each presents first, as
    // PlayerLoop does), and those run while the surface was being refilled.
    static int s_FramesRun;
    static int s_FramesWhileRecreating;

protected:
    void SetUp() override;
    void TearDown() override;

    // The device and system version to stand for; before StartHost.
    void UseDevice(const SimulatedDevice& device);
    // CreateWindowAndContext, and the screen manager told the drawable size;
    // the size and API it gave.
    void StartHost();
    // What prepareRunLoop does for the surface: the player started, the
    // extensions probed, the run loop prepared.
    void PrepareRunLoop();

    int width = 0;
    int height = 0;
    int api = 0;
    TemporaryFolder sandbox;
};

// A parameter of the renderbuffer (0 for none), read with it bound.
GLint RenderbufferParameter(GLuint renderbuffer, GLenum name);
// The RGBA pixel at (x, y) of a framebuffer; the binding is kept.
std::vector<int> FramebufferPixel(GLuint framebuffer, int x, int y);
