// The legacy particle classes and the projector built and dumped by the data tool through
// their own transfers: every value given comes back.

#include "TextureTestContext.h"

#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <string>

namespace
{
// Sends one text description through the builder into a level file, dumps that file back to JSON
// and compares the fields. The description sets only some fields of each object, so the test sees
// two things: given values survive the round trip, and fields left out come back with the value
// the class itself starts with. Objects are found by their position in the dump, which matches
// their order in this text, so adding or moving an object here shifts the indices used in the
// test.
const char* const kDescription = R"({"files": [{"name": "level0", "objects": [
  {"class": "EllipsoidParticleEmitter", "localID": 1, "fields": {
    "m_Ellipsoid": {"x": 2, "y": 1, "z": 1}, "m_MinEmitterRange": 1, "minEmission": 32, "maxEmission": 32,
    "Simulate in Worldspace?": false, "m_OneShot": true}},
  {"class": "MeshParticleEmitter", "localID": 2, "fields": {
    "m_Systematic": true, "m_MinNormalVelocity": 2, "m_MaxNormalVelocity": 2}},
  {"class": "ParticleAnimator", "localID": 3, "fields": {
    "Does Animate Color?": false, "colorAnimation[1]": {"rgba": 4278190335}, "damping": 0.5,
    "autodestruct": true}},
  {"class": "ParticleRenderer", "localID": 4, "fields": {
    "m_StretchParticles": 3, "UV Animation": {"x Tile": 4}}},
  {"class": "WorldParticleCollider", "localID": 5, "fields": {
    "m_BounceFactor": 0.25, "m_CollidesWith": {"m_Bits": 5}, "m_SendCollisionMessage": true,
    "m_MinKillVelocity": 0.1}},
  {"class": "Projector", "localID": 6, "fields": {
    "m_NearClipPlane": 0.5, "m_Orthographic": true, "m_OrthographicSize": 2, "m_IgnoreLayers": {"m_Bits": 8}}}]}]})";

class LegacyParticleDataToolTest : public TextureTest
{
protected:
    // Holds the built level0 between the build and the dump, which both work on the file in this
    // folder.
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(LegacyParticleDataToolTest, EveryLegacyClassDumpsItsValues)
{
    std::string error;
    // Stops the test on failure, since there is then no file to dump; the builder's message is
    // printed with it.
    ASSERT_TRUE(BuildDataFilesFromText(kDescription, "legacy.json", m_Folder.Path(), &error)) << error;
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &dump, &error)) << error;
    // The six described, then the level managers the build adds to a level.
    ASSERT_EQ(6u + 5u, dump["objects"].size());

    const DataJSON& ellipsoid = dump["objects"][0]["fields"];
    EXPECT_EQ("EllipsoidParticleEmitter", dump["objects"][0]["class"]);
    EXPECT_EQ(2.0f, ellipsoid["m_Ellipsoid"]["x"].get<float>());
    EXPECT_EQ(1.0f, ellipsoid["m_MinEmitterRange"].get<float>());
    EXPECT_EQ(32.0f, ellipsoid["minEmission"].get<float>());
    EXPECT_EQ(32.0f, ellipsoid["maxEmission"].get<float>());
    EXPECT_FALSE(ellipsoid["Simulate in Worldspace?"].get<bool>());
    EXPECT_TRUE(ellipsoid["m_OneShot"].get<bool>());
    // Not in the description: this and the velocity scale below are the emitter's own starting
    // values.
    EXPECT_TRUE(ellipsoid["m_Enabled"].get<bool>());
    // 0.05 has no exact binary form, so it is compared with a tolerance; values such as 0.5 or 32
    // are exact and compared directly.
    EXPECT_FLOAT_EQ(0.05f, ellipsoid["emitterVelocityScale"].get<float>());

    const DataJSON& mesh = dump["objects"][1]["fields"];
    EXPECT_TRUE(mesh["m_Systematic"].get<bool>());
    // Left out of the description, as is the mesh, so both show defaults; a reference to no object
    // is dumped as null.
    EXPECT_FALSE(mesh["m_InterpolateTriangles"].get<bool>());
    EXPECT_EQ(2.0f, mesh["m_MinNormalVelocity"].get<float>());
    EXPECT_EQ(2.0f, mesh["m_MaxNormalVelocity"].get<float>());
    EXPECT_TRUE(mesh["m_Mesh"].is_null());

    const DataJSON& animator = dump["objects"][2]["fields"];
    EXPECT_FALSE(animator["Does Animate Color?"].get<bool>());
    // Read as unsigned because the value is above 2147483647, the largest a signed 32-bit integer
    // holds.
    EXPECT_EQ(4278190335u, animator["colorAnimation[1]"]["rgba"].get<uint32_t>());
    EXPECT_EQ(0.5f, animator["damping"].get<float>());
    EXPECT_TRUE(animator["autodestruct"].get<bool>());
    // A default, next to the autodestruct flag that the description sets.
    EXPECT_FALSE(animator["stopSimulation"].get<bool>());

    const DataJSON& renderer = dump["objects"][3]["fields"];
    EXPECT_EQ(3, renderer["m_StretchParticles"].get<int>());
    EXPECT_EQ(4, renderer["UV Animation"]["x Tile"].get<int>());
    // Only "x Tile" is given inside the nested "UV Animation". Its neighbours keep their defaults
    // of 1, so a partly described structure is not reset to zero.
    EXPECT_EQ(1, renderer["UV Animation"]["y Tile"].get<int>());
    EXPECT_EQ(1.0f, renderer["UV Animation"]["cycles"].get<float>());
    // This and the length scale are defaults again.
    EXPECT_EQ(0.25f, renderer["m_MaxParticleSize"].get<float>());
    EXPECT_EQ(2.0f, renderer["m_LengthScale"].get<float>());

    const DataJSON& collider = dump["objects"][4]["fields"];
    EXPECT_EQ(0.25f, collider["m_BounceFactor"].get<float>());
    EXPECT_EQ(5u, collider["m_CollidesWith"]["m_Bits"].get<uint32_t>());
    EXPECT_TRUE(collider["m_SendCollisionMessage"].get<bool>());
    EXPECT_FLOAT_EQ(0.1f, collider["m_MinKillVelocity"].get<float>());
    // Not described, so it stays at its default of 0.
    EXPECT_EQ(0.0f, collider["m_CollisionEnergyLoss"].get<float>());

    const DataJSON& projector = dump["objects"][5]["fields"];
    EXPECT_EQ("Projector", dump["objects"][5]["class"]);
    EXPECT_EQ(0.5f, projector["m_NearClipPlane"].get<float>());
    // Only the near plane is given; the far plane keeps its default of 100.
    EXPECT_EQ(100.0f, projector["m_FarClipPlane"].get<float>());
    EXPECT_TRUE(projector["m_Orthographic"].get<bool>());
    EXPECT_EQ(2.0f, projector["m_OrthographicSize"].get<float>());
    EXPECT_EQ(8u, projector["m_IgnoreLayers"]["m_Bits"].get<uint32_t>());
    // No material is assigned, so the reference is dumped as null.
    EXPECT_TRUE(projector["m_Material"].is_null());
}
