// The built-in filter components over the real kit: their fields, clamps
// and parameter pushes, their chains on sources and the listener measured in
// the mixed WAV, bypass, the low-pass drive by distance and the sound
// system's close and reload.

#include "AudioTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kRate = 44100;
const double kPi = 3.14159265358979323846;
const size_t kFramesPerStep = 882; // 0.02 s of game time

double Decibels(double ratio)
{
    // The floor keeps a silent window finite: a ratio of 0 gives 20 * log10(1e-12) = -240 dB
    // instead of minus infinity.
    return 20.0 * std::log10(std::max(ratio, 1e-12));
}

// Amplitude of one frequency in the left channel of a stereo mix.
double ToneAmplitude(const std::vector<float>& mix, double frequency, size_t first, size_t count)
{
    // Correlates the window with a cosine and a sine, so the tone's phase does not matter. The
    // result is exact only when the window holds whole cycles: 8820 frames hold 2000 cycles of 10
    // kHz or 200 of 1 kHz. The window must lie inside the mix, as nothing here checks the bounds.
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const double a = 2.0 * kPi * frequency * double(i) / kRate;
        re += mix[(first + i) * 2] * std::cos(a);
        im += mix[(first + i) * 2] * std::sin(a);
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(count);
}

float Parameter(SoundKit::DSP* unit, int index)
{
    // The odd start value makes a unit that writes nothing stand out in the caller's comparison as
    // well, since a failed EXPECT does not stop the test.
    float value = -12345.0f;
    EXPECT_EQ(SoundKit::kSoundOK, SoundKit::DSPGetParameter(unit, index, &value));
    return value;
}

class AudioFilterTest : public AudioTest
{
protected:
    template<class T>
    T& AddFilter(Orrex::GameObject& gameObject, int classID)
    {
        // The cast is unchecked, so T has to be the class that classID creates.
        return static_cast<T&>(Add(gameObject, classID));
    }

    // A filter needs a source or a listener on its game object: a silent source.
    Orrex::GameObject& Owner(const char* name) { return *NewSource(name, nullptr).GetGameObjectPtr(); }

    // A looping 2-D source of a 0.5 sine.
    AudioSource& NewToneSource(double frequency)
    {
        // One second of an integer frequency is a whole number of cycles, so the loop joins
        // without a click that would disturb the tone measurement.
        AudioSource& source = NewSource("Tone", &NewClip(MakeSine(frequency, kRate, kRate, 0.5)));
        source.SetLoop(true);
        return source;
    }
};
} // namespace

TEST_F(AudioFilterTest, AChorusPushesItsDefaultsToItsUnitOnceEnabled)
{
    StartManager();
    AudioChorusFilter& chorus = AddFilter<AudioChorusFilter>(Owner("Chorus"), ClassID::AudioChorusFilter);
    SoundKit::DSP* unit = chorus.GetDSP();
    ASSERT_NE(nullptr, unit);
    // Indexed by the kit's parameter number. No setter has run, so these are the component's own
    // defaults as they reached the unit.
    const float expected[8] = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f, 0.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(expected[i], Parameter(unit, i)) << "parameter " << i;
    // Asking again must hand back the existing unit; a second one would not be the unit whose
    // parameters were just read.
    EXPECT_EQ(unit, chorus.GetOrCreateDSP());
}

TEST_F(AudioFilterTest, SettersStoreUnclampedAndTheCheckClamps)
{
    StartManager();
    Orrex::GameObject& gameObject = Owner("Filters");
    AudioEchoFilter& echo = AddFilter<AudioEchoFilter>(gameObject, ClassID::AudioEchoFilter);
    AudioHighPassFilter& highPass = AddFilter<AudioHighPassFilter>(gameObject, ClassID::AudioHighPassFilter);
    AudioDistortionFilter& distortion = AddFilter<AudioDistortionFilter>(gameObject, ClassID::AudioDistortionFilter);

    // set goes to the setter, stored is what the getter returns straight after, and checked is
    // what it returns once CheckConsistency has run.
    struct DelayCase
    {
        float set;
        float stored;
        float checked;
    };
    // The stored delay is a whole number, so 12.9 becomes 12, while negative and NaN input becomes
    // 0. The setter applies no 10 to 5000 range: 7000 stays 7000 until the check brings it to
    // 5000. The last row tops out at the largest 32-bit value, which the check takes to 10.
    const DelayCase delays[] = {{3.0f, 3.0f, 10.0f}, {7000.0f, 7000.0f, 5000.0f}, {12.9f, 12.0f, 12.0f},
                                {-5.0f, 0.0f, 10.0f}, {NAN, 0.0f, 10.0f}, {1e20f, 4294967295.0f, 10.0f}};
    for (const DelayCase& c : delays)
    {
        SCOPED_TRACE(c.set);
        echo.SetDelay(c.set);
        EXPECT_EQ(c.stored, echo.GetDelay());
        // The kit keeps its own range.
        EXPECT_EQ(std::min(std::max(c.stored, 10.0f), 5000.0f), Parameter(echo.GetDSP(), 0));
        echo.CheckConsistency();
        EXPECT_EQ(c.checked, echo.GetDelay());
    }
    // Three different values, so that a setter pushing to the wrong index shows. Decay ratio is
    // kit parameter 1, dry mix 3 and wet mix 4.
    echo.SetDecayRatio(0.25f);
    echo.SetDryMix(0.75f);
    echo.SetWetMix(0.5f);
    EXPECT_FLOAT_EQ(0.25f, Parameter(echo.GetDSP(), 1));
    EXPECT_FLOAT_EQ(0.75f, Parameter(echo.GetDSP(), 3));
    EXPECT_FLOAT_EQ(0.5f, Parameter(echo.GetDSP(), 4));

    // The field and the unit can disagree until the check: 30000 is kept in the component while
    // the kit already holds 22000. The check then lowers the field to 22000 and raises the
    // resonance from 0.5 to its minimum of 1.
    highPass.SetCutoffFrequency(30000.0f);
    highPass.SetHighpassResonanceQ(0.5f);
    EXPECT_EQ(30000.0f, highPass.GetCutoffFrequency());
    EXPECT_EQ(22000.0f, Parameter(highPass.GetDSP(), 0));
    highPass.CheckConsistency();
    EXPECT_EQ(22000.0f, highPass.GetCutoffFrequency());
    EXPECT_EQ(1.0f, highPass.GetHighpassResonanceQ());

    distortion.SetDistortionLevel(2.0f);
    distortion.CheckConsistency();
    EXPECT_EQ(1.0f, distortion.GetDistortionLevel());
}

TEST_F(AudioFilterTest, AReverbFilterPresetOverridesTheFieldsItNames)
{
    StartManager();
    AudioReverbFilter& reverb = AddFilter<AudioReverbFilter>(Owner("Reverb"), ClassID::AudioReverbFilter);
    SoundKit::DSP* unit = reverb.GetDSP();
    ASSERT_NE(nullptr, unit);
    // 27 is the preset under which the component's own fields count. The rolloff starts at 10, and
    // the check sets it to 0 even though no preset has been chosen.
    EXPECT_EQ(27, reverb.GetReverbPreset());
    EXPECT_EQ(10.0f, reverb.GetRoomRolloff());
    reverb.CheckConsistency();
    EXPECT_EQ(0.0f, reverb.GetRoomRolloff());

    // Both fields are set before the preset is chosen, so the later reads can show that choosing
    // it left them alone.
    reverb.SetReflectionsDelay(0.05f);
    reverb.SetDryLevel(-300.0f);
    reverb.SetReverbPreset(1);
    // While preset 1 is active this value does not take hold: the getter and the unit both keep
    // the preset's -1000.
    reverb.SetRoom(-500.0f);
    EXPECT_EQ(-1000.0f, reverb.GetRoom());
    EXPECT_EQ(-1000.0f, Parameter(unit, 1));
    EXPECT_EQ(-100.0f, Parameter(unit, 2));
    EXPECT_FLOAT_EQ(1.49f, Parameter(unit, 3));
    EXPECT_EQ(200.0f, Parameter(unit, 7));
    // A preset leaves the dry level, the rolloff and the reflections delay.
    EXPECT_EQ(-300.0f, Parameter(unit, 0));
    EXPECT_FLOAT_EQ(0.05f, Parameter(unit, 6));

    // Back on 27 the setter works again, and the value reaches both the field and the unit.
    reverb.SetReverbPreset(27);
    reverb.SetRoom(-500.0f);
    EXPECT_EQ(-500.0f, reverb.GetRoom());
    EXPECT_EQ(-500.0f, Parameter(unit, 1));
    // Numbers outside the table are the user's own values too.
    reverb.SetReverbPreset(-3);
    reverb.SetRoom(-700.0f);
    EXPECT_EQ(-700.0f, Parameter(unit, 1));
}

TEST_F(AudioFilterTest, ALowPassCheckGivesAnEmptyCurveOneKey)
{
    StartManager();
    AudioLowPassFilter& lowPass = AddFilter<AudioLowPassFilter>(Owner("LowPass"), ClassID::AudioLowPassFilter);
    lowPass.Reset();
    ASSERT_EQ(1, lowPass.GetCustomLowpassLevelCurve().GetKeyCount());
    // The key's value comes from the cutoff as 1 - cutoff / 22000, so 5000 Hz gives about 0.773. A
    // higher cutoff means a lower level.
    EXPECT_FLOAT_EQ(1.0f - 5000.0f / 22000.0f, lowPass.GetCustomLowpassLevelCurve().GetKey(0).value);

    // Emptying the curve by hand makes the check build the key again, now from 11000 Hz: 1 - 11000
    // / 22000 = 0.5. The flat slopes keep the single key constant.
    lowPass.GetCustomLowpassLevelCurve().SetKeys(nullptr, 0);
    lowPass.SetCutoffFrequency(11000.0f);
    lowPass.SetLowpassResonanceQ(20.0f);
    lowPass.CheckConsistency();
    const Keyframe key = lowPass.GetCustomLowpassLevelCurve().GetKey(0);
    EXPECT_EQ(0.0f, key.time);
    EXPECT_FLOAT_EQ(0.5f, key.value);
    EXPECT_EQ(0.0f, key.inSlope);
    EXPECT_EQ(0.0f, key.outSlope);
    EXPECT_EQ(10.0f, lowPass.GetLowpassResonanceQ());
    // A curve with keys is kept.
    lowPass.SetCutoffFrequency(1000.0f);
    // A rebuilt key would be 1 - 1000 / 22000, about 0.955, so 0.5 proves that the existing key
    // survived.
    lowPass.CheckConsistency();
    EXPECT_FLOAT_EQ(0.5f, lowPass.GetCustomLowpassLevelCurve().GetKey(0).value);
}

TEST_F(AudioFilterTest, ALowPassOnTheSourceFiltersItAndBypassesWhileDisabled)
{
    StartManager();
    AudioSource& source = NewToneSource(10000.0);
    AudioLowPassFilter& lowPass =
        AddFilter<AudioLowPassFilter>(*source.GetGameObjectPtr(), ClassID::AudioLowPassFilter);
    // The run has three stretches of 25 steps: filtered, bypassed, filtered again. Each is
    // measured from its tenth step for ten steps, which stays clear of the switch on either side.
    lowPass.SetCutoffFrequency(1000.0f);
    source.Play();
    Frame(25);
    lowPass.SetEnabled(false);
    // Any parameter the unit holds now is replaced at the next enable.
    SoundKit::DSPSetParameter(lowPass.GetDSP(), 0, 22000.0f);
    Frame(25);
    lowPass.SetEnabled(true);
    Frame(25);
    // Has to be read before FinishMix, which closes the sound system and takes the units with it.
    // 1000 shows that enabling pushed the component's field over the 22000 written straight to the
    // unit.
    EXPECT_FLOAT_EQ(1000.0f, Parameter(lowPass.GetDSP(), 0));
    const std::vector<float> mix = FinishMix();
    const size_t window = 8820;
    ASSERT_GE(mix.size(), (60 * kFramesPerStep + window) * 2);
    // -30 dB is a ratio of about 0.032, so less than 0.016 may be left of the 0.5 tone. In the
    // bypassed stretch it must come through within 0.2 dB.
    EXPECT_LT(Decibels(ToneAmplitude(mix, 10000.0, 10 * kFramesPerStep, window) / 0.5), -30.0);
    EXPECT_NEAR(0.0, Decibels(ToneAmplitude(mix, 10000.0, 35 * kFramesPerStep, window) / 0.5), 0.2);
    EXPECT_LT(Decibels(ToneAmplitude(mix, 10000.0, 60 * kFramesPerStep, window) / 0.5), -30.0);
}

TEST_F(AudioFilterTest, AnEchoOnTheSourceReturnsAClickAfterItsDelay)
{
    StartManager();
    std::vector<float> click(kRate, 0.0f);
    click[0] = 0.8f;
    AudioSource& source = NewSource("Click", &NewClip(click));
    AudioEchoFilter& echo = AddFilter<AudioEchoFilter>(*source.GetGameObjectPtr(), ClassID::AudioEchoFilter);
    // 100 ms at 44100 Hz is 4410 frames, the spacing used for every read below.
    echo.SetDelay(100.0f);
    echo.SetDecayRatio(0.5f);
    source.Play();
    Frame(25);
    const std::vector<float> mix = FinishMix();
    // Finds the click in the mix instead of assuming the frame on which the source starts. The
    // other offsets count from here.
    size_t at = 0;
    while (at * 2 < mix.size() && std::fabs(mix[at * 2]) < 0.1f)
        ++at;
    // Stops the test if the click was not found or came too late, before the reads up to 2 * 4410
    // frames after it.
    ASSERT_LT((at + 3 * 4410) * 2, mix.size());
    EXPECT_NEAR(0.8, mix[at * 2], 0.01);
    // The first return is the wet click, each later one half the one before.
    const double first = mix[(at + 4410) * 2], second = mix[(at + 2 * 4410) * 2];
    // The decay does not touch the first return, which is 0.8 like the dry click. The second is
    // 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(0.8, first, 0.02);
    EXPECT_NEAR(0.5, second / first, 0.05);
    // One frame earlier must still be quiet, which pins the delay to the exact sample.
    EXPECT_LT(std::fabs(mix[(at + 4409) * 2]), 0.01);
}

TEST_F(AudioFilterTest, FiltersChainInComponentOrderAndLeaveWithTheSoundSystem)
{
    StartManager();
    AudioSource& source = NewToneSource(1000.0);
    Orrex::GameObject& gameObject = *source.GetGameObjectPtr();
    // High-pass at 10 kHz, then a low-pass at 100 Hz: both cut a 1 kHz tone.
    AudioHighPassFilter& highPass = AddFilter<AudioHighPassFilter>(gameObject, ClassID::AudioHighPassFilter);
    AudioLowPassFilter& lowPass = AddFilter<AudioLowPassFilter>(gameObject, ClassID::AudioLowPassFilter);
    highPass.SetCutoffFrequency(10000.0f);
    lowPass.SetCutoffFrequency(100.0f);
    // These pointers are good only until the reload below, which drops the units; they are not
    // used after it.
    std::vector<SoundKit::DSP*> units;
    EXPECT_TRUE(source.GetFilterDSPs(units, true));
    ASSERT_EQ(2u, units.size());
    EXPECT_EQ(highPass.GetDSP(), units[0]);
    EXPECT_EQ(lowPass.GetDSP(), units[1]);

    source.Play();
    Frame(10);
    // A speaker-mode change reloads the kit: the units are made again, with
    // the filters' own parameters.
    m_Manager->SetSpeakerMode(7);
    // The reload leaves the filter without a unit, and the next Play makes one. The component
    // keeps its cutoff meanwhile, which is how 100 and 10000 get into the new units.
    EXPECT_EQ(nullptr, lowPass.GetDSP());
    // A clip made outside a file does not reload: give the source a new one.
    source.SetAudioClip(&NewClip(MakeSine(1000.0, kRate, kRate, 0.5)));
    source.Play();
    ASSERT_NE(nullptr, lowPass.GetDSP());
    EXPECT_EQ(100.0f, Parameter(lowPass.GetDSP(), 0));
    EXPECT_EQ(10000.0f, Parameter(highPass.GetDSP(), 0));
    Frame(25);
    const std::vector<float> mix = FinishMix();
    // Only the mix after the reload is in the file.
    EXPECT_LT(Decibels(ToneAmplitude(mix, 1000.0, 10 * kFramesPerStep, 8820) / 0.5), -30.0);
    // FinishMix closed the sound system, so both components must have let go of their units.
    EXPECT_EQ(nullptr, lowPass.GetDSP());
    EXPECT_EQ(nullptr, highPass.GetDSP());
}

TEST_F(AudioFilterTest, AFilterAddedToTheListenerCutsTheWholeMix)
{
    StartManager();
    AudioListener& listener = NewListener();
    AudioSource& source = NewToneSource(10000.0);
    source.Play();
    Frame(10);
    // Added while the source is already playing, with no new Play, so the running mix has to pick
    // up the filter. The first 10 steps stay unfiltered for comparison.
    AudioLowPassFilter& lowPass =
        AddFilter<AudioLowPassFilter>(*listener.GetGameObjectPtr(), ClassID::AudioLowPassFilter);
    lowPass.SetCutoffFrequency(1000.0f);
    Frame(25);
    const std::vector<float> mix = FinishMix();
    // Steps 2 to 7 lie before the filter was added and steps 20 to 30 well after it, within the 35
    // steps that were run.
    EXPECT_NEAR(0.0, Decibels(ToneAmplitude(mix, 10000.0, 2 * kFramesPerStep, 4410) / 0.5), 0.2);
    EXPECT_LT(Decibels(ToneAmplitude(mix, 10000.0, 20 * kFramesPerStep, 8820) / 0.5), -30.0);
}

TEST_F(AudioFilterTest, TheLowPassLevelCurveDrivesTheCutoffByDistance)
{
    StartManager();
    NewListener();
    AudioSource& source = NewSource("Far", &NewClip(MakeSine(440.0, kRate, kRate, 0.5), kRate, true));
    source.SetLoop(true);
    source.SetMaxDistance(20.0f);
    AudioLowPassFilter& lowPass =
        AddFilter<AudioLowPassFilter>(*source.GetGameObjectPtr(), ClassID::AudioLowPassFilter);
    // Time is distance divided by the maximum distance of 20, and the value is the low-pass level.
    // Flat slopes at both ends make the curve pass exactly 0.5 halfway.
    const Keyframe keys[2] = {Keyframe(0.0f, 1.0f, 0.0f, 0.0f), Keyframe(1.0f, 0.0f, 0.0f, 0.0f)};
    lowPass.GetCustomLowpassLevelCurve().SetKeys(keys, 2);
    source.Play();
    struct Case
    {
        float distance;
        float cutoff;
    };
    // The expected cutoff is 10 + (1 - level) * 21990. At distance 10 the level is 0.5, giving 10
    // + 10995 = 11005, and the tolerance of 1 tells this from a plain 11000. Beyond the maximum
    // distance the last key holds, so 40 gives the same as 20.
    const Case cases[] = {{0.0f, 10.0f}, {10.0f, 11005.0f}, {20.0f, 22000.0f}, {40.0f, 22000.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        TransformOf(*source.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, c.distance));
        // The cutoff follows the distance in the frame update, so the move shows only after a
        // step.
        Frame(1);
        EXPECT_NEAR(c.cutoff, lowPass.GetCutoffFrequency(), 1.0f);
        EXPECT_NEAR(c.cutoff, Parameter(lowPass.GetDSP(), 0), 1.0f);
    }
    // One key leaves the cutoff alone.
    lowPass.GetCustomLowpassLevelCurve().SetKeys(keys, 1);
    // The remaining key has level 1, which would drive the cutoff down to 10; 3000 surviving the
    // step shows that the curve is not applied.
    lowPass.SetCutoffFrequency(3000.0f);
    Frame(1);
    EXPECT_EQ(3000.0f, lowPass.GetCutoffFrequency());
}

TEST_F(AudioFilterTest, ASourceWithoutAClipCannotPlayABuiltInFilter)
{
    StartManager();
    AudioSource& source = NewSource("Empty", nullptr);
    LogCapture log;
    // Playing with neither clip nor filter is silent in the log too, so the line counted below can
    // only come from the filter added in between.
    source.Play();
    EXPECT_EQ(0u, log.Count());
    AddFilter<AudioEchoFilter>(*source.GetGameObjectPtr(), ClassID::AudioEchoFilter);
    source.Play();
    // Channel 0 means that the source holds no channel.
    EXPECT_EQ(0u, source.GetMainChannel());
    EXPECT_EQ(1u, log.CountContaining("Only custom filters can be played. Please add a custom filter or an "
                                      "audioclip to the audiosource (Empty)."));
}
