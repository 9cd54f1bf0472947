// The scene's occlusion data: the set-up that lines static nodes up with the
// data's objects (placeholders for the missing), the portal table driven by
// portal components, and the cull through the kit's query and buffer in a
// level of two rooms joined by one door.

#include "RendererTestContext.h"
#include "Support/LogCapture.h"

#include "Platform/occlusionkit/OcclusionKitWriter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Support/ObjectBytes.h"
#include "tests/Platform/occlusionkit/OcclusionKitFixtures.h"

#include <set>

namespace
{
// One cell that sees every object; no portals.
OcclusionDataDescription OneCell(const std::vector<uint32_t>& userIndices)
{
    OcclusionDataDescription d;
    d.boundsMin[0] = d.boundsMin[1] = d.boundsMin[2] = -100;
    d.boundsMax[0] = d.boundsMax[1] = d.boundsMax[2] = 100;
    d.objectUserIndices = userIndices;
    d.cells.resize(1);
    for (uint32_t i = 0; i < userIndices.size(); ++i)
        d.cells[0].objects.push_back(i);
    return d;
}

bool Collect(void* userData, const SceneNode& node, const AABB&)
{
    static_cast<std::set<const BaseRenderer*>*>(userData)->insert(node.renderer);
    return true;
}

class SceneOcclusionTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    BoxRenderer& NewRegistered(const char* name, const Vector3f& position)
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        TransformOf(gameObject).SetPosition(position);
        BoxRenderer& renderer = NewBoxRenderer(gameObject);
        Renderer::UpdateAllRenderers();
        return renderer;
    }
    // The data and the arrays as a level load leaves them.
    void Load(const OcclusionDataDescription& description, const std::vector<Renderer*>& objects,
              const std::vector<OcclusionPortal*>& portals = {})
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(OcclusionWriteData(description, bytes));
        GetScene().GetPVSObjectsArray().assign(objects.begin(), objects.end());
        GetScene().GetPVSPortalsArray().assign(portals.begin(), portals.end());
        GetScene().LoadOcclusionData(bytes);
        GetScene().PostLoad(0);
    }
    // What the camera's cull hands on, after the set-up a camera would run.
    std::set<const BaseRenderer*> Cull(const Camera& camera, bool useOcclusion)
    {
        GetScene().PrepareCameraRender();
        CullingParameters parameters;
        camera.CalculateCullingParameters(parameters, useOcclusion);
        std::set<const BaseRenderer*> seen;
        GetScene().CullScene(parameters, &Collect, &seen);
        return seen;
    }
    // Two rooms (OcclusionKit's fixture): a in room A, b in room B as static
    // objects, d in room B a dynamic renderer; the door's component and a
    // camera in room A looking through the door.
    void MakeTwoRooms()
    {
        a = &NewRegistered("a", Vector3f(0, 0, 10));
        b = &NewRegistered("b", Vector3f(0, 0, 30));
        d = &NewRegistered("d", Vector3f(3, 0, 35));
        door = static_cast<OcclusionPortal*>(&Add(NewGameObject("door"), ClassID::OcclusionPortal));
        camera = &NewCamera("camera");
        TransformOf(*camera->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, 2));
        Load(TwoRoomDescription(0, 1, 2), {a, b}, {door});
    }
    RecordingGfxDevice device;
    BoxRenderer* a = nullptr;
    BoxRenderer* b = nullptr;
    BoxRenderer* d = nullptr;
    OcclusionPortal* door = nullptr;
    Camera* camera = nullptr;
};
} // namespace

TEST_F(SceneOcclusionTest, AClosedDoorHidesTheFarRoomAndAnOpenOneShowsIt)
{
    MakeTwoRooms();
    using Seen = std::set<const BaseRenderer*>;
    EXPECT_EQ((Seen{a, b, d}), Cull(*camera, true)) << "the door is open by default";
    EXPECT_TRUE(GetScene().HasOcclusionQuery());
    EXPECT_EQ(0, door->GetPortalIndex());

    door->SetOpen(false);
    EXPECT_EQ((Seen{a}), Cull(*camera, true));
    EXPECT_EQ((Seen{a, b, d}), Cull(*camera, false)) << "without occlusion the frustum alone culls";
    door->SetOpen(true);
    EXPECT_EQ((Seen{a, b, d}), Cull(*camera, true));
    // Released, the door keeps no index into the gone table.
    GetScene().ReleaseOcclusionQuery();
    EXPECT_EQ(-1, door->GetPortalIndex());
    GetScene().PostLoad(0);

    // Through the cameras of a frame: the visibility marks follow.
    door->SetOpen(false);
    GetScene().NotifyInvisible();
    RenderAllCameras();
    EXPECT_NE(0, GetScene().GetVisibilityFlags(a->GetSceneHandle()) & kVisibleCurrentFrame);
    EXPECT_EQ(0, GetScene().GetVisibilityFlags(b->GetSceneHandle()) & kVisibleCurrentFrame);
    EXPECT_EQ(0, GetScene().GetVisibilityFlags(d->GetSceneHandle()) & kVisibleCurrentFrame);
}

TEST_F(SceneOcclusionTest, AnInactiveDoorIsOpenAndReactivatingRestoresItsState)
{
    MakeTwoRooms();
    door->SetOpen(false);
    Cull(*camera, true);
    door->GetGameObjectPtr()->Deactivate(Orrex::kDeactivateByScript);
    EXPECT_TRUE(door->IsOpen());
    EXPECT_FALSE(door->GetOpen());
    EXPECT_EQ(3u, Cull(*camera, true).size());
    door->GetGameObjectPtr()->Activate();
    EXPECT_EQ(1u, Cull(*camera, true).size());
}

TEST_F(SceneOcclusionTest, SetOpenBeforeTheSetUpIsStoredAndTheSetUpWritesIt)
{
    MakeTwoRooms();
    door->SetOpen(false);
    EXPECT_EQ(-1, door->GetPortalIndex());
    EXPECT_FALSE(GetScene().HasOcclusionQuery());
    EXPECT_EQ(1u, Cull(*camera, true).size());
}

TEST_F(SceneOcclusionTest, FortyPortalsTakeIndices0To39AndIndex40IsInvalid)
{
    BoxRenderer& r = NewRegistered("r", Vector3f(0, 0, 10));
    OcclusionPortal* portal = static_cast<OcclusionPortal*>(&Add(NewGameObject("door"), ClassID::OcclusionPortal));
    OcclusionDataDescription description = OneCell({0});
    for (uint32_t k = 0; k < 40; ++k)
        description.portals.push_back({1 + k, {0, 0}, {0, 0, 0}, {1, 1, 1}});
    Load(description, {&r}, {portal});
    GetScene().PrepareCameraRender();
    LogCapture log;
    for (int k = 0; k < 40; ++k)
        GetScene().SetPortalOpen(k, k % 2 == 0);
    EXPECT_EQ(0u, log.Count());
    GetScene().SetPortalOpen(40, true);
    GetScene().SetPortalOpen(-1, true);
    EXPECT_EQ(2u, log.CountContaining("Invalid portal index"));
}

TEST_F(SceneOcclusionTest, TheSetUpPutsObjectIAtNodeIAndGivesTheMissingPlaceholders)
{
    std::vector<BoxRenderer*> r;
    for (int i = 0; i < 6; ++i)
        r.push_back(&NewRegistered(("r" + std::to_string(i)).c_str(), Vector3f(0, 0, 10)));
    // Object 5 names no renderer (9 is past the array) and object 4 names
    // r2 again; r5 is dynamic.
    Load(OneCell({4, 2, 0, 3, 2, 9, 1}), {r[0], r[1], r[2], r[3], r[4]});
    GetScene().PrepareCameraRender();
    ASSERT_EQ(8, GetScene().GetNodeCount());
    const BaseRenderer* expected[] = {r[4], r[2], r[0], r[3], nullptr, nullptr, r[1], r[5]};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(expected[i], GetScene().GetNode(i).renderer) << i;
        if (expected[i] != nullptr)
        {
            EXPECT_EQ(i, static_cast<const Renderer*>(expected[i])->GetSceneHandle()) << i;
        }
    }
    EXPECT_EQ(7, GetScene().GetStaticObjectCount());
}

TEST_F(SceneOcclusionTest, MissingAndRemovedStaticRenderersLeavePlaceholders)
{
    BoxRenderer& gone = NewRegistered("gone", Vector3f(0, 0, 10));
    BoxRenderer& kept = NewRegistered("kept", Vector3f(0, 0, 12));
    BoxRenderer& dynamic = NewRegistered("dynamic", Vector3f(0, 0, 14));
    Load(OneCell({0, 1}), {&gone, &kept});
    gone.SetEnabled(false); // unregistered before the set-up
    Camera& camera = NewCamera("camera");
    EXPECT_EQ((std::set<const BaseRenderer*>{&kept, &dynamic}), Cull(camera, true));
    ASSERT_EQ(3, GetScene().GetNodeCount());
    EXPECT_EQ(nullptr, GetScene().GetNode(0).renderer);
    EXPECT_EQ(&kept, GetScene().GetNode(1).renderer);

    // A live static renderer leaves its node in place; the dynamic one does
    // not.
    kept.SetEnabled(false);
    ASSERT_EQ(3, GetScene().GetNodeCount());
    EXPECT_EQ(nullptr, GetScene().GetNode(1).renderer);
    EXPECT_EQ(2, dynamic.GetSceneHandle());
    EXPECT_EQ((std::set<const BaseRenderer*>{&dynamic}), Cull(camera, true));

    // A new set-up starts from the renderers alone.
    gone.SetEnabled(true);
    kept.SetEnabled(true);
    Renderer::UpdateAllRenderers();
    GetScene().PostLoad(0);
    EXPECT_EQ((std::set<const BaseRenderer*>{&gone, &kept, &dynamic}), Cull(camera, true));
    EXPECT_EQ(3, GetScene().GetNodeCount());
    EXPECT_EQ(0, gone.GetSceneHandle());
    EXPECT_EQ(1, kept.GetSceneHandle());
}

TEST_F(SceneOcclusionTest, EmptyOrRefusedDataMakesNoQueryAndOnlyClearsPlaceholders)
{
    BoxRenderer& r = NewRegistered("r", Vector3f(0, 0, 10));
    Camera& camera = NewCamera("camera");
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>(), std::vector<uint8_t>(100, 7)})
    {
        GetScene().AddNode(nullptr, 0, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
        LogCapture log;
        GetScene().LoadOcclusionData(bytes);
        GetScene().PostLoad(0);
        EXPECT_EQ((std::set<const BaseRenderer*>{&r}), Cull(camera, true));
        EXPECT_FALSE(GetScene().HasOcclusionData());
        EXPECT_FALSE(GetScene().HasOcclusionQuery());
        EXPECT_EQ(1, GetScene().GetNodeCount());
        EXPECT_EQ(0u, log.Count());
    }
}

// Names and types of the stored fields, without their flags.
std::vector<std::string> FieldNamesAndTypes(Object& object)
{
    std::vector<std::string> lines = FieldLayout(object);
    for (std::string& line : lines)
        if (line.compare(0, 8, "version ") != 0)
            line = line.substr(0, line.rfind(' '));
    return lines;
}

TEST_F(SceneOcclusionTest, TheAreaAndThePortalStoreTheirFieldsInOrder)
{
    OcclusionArea& area = static_cast<OcclusionArea&>(Add(NewGameObject("area"), ClassID::OcclusionArea));
    EXPECT_EQ((std::vector<std::string>{"version 2", "m_GameObject PPtr<GameObject>", "m_Size Vector3f",
                                        "m_Center Vector3f", "m_IsViewVolume bool", "m_IsTargetVolume bool",
                                        "m_TargetResolution int"}),
              FieldNamesAndTypes(area));
    EXPECT_EQ(Vector3f(1, 1, 1), area.GetSize());
    // Files of version 1 named the resolution "m_Resolution".
    const FieldNameConversions& renames = GetFieldNameConversions();
    auto renamed = renames.find(ClassAndFieldName("OcclusionArea", "m_TargetResolution"));
    ASSERT_NE(renames.end(), renamed);
    EXPECT_EQ(1u, renamed->second.count("m_Resolution"));

    OcclusionPortal& portal = static_cast<OcclusionPortal&>(Add(NewGameObject("door"), ClassID::OcclusionPortal));
    EXPECT_EQ((std::vector<std::string>{"m_GameObject PPtr<GameObject>", "m_Open bool", "m_Center Vector3f",
                                        "m_Size Vector3f"}),
              FieldNamesAndTypes(portal));
    // After the component's part: the flag padded to 4 bytes, two vectors.
    // The area's own fields take 32 bytes: two vectors, two flags padded to
    // 4, the resolution.
    const size_t componentPart = WriteObjectBytes(area).size() - 32;
    const std::vector<uint8_t> bytes = WriteObjectBytes(portal);
    ASSERT_EQ(componentPart + 4 + 12 + 12, bytes.size());
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0}), std::vector<uint8_t>(bytes.end() - 28, bytes.end() - 24));
    EXPECT_EQ(FloatBytes(1.0f), std::vector<uint8_t>(bytes.end() - 4, bytes.end()));
    EXPECT_EQ(-1, portal.GetPortalIndex());
}
