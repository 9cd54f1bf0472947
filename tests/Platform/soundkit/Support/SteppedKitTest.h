#pragma once
// A test whose kit mixes to no output, only when the test steps it, and
// reads back what the master group heard.

#include "Platform/soundkit/SoundKit.h"

#include <gtest/gtest.h>

#include <vector>

class SteppedKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SoundKit::kSoundOK, SoundKit::CreateSystem(&m_System));
        m_System->SetOutput(SoundKit::kOutputNoSound);
        m_System->SetSteppedClock(true);
        ASSERT_EQ(SoundKit::kSoundOK, m_System->Init(8, 0, nullptr));
        m_System->GetMasterChannelGroup(&m_Master);
    }
    void TearDown() override { m_System->Release(); }

    // The left channel of the master's last `count` frames.
    std::vector<float> Heard(int count)
    {
        std::vector<float> wave(size_t(count), 0.0f);
        EXPECT_EQ(SoundKit::kSoundOK, SoundKit::GroupGetWaveData(m_Master, wave.data(), count, 0));
        return wave;
    }

    SoundKit::System* m_System = nullptr;
    SoundKit::ChannelGroup* m_Master = nullptr;
};
