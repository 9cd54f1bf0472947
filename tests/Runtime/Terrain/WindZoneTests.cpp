// Wind zones and the tree component: the wind of directional and spherical
// zones, the zone list, the "_Wind" a Tree gives its renderer, and the data
// tool's form of both classes.

#include "GameObjectTestContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/WindZone.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GameObjectTestContext;

namespace
{
class WindZoneTest : public WorldTest
{
protected:
    // Mode 0 is directional and 1 spherical. The zone is on the manager's list when this returns,
    // with no separate call to enable it, so the order of NewZone calls is the order Listed shows.
    WindZone& NewZone(const Vector3f& position, int mode, float radius = 20.0f)
    {
        Orrex::GameObject& gameObject = NewGameObject("Wind");
        TransformOf(gameObject).SetPosition(position);
        WindZone& zone = static_cast<WindZone&>(Add(gameObject, ClassID::WindZone));
        zone.SetMode(mode);
        zone.SetRadius(radius);
        return zone;
    }
    static std::vector<WindZone*> Listed()
    {
        std::vector<WindZone*> zones;
        for (ListNode<WindZone>& node : GetWindManager().GetZones())
            zones.push_back(node.GetData());
        return zones;
    }
    // At time 0 the pulse of a box centred at the origin is 0.999 m + 1.
    static float Pulse(float magnitude) { return 0.999f * magnitude + 1.0f; }
};
} // namespace

TEST_F(WindZoneTest, ADirectionalZoneBlowsAlongItsForwardAxisWithThePulse)
{
    WindZone& zone = NewZone(Vector3f(5, 5, 5), 0);
    EXPECT_EQ(zone.GetRadius(), 20.0f);
    EXPECT_EQ(zone.GetWindMain(), 1.0f);
    EXPECT_EQ(zone.GetWindTurbulence(), 1.0f);
    EXPECT_EQ(zone.GetWindPulseMagnitude(), 0.5f);
    EXPECT_EQ(zone.GetWindPulseFrequency(), 0.01f);
    zone.SetWindMain(2.0f);
    zone.SetWindTurbulence(0.5f);
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The box is away from the zone's position, which a directional zone ignores. Main strength
    // scales the vector, 2 * 1.4995 = 2.999, and turbulence scales w on its own, 0.5 * 1.4995 =
    // 0.74975.
    const Vector4f wind = zone.ComputeWindForce(box, 0.0f);
    EXPECT_NEAR(wind.x, 0.0f, 1e-6f);
    EXPECT_NEAR(wind.z, 2.0f * Pulse(0.5f), 1e-5f);
    EXPECT_NEAR(wind.w, 0.5f * Pulse(0.5f), 1e-5f);

    // The pulse moves with time and place.
    const float angle = 3.0f * 0.1f + 10.0f * 3.14159265f * 0.01f + 4.0f * 0.1f;
    const float pulse = (std::cos(angle) + std::cos(angle * 0.375f) + std::cos(angle * 0.05f)) * 0.333f * 0.5f + 1.0f;
    EXPECT_NEAR(zone.ComputeWindForce(AABB(Vector3f(3, 0, 4), Vector3f(1, 1, 1)), 10.0f).w, 0.5f * pulse, 1e-5f);

    // Turned to face +x.
    TransformOf(*zone.GetGameObjectPtr()).SetLocalEulerAngles(Vector3f(0, 90, 0));
    const Vector4f turned = zone.ComputeWindForce(box, 0.0f);
    EXPECT_NEAR(turned.x, 2.0f * Pulse(0.5f), 1e-5f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-5f);
}

TEST_F(WindZoneTest, ASphericalZoneFadesOverItsRadiusAndBlowsOutwards)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 1));
    // Fade and direction use different points. The fade goes by the gap to the box's surface: z =
    // -11 is 10 from the face at -1, and 1 - (10 / 20) squared is 0.75, reaching 0 at the radius.
    // The direction runs from the zone to (0, 1, 0), the centre raised by half the y extent of 2.
    // A zone on that very point has no direction to blow in, and a radius of 0 leaves nothing to
    // fade over, so both give no wind.
    struct Case
    {
        const char* name;
        Vector3f position;
        float radius;
        float attenuation; // 0 for no wind at all
    } cases[] = {
        {"25 units from the box", Vector3f(0, 0, -26), 20, 0},
        {"10 units from the box", Vector3f(0, 0, -11), 20, 0.75f},
        {"at the radius", Vector3f(0, 0, -21), 20, 0},
        {"radius 0", Vector3f(0, 0, -11), 0, 0},
        {"on the sampled point", Vector3f(0, 1, 0), 20, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WindZone& zone = NewZone(c.position, 1, c.radius);
        const Vector4f wind = zone.ComputeWindForce(box, 0.0f);
        EXPECT_FALSE(std::isnan(wind.x) || std::isnan(wind.y) || std::isnan(wind.z) || std::isnan(wind.w));
        EXPECT_NEAR(wind.w, c.attenuation * Pulse(0.5f), 1e-5f);
        if (c.attenuation > 0.0f)
        {
            // Towards (0, 1, 0), half-way up the upper half of the box.
            const Vector3f d(0.0f - c.position.x, 1.0f - c.position.y, 0.0f - c.position.z);
            // For the 0.75 case d is (0, 1, 11) with length 11.045, and the strength 0.75 * 1.4995
            // = 1.125 splits into y = 0.102 and z = 1.120.
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            EXPECT_NEAR(wind.y, d.y / length * c.attenuation * Pulse(0.5f), 1e-5f);
            EXPECT_NEAR(wind.z, d.z / length * c.attenuation * Pulse(0.5f), 1e-5f);
        }
        else
            EXPECT_EQ(wind, Vector4f(0, 0, 0, 0));
        zone.SetEnabled(false);
    }
}

TEST_F(WindZoneTest, TheManagerSumsTheEnabledZonesInTheOrderTheyWereEnabled)
{
    EXPECT_EQ(GetWindManager().ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))), Vector4f(0, 0, 0, 0));
    WindZone& north = NewZone(Vector3f(0, 0, 0), 0);
    WindZone& south = NewZone(Vector3f(0, 0, 0), 0);
    TransformOf(*south.GetGameObjectPtr()).SetLocalEulerAngles(Vector3f(0, 180, 0));
    EXPECT_EQ(Listed(), (std::vector<WindZone*>{&north, &south}));
    const Vector4f both = GetWindManager().ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    // The opposite vectors cancel, but w is a plain sum, so the turbulence of the two zones grows
    // to 2.999.
    EXPECT_NEAR(both.x, 0.0f, 1e-5f);
    EXPECT_NEAR(both.y, 0.0f, 1e-5f);
    EXPECT_NEAR(both.z, 0.0f, 1e-5f);
    EXPECT_NEAR(both.w, 2.0f * Pulse(0.5f), 1e-5f);

    north.SetEnabled(false);
    EXPECT_EQ(Listed(), (std::vector<WindZone*>{&south}));
    EXPECT_NEAR(GetWindManager().ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))).z, -Pulse(0.5f), 1e-5f);
    // Enabling appends to the end, so north now comes after south.
    north.SetEnabled(true);
    EXPECT_EQ(Listed(), (std::vector<WindZone*>{&south, &north}));
    // Deactivating the object takes its zone off the list although the component itself has not
    // been disabled.
    south.GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(Listed(), (std::vector<WindZone*>{&north}));
    ResetWorld();
    EXPECT_TRUE(Listed().empty());
}

TEST_F(WindZoneTest, ATreePutsTheWindAtItsRendererIntoItsPropertyBlock)
{
    WindZone& zone = NewZone(Vector3f(0, 0, 0), 0);
    zone.SetWindTurbulence(0.25f);
    Orrex::GameObject& oak = NewGameObject("Oak");
    Renderer& renderer = static_cast<Renderer&>(Add(oak, ClassID::MeshRenderer));
    Tree& tree = static_cast<Tree&>(Add(oak, ClassID::Tree));
    // Adding the component must also set the tree's message bit in the object's own mask, checked
    // next, as the message below is sent to the object and not to the tree.
    EXPECT_EQ(tree.GetSupportedMessages(), 16u);
    EXPECT_NE(oak.GetSupportedMessages() & 16u, 0u);
    EXPECT_EQ(tree.GetData(), nullptr);
    renderer.GetOrCreatePropertyBlock().AddFloat(FastPropertyName("_Shininess"), 3.0f);

    AABB bounds;
    renderer.GetWorldAABB(bounds);
    const Vector4f expected = GetWindManager().ComputeWindForce(bounds);
    oak.SendMessage(kOnWillRenderObject, MessagePayload::None());
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    ASSERT_NE(block, nullptr);
    // The script's override is gone; only the wind is left.
    ASSERT_EQ(block->GetProperties().size(), 1u);
    EXPECT_TRUE(block->GetProperties()[0].name == FastPropertyName("_Wind"));
    const float* wind = block->GetValues(block->GetProperties()[0]);
    EXPECT_EQ(Vector4f(wind[0], wind[1], wind[2], wind[3]), expected);
    // Keeps the comparison above from passing on two zero vectors.
    EXPECT_GT(wind[3], 0.0f);

    // Without a mesh renderer it does nothing.
    Orrex::GameObject& bare = NewGameObject("Bare");
    Tree& alone = static_cast<Tree&>(Add(bare, ClassID::Tree));
    alone.OnWillRenderObject();
}

TEST(WindZoneToolTest, TheDataToolBuildsAndDumpsAWindZoneAndATree)
{
    TemporaryFolder folder;
    // In m_Component, first is the class ID and second points at the object by localID: 4 is the
    // Transform, 182 the WindZone and 193 the Tree.
    const std::string description = R"({"files": [{"name": "level0", "objects": [
      {"class": "GameObject", "localID": 1, "fields": {"m_Name": "Wind", "m_Component": [
        {"first": 4, "second": {"localID": 2}}, {"first": 182, "second": {"localID": 3}},
        {"first": 193, "second": {"localID": 4}}]}},
      {"class": "Transform", "localID": 2, "fields": {"m_GameObject": {"localID": 1}}},
      {"class": "WindZone", "localID": 3, "fields": {"m_GameObject": {"localID": 1}, "m_Enabled": 1, "m_Mode": 1,
        "m_Radius": 12, "m_WindMain": 0.5, "m_WindTurbulence": 0.25, "m_WindPulseMagnitude": 0.75,
        "m_WindPulseFrequency": 0.2}},
      {"class": "Tree", "localID": 4, "fields": {"m_GameObject": {"localID": 1}}}]}]})";
    std::string error;
    ASSERT_TRUE(BuildDataFilesFromText(description, "wind", folder.Path() + "/out", &error)) << error;
    DataJSON dump;
    ASSERT_TRUE(DumpSerializedFile(folder.Path() + "/out/level0", true, &dump, &error)) << error;
    const DataJSON& objects = dump["objects"];
    // The four described, then the level managers the build adds to a level.
    ASSERT_EQ(objects.size(), 4u + 5u);
    // The dump keeps the order of the description, so indices 2 and 3 are the zone and the tree;
    // the added managers come after them.
    const DataJSON& zone = objects[2];
    EXPECT_EQ(zone["class"], "WindZone");
    EXPECT_EQ(zone["classID"], 182);
    const DataJSON& fields = zone["fields"];
    EXPECT_EQ(fields["m_Enabled"], 1);
    EXPECT_EQ(fields["m_Mode"], 1);
    EXPECT_EQ(fields["m_Radius"], 12.0);
    EXPECT_EQ(fields["m_WindMain"], 0.5);
    EXPECT_EQ(fields["m_WindTurbulence"], 0.25);
    EXPECT_EQ(fields["m_WindPulseMagnitude"], 0.75);
    // 0.2 has no exact binary form, so it is compared as a float; 12, 0.5, 0.25 and 0.75 are exact
    // and can be compared as they are.
    EXPECT_FLOAT_EQ(fields["m_WindPulseFrequency"].get<float>(), 0.2f);
    const DataJSON& tree = objects[3];
    EXPECT_EQ(tree["class"], "Tree");
    EXPECT_EQ(tree["classID"], 193);
    // The object pointer is the whole of a Tree's stored form here; another serialized field would
    // break this count.
    EXPECT_EQ(tree["fields"].size(), 1u);
    EXPECT_EQ(tree["fields"]["m_GameObject"]["localID"], 1);
}
