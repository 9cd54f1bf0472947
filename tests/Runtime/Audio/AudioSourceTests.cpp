// Sources and listeners over the real kit: playback rules, one-shots, groups,
// update modes, and the 3-D mix (rolloff, panning, spread, Doppler) measured
// in the mixed WAV.

#include "AudioTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cmath>

namespace
{
class AudioSourceTest : public AudioTest
{
protected:
    // A looping 3-D source of a constant or a sine at `position`, full volume
    // by distance unless a rolloff mode is given.
    AudioSource& New3DSource(const char* name, Vector3f position, const std::vector<float>& samples, int rolloffMode)
    {
        // The clip is made 3-D here, since NewClip makes 2-D ones by default. Callers that want no
        // loss by distance pass rolloff mode 3: the panning test hears the full 0.4 from three
        // units away.
        AudioSource& source = NewSource(name, &NewClip(samples, 44100, true), position);
        source.SetRolloffMode(rolloffMode);
        // The clips last one second and some tests mix 1.2 s, so without the loop the end of the
        // measured stretch would be silent.
        source.SetLoop(true);
        return source;
    }

    // A 1 kHz source at rest 100 units ahead, on a Rigidbody, as the
    // listener hears it over 1.2 s.
    double FrequencyHeardFromABody()
    {
        StartManager();
        NewListener();
        // One second holds exactly 1000 periods of the sine, so the loop joins without a jump that
        // would disturb the measured frequency.
        AudioSource& source = New3DSource("Car", Vector3f(0, 0, 100), MakeSine(1000.0, 44100, 44100, 0.5), 3);
        Add(*source.GetGameObjectPtr(), ClassID::Rigidbody);
        source.Play();
        Frame(60);
        const std::vector<float> mix = FinishMix();
        // The query is global, so it is cleared before returning; otherwise the caller's lambda
        // would still answer in later tests.
        GetRigidbodyVelocityQuery() = nullptr;
        // 44100 and 8820 add up to 52920 frames, just what 60 frames of 0.02 s mix.
        return MeasureFrequency(mix, 2, 1, 44100, 8820, 44100);
    }
};

// The RMS of a constant is its absolute value, so a level read from the mix is directly the sample
// value times the gain.
std::vector<float> Constant(float value, size_t frames)
{
    return std::vector<float>(frames, value);
}
} // namespace

TEST(AudioRolloff, GainByMode)
{
    struct Case
    {
        const char* name;
        int mode;
        float minDistance, maxDistance, scale, distance, gain;
    };
    // Inverse gain is min / (min + scale * (distance - min)): scaled by 2 at distance 2 it is 1 /
    // (1 + 2 * 1) = 1/3. Linear gain is (max - distance) / (max - min), here (11 - 6) / 10 = 0.5.
    // Where a formula has no usable range, as with min equal to max or a custom maximum of 0, the
    // gain is 1, and so it is for an unknown mode.
    const Case cases[] = {
        {"inverse inside min", 0, 1, 500, 1, 0.5f, 1.0f},
        {"inverse at 2", 0, 1, 500, 1, 2, 0.5f},
        {"inverse at 10", 0, 1, 500, 1, 10, 0.1f},
        {"inverse scaled", 0, 1, 500, 2, 2, 1.0f / 3.0f},
        {"inverse at 0", 0, 1, 500, 1, 0, 1.0f},
        {"linear half", 1, 1, 11, 1, 6, 0.5f},
        {"linear beyond", 1, 1, 11, 1, 12, 0.0f},
        {"linear empty range", 1, 5, 5, 1, 100, 1.0f},
        {"custom curve middle", 2, 1, 10, 1, 5, 0.5f},
        {"custom without max", 2, 1, 0, 1, 5, 1.0f},
        {"unknown mode", 7, 1, 10, 1, 100, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioRolloffParameters parameters;
        parameters.rolloffMode = c.mode;
        parameters.minDistance = c.minDistance;
        parameters.maxDistance = c.maxDistance;
        parameters.rolloffScale = c.scale;
        const Keyframe keys[2] = {Keyframe(0.0f, 1.0f, -1.0f, -1.0f), Keyframe(1.0f, 0.0f, -1.0f, -1.0f)};
        parameters.customCurve.SetKeys(keys, 2);
        EXPECT_NEAR(c.gain, ComputeRolloffGain(parameters, c.distance), 1e-5);
    }
}

TEST_F(AudioSourceTest, DistanceHalvesTheLevelInTheMix)
{
    StartManager();
    NewListener();
    AudioSource& near = New3DSource("Near", Vector3f(0, 0, 1), Constant(0.4f, 44100), 0);
    near.Play();
    Frame(10);
    // Stopping before the move leaves a gap in the mix, so the near and the far stretch cannot run
    // into each other.
    near.Stop();
    TransformOf(*near.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, 2));
    Frame(2);
    // The DSP clock counts mixed frames from the start, so it serves as an index into the WAV. It
    // is read before Play, and the window opens 1024 frames later to skip the start of the sound.
    const uint64_t farStart = DSPClock();
    near.Play();
    Frame(10);
    const std::vector<float> mix = FinishMix();
    const double nearLevel = ChannelRMS(mix, 2, 0, 2048, 4096);
    const double farLevel = ChannelRMS(mix, 2, 0, farStart + 1024, 4096);
    EXPECT_NEAR(0.4, nearLevel, 0.01);
    // A ratio is checked, so an error in overall level shows up only in the line above.
    EXPECT_NEAR(0.5, farLevel / nearLevel, 0.01);
}

TEST_F(AudioSourceTest, PanningFollowsTheListenerAndSpreadEvensIt)
{
    StartManager();
    NewListener();
    AudioSource& right = New3DSource("Right", Vector3f(3, 0, 0), Constant(0.4f, 44100), 3);
    right.Play();
    Frame(10);
    right.SetSpread(360);
    // The change of spread gets 2048 frames to reach the mix. The earlier window, 4410 to 6458,
    // ends well before the 8820 frames mixed by the time the spread is set.
    const uint64_t spreadStart = DSPClock() + 2048;
    Frame(10);
    const std::vector<float> mix = FinishMix();
    EXPECT_NEAR(0.0, ChannelRMS(mix, 2, 0, 4410, 2048), 1e-3);
    EXPECT_NEAR(0.4, ChannelRMS(mix, 2, 1, 4410, 2048), 0.01);
    // Only the balance is compared, left against right; the level each side gets at full spread is
    // left open.
    EXPECT_NEAR(ChannelRMS(mix, 2, 0, spreadStart, 2048), ChannelRMS(mix, 2, 1, spreadStart, 2048), 1e-3);
}

TEST_F(AudioSourceTest, AnApproachingSourceIsHeardAtTheDopplerFrequency)
{
    StartManager();
    NewListener();
    AudioSource& source = New3DSource("Car", Vector3f(0, 0, 100), MakeSine(1000.0, 44100, 44100, 0.5), 3);
    Transform& transform = TransformOf(*source.GetGameObjectPtr());
    source.Play();
    float z = 100.0f;
    // The source covers 0.68 units a frame and 40.8 in all, ending at z = 59.2. It does not pass
    // the listener, so the speed of approach, and with it the pitch, stays constant.
    for (int i = 0; i < 60; ++i)
    {
        z -= 34.0f * 0.02f; // 34 units a second toward the listener
        transform.SetPosition(Vector3f(0, 0, z));
        Frame();
    }
    const std::vector<float> mix = FinishMix();
    // f' = f c / (c - v) with c = 340.
    EXPECT_NEAR(1000.0 * 340.0 / 306.0, MeasureFrequency(mix, 2, 1, 44100, 8820, 44100), 11.0);
}

// The source stands still; only its body's reported velocity can move it.
TEST_F(AudioSourceTest, ASourceOnARigidbodyTakesItsVelocityFromThePhysicsEntry)
{
    // Negative z points from the source at z = 100 to the listener at the origin, so the pitch
    // goes up, to 1000 * 340 / 306, about 1111 Hz.
    GetRigidbodyVelocityQuery() = [](Orrex::Component&) { return Vector3f(0.0f, 0.0f, -34.0f); };
    EXPECT_NEAR(1000.0 * 340.0 / 306.0, FrequencyHeardFromABody(), 11.0);
}

TEST_F(AudioSourceTest, ASourceOnARigidbodyHasNoVelocityUntilPhysicsGivesOne)
{
    // With no query installed the body's velocity counts as zero and the pitch stays at 1000 Hz.
    GetRigidbodyVelocityQuery() = nullptr;
    EXPECT_NEAR(1000.0, FrequencyHeardFromABody(), 10.0);
}

TEST_F(AudioSourceTest, AChannelNoSourceMadeIsSilentInTheMix)
{
    AudioManager& manager = StartManager();
    NewListener();
    AudioClip& clip = NewClip(Constant(0.4f, 44100), 44100, true);
    const SoundKit::Channel channel = manager.PlaySound(clip.GetSound(), false);
    ASSERT_NE(0u, channel);
    // The channel is played through the manager, so no AudioSource stands behind it. Once it is
    // 3-D the mix must hold exact zeros, not merely a low level.
    SoundKit::ChannelSetMode(channel, SoundKit::kMode3D);
    Frame(5);
    const std::vector<float> mix = FinishMix();
    EXPECT_EQ(0.0, ChannelRMS(mix, 2, 0, 0, 4096));
}

TEST_F(AudioSourceTest, ListenerPushesVelocityAndOrientation)
{
    AudioManager& manager = StartManager();
    AudioListener& listener = NewListener();
    // The first frame records the origin as the previous position. The next one then sees a move
    // of 1 unit in 0.02 s, which is a velocity of 50.
    Frame();
    Transform& transform = TransformOf(*listener.GetGameObjectPtr());
    transform.SetPosition(Vector3f(1, 0, 0));
    Frame();
    SoundKit::Vector position, velocity, forward, up;
    manager.GetSoundSystem()->Get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_NEAR(50.0f, velocity.x, 1e-3);
    EXPECT_EQ(1.0f, position.x);
    EXPECT_EQ(1.0f, up.y);
    EXPECT_EQ(1.0f, forward.z);
    EXPECT_EQ(2, listener.GetVelocityUpdateMode());
    // A frame without a move brings the velocity back to 0; it must not keep its last value.
    Frame();
    manager.GetSoundSystem()->Get3DListenerAttributes(0, nullptr, &velocity, nullptr, nullptr);
    EXPECT_EQ(0.0f, velocity.x);
}

TEST_F(AudioSourceTest, ARigidbodyOnAnAncestorSelectsTheFixedStep)
{
    StartManager();
    // The body sits two levels above the listener, so looking only at the object itself or at its
    // parent would not find it.
    Orrex::GameObject& grandparent = NewGameObject("Body");
    Add(grandparent, ClassID::Rigidbody);
    Orrex::GameObject& parent = NewChild("Arm", grandparent);
    Orrex::GameObject& child = NewChild("Hand", parent);
    EXPECT_EQ(1, AudioManager::GetAutomaticUpdateMode(&child));
    EXPECT_EQ(2, AudioManager::GetAutomaticUpdateMode(&NewGameObject("Loose")));
    AudioListener& listener = static_cast<AudioListener&>(Add(child, ClassID::AudioListener));
    // The listener settles its update mode during a frame, so one has to pass before the mode is
    // read.
    Frame();
    EXPECT_EQ(1, listener.GetVelocityUpdateMode());
}

TEST_F(AudioSourceTest, PlaybackRules)
{
    AudioManager& manager = StartManager();
    NewListener();
    AudioClip& clip = NewClip(Constant(0.25f, 44100));
    AudioClip& shot = NewClip(Constant(0.5f, 2000));
    AudioSource& source = NewSource("S", &clip);

    // Pause then play resumes on the same sample at once.
    source.Play();
    Frame(3);
    source.Pause();
    const unsigned int position = source.GetSamplePosition();
    EXPECT_GT(position, 0u);
    // The sample position must stand still during these two frames, and Play must go on from it
    // and not from 0.
    Frame(2);
    source.Play();
    EXPECT_EQ(position, source.GetSamplePosition());
    EXPECT_TRUE(source.IsPlaying());

    // A one-shot plays at once, scaled, without loop; replaying stops it.
    source.SetLoop(true);
    source.PlayOneShot(shot, 0.5f);
    ASSERT_EQ(1u, source.GetOneShots().size());
    uint32_t mode = 0;
    SoundKit::ChannelGetMode(source.GetOneShots()[0]->channel, &mode);
    EXPECT_NE(0u, mode & SoundKit::kModeLoopOff);
    source.Play();
    EXPECT_TRUE(source.GetOneShots().empty());

    // An ended one-shot is dropped at the next update.
    source.PlayOneShot(shot, 0.5f);
    // Five frames mix 4410 samples, more than twice the 2000 of the shot.
    Frame(5);
    EXPECT_TRUE(source.GetOneShots().empty());

    // Bypass moves the channel into the dry group.
    source.SetBypassEffects(true);
    SoundKit::ChannelGroup* group = nullptr;
    SoundKit::ChannelGetChannelGroup(source.GetMainChannel(), &group);
    EXPECT_EQ(source.GetDryGroup(), group);

    // A level load's deactivation keeps it playing; another one stops it.
    source.Deactivate(1);
    EXPECT_TRUE(source.IsPlaying());
    source.GetGameObjectPtr()->Deactivate(0);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(0u, manager.GetPlayingSourceCount());
}

TEST_F(AudioSourceTest, OneShotLevelIsTheVolumeTimesItsScale)
{
    StartManager();
    NewListener();
    AudioSource& source = NewSource("S", nullptr);
    source.SetVolume(0.5f);
    source.PlayOneShot(NewClip(Constant(0.8f, 44100)), 0.5f);
    Frame(5);
    const std::vector<float> mix = FinishMix();
    // 0.8 * 0.5 (volume) * 0.5 (scale) = 0.2.
    EXPECT_NEAR(0.2, ChannelRMS(mix, 2, 0, 1024, 2048), 1e-3);
}

TEST_F(AudioSourceTest, DisabledSourcesWarnAndPlay)
{
    StartManager();
    NewListener();
    AudioSource& source = NewSource("S", &NewClip(Constant(0.25f, 44100)));
    source.SetEnabled(false);
    // The capture starts just before Play, so the warning found in it comes from that call.
    LogCapture log;
    source.Play();
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));
    EXPECT_NE(0u, source.GetMainChannel());
}

TEST_F(AudioSourceTest, SettersClampAsStored)
{
    StartManager();
    AudioSource& source = NewSource("S", nullptr);
    source.SetSpread(400);
    EXPECT_EQ(360.0f, source.GetSpread());
    source.SetSpread(-5);
    EXPECT_EQ(0.0f, source.GetSpread());
    // The maximum follows the minimum: 1 is stored as 2. A later minimum of 10 is accepted
    // although it lies above that maximum.
    source.SetMinDistance(2);
    source.SetMaxDistance(1);
    EXPECT_EQ(2.0f, source.GetMaxDistance());
    source.SetMinDistance(10);
    EXPECT_EQ(10.0f, source.GetMinDistance());
    source.SetSecPosition(-1.0f);
    EXPECT_EQ(0u, source.GetSamplePosition());
}

// The mixer thread runs in real time here: destroying a source whose channel
// is being mixed must not leave the rolloff callback a dead source.
TEST_F(AudioSourceTest, DestroyingASourceWhileItsChannelMixes)
{
    // Both options have to change before StartManager, which brings the kit up with them. TearDown
    // puts the defaults back.
    GetAudioOutputOptions().stepped = false;
    GetAudioOutputOptions().wavFile.clear();
    StartManager();
    NewListener();
    AudioClip& clip = NewClip(Constant(0.25f, 44100), 44100, true);
    for (int i = 0; i < 20; ++i)
    {
        AudioSource& source = NewSource("S", &clip, Vector3f(0, 0, 2));
        source.SetLoop(true);
        source.Play();
        Frame();
        // Gives the mixer thread time to take up the channel, so that the source is destroyed in
        // the middle of its loop.
        Thread::Sleep(0.002);
        DestroyGameObjectHierarchy(*source.GetGameObjectPtr());
    }
    EXPECT_EQ(0u, m_Manager->GetPlayingSourceCount());
}
