// The bindings of the static settings classes and the light list where the
// managers they reach are missing. A loaded level always has render
// settings (the load makes default ones), so the tests take the level's
// render settings (and with them the light list) and quality settings out of
// the manager table for a while, put a quality manager without levels in,
// and the device out. Reads answer 0, false, null
// or an empty array; writes do nothing; nothing raises.
#include "PlayerBindingTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace
{
// Copies the value out of the boxed result, so T must have the same layout as the managed type. A
// null result fails the test but returns a default value, which lets the lines after it still run.
template<class T>
T ValueResult(const CallOutcome& outcome)
{
    EXPECT_NE(nullptr, outcome.result);
    return outcome.result != nullptr ? *static_cast<T*>(mono_object_unbox(outcome.result)) : T();
}

// Answers -1 for null, so a missing array cannot pass for an empty one.
int ArrayLength(const CallOutcome& outcome)
{
    EXPECT_NE(nullptr, outcome.result) << "an array, never null";
    return outcome.result != nullptr ? int(mono_array_length(reinterpret_cast<MonoArray*>(outcome.result))) : -1;
}

class SettingsBindingsTest : public PlayerBindingTest
{
protected:
    // Calls a static member and checks that it raised nothing. The bare calls to setters in the
    // tests are therefore checks too, although their outcome is dropped.
    static CallOutcome Static(const char* className, const char* method, std::vector<void*> arguments = {})
    {
        CallOutcome outcome = CallEngine(className, method, nullptr, arguments);
        EXPECT_EQ("", outcome.raised) << className << "." << method;
        return outcome;
    }
};

TEST_F(SettingsBindingsTest, ALevelWithoutRenderSettingsReadsNothingAndKeepsNothing)
{
    std::string error;
    Orrex::Component* light = AddComponent(NewGameObject("Listed"), ClassID::Light, nullptr, &error);
    ASSERT_NE(nullptr, light) << error;
    // GetLights is asked for directional lights below, so the light must be of that kind to be
    // listed.
    static_cast<Light*>(light)->SetType(kLightKindDirectional);
    int type = kLightKindDirectional;
    int layer = 0;
    // Shows that the light is found while the manager is there. Without this, the length of 0
    // further down could just mean that the light never matched.
    ASSERT_EQ(1, ArrayLength(Static("Light", "GetLights", {&type, &layer}))) << "listed while there are render settings";

    RenderSettings* loaded = GetRenderSettingsPtr();
    ASSERT_NE(nullptr, loaded);
    const float loadedDensity = loaded->GetFogDensity();
    // From here until the manager is put back, checks must not leave the test early. An ASSERT
    // that failed in between would return and leave the table without render settings for the
    // tests that follow.
    SetManagerInTable(kRenderSettingsIndex, nullptr);
    // Value types are passed by address, so these variables must have the size the managed
    // signature expects and live until the calls are done.
    float density = 0.5f;
    int mode = 2;
    MonoBoolean on = 1;
    ColorRGBAf colour(0.25f, 0.5f, 0.75f, 1.0f);
    Static("RenderSettings", "set_fogDensity", {&density});
    Static("RenderSettings", "set_fogMode", {&mode});
    Static("RenderSettings", "set_fog", {&on});
    Static("RenderSettings", "set_haloStrength", {&density});
    Static("RenderSettings", "set_flareStrength", {&density});
    Static("RenderSettings", "set_fogColor", {&colour});
    Static("RenderSettings", "set_ambientLight", {&colour});
    Static("RenderSettings", "set_skybox", {nullptr});
    EXPECT_EQ(0.0f, ValueResult<float>(Static("RenderSettings", "get_fogDensity")));
    EXPECT_EQ(0.0f, ValueResult<float>(Static("RenderSettings", "get_fogStartDistance")));
    EXPECT_EQ(0.0f, ValueResult<float>(Static("RenderSettings", "get_haloStrength")));
    EXPECT_EQ(0.0f, ValueResult<float>(Static("RenderSettings", "get_flareStrength")));
    EXPECT_EQ(0, ValueResult<int>(Static("RenderSettings", "get_fogMode")));
    EXPECT_FALSE(BoolResult(Static("RenderSettings", "get_fog")));
    EXPECT_EQ(nullptr, Static("RenderSettings", "get_skybox").result);
    // Small structs come back right through the managed property, not the internal call.
    for (const char* property : {"get_fogColor", "get_ambientLight"})
    {
        const ColorRGBAf read = ValueResult<ColorRGBAf>(Static("RenderSettings", property));
        // Adds up all four channels, alpha included, so an opaque black, with a sum of 1, would
        // fail.
        EXPECT_EQ(0.0f, read.r + read.g + read.b + read.a) << property << " is all zero";
    }

    EXPECT_EQ(0, ArrayLength(Static("Light", "GetLights", {&type, &layer}))) << "no light list";
    // The saved pointer goes back before it is checked, and the fog density shows that the 0.5
    // written above did not reach it.
    SetManagerInTable(kRenderSettingsIndex, loaded);
    EXPECT_EQ(loadedDensity, loaded->GetFogDensity()) << "the level's settings were not touched";
}

TEST_F(SettingsBindingsTest, QualityCallsWithoutQualitySettingsOrLevelsAnswerNothing)
{
    QualitySettings* loaded = GetQualitySettingsPtr();
    ASSERT_NE(nullptr, loaded);
    // Level and level count are noted now, to compare after the writes made while other managers
    // were in the table.
    const int loadedLevel = loaded->GetCurrentIndex();
    const size_t loadedLevels = loaded->GetLevels().size();
    // A manager of the test's own, fresh from creation. It must have no levels, or the second
    // round below would not test that case.
    QualitySettings* empty =
        static_cast<QualitySettings*>(Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(empty->GetLevels().empty());
    // Runs the same calls twice, first with no manager at all and then with one that has no
    // levels, as both must give the same answers.
    for (QualitySettings* manager : {static_cast<QualitySettings*>(nullptr), empty})
    {
        SCOPED_TRACE(manager == nullptr ? "no quality settings" : "no levels");
        SetManagerInTable(kQualitySettingsIndex, manager);
        // With no levels, 2 is out of range as a level, and -4 is no sensible count; the setters
        // must ignore both without raising.
        int level = 2, count = -4;
        float distance = 12.0f;
        MonoBoolean expensive = 1;
        Static("QualitySettings", "SetQualityLevel", {&level, &expensive});
        Static("QualitySettings", "set_currentLevel", {&level});
        Static("QualitySettings", "IncreaseLevel", {&expensive});
        Static("QualitySettings", "DecreaseLevel", {&expensive});
        Static("QualitySettings", "set_pixelLightCount", {&count});
        Static("QualitySettings", "set_shadowCascades", {&count});
        Static("QualitySettings", "set_shadowDistance", {&distance});
        Static("QualitySettings", "set_antiAliasing", {&level});
        Static("QualitySettings", "set_lodBias", {&distance});
        Static("Light", "set_pixelLightCount", {&count});
        EXPECT_EQ(0, ValueResult<int>(Static("QualitySettings", "get_pixelLightCount")));
        EXPECT_EQ(0, ValueResult<int>(Static("QualitySettings", "get_shadowCascades")));
        EXPECT_EQ(0, ValueResult<int>(Static("QualitySettings", "get_antiAliasing")));
        EXPECT_EQ(0.0f, ValueResult<float>(Static("QualitySettings", "get_shadowDistance")));
        EXPECT_EQ(0.0f, ValueResult<float>(Static("QualitySettings", "get_lodBias")));
        EXPECT_FALSE(BoolResult(Static("QualitySettings", "get_softVegetation")));
        EXPECT_EQ(0, ValueResult<int>(Static("Light", "get_pixelLightCount")));
        EXPECT_EQ(0, ArrayLength(Static("QualitySettings", "get_names")));
        EXPECT_EQ(0, ValueResult<int>(Static("QualitySettings", "GetQualityLevel")));
        // Checks in both rounds that a write did not add a level to make room for its value.
        EXPECT_TRUE(empty->GetLevels().empty()) << "no level was made";
    }
    // The table must stop pointing at the empty manager before that is destroyed.
    SetManagerInTable(kQualitySettingsIndex, loaded);
    Object::Destroy(empty);
    EXPECT_EQ(loadedLevel, loaded->GetCurrentIndex()) << "the loaded settings were not touched";
    EXPECT_EQ(loadedLevels, loaded->GetLevels().size());
}
TEST_F(SettingsBindingsTest, QueuedFramesWithoutADeviceAnswerNothing)
{
    GfxDevice* device = GetGfxDevicePtr();
    ASSERT_NE(nullptr, device);
    const int queued = device->GetMaxBufferedFrames();
    // The device is out just for the two calls and goes back before anything below is checked. The
    // read is stored first for that reason.
    SetGfxDevice(nullptr);
    int frames = 3;
    Static("QualitySettings", "set_maxQueuedFrames", {&frames});
    const int read = ValueResult<int>(Static("QualitySettings", "get_maxQueuedFrames"));
    SetGfxDevice(device);
    EXPECT_EQ(0, read);
    // The write of 3 was made with no device set, so the real one must still have the number it
    // had before.
    EXPECT_EQ(queued, device->GetMaxBufferedFrames());
}
} // namespace
