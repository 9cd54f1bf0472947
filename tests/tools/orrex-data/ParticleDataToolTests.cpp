// Particle systems and their renderer built and dumped by the data tool
// through their own transfers: the values come back, clamped where the
// transfers clamp.

#include "TextureTestContext.h"

#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <string>

namespace
{
// Several values lie outside what the transfers accept, such as a length of 0.05, a delay of -1
// and an angle of 120, and others lie within it, such as the seed 77. The second system exists for
// the upper limits of the two shape settings, which the first does not reach.
const char* const kParticleDescription = R"({"files": [{"name": "level0", "objects": [
  {"class": "ParticleSystem", "localID": 1, "fields": {
    "lengthInSec": 0.05, "startDelay": -1, "randomSeed": 77, "looping": false,
    "InitialModule": {"startLifetime": {"scalar": 0.01}, "maxNumParticles": 5,
                      "startColor": {"maxColor": {"rgba": 4278231295}}},
    "ShapeModule": {"type": 4, "angle": 120},
    "EmissionModule": {"rate": {"scalar": 10}, "m_BurstCount": 1, "time0": 0.5, "cnt0": 7}}},
  {"class": "ParticleSystem", "localID": 2, "fields": {
    "ShapeModule": {"type": 9, "placementMode": 5}}},
  {"class": "ParticleSystemRenderer", "localID": 3, "fields": {
    "m_RenderMode": 1, "m_SortMode": 2, "m_LengthScale": 3}}]}]})";

class ParticleDataToolTest : public TextureTest
{
protected:
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(ParticleDataToolTest, SystemsAndRendererDumpTheirClampedValues)
{
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(kParticleDescription, "particles.json", m_Folder.Path(), &error)) << error;
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &dump, &error)) << error;
    // The three described, then the level managers the build adds to a level.
    ASSERT_EQ(3u + 5u, dump["objects"].size());
    const DataJSON& system = dump["objects"][0]["fields"];
    EXPECT_EQ("ParticleSystem", dump["objects"][0]["class"]);
    // The given 0.05 is raised to the shortest length, 0.1. That number is not exact in binary,
    // hence the float comparison with a tolerance; the limits that are whole numbers are compared
    // exactly.
    EXPECT_FLOAT_EQ(0.1f, system["lengthInSec"].get<float>());
    // A delay of -1 is brought up to 0.
    EXPECT_EQ(0.0f, system["startDelay"].get<float>());
    EXPECT_EQ(77, system["randomSeed"].get<int>());
    EXPECT_FALSE(system["looping"].get<bool>());
    // The description does not mention this flag, so it shows that a new system has its initial
    // module switched on.
    EXPECT_TRUE(system["InitialModule"]["enabled"].get<bool>());
    // The lifetime of 0.01 is raised to 0.05, a lower limit of its own beside that of the system's
    // length.
    EXPECT_FLOAT_EQ(0.05f, system["InitialModule"]["startLifetime"]["scalar"].get<float>());
    EXPECT_EQ(5, system["InitialModule"]["maxNumParticles"].get<int>());
    // The colour is larger than the highest signed 32-bit value, so it is read as unsigned.
    EXPECT_EQ(4278231295u, system["InitialModule"]["startColor"]["maxColor"]["rgba"].get<uint32_t>());
    // 120 is cut to 90.
    EXPECT_EQ(90.0f, system["ShapeModule"]["angle"].get<float>());
    EXPECT_EQ(10.0f, system["EmissionModule"]["rate"]["scalar"].get<float>());
    EXPECT_EQ(1, system["EmissionModule"]["m_BurstCount"].get<int>());
    EXPECT_EQ(0.5f, system["EmissionModule"]["time0"].get<float>());
    EXPECT_EQ(7, system["EmissionModule"]["cnt0"].get<int>());

    // Every module is stored under its type name, in the system's order.
    std::vector<std::string> modules;
    // Picks the modules out of the system's other fields by the word in their key. The description
    // gives three of them, yet all fifteen must appear, as modules left out are stored too.
    for (auto it = system.begin(); it != system.end(); ++it)
        if (it.key().find("Module") != std::string::npos)
            modules.push_back(it.key());
    EXPECT_EQ((std::vector<std::string>{"InitialModule", "ShapeModule", "EmissionModule", "SizeModule",
                                         "RotationModule", "ColorModule", "UVModule", "VelocityModule", "ForceModule",
                                         "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule",
                                         "ColorBySpeedModule", "CollisionModule", "SubModule"}),
              modules);

    const DataJSON& second = dump["objects"][1]["fields"]["ShapeModule"];
    // Values past the end are held at the last one allowed: type 9 becomes 6 and placementMode 5
    // becomes 2.
    EXPECT_EQ(6, second["type"].get<int>());
    EXPECT_EQ(2, second["placementMode"].get<int>());

    const DataJSON& renderer = dump["objects"][2]["fields"];
    EXPECT_EQ("ParticleSystemRenderer", dump["objects"][2]["class"]);
    EXPECT_EQ(1, renderer["m_RenderMode"].get<int>());
    EXPECT_EQ(2, renderer["m_SortMode"].get<int>());
    EXPECT_EQ(3.0f, renderer["m_LengthScale"].get<float>());
    // Not given, so this is the value of a new renderer.
    EXPECT_EQ(0.5f, renderer["m_MaxParticleSize"].get<float>());
}

TEST_F(ParticleDataToolTest, ModuleValuesAreCheckedWhenBuilt)
{
    // Bad values for six modules, and two references. The plane is the Transform with local ID 2,
    // and the sub-emitter is system 4, which is described after the system that names it, so the
    // build has to accept references to later objects.
    const char* const description = R"({"files": [{"name": "level0", "objects": [
      {"class": "GameObject", "localID": 1, "fields": {"m_Name": "plane"}},
      {"class": "Transform", "localID": 2, "fields": {"m_GameObject": {"localID": 1}}},
      {"class": "ParticleSystem", "localID": 3, "fields": {
        "ClampVelocityModule": {"enabled": true, "dampen": 1.5, "magnitude": {"scalar": -1}},
        "ColorBySpeedModule": {"range": {"x": 2, "y": 2}},
        "SizeBySpeedModule": {"range": {"x": 3, "y": 3}},
        "RotationBySpeedModule": {"range": {"x": 2, "y": 2}},
        "UVModule": {"tilesX": 0, "tilesY": 4, "rowIndex": 7, "cycles": 2.7, "animationType": 5},
        "CollisionModule": {"dampen": 3, "bounce": -1, "energyLossOnCollision": 1.5, "plane3": {"localID": 2}},
        "SubModule": {"enabled": true, "subEmitterDeath": {"localID": 4}}}},
      {"class": "ParticleSystem", "localID": 4, "fields": {}}]}]})";
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(description, "modules.json", m_Folder.Path(), &error)) << error;
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &dump, &error)) << error;
    const DataJSON& system = dump["objects"][2]["fields"];
    // 1.5 is cut to 1, and the magnitude of -1 below is raised to 0.
    EXPECT_EQ(1.0f, system["ClampVelocityModule"]["dampen"].get<float>());
    EXPECT_EQ(0.0f, system["ClampVelocityModule"]["magnitude"]["scalar"].get<float>());
    // A range whose ends are equal is opened by 0.001. For colour and size the lower end moves
    // down, 2 to 1.999 and 3 to 2.999; for rotation the upper end moves up, 2 to 2.001.
    EXPECT_FLOAT_EQ(1.999f, system["ColorBySpeedModule"]["range"]["x"].get<float>());
    EXPECT_FLOAT_EQ(2.999f, system["SizeBySpeedModule"]["range"]["x"].get<float>());
    EXPECT_FLOAT_EQ(2.001f, system["RotationBySpeedModule"]["range"]["y"].get<float>());
    const DataJSON& sheet = system["UVModule"];
    // At least one tile is needed in each direction, so 0 becomes 1, while the 4 for tilesY is
    // kept.
    EXPECT_EQ(1, sheet["tilesX"].get<int>());
    EXPECT_EQ(4, sheet["tilesY"].get<int>());
    // The highest row is tilesY - 1, so with 4 rows the given 7 becomes 3. This limit depends on
    // another field, so tilesY must be settled before rowIndex is clamped.
    EXPECT_EQ(3, sheet["rowIndex"].get<int>());
    // Cycles are whole numbers held in a float: 2.7 loses its fraction and does not round up to 3.
    EXPECT_EQ(2.0f, sheet["cycles"].get<float>());
    EXPECT_EQ(1, sheet["animationType"].get<int>());
    const DataJSON& collision = system["CollisionModule"];
    // The limit here is 2, not the 1 that applies to the field of the same name in
    // ClampVelocityModule: 3 becomes 2.
    EXPECT_EQ(2.0f, collision["dampen"].get<float>());
    EXPECT_EQ(0.0f, collision["bounce"].get<float>());
    EXPECT_EQ(1.0f, collision["energyLossOnCollision"].get<float>());
    EXPECT_EQ(2, collision["plane3"]["localID"].get<int>());
    EXPECT_EQ(4, system["SubModule"]["subEmitterDeath"]["localID"].get<int>());
}
