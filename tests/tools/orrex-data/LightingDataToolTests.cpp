// Lightmap settings, light probes, the probe group and the line and trail
// renderers built and dumped by the data tool through their own transfers:
// every field given comes back unchanged, and one left out takes a new
// object's value.

#include "TextureTestContext.h"

#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <string>

namespace
{
// Four probes and one cell (a unit-corner tetrahedron), settings naming
// them with one lightmap, a probe group, a line and a trail.
const char* const kLightingDescription = R"({"files": [{"name": "level0", "objects": [
  {"class": "Texture2D", "localID": 1, "fields": {"m_Name": "Lightmap-0", "m_Width": 1, "m_Height": 1,
    "m_CompleteImageSize": 4, "m_TextureFormat": 4, "m_ImageCount": 1, "m_TextureDimension": 2,
    "image data": [1, 2, 3, 4]}},
  {"class": "LightProbes", "localID": 2, "fields": {
    "m_Name": "Probes",
    "bakedPositions": [{"x": 0, "y": 0, "z": 0}, {"x": 1, "y": 0, "z": 0}, {"x": 0, "y": 1, "z": 0},
                       {"x": 0, "y": 0, "z": 1}],
    "bakedCoefficients": [SH0, SH1, SH2, SH3],
    "tetrahedra": [{"indices[0]": 0, "indices[1]": 1, "indices[2]": 2, "indices[3]": 3,
                    "neighbors[0]": -1, "neighbors[1]": -1, "neighbors[2]": -1, "neighbors[3]": -1,
                    "matrix": {"e00": 1, "e01": 0, "e02": -1, "e03": 0, "e10": 0, "e11": 1, "e12": -1, "e13": 0,
                               "e20": 0.5, "e21": 0.25, "e22": 1, "e23": 0}}],
    "hullRays": [{"x": -0.25, "y": -0.25, "z": -0.25}, {"x": 0.75, "y": -0.25, "z": -0.25},
                 {"x": -0.25, "y": 0.75, "z": -0.25}, {"x": -0.25, "y": -0.25, "z": 0.75}]}},
  {"class": "LightmapSettings", "localID": 3, "fields": {
    "m_LightProbes": {"localID": 2},
    "m_Lightmaps": [{"m_Lightmap": {"localID": 1}, "m_IndirectLightmap": null}],
    "m_LightmapsMode": 2, "m_BakedColorSpace": 1, "m_UseDualLightmapsInForward": true}},
  {"class": "LightProbeGroup", "localID": 4, "fields": {}},
  {"class": "LineRenderer", "localID": 5, "fields": {
    "m_Positions": [{"x": 0, "y": 0, "z": 0}, {"x": 1, "y": 2, "z": 3}, {"x": -1, "y": 0.5, "z": 4}],
    "m_Parameters": {"startWidth": 0.5, "endWidth": 0.25, "m_StartColor": {"rgba": 4278190335},
                     "m_EndColor": {"rgba": 16711935}},
    "m_UseWorldSpace": false}},
  {"class": "TrailRenderer", "localID": 6, "fields": {
    "m_Time": 2, "m_StartWidth": 1.5, "m_EndWidth": 0.125,
    "m_Colors": {"m_Color[0]": {"rgba": 4294967295}, "m_Color[1]": {"rgba": 4278255360},
                 "m_Color[2]": {"rgba": 4278190335}, "m_Color[3]": {"rgba": 4294901760}, "m_Color[4]": {"rgba": 16777215}},
    "m_MinVertexDistance": 0.25, "m_Autodestruct": true}}]}]})";

// Builds the JSON object for one probe, with the 27 keys sh[0] to sh[26]. Each value is probe *
// 100 + k, so probe 2 has 205 at sh[5]. As k stays below 100, no two probes share a value, and a
// coefficient that lands in the wrong probe or the wrong slot shows up in the comparison.
std::string Coefficients(int probe)
{
    std::string text = "{";
    // The separator goes before each entry but the first, which keeps the list free of a trailing
    // comma that JSON would not accept.
    for (int k = 0; k < 27; ++k)
        text += std::string(k == 0 ? "" : ", ") + "\"sh[" + std::to_string(k) + "]\": " +
                std::to_string(probe * 100 + k);
    return text + "}";
}

// Turns kLightingDescription into valid JSON. The bare words SH0 to SH3 in it are placeholders, so
// the constant cannot be parsed until each has been replaced by the object Coefficients makes for
// that probe.
std::string Description()
{
    std::string text = kLightingDescription;
    for (int probe = 0; probe < 4; ++probe)
    {
        const std::string key = "SH" + std::to_string(probe);
        // Each placeholder occurs once, and the text put in spells its keys with a lower-case sh,
        // so a later search cannot match inside an earlier replacement. A placeholder missing from
        // the constant would make find return npos, and replace would throw.
        text.replace(text.find(key), key.size(), Coefficients(probe));
    }
    return text;
}

// Every key of expected holds the same value in actual.
void ExpectFieldsKept(const DataJSON& expected, const DataJSON& actual, const std::string& path)
{
    // The walk follows the given side only. Keys the dump has beyond these, such as fields filled
    // with default values, are passed over, so a description can be partial and still be checked.
    if (expected.is_object())
    {
        for (auto it = expected.begin(); it != expected.end(); ++it)
        {
            // The key is checked before it is read, since actual is const and cannot grow a
            // missing member. ASSERT returns from this call alone: the rest of this object is
            // skipped, but the callers carry on with their other members.
            ASSERT_TRUE(actual.contains(it.key())) << path << "." << it.key();
            ExpectFieldsKept(it.value(), actual[it.key()], path + "." + it.key());
        }
    }
    else if (expected.is_array())
    {
        // Unlike objects, arrays must agree in length. This also keeps the index below within both
        // of them.
        ASSERT_EQ(expected.size(), actual.size()) << path;
        for (size_t i = 0; i < expected.size(); ++i)
            ExpectFieldsKept(expected[i], actual[i], path + "[" + std::to_string(i) + "]");
    }
    else if (expected.is_number())
    {
        // A description may write 1 where the dump holds 1.0, so both sides are read as double.
        // Exact comparison works because the fractions given, such as 0.125 and 0.75, are exact in
        // binary, and a 32-bit colour such as 4294967295 fits a double without loss.
        EXPECT_EQ(expected.get<double>(), actual.get<double>()) << path;
    }
    else
    {
        // Strings, booleans and null end up here and must match in type as well as value: the null
        // m_IndirectLightmap has to come back as null.
        EXPECT_EQ(expected, actual) << path;
    }
}

class LightingDataToolTest : public TextureTest
{
protected:
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(LightingDataToolTest, LightingAndLineRenderersDumpEveryFieldGiven)
{
    const std::string description = Description();
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(description, "lighting.json", m_Folder.Path(), &error)) << error;
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &dump, &error)) << error;
    // The expected values are read from the very text that was built, so a field added to the
    // description is checked without a second list to keep in step.
    const DataJSON given = DataJSON::parse(description);
    // The six described, then the level managers the build adds to a level.
    ASSERT_EQ(6u + 4u, dump["objects"].size());
    // Starts at 1, which leaves the texture at index 0 out of the comparison. The same index is
    // used on both sides, so the objects must be stored in the order they are described.
    for (size_t i = 1; i < 6; ++i)
    {
        const DataJSON& object = given["files"][0]["objects"][i];
        SCOPED_TRACE(object["class"].get<std::string>());
        EXPECT_EQ(object["class"], dump["objects"][i]["class"]);
        ExpectFieldsKept(object["fields"], dump["objects"][i]["fields"], "fields");
    }
    // Stored order of the settings' own fields, after the manager part.
    std::vector<std::string> names;
    for (auto it = dump["objects"][2]["fields"].begin(); it != dump["objects"][2]["fields"].end(); ++it)
        names.push_back(it.key());
    // The comparison covers order as well as presence. A dump that sorted its keys would put
    // m_BakedColorSpace first and fail here.
    EXPECT_EQ((std::vector<std::string>{"m_LightProbes", "m_Lightmaps", "m_LightmapsMode", "m_BakedColorSpace",
                                         "m_UseDualLightmapsInForward"}),
              names);
}

// Fields a description leaves out take the values a new object gets from its
// reset, not the bare zeros of its constructor.
TEST_F(LightingDataToolTest, FieldsLeftOutTakeTheValuesOfANewObject)
{
    // Each object gives a single field, so everything else read below has to come from the reset.
    const char* const description = R"({"files": [{"name": "level0", "objects": [
      {"class": "Transform", "localID": 1, "fields": {"m_LocalPosition": {"x": 1, "y": 2, "z": 3}}},
      {"class": "Light", "localID": 2, "fields": {"m_Range": 4}}]}]})";
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(description, "defaults.json", m_Folder.Path(), &error)) << error;
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &dump, &error)) << error;
    const DataJSON& transform = dump["objects"][0]["fields"];
    EXPECT_EQ(DataJSON::parse(R"({"x": 1.0, "y": 1.0, "z": 1.0})"), transform["m_LocalScale"]);
    // The identity rotation has w = 1, where a zeroed quaternion would have 0; the scale of 1
    // above tells the two apart in the same way.
    EXPECT_EQ(1.0, transform["m_LocalRotation"]["w"]);
    EXPECT_EQ(2.0, transform["m_LocalPosition"]["y"]);
    const DataJSON& light = dump["objects"][1]["fields"];
    // The given range stands next to two values that were left out, which shows that the reset
    // does not overwrite what the description sets.
    EXPECT_EQ(4.0, light["m_Range"]);
    EXPECT_EQ(1.0, light["m_Intensity"]);
    EXPECT_EQ(30.0, light["m_SpotAngle"]);
}
