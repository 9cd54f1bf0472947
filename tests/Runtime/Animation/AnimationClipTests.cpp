// Animation clips: time range, curve setting and its messages, event order,
// cropping, and the stored form in both rotation layouts.
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"
#include "tests/Runtime/Player/EngineTestContext.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"

#include <cmath>

namespace
{
// Checks an animation clip as data: which list a curve goes to, the time range, event order,
// cropping, and the bytes written and read back. Make supplies a new clip, and the small helpers
// build float curves, events and quaternion keys for it. Curve tests go through SetCurve and
// inspect the clip's lists and the log, while the storage tests often fill the lists directly,
// compare the written bytes with a hand-built array and read them into a second clip. The
// compressed flag has to be set before writing, since it decides which rotation list receives the
// curves.
class AnimationClipTest : public EngineTest
{
protected:
    AnimationClip* Make()
    {
        return static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    }
};

// Gives times and values without slopes; a test that depends on the slopes, such as the cropping
// one, builds its keys by hand.
AnimationCurve FloatKeys(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (const auto& key : keys)
        curve.AddKey(Keyframe(key.first, key.second));
    return curve;
}

// Fills in the time and the function name; the parameters keep their defaults unless the test sets
// them afterwards.
AnimationEvent Event(float time, const char* name)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    return event;
}

KeyframeTpl<Quaternionf> QuatKey(float time, const Quaternionf& value)
{
    return KeyframeTpl<Quaternionf>(time, value);
}

TEST_F(AnimationClipTest, TimeRangeCoversCurvesAndEventsAndDefaultsToZeroToOne)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> keys;
        std::vector<float> events;
        std::pair<float, float> range;
    };
    // The range runs from the earliest to the latest time among keys and events together. A single
    // key gives a range of zero length, 2.5 to 2.5, and the 0 to 1 default applies when there is
    // neither a key nor an event.
    const Case cases[] = {
        {"nothing", {}, {}, {0.0f, 1.0f}},
        {"one key", {{2.5f, 1.0f}}, {}, {2.5f, 2.5f}},
        {"event after the curves", {{0.0f, 0.0f}, {2.0f, 1.0f}}, {3.0f}, {0.0f, 3.0f}},
        {"events only", {}, {-1.0f, 0.5f}, {-1.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = Make();
        if (!c.keys.empty())
        {
            AnimationCurve curve;
            for (const auto& key : c.keys)
                curve.AddKey(Keyframe(key.first, key.second));
            clip->SetCurve("", 23, PPtr<MonoScript>(), "m_Enabled", &curve);
        }
        for (float time : c.events)
            clip->AddEvent(Event(time, "F"));
        EXPECT_EQ(c.range, clip->GetTimeRange());
    }
}

TEST_F(AnimationClipTest, TimeRangeIsRecomputedAfterEveryChange)
{
    AnimationClip* clip = Make();
    // Asking for the range before each change matters: a cached result that SetCurve or
    // ClearCurves failed to invalidate would show up in the next check.
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), clip->GetTimeRange());
    const AnimationCurve curve = FloatKeys({{0.5f, 0.0f}, {4.0f, 1.0f}});
    clip->SetCurve("Arm", 4, PPtr<MonoScript>(), "localPosition.x", &curve);
    EXPECT_EQ(std::make_pair(0.5f, 4.0f), clip->GetTimeRange());
    clip->ClearCurves();
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), clip->GetTimeRange());
}

TEST_F(AnimationClipTest, SetCurveRoutesTransformPropertiesAndLogsItsErrors)
{
    // Kept in a named string because a table row below stores its c_str() pointer, which must stay
    // valid for the whole loop.
    const std::string invalid = "Can't assign curve because m_LocalRotation is not a valid Transform property.";
    struct Step
    {
        int classID;
        const char* path;
        const char* property;
        bool withCurve;
        const char* error; // "" for none
    };
    // The four counts are the sizes of the clip's lists after the last step of the case.
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        size_t rotations, positions, scales, floats;
    };
    // Both spellings, localPosition and m_LocalPosition, reach the same curve. The entry is
    // created before the component is checked, so an invalid one such as localPosition.w logs an
    // error and still leaves a position entry. Removal works on a whole vector or quaternion;
    // asking to remove one component logs an error even where no such curve exists. Float curves
    // are told apart by classID too: setting 23, 25 and 23 again leaves two, the last call
    // replacing the first curve.
    const Case cases[] = {
        {"not a component", {{-1, "", "x", true, "Can't assign curve because the type does not inherit from Component."}}, 0, 0, 0, 0},
        {"two rotation components share one entry",
         {{4, "Arm", "localRotation.y", true, ""}, {4, "Arm", "localRotation.w", true, ""}}, 1, 0, 0, 0},
        {"rotation without a component keeps an empty entry", {{4, "Arm", "m_LocalRotation", true, invalid.c_str()}}, 1, 0, 0, 0},
        {"w is not a position component",
         {{4, "", "localPosition.w", true, "Can't assign curve because localPosition.w is not a valid Transform property."}}, 0, 1, 0, 0},
        {"one position component cannot be removed",
         {{4, "", "m_LocalPosition.x", true, ""},
          {4, "", "m_LocalPosition.x", false,
           "Can't remove individual position animation curve m_LocalPosition.x you must remove the entire animation curve with m_LocalPosition."}},
         0, 1, 0, 0},
        {"the whole position curve is removed", {{4, "", "m_LocalPosition.x", true, ""}, {4, "", "localPosition", false, ""}}, 0, 0, 0, 0},
        {"one rotation component cannot be removed",
         {{4, "", "localRotation.x", false,
           "Can't remove individual animation rotation curve localRotation.x you must remove the entire animation curve with m_LocalRotation."}},
         0, 0, 0, 0},
        {"one scale component cannot be removed",
         {{4, "", "localScale.z", false,
           "Can't remove individual scale animation curve localScale.z you must remove the entire animation curve with m_LocalScale."}},
         0, 0, 0, 0},
        {"scale", {{4, "A/B", "m_LocalScale.z", true, ""}}, 0, 0, 1, 0},
        {"other Transform fields are float curves", {{4, "", "m_Father", true, ""}}, 0, 0, 0, 1},
        {"float curves differing only in classID are separate",
         {{23, "", "m_Enabled", true, ""}, {25, "", "m_Enabled", true, ""}, {23, "", "m_Enabled", true, ""}}, 0, 0, 0, 2},
        {"float curve removed, missing one ignored",
         {{23, "", "m_Enabled", true, ""}, {23, "", "m_Enabled", false, ""}, {23, "", "m_Enabled", false, ""}}, 0, 0, 0, 0},
    };
    const AnimationCurve curve = FloatKeys({{0.0f, 1.0f}, {1.0f, 2.0f}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = Make();
        for (const Step& step : c.steps)
        {
            // A new capture for each step makes the count cover that step alone, so a message from
            // an earlier step can't satisfy a later check.
            LogCapture log;
            // A null curve asks for removal.
            clip->SetCurve(step.path, step.classID, PPtr<MonoScript>(), step.property, step.withCurve ? &curve : nullptr);
            const std::string error = step.error;
            if (error.empty())
            {
                EXPECT_EQ(0u, log.Count());
            }
            else
            {
                // Stops here when nothing was logged, because the next lines read entry 0.
                ASSERT_EQ(1u, log.Count());
                EXPECT_EQ(error, log.Entries()[0].message);
                EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
            }
        }
        EXPECT_EQ(c.rotations, clip->GetRotationCurves().size());
        EXPECT_EQ(c.positions, clip->GetPositionCurves().size());
        EXPECT_EQ(c.scales, clip->GetScaleCurves().size());
        EXPECT_EQ(c.floats, clip->GetFloatCurves().size());
    }
}

TEST_F(AnimationClipTest, RotationComponentsMergeIntoOneQuaternionCurve)
{
    AnimationClip* clip = Make();
    const AnimationCurve y = FloatKeys({{0.0f, 0.25f}, {1.0f, 0.5f}});
    const AnimationCurve w = FloatKeys({{0.0f, 1.0f}, {1.0f, 0.75f}});
    // Both calls name the same path, so the second fills in w on the keys the first one made
    // instead of adding an entry.
    clip->SetCurve("Arm", 4, PPtr<MonoScript>(), "localRotation.y", &y);
    clip->SetCurve("Arm", 4, PPtr<MonoScript>(), "localRotation.w", &w);
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    // Taken after both SetCurve calls, since adding to the list could move its entries and leave
    // an earlier reference dangling.
    const QuaternionCurve& entry = clip->GetRotationCurves()[0];
    EXPECT_EQ("Arm", entry.path);
    ASSERT_EQ(2, entry.curve.GetKeyCount());
    // x and z were never set and read as 0. The values are stored as given, not normalised: (0,
    // 0.25, 0, 1) is longer than 1.
    EXPECT_EQ(Quaternionf(0.0f, 0.25f, 0.0f, 1.0f), entry.curve.GetKey(0).value);
    EXPECT_EQ(Quaternionf(0.0f, 0.5f, 0.0f, 0.75f), entry.curve.GetKey(1).value);
}

TEST_F(AnimationClipTest, AddEventGoesBeforeEventsAtTheSameTime)
{
    AnimationClip* clip = Make();
    clip->AddEvent(Event(1.0f, "old"));
    clip->AddEvent(Event(0.5f, "first"));
    // An event goes in ahead of those with an equal time, so "new" lands before "old" although it
    // was added later. Appending or inserting after equals would swap the two.
    clip->AddEvent(Event(1.0f, "new"));
    clip->AddEvent(Event(2.0f, "last"));
    std::vector<std::string> names;
    for (const AnimationEvent& event : clip->GetEvents())
        names.push_back(event.functionName);
    EXPECT_EQ((std::vector<std::string>{"first", "new", "old", "last"}), names);
}

TEST_F(AnimationClipTest, CropTakesTheFramesInEitherOrderAndDropsCurvesLeftEmpty)
{
    AnimationClip* clip = Make();
    // Cropping turns frames into seconds with this rate, so it is set first: frames 10 and 30 are
    // 1/3 s and 1 s.
    clip->SetSampleRate(30.0f);
    AnimationCurve ramp;
    // Slopes of 1 make the ramp a straight line with value equal to time, so the value at any cut
    // is known exactly.
    ramp.AddKey(Keyframe(0.0f, 0.0f, 1.0f, 1.0f));
    ramp.AddKey(Keyframe(2.0f, 2.0f, 1.0f, 1.0f));
    // Starts at 1.5 s, after the cropped range ends at 1 s, so the whole curve has to disappear
    // from the list.
    const AnimationCurve late = FloatKeys({{1.5f, 0.0f}, {2.0f, 1.0f}});
    clip->SetCurve("", 4, PPtr<MonoScript>(), "localPosition.x", &ramp);
    clip->SetCurve("Late", 4, PPtr<MonoScript>(), "localPosition.x", &late);
    // The frames are given in reverse on purpose; the result must match 10 to 30.
    clip->CropToFrameRange(30, 10, false);
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    const AnimationCurveVec3& curve = clip->GetPositionCurves()[0].curve;
    ASSERT_EQ(2, curve.GetKeyCount());
    EXPECT_FLOAT_EQ(0.0f, curve.GetKey(0).time);
    // Times are shifted to start at 0, so the last key sits at 20 / 30 s, while the values stay
    // those of the original times, 1/3 and 1. Neither original key lies inside the range, so both
    // keys here were made at the cuts.
    EXPECT_FLOAT_EQ(20.0f / 30.0f, curve.GetKey(1).time);
    EXPECT_NEAR(10.0f / 30.0f, curve.GetKey(0).value.x, 1e-5f);
    EXPECT_NEAR(1.0f, curve.GetKey(1).value.x, 1e-5f);
}

TEST_F(AnimationClipTest, UncompressedClipWritesItsFieldsInOrder)
{
    AnimationClip* clip = Make();
    clip->SetName("Bob");
    clip->SetSampleRate(30.0f);
    clip->SetWrapMode(2);
    // The explicit reference return type makes the lambda hand back the curve inside the clip;
    // without it the key would be added to a copy.
    AnimationCurveVec3& curve = [&]() -> AnimationCurveVec3& {
        clip->GetPositionCurves().emplace_back();
        clip->GetPositionCurves().back().path = "P";
        return clip->GetPositionCurves().back().curve;
    }();
    // Time, value and slopes all differ, so two fields written in the wrong order can't go
    // unnoticed.
    KeyframeTpl<Vector3f> key(0.5f, Vector3f(1.0f, 2.0f, 3.0f));
    key.inSlope = Vector3f(4.0f, 5.0f, 6.0f);
    key.outSlope = Vector3f(7.0f, 8.0f, 9.0f);
    curve.AddKey(key);
    AnimationEvent event = Event(0.25f, "Go");
    event.floatParameter = 1.5f;
    event.intParameter = 7;
    event.messageOptions = 1;
    clip->AddEvent(event);

    // Built by hand in the order the fields are stored. Strings are a length, the characters and
    // padding to four bytes, and the bool is padded to four bytes as well.
    std::vector<uint8_t> expected;
    AppendString(expected, "Bob");
    Append(expected, {0, 0, 0, 0});   // m_Compressed, aligned
    Append(expected, Int32Bytes(0)); // m_RotationCurves
    Append(expected, Int32Bytes(0)); // m_CompressedRotationCurves
    Append(expected, Int32Bytes(1)); // m_PositionCurves
    // The number of keys, followed by ten floats for the one key: time, value, in slope, out
    // slope.
    Append(expected, Int32Bytes(1));
    for (float f : {0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f})
        Append(expected, FloatBytes(f));
    Append(expected, Int32Bytes(2)); // m_PreInfinity
    Append(expected, Int32Bytes(2)); // m_PostInfinity
    AppendString(expected, "P");
    Append(expected, Int32Bytes(0)); // m_ScaleCurves
    Append(expected, Int32Bytes(0)); // m_FloatCurves
    Append(expected, FloatBytes(30.0f));
    // The wrap mode set above, unrelated to the two infinity fields that also hold 2.
    Append(expected, Int32Bytes(2));
    for (int i = 0; i < 6; ++i)
        Append(expected, FloatBytes(0.0f)); // m_Bounds
    Append(expected, Int32Bytes(1));        // m_Events
    Append(expected, FloatBytes(0.25f));
    AppendString(expected, "Go");
    AppendString(expected, "");
    Append(expected, Int32Bytes(0)); // objectReferenceParameter: m_FileID
    Append(expected, Int32Bytes(0)); // m_PathID
    Append(expected, FloatBytes(1.5f));
    Append(expected, Int32Bytes(7));
    Append(expected, Int32Bytes(1));
    EXPECT_EQ(ToHex(expected), WriteObjectHex(*clip));

    AnimationClip* read = Make();
    ASSERT_TRUE(ReadObjectBytes(*read, expected));
    EXPECT_EQ(WriteObjectHex(*clip), WriteObjectHex(*read));
    // The range is not among the stored fields, so the clip that was read must work it out: from
    // the event at 0.25 s to the key at 0.5 s.
    EXPECT_EQ(std::make_pair(0.25f, 0.5f), read->GetTimeRange());
}

TEST_F(AnimationClipTest, FieldLayoutNamesBothRotationLists)
{
    AnimationClip* clip = Make();
    // The clip is not compressed, yet both rotation lists are part of the layout; the flag changes
    // what they contain, not which fields exist. The order is the one the byte test above spells
    // out, so a field added or moved has to change in both tests.
    const std::vector<std::string> expected = {
        "version 3",
        "m_Name string 8001",
        "m_Compressed bool 4010",
        "m_RotationCurves vector 8001",
        "m_CompressedRotationCurves vector 8001",
        "m_PositionCurves vector 8001",
        "m_ScaleCurves vector 8001",
        "m_FloatCurves vector 8001",
        "m_SampleRate float 0",
        "m_WrapMode int 0",
        "m_Bounds AABB 0",
        "m_Events vector 8001",
    };
    EXPECT_EQ(expected, FieldLayout(*clip));
}

// Key times 0 and 0.5 s are deltas 0 and 50 hundredths: 6 bits each, so
// the packed bytes are 0x80 0x0C (50 << 6 = 0xC80).
TEST_F(AnimationClipTest, CompressedClipPacksKeyTimesAndRoundTripsWithinQuantisation)
{
    AnimationClip* clip = Make();
    clip->SetCompressed(true);
    for (const char* path : {"A", "B"})
    {
        clip->GetRotationCurves().emplace_back();
        QuaternionCurve& entry = clip->GetRotationCurves().back();
        entry.path = path;
        entry.curve.AddKey(QuatKey(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
        entry.curve.AddKey(QuatKey(0.5f, Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f)));
        // Runs once both keys are in, because a tangent is worked out from the neighbouring keys.
        entry.curve.SmoothTangent(0, 0.0f);
        entry.curve.SmoothTangent(1, 0.0f);
    }
    const std::vector<uint8_t> bytes = WriteObjectBytes(*clip);
    std::vector<uint8_t> head;
    AppendString(head, "");
    Append(head, {1, 0, 0, 0});
    // With the flag set, the plain list is written empty and both curves go to the compressed one.
    Append(head, Int32Bytes(0)); // no plain rotation curves
    Append(head, Int32Bytes(2));
    AppendString(head, "A");
    Append(head, Int32Bytes(2));     // m_Times.m_NumItems
    Append(head, Int32Bytes(2));     // two bytes
    Append(head, {0x80, 0x0C, 0, 0}); // aligned
    // Six bits are needed because the largest delta, 50, is above 31 and below 64. Two keys take
    // 12 bits, which fill two bytes.
    Append(head, {6, 0, 0, 0});      // m_BitSize, aligned
    // Guards the slice below, which would run past the end if fewer bytes had been written.
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(ToHex(head), ToHex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size())));

    AnimationClip* read = Make();
    ASSERT_TRUE(ReadObjectBytes(*read, bytes));
    // Reading puts the decoded curves back into the ordinary rotation list, so callers don't see
    // which form was stored.
    ASSERT_EQ(2u, read->GetRotationCurves().size());
    for (size_t c = 0; c < 2; ++c)
    {
        const AnimationCurveQuat& original = clip->GetRotationCurves()[c].curve;
        const AnimationCurveQuat& decoded = read->GetRotationCurves()[c].curve;
        EXPECT_EQ(clip->GetRotationCurves()[c].path, read->GetRotationCurves()[c].path);
        ASSERT_EQ(2, decoded.GetKeyCount());
        for (int k = 0; k < 2; ++k)
        {
            // 0.5 s is a whole number of hundredths, so the time survives packing; values and
            // slopes are rounded and get a tolerance.
            EXPECT_FLOAT_EQ(original.GetKey(k).time, decoded.GetKey(k).time);
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_NEAR(original.GetKey(k).value[i], decoded.GetKey(k).value[i], 0.01f);
                EXPECT_NEAR(original.GetKey(k).inSlope[i], decoded.GetKey(k).inSlope[i], 0.05f);
            }
        }
    }
}

TEST_F(AnimationClipTest, NegativeKeyTimesAreReportedOncePerWriteAndShiftedToZero)
{
    AnimationClip* clip = Make();
    clip->SetName("Early");
    clip->SetCompressed(true);
    // Two curves with a negative key each, so that one message per curve would be told apart from
    // one message per write.
    for (int c = 0; c < 2; ++c)
    {
        clip->GetRotationCurves().emplace_back();
        AnimationCurveQuat& curve = clip->GetRotationCurves().back().curve;
        curve.AddKey(QuatKey(-0.5f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
        curve.AddKey(QuatKey(0.5f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    }
    // Opened right before the write, so the single entry expected below comes from writing.
    LogCapture log;
    const std::vector<uint8_t> bytes = WriteObjectBytes(*clip);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Animation Clip Early contains negative time keys. This may cause your animation to look wrong, as "
              "negative time keys are not supported in compressed animation clips!",
              log.Entries()[0].message);
    EXPECT_EQ(kLogMode, log.Entries()[0].mode);
    EXPECT_EQ(clip->GetInstanceID(), log.Entries()[0].instanceID);

    AnimationClip* read = Make();
    ASSERT_TRUE(ReadObjectBytes(*read, bytes));
    const AnimationCurveQuat& decoded = read->GetRotationCurves()[0].curve;
    ASSERT_EQ(2, decoded.GetKeyCount());
    // The whole curve moves by 0.5 s: -0.5 and 0.5 become 0 and 1, which keeps the spacing between
    // the keys.
    EXPECT_FLOAT_EQ(0.0f, decoded.GetKey(0).time);
    EXPECT_FLOAT_EQ(1.0f, decoded.GetKey(1).time);
}

TEST_F(AnimationClipTest, DamagedCompressedCurveReadsEmptyWithAnErrorNamingTheClip)
{
    AnimationClip* clip = Make();
    clip->SetName("Broken");
    clip->SetCompressed(true);
    clip->GetRotationCurves().emplace_back();
    clip->GetRotationCurves().back().curve.AddKey(QuatKey(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    clip->GetRotationCurves().back().curve.AddKey(QuatKey(1.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    std::vector<uint8_t> bytes = WriteObjectBytes(*clip);
    // m_Times.m_NumItems (after the name "Broken", the flag, two list
    // counts and the empty path) claims 200 keys.
    const size_t numItems = 12 + 4 + 4 + 4 + 4;
    // Overwrites the low byte of the count, turning 2 into 200 while the packed data behind it
    // stays the size for two keys. The offset is 28: 12 for the padded name, then four fields of 4
    // bytes. A change to the fields before it has to be carried over here.
    bytes[numItems] = 200;
    AnimationClip* read = Make();
    LogCapture log;
    ReadObjectBytes(*read, bytes);
    // The entry itself stays in the list, merely without keys, so the number of curves still
    // matches the data.
    ASSERT_EQ(1u, read->GetRotationCurves().size());
    EXPECT_EQ(0, read->GetRotationCurves()[0].curve.GetKeyCount());
    ASSERT_EQ(1u, log.Count());
    // The clip being read was never given a name, so "Broken" comes from the bytes; the name is
    // stored ahead of the curves and is known by the time the error is logged.
    EXPECT_EQ("Animation Clip Broken has a damaged compressed rotation curve ''; it is read without keys",
              log.Entries()[0].message);
    EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
}
} // namespace
