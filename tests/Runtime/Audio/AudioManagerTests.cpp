// The audio manager over the real kit: start-up on the no-sound output, its
// failure reports, speaker modes, scheduled starts and pausing, measured in
// the mix where there is sound.

#include "AudioTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"

#include <cmath>

namespace
{
class AudioManagerTest : public AudioTest
{
};

// A flat signal makes the first audible sample a clean step, and overlapping sources simply add
// up, so the level tells how many are playing.
std::vector<float> Constant(float value, size_t frames)
{
    return std::vector<float>(frames, value);
}
} // namespace

TEST_F(AudioManagerTest, StartsOnTheNoSoundOutputWithoutFailureLines)
{
    LogCapture log;
    AudioManager& manager = StartManager();
    ASSERT_NE(nullptr, manager.GetSoundSystem());
    EXPECT_NE(nullptr, manager.GetMasterChannelGroup());
    EXPECT_NE(nullptr, manager.GetIgnoreVolumeChannelGroup());
    EXPECT_EQ(0u, log.CountContaining("FMOD failed to"));
    // Setting the volume reaches the master group.
    manager.SetVolume(0.25f);
    float volume = 0;
    SoundKit::GroupGetVolume(manager.GetMasterChannelGroup(), &volume);
    EXPECT_EQ(0.25f, volume);
    EXPECT_EQ(0.25f, manager.GetVolume());
}

// `--microphone FILE.wav` reaches the kit as a recording device named after
// the file.
TEST_F(AudioManagerTest, TheMicrophoneFileIsARecordingDevice)
{
    // The process id keeps test processes running at the same time from sharing a file.
    const std::string path = "audio-mic-" + std::to_string(getpid()) + ".wav";
    const std::vector<unsigned char> wav = EncodeTestFile(MakeSine(440, 44100, 4410, 0.5), 44100, 1, kTestWav16);
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(wav.data(), 1, wav.size(), file);
    std::fclose(file);
    // Set before StartManager, with the file already written and closed, because the kit takes its
    // recording devices when it starts.
    GetAudioOutputOptions().microphoneFile = path;
    AudioManager& manager = StartManager();
    int count = 0;
    manager.GetSoundSystem()->GetRecordNumDrivers(&count);
    ASSERT_EQ(1, count);
    char name[255];
    manager.GetSoundSystem()->GetRecordDriverInfo(0, name, sizeof(name));
    EXPECT_EQ(path, name);
    std::remove(path.c_str());
}

TEST_F(AudioManagerTest, EachFailedKitStepLogsItsPrefix)
{
    // operation names the kit call that the test hook makes fail, prefix is the text expected
    // before the kit's error, and initialises is what InitSoundSystem must still return.
    struct Case
    {
        const char* operation;
        const char* prefix;
        bool initialises;
    };
    const Case cases[] = {
        {"create system", "FMOD failed to initialize ... ", false},
        {"get num drivers", "FMOD failed to getting number of drivers fails ... ", false},
        {"set output", "FMOD failed to initialize nosound device... ", false},
        {"get driver caps", "FMOD failed to get driver capabilities ... ", false},
        {"set dsp buffer size", "FMOD failed to set DSP Buffer size ... ", false},
        {"init", "FMOD failed to initialize ... ", false},
        {"set stream buffer size", "FMOD failed to initialize ... ", false},
        {"set callback", "FMOD failed to setup system callbacks ... ", false},
        {"set 3d rolloff callback", "FMOD failed to setup channel callbacks ... ", false},
        {"get master channel group", "FMOD failed to setup channel groups ... ", false},
        {"create channel group", "FMOD failed to setup channel groups ... ", false},
        {"set speaker mode", "FMOD failed to set speaker mode ... ", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        // The hook has to be in place before the manager starts the kit. Each row builds its own
        // manager, since most of them are meant to fail their start.
        SoundKit::GetTestHooks().failOperation = c.operation;
        SoundKit::GetTestHooks().failCode = SoundKit::kSoundErrOutputInit;
        LogCapture log;
        AudioManager* manager = static_cast<AudioManager*>(
            Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kAudioManagerIndex, manager);
        manager->SetDSPBufferSizeSetting(512);
        EXPECT_EQ(c.initialises, manager->InitSoundSystem());
        const std::string expected = std::string(c.prefix) + SoundKit::SoundResultText(SoundKit::kSoundErrOutputInit);
        const std::vector<CapturedLogEntry> entries = log.Entries();
        // Exactly one line: a failed step must end the start-up without further reports. The
        // ASSERT also guards the reads of entries[0].
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(expected, entries[0].message);
        EXPECT_EQ("Runtime/Audio/AudioManager", entries[0].file);
        // Only the speaker mode failure is survivable, so it alone is logged as a warning; the
        // others are errors.
        EXPECT_EQ(c.initialises ? kWarningMode : kErrorMode, entries[0].mode);
        // The hook is cleared first so that the forced failure does not reach the clean-up, and
        // the manager leaves the table before it is destroyed so that the table never points at a
        // dead object.
        SoundKit::ResetTestHooks();
        SetManagerInTable(kAudioManagerIndex, nullptr);
        Object::DestroyLocked(manager);
    }
}

TEST_F(AudioManagerTest, AHigherSpeakerModeIsLoweredForTheKitOnly)
{
    // A stereo driver; 5 requested: the kit runs 2, the manager remembers 5.
    AudioManager& manager = StartManager(5);
    int kitMode = 0;
    manager.GetSoundSystem()->GetSpeakerMode(&kitMode);
    // The kit reports the lowered mode while the manager keeps the requested one. That is what
    // lets a later load of the same settings compare equal.
    EXPECT_EQ(2, kitMode);
    EXPECT_EQ(5, manager.GetActiveSpeakerMode());
    EXPECT_EQ(2, manager.GetDriverSpeakerMode());
    // Loading the same settings again does not reload: a playing source keeps its channel.
    NewListener();
    AudioSource& source = NewSource("S", &NewClip(Constant(0.5f, 44100)));
    source.Play();
    Frame();
    // Kept to detect a reload: one would stop the source and leave its channel at 0, as the mode
    // change at the end of the test does.
    const SoundKit::Channel channel = source.GetMainChannel();
    manager.PostLoad(1);
    EXPECT_EQ(channel, source.GetMainChannel());
    EXPECT_TRUE(source.IsPlaying());
    // Mode 7 is never lowered.
    manager.SetSpeakerMode(7);
    manager.GetSoundSystem()->GetSpeakerMode(&kitMode);
    EXPECT_EQ(7, kitMode);
    EXPECT_EQ(0u, source.GetMainChannel()); // the reload stopped the source
}

TEST_F(AudioManagerTest, ARateChangeByReloadKeepsTheClipsPitch)
{
    AudioManager& manager = StartManager();
    manager.SetOutputSampleRate(48000);
    EXPECT_EQ(48000, manager.GetOutputSampleRate());
    NewListener();
    AudioSource& source = NewSource("S", &NewClip(MakeSine(440.0, 44100, 44100, 0.5)));
    source.Play();
    Frame(40);
    const std::vector<float> mix = FinishMix();
    // Playing the 44100 Hz clip sample for sample at 48000 Hz would raise it to 440 * 48000 /
    // 44100, about 479 Hz, far outside the tolerance of 1. The 40 steps give 38400 frames, enough
    // for the 4800 and 30000 used here.
    EXPECT_NEAR(440.0, MeasureFrequency(mix, 2, 0, 48000, 4800, 30000), 1.0);
}

TEST_F(AudioManagerTest, TwoDelayedPlaysInOneFrameStartOnTheSameSample)
{
    AudioManager& manager = StartManager();
    NewListener();
    AudioClip& clip = NewClip(Constant(0.25f, 44100));
    AudioSource& a = NewSource("A", &clip);
    AudioSource& b = NewSource("B", &clip);
    Frame(3);
    // The delay is in samples: 4410 is 0.1 s, or five steps. Both calls fall between two steps, so
    // they see the same clock.
    a.Play(4410);
    b.Play(4410);
    EXPECT_TRUE(a.IsPlaying());
    // A scheduled source already answers IsPlaying with true, but the manager counts it only once
    // it has started.
    EXPECT_EQ(0u, manager.GetPlayingSourceCount()); // still scheduled
    // Read before the next step moves the clock, so clock + 4410 is the frame in the mix on which
    // both sources must begin.
    const uint64_t clock = DSPClock();
    Frame(10);
    EXPECT_EQ(2u, manager.GetPlayingSourceCount());
    const std::vector<float> mix = FinishMix();
    const uint64_t start = clock + 4410;
    ASSERT_GT(mix.size(), (start + 1) * 2);
    // The frame before the start is exact silence. At the start the level is 0.25 + 0.25 = 0.5;
    // 0.25 would mean that only one source had begun. The tolerance of 1/8192 is four 16-bit
    // steps.
    EXPECT_EQ(0.0f, mix[(start - 1) * 2]);
    EXPECT_NEAR(0.5f, mix[start * 2], 1.0 / 8192);
}

TEST_F(AudioManagerTest, PausingTwiceMovesNothingAndResumeReplaysInOrder)
{
    AudioManager& manager = StartManager();
    NewListener();
    AudioClip& clip = NewClip(Constant(0.25f, 44100));
    AudioSource& a = NewSource("A", &clip);
    AudioSource& b = NewSource("B", &clip);
    a.Play();
    b.Play();
    Frame(2);
    manager.SetPause(true);
    EXPECT_EQ(2u, manager.GetPausedSourceCount());
    EXPECT_FALSE(a.IsPlaying());
    // The second pause finds nothing playing, and it must neither list the paused sources twice
    // nor drop them, or the resume would go wrong.
    manager.SetPause(true);
    EXPECT_EQ(2u, manager.GetPausedSourceCount());
    EXPECT_EQ(0u, manager.GetPlayingSourceCount());
    // Taken while paused, so that any movement during the next three steps shows as a difference.
    const unsigned int position = a.GetSamplePosition();
    Frame(3); // paused channels do not advance
    EXPECT_EQ(position, a.GetSamplePosition());
    manager.SetPause(false);
    EXPECT_EQ(0u, manager.GetPausedSourceCount());
    EXPECT_EQ(2u, manager.GetPlayingSourceCount());
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
}

TEST_F(AudioManagerTest, TheLastEnabledListenerIsTheCurrentOne)
{
    AudioManager& manager = StartManager();
    AudioListener& first = NewListener();
    AudioListener& second = NewListener(Vector3f(5, 0, 0));
    // The listener enabled last wins. Disabling it must fall back to the earlier one, so the
    // manager has to remember more than the current listener.
    EXPECT_EQ(&second, manager.GetAudioListener());
    second.SetEnabled(false);
    EXPECT_EQ(&first, manager.GetAudioListener());
}

TEST_F(AudioManagerTest, ThePlayerLoopAndPauseServiceReachTheManager)
{
    AudioManager& manager = StartManager();
    NewListener();
    AudioSource& source = NewSource("S", &NewClip(Constant(0.25f, 44100)));
    source.Play();
    // The frame step starts the scheduled source.
    RunFrameStep(GetFrameSubsystems().audioUpdate);
    EXPECT_EQ(1u, manager.GetPlayingSourceCount());
    RunFrameStep(GetFrameSubsystems().audioFixedUpdate);
    // Goes through the service table instead of calling SetPause, and must have the same effect:
    // the source moves to the paused count and comes back on resume.
    GetEngineServices().setAudioPaused(true);
    EXPECT_TRUE(manager.GetPause());
    EXPECT_EQ(1u, manager.GetPausedSourceCount());
    GetEngineServices().setAudioPaused(false);
    EXPECT_FALSE(manager.GetPause());
    EXPECT_TRUE(source.IsPlaying());
}
