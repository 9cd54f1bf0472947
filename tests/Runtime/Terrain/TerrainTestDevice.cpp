// The terrain tests' graphics device: a recording device installed once per
// executable, since loading a terrain data makes and uploads textures (its
// base map, alphamaps and detail atlas).

#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
class RecordingDeviceEnvironment : public testing::Environment
{
public:
    void SetUp() override { SetGfxDevice(&m_Device); }
    void TearDown() override { SetGfxDevice(nullptr); }

private:
    RecordingGfxDevice m_Device;
};
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new RecordingDeviceEnvironment);
} // namespace
