// Reverb zones over the real kit: defaults, clamps, the record the kit
// receives by preset, enabling and disabling, the manager's close and reload,
// and the tail heard by the listener's place.

#include "AudioTestContext.h"

#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <cstring>

namespace
{
// Reads the record back from the kit, not from the zone's getters, so a test can tell a value the
// zone merely stores from one it has passed on.
SoundKit::ReverbProperties KitRecord(const AudioReverbZone& zone)
{
    SoundKit::ReverbProperties record;
    // Zeroing gives padding, and anything the kit leaves unwritten, a known value. SameRecord
    // compares whole records byte by byte and depends on that.
    std::memset(&record, 0, sizeof(record));
    EXPECT_EQ(SoundKit::kSoundOK, SoundKit::Reverb3DGetProperties(zone.GetKitReverb(), &record));
    return record;
}

// Raw bytes are compared, so floats have to match to the bit and padding counts as well.
bool SameRecord(const SoundKit::ReverbProperties& a, const SoundKit::ReverbProperties& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

class AudioReverbZoneTest : public AudioTest
{
protected:
    AudioReverbZone& NewZone(Vector3f position = Vector3f(0, 0, 0))
    {
        Orrex::GameObject& gameObject = NewGameObject("Zone");
        // The object is placed before the component is added, so the zone finds its final position
        // from the start.
        TransformOf(gameObject).SetPosition(position);
        return static_cast<AudioReverbZone&>(Add(gameObject, ClassID::AudioReverbZone));
    }

    // RMS of the left channel from 0.1 s to 0.6 s after a click played at
    // the start on a 2-D source, over a mix of one second.
    double TailAfterClick()
    {
        // 4410 frames are 0.1 s, so the clip has run out where the measured window begins and the
        // dry click stays out of the RMS.
        std::vector<float> click(4410, 0.0f);
        click[0] = 0.9f;
        AudioSource& source = NewSource("Click", &NewClip(click));
        source.Play();
        Frame(50);
        // FinishMix closes the kit, so a test calls this last, once it has finished with the
        // zone's kit reverb.
        const std::vector<float> mix = FinishMix();
        return ChannelRMS(mix, 2, 0, 4410, 22050);
    }
};
} // namespace

TEST(AudioReverbPresets, TheTableHasTwentySevenRows)
{
    // An ASSERT, because the lines below dereference the row.
    ASSERT_NE(nullptr, GetAudioReverbPreset(0));
    EXPECT_EQ(-1, GetAudioReverbPreset(0)->environment);
    EXPECT_EQ(0x33Fu, GetAudioReverbPreset(0)->flags);
    EXPECT_FLOAT_EQ(1.18f, GetAudioReverbPreset(23)->modulationTime);
    EXPECT_FLOAT_EQ(0.348f, GetAudioReverbPreset(23)->modulationDepth);
    EXPECT_FLOAT_EQ(0.31f, GetAudioReverbPreset(25)->modulationDepth);
    EXPECT_EQ(0.25f, GetAudioReverbPreset(25)->modulationTime);
    EXPECT_EQ(-151, GetAudioReverbPreset(26)->roomHF);
    EXPECT_FLOAT_EQ(7.56f, GetAudioReverbPreset(26)->decayTime);
    // 26 is the last valid index and 27 the first past the end; both sides of the range give null
    // instead of a neighbouring row.
    for (int preset : {-1, 27, 1000})
        EXPECT_EQ(nullptr, GetAudioReverbPreset(preset)) << preset;
}

TEST_F(AudioReverbZoneTest, ANewZoneHasPresetOne)
{
    StartManager();
    AudioReverbZone& zone = NewZone();
    EXPECT_EQ(10.0f, zone.GetMinDistance());
    EXPECT_EQ(15.0f, zone.GetMaxDistance());
    EXPECT_EQ(1, zone.GetReverbPreset());
    // The zone's getters and the kit's record are both held against the same table row, exactly,
    // since the values are copied and not computed.
    const SoundKit::ReverbProperties& row = *GetAudioReverbPreset(1);
    EXPECT_EQ(row.room, zone.GetRoom());
    EXPECT_EQ(row.roomHF, zone.GetRoomHF());
    EXPECT_EQ(row.decayTime, zone.GetDecayTime());
    EXPECT_EQ(row.reflections, zone.GetReflections());
    EXPECT_EQ(row.reverb, zone.GetReverb());
    EXPECT_EQ(row.density, zone.GetDensity());
    ASSERT_NE(nullptr, zone.GetKitReverb());
    EXPECT_TRUE(SameRecord(row, KitRecord(zone)));
}

TEST_F(AudioReverbZoneTest, SettersClampTheDistancesAndProperties)
{
    StartManager();
    AudioReverbZone& zone = NewZone();
    // The two distances push each other. A minimum of 20 lifts the default maximum of 15 to 20,
    // while a maximum of 5 under a minimum of 10 is stored as 10. A negative minimum becomes 0.
    zone.SetMinDistance(20.0f);
    EXPECT_EQ(20.0f, zone.GetMaxDistance());
    zone.SetMinDistance(10.0f);
    zone.SetMaxDistance(5.0f);
    EXPECT_EQ(10.0f, zone.GetMaxDistance());
    zone.SetMinDistance(-1.0f);
    EXPECT_EQ(0.0f, zone.GetMinDistance());

    // Each row writes through one setter and reads the matching getter. All rows share one zone,
    // which works because a row looks only at the property it has just written.
    struct IntCase
    {
        const char* name;
        void (AudioReverbZone::*set)(int);
        int (AudioReverbZone::*get)() const;
        int value, stored;
    };
    const IntCase intCases[] = {
        {"room 500", &AudioReverbZone::SetRoom, &AudioReverbZone::GetRoom, 500, 0},
        {"room -20000", &AudioReverbZone::SetRoom, &AudioReverbZone::GetRoom, -20000, -10000},
        {"room LF 10", &AudioReverbZone::SetRoomLF, &AudioReverbZone::GetRoomLF, 10, 0},
        {"reflections 3000", &AudioReverbZone::SetReflections, &AudioReverbZone::GetReflections, 3000, 1000},
        {"reverb 2500", &AudioReverbZone::SetReverb, &AudioReverbZone::GetReverb, 2500, 2000},
    };
    for (const IntCase& c : intCases)
    {
        SCOPED_TRACE(c.name);
        (zone.*c.set)(c.value);
        EXPECT_EQ(c.stored, (zone.*c.get)());
    }
    struct FloatCase
    {
        const char* name;
        void (AudioReverbZone::*set)(float);
        float (AudioReverbZone::*get)() const;
        float value, stored;
    };
    // Both ends of the decay range are tried: 25 is cut to 20 and 0 is raised to 0.1. Rolloff 5
    // lies within its range and is kept, while 50 is cut to 10.
    const FloatCase floatCases[] = {
        {"decay 25", &AudioReverbZone::SetDecayTime, &AudioReverbZone::GetDecayTime, 25.0f, 20.0f},
        {"decay 0", &AudioReverbZone::SetDecayTime, &AudioReverbZone::GetDecayTime, 0.0f, 0.1f},
        {"HF reference 50", &AudioReverbZone::SetHFReference, &AudioReverbZone::GetHFReference, 50.0f, 1000.0f},
        {"LF reference 5000", &AudioReverbZone::SetLFReference, &AudioReverbZone::GetLFReference, 5000.0f, 1000.0f},
        {"reverb delay 1", &AudioReverbZone::SetReverbDelay, &AudioReverbZone::GetReverbDelay, 1.0f, 0.1f},
        {"rolloff 5", &AudioReverbZone::SetRoomRolloffFactor, &AudioReverbZone::GetRoomRolloffFactor, 5.0f, 5.0f},
        {"rolloff 50", &AudioReverbZone::SetRoomRolloffFactor, &AudioReverbZone::GetRoomRolloffFactor, 50.0f, 10.0f},
    };
    for (const FloatCase& c : floatCases)
    {
        SCOPED_TRACE(c.name);
        (zone.*c.set)(c.value);
        EXPECT_FLOAT_EQ(c.stored, (zone.*c.get)());
    }
    // The rolloff never reaches the kit.
    const SoundKit::ReverbProperties before = KitRecord(zone);
    zone.SetRoomRolloffFactor(3.0f);
    EXPECT_TRUE(SameRecord(before, KitRecord(zone)));
    // A preset change zeroes the rolloff.
    zone.SetReverbPreset(4);
    EXPECT_EQ(0.0f, zone.GetRoomRolloffFactor());
}

TEST_F(AudioReverbZoneTest, TheKitHearsTheOwnValuesOrThePresetAtTheNextApply)
{
    StartManager();
    AudioReverbZone& zone = NewZone();
    // SetReverbPreset only stores the choice; the next property or distance setter sends the
    // record. 27 has no table row, so from then on the zone's own values are sent.
    zone.SetReverbPreset(27);
    // Only the preset changed: the kit still has row 1.
    EXPECT_TRUE(SameRecord(*GetAudioReverbPreset(1), KitRecord(zone)));
    zone.SetRoom(-2000);
    zone.SetDecayTime(3.0f);
    SoundKit::ReverbProperties own = KitRecord(zone);
    // Environment and flags are the same as in table row 0, although the preset here is 27.
    EXPECT_EQ(-1, own.environment);
    EXPECT_EQ(0x33Fu, own.flags);
    EXPECT_EQ(1.0f, own.environmentDiffusion);
    EXPECT_EQ(-2000, own.room);
    EXPECT_EQ(3.0f, own.decayTime);
    // No setter in this test touches roomHF or diffusion, so these two show that sending own
    // values carries the whole set, not just what was changed.
    EXPECT_EQ(-100, own.roomHF);
    EXPECT_EQ(100.0f, own.diffusion);

    // A negative preset is the own values too.
    zone.SetReverbPreset(-4);
    // The distance is not part of what is checked; the call is here because it makes the zone send
    // its record again.
    zone.SetMaxDistance(30.0f);
    EXPECT_EQ(-2000, KitRecord(zone).room);

    // Zero is a real row, unlike 27 or -4. The kit keeps room -2000 until the next setter sends
    // row 0, and the zone then reports that row's -10000 as its room.
    zone.SetReverbPreset(0);
    EXPECT_EQ(-2000, KitRecord(zone).room);
    zone.SetMaxDistance(40.0f);
    EXPECT_TRUE(SameRecord(*GetAudioReverbPreset(0), KitRecord(zone)));
    EXPECT_EQ(-10000, zone.GetRoom());
}

TEST_F(AudioReverbZoneTest, TheListenerHearsAZoneOnlyWithinItsReach)
{
    // The zone keeps its default distances of 10 and 15, so 5 units away is inside the minimum and
    // 100 is past the maximum.
    struct Case
    {
        const char* name;
        Vector3f zoneAt;
        bool enabled;
        bool heard;
    };
    const Case cases[] = {
        {"inside min", Vector3f(0, 0, 5), true, true},
        {"beyond max", Vector3f(0, 0, 100), true, false},
        {"disabled", Vector3f(0, 0, 0), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // TailAfterClick closes the kit, so each row needs a fresh world. The pair balances: the
        // framework's own SetUp comes before the first TearDown, and its TearDown follows the last
        // SetUp.
        TearDown();
        SetUp();
        StartManager();
        NewListener();
        AudioReverbZone& zone = NewZone(c.zoneAt);
        zone.SetReverbPreset(11);
        // Writing the minimum back unchanged sends preset 11 to the kit, which would otherwise
        // still hold row 1.
        zone.SetMinDistance(zone.GetMinDistance());
        zone.SetEnabled(c.enabled);
        // A disabled zone keeps its kit object and only stops being heard.
        EXPECT_NE(nullptr, zone.GetKitReverb());
        const double tail = TailAfterClick();
        // The two limits lie a factor of 100 apart, so a faint tail fails either way instead of
        // passing as silence.
        if (c.heard)
            EXPECT_GT(tail, 1e-3);
        else
            EXPECT_LT(tail, 1e-5);
    }
}

TEST_F(AudioReverbZoneTest, AZoneComesBackAfterTheSoundSystemReloads)
{
    StartManager();
    NewListener();
    AudioReverbZone& zone = NewZone();
    zone.SetEnabled(false);
    zone.SetEnabled(true);
    zone.SetReverbPreset(11);
    // Sends preset 11 to the kit; 12 is still below the maximum of 15, so the other distance does
    // not move.
    zone.SetMinDistance(12.0f);
    m_Manager->CloseSoundSystem();
    EXPECT_EQ(nullptr, zone.GetKitReverb());
    m_Manager->ReloadSoundSystem();
    ASSERT_NE(nullptr, zone.GetKitReverb());
    // No setter has run since the reload, so the zone itself must have sent its stored preset to
    // the new kit object.
    EXPECT_TRUE(SameRecord(*GetAudioReverbPreset(11), KitRecord(zone)));
    EXPECT_GT(TailAfterClick(), 1e-3);
}

TEST_F(AudioReverbZoneTest, TheZoneFollowsItsGameObjectEachFrame)
{
    StartManager();
    NewListener();
    AudioReverbZone& zone = NewZone(Vector3f(0, 0, 100));
    zone.SetReverbPreset(11);
    // 15 is already the default; the call sends preset 11.
    zone.SetMaxDistance(15.0f);
    // One frame passes with the zone out of reach. Only the transform changes after it, so a tail
    // proves that the per-frame update carries the position to the kit. The click now starts about
    // 882 samples in, still well ahead of the window at 4410.
    Frame(1);
    TransformOf(*zone.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, 0));
    EXPECT_GT(TailAfterClick(), 1e-3);
}
