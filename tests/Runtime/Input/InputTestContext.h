#pragma once
// Input scenarios: a fresh input manager per test, frames of an exact length
// on the player test context's manual clock, and axis lists put in place the
// way a project's settings are loaded (written as the stored m_Axes field,
// then read into the manager through its own read transfer).

#include "PlayerTestContext.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/SerializeTransfer/BinaryWriteTransfer.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferObjectBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class InputManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = PlayerTestContext::Create<InputManager>();
        PlayerTestContext::RestartTime();
    }
    void TearDown() override { Object::Destroy(m_Input); }

    // The time step and the input step of a frame that took the given real
    // time; the frame's keys are reported before.
    void Frame(double seconds = 0.1)
    {
        PlayerTestContext::Clock().Advance(seconds);
        GetTimeManager().Update();
        m_Input->ProcessInput();
    }
    void EndFrame() { m_Input->InputEndFrame(); }

    void Press(const char* key) { m_Input->SetKeyState(StringToKey(key), true); }
    void Release(const char* key) { m_Input->SetKeyState(StringToKey(key), false); }

    // The stored form of an axis list.
    static dynamic_array<uint8_t> StoredAxes(std::vector<InputAxis> axes)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer transfer(0);
        transfer.GetCachedWriter().Init(&sink);
        transfer.Transfer(axes, "m_Axes");
        transfer.GetCachedWriter().CompleteWriting();
        return bytes;
    }
    void LoadAxes(const std::vector<InputAxis>& axes)
    {
        dynamic_array<uint8_t> bytes = StoredAxes(axes);
        bool outOfBounds = false;
        ASSERT_EQ(bytes.size(), ReadObjectFromBytes(*m_Input, 0, bytes, &outOfBounds));
        ASSERT_FALSE(outOfBounds);
        m_Input->CheckConsistency();
    }

    static InputAxis KeyAxis(const char* name, const char* positive, const char* negative, float sensitivity,
                             float gravity, bool snap)
    {
        InputAxis axis(name);
        axis.m_PositiveButton = StringToKey(positive);
        axis.m_NegativeButton = StringToKey(negative);
        axis.m_Sensitivity = sensitivity;
        axis.m_Gravity = gravity;
        axis.m_Snap = snap;
        return axis;
    }
    static InputAxis DeviceAxis(const char* name, int type, int axisIndex, float sensitivity, float dead)
    {
        InputAxis axis(name);
        axis.m_Type = type;
        axis.m_Axis = axisIndex;
        axis.m_Sensitivity = sensitivity;
        axis.m_Dead = dead;
        return axis;
    }

    const InputAxis& Axis(size_t index) const { return m_Input->GetAxes().at(index); }

    InputManager* m_Input = nullptr;
};
