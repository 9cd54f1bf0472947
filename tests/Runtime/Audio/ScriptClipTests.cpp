// Script-made clips on the real managed runtime: a fixture class carrying
// the managed clip's two PCM methods stands in for the clip's managed
// object. What the reader writes is measured in the kit's master mix.

#include "ScriptTestContext.h"
#include "Support/CallbackSlotHolder.h"
#include "Support/LogCapture.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <cmath>

using ScriptTestContext::FixtureClass;
using ScriptTestContext::NewGameObject;

namespace
{
// Creates clips whose samples come from a managed reader and checks when, on which thread and how
// often that reader is called. MakeClip ties a fixture object to a new clip, PlayOnSource starts
// it on a looping source, and MixLevel mixes blocks and measures them from the master group, with
// no output file. The reader's counters are static fields, cleared in SetUp and read with RoleInt.
// For streams the reader runs on another thread, so tests bound its number of reads instead of
// expecting an exact one.
const unsigned int kBlockFrames = 1024;

MonoVTable* RoleStatics()
{
    return mono_class_vtable(mono_domain_get(), FixtureClass("ScriptClipRole"));
}

int RoleInt(const char* name)
{
    int value = -1;
    mono_field_static_get_value(RoleStatics(), mono_class_get_field_from_name(FixtureClass("ScriptClipRole"), name),
                                &value);
    return value;
}

void SetRoleThrows(bool throws)
{
    mono_field_static_set_value(
        RoleStatics(), mono_class_get_field_from_name(FixtureClass("ScriptClipRole"), "throwOnRead"), &throws);
}

class ScriptClipTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        GetAudioOutputOptions().stepped = true;
        m_Manager = static_cast<AudioManager*>(
            Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kAudioManagerIndex, m_Manager);
        m_Manager->PostLoad(1);
        MonoObject* exception = nullptr;
        // Reset is static, hence the null object. The exception is checked because
        // mono_runtime_invoke hands it back instead of raising it, and stale counters would spoil
        // the checks that follow.
        mono_runtime_invoke(mono_class_get_method_from_name(FixtureClass("ScriptClipRole"), "Reset", 0), nullptr,
                            nullptr, &exception);
        ASSERT_EQ(nullptr, exception);
    }
    void TearDown() override
    {
        ScriptTest::TearDown();
        // The clip goes while the manager, which owns the sound system, still exists.
        if (m_Clip != nullptr)
            Object::DestroyLocked(m_Clip);
        SetManagerInTable(kAudioManagerIndex, nullptr);
        Object::DestroyLocked(m_Manager);
        GetAudioOutputOptions() = AudioOutputOptions();
    }

    // A clip whose managed object is the fixture role, made by the script's
    // two calls: construct, then create the user sound.
    AudioClip& MakeClip(unsigned int frames, int channels, bool stream)
    {
        m_Clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        MonoObject* role = mono_object_new(mono_domain_get(), FixtureClass("ScriptClipRole"));
        mono_runtime_object_init(role);
        // The managed object has to be attached before CreateUserSound, since a clip that is not a
        // stream calls the reader during that call.
        AttachManagedWrapper(role, m_Clip);
        EXPECT_TRUE(m_Clip->CreateUserSound("made", frames, channels, 44100, false, stream));
        return *m_Clip;
    }

    AudioSource& PlayOnSource(AudioClip& clip)
    {
        Orrex::GameObject& gameObject = NewGameObject("Player");
        std::string error;
        AudioSource* source =
            static_cast<AudioSource*>(AddComponent(gameObject, ClassID::AudioSource, nullptr, &error));
        EXPECT_NE(nullptr, source) << error;
        source->SetPlayOnAwake(false);
        source->SetAudioClip(&clip);
        source->SetLoop(true);
        source->Play();
        m_Manager->ProcessScheduledSources();
        return *source;
    }

    // Mean absolute left sample of the last `blocks` mixed blocks.
    double MixLevel(int blocks)
    {
        m_Manager->GetSoundSystem()->MixBlocks(blocks);
        SoundKit::ChannelGroup* master = nullptr;
        m_Manager->GetSoundSystem()->GetMasterChannelGroup(&master);
        // Sized to the blocks just mixed, so for 4 blocks the mean covers the latest 4 * 1024 =
        // 4096 samples and nothing older. The count must be above zero, as the sum is divided by
        // it.
        std::vector<float> wave(size_t(blocks) * kBlockFrames);
        SoundKit::GroupGetWaveData(master, wave.data(), int(wave.size()), 0);
        double sum = 0.0;
        for (float sample : wave)
            sum += std::fabs(sample);
        return sum / double(wave.size());
    }

    AudioManager* m_Manager = nullptr;
    AudioClip* m_Clip = nullptr;
};
} // namespace

// MakeClip has done all the reading by the time it returns, so the counts are exact and need no
// mixing.
TEST_F(ScriptClipTest, AClipThatIsNotAStreamReadsItsSamplesOnceOnTheMainThread)
{
    AudioClip& clip = MakeClip(44100, 2, false);
    EXPECT_EQ(0x400844Au, clip.GetCreationMode());
    // 88200 floats in arrays of at most 4096: 21 whole ones and 2184.
    EXPECT_EQ(22, RoleInt("reads"));
    EXPECT_EQ(2184, RoleInt("lastLength"));
    EXPECT_EQ(22, RoleInt("mainThreadReads"));
    EXPECT_EQ(44100u, clip.GetSampleCount());
    EXPECT_EQ(SoundKit::kFormatPCMFloat, clip.GetFormat());
    EXPECT_EQ(32, clip.GetBitsPerSample());
    std::vector<float> samples(200, 0.0f);
    // The last 100 frames of the clip, 44000 to 44099. They lie in the final, shorter array, which
    // begins at float 21 * 4096 = 86016, or frame 43008.
    clip.GetData(samples.data(), 100, 44000);
    for (float sample : samples)
        ASSERT_FLOAT_EQ(0.25f, sample);
    EXPECT_NE(0u, GetKeptAcrossLevelLoads().count(clip.GetInstanceID()));
}

TEST_F(ScriptClipTest, AStreamedClipIsReadOnTheKitsThreadHeardAndRepositioned)
{
    AudioClip& clip = MakeClip(441000, 2, true);
    EXPECT_EQ(0x40084CAu, clip.GetCreationMode());
    EXPECT_TRUE(clip.IsStream());
    AudioSource& source = PlayOnSource(clip);
    EXPECT_NEAR(0.25, MixLevel(8), 1e-4);
    // 16384-byte reads hand the script 4096 floats, on the stream thread.
    EXPECT_EQ(4096, RoleInt("lastLength"));
    EXPECT_GT(RoleInt("reads"), 0);
    EXPECT_EQ(0, RoleInt("mainThreadReads"));
    // Starting the stream sets the position to 0, the first of the two position calls counted at
    // the end.
    EXPECT_EQ(0, RoleInt("lastPosition"));

    source.SetSamplePosition(22050);
    EXPECT_NEAR(0.25, MixLevel(4), 1e-4);
    // The script is given the position in frames, as SetSamplePosition takes it, and not in
    // floats, which would be 44100 for stereo.
    EXPECT_EQ(22050, RoleInt("lastPosition"));
    EXPECT_EQ(2, RoleInt("positions"));
}

TEST_F(ScriptClipTest, AThrowingReaderIsLoggedForEachReadAndLeavesSilence)
{
    // Set before the clip exists, so that even the first read of the stream throws.
    SetRoleThrows(true);
    AudioClip& clip = MakeClip(441000, 1, true);
    LogCapture log;
    PlayOnSource(clip);
    // Compared with exact zero: a read that throws must leave no stray samples in its buffer.
    EXPECT_EQ(0.0, MixLevel(6));
    const int reads = RoleInt("reads");
    EXPECT_GT(reads, 0);
    // The stream thread may have begun one more read since.
    EXPECT_GE(log.CountContaining("reader broke"), size_t(reads - 1));
    EXPECT_LE(log.CountContaining("reader broke"), size_t(reads));
}

TEST_F(ScriptClipTest, AStreamThreadThatCannotAttachPlaysSilenceAndLogsOnce)
{
    // The slots are taken before the clip is made, because its stream may read ahead before the
    // source plays.
    CallbackSlotHolder holders[kMaxAttachedManagedThreads];
    for (CallbackSlotHolder& holder : holders)
        holder.Hold(mono_domain_get());
    LogCapture log;
    AudioClip& clip = MakeClip(441000, 1, true);
    PlayOnSource(clip);
    EXPECT_EQ(0.0, MixLevel(20));
    EXPECT_EQ(0, RoleInt("reads"));
    // The silence lasts for 20 blocks, yet the failed attach is logged a single time.
    EXPECT_EQ(1u, log.CountContaining("could not attach to the managed runtime"));
    for (CallbackSlotHolder& holder : holders)
        holder.Release();
    // Once the silence read ahead has played, the script is heard.
    m_Manager->GetSoundSystem()->MixBlocks(20);
    EXPECT_NEAR(0.25, MixLevel(4), 1e-4);
    EXPECT_GT(RoleInt("reads"), 0);
}

TEST_F(ScriptClipTest, AReloadedKitGivesTheClipItsSoundAgainWithoutAskingAFile)
{
    AudioClip& clip = MakeClip(441000, 1, true);
    LogCapture log;
    // The reload replaces the sound system under a clip that has no file to load from, so its
    // sound must be created again from the reader.
    m_Manager->ReloadSoundSystem();
    EXPECT_EQ(0u, log.CountContaining("not stored on disk"));
    ASSERT_NE(nullptr, clip.GetSound());
    PlayOnSource(clip);
    // Hearing the level shows that the new sound is connected to the script, which a sound pointer
    // alone would not.
    EXPECT_NEAR(0.25, MixLevel(4), 1e-4);
}

TEST_F(ScriptClipTest, AClipOfMoreThan4GBIsRefusedWithAnErrorAndNoSound)
{
    LogCapture log;
    // 0x40000000 frames * 2 channels * 4 bytes is 8 GB, which wraps to 0 in 32 bits, so the length
    // has to be checked in a wider type. MakeClip still expects CreateUserSound to return true;
    // the refusal shows in the log and the null sound.
    AudioClip& clip = MakeClip(0x40000000u, 2, true);
    EXPECT_EQ(1u, log.CountContaining("is too long"));
    EXPECT_EQ(nullptr, clip.GetSound());
    EXPECT_EQ(0, RoleInt("reads"));
}
